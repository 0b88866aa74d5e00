#pragma once
// The program's own classes by name (the sample packs' content); the framework and the game
// register theirs with their own functions.
#include "runtime/assets/ClassRegistry.hpp"

namespace app {

void registerClasses(runtime::ClassRegistry& registry);

}  // namespace app
