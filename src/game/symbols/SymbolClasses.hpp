#pragma once
// The symbol classes of the game's asset pack, made by name: the game-object templates, the
// pop-up message items and the decorations.
#include "runtime/assets/ClassRegistry.hpp"

namespace symbols {

// Call before the asset library registers its symbols.
void registerClasses(runtime::ClassRegistry& registry);

}  // namespace symbols
