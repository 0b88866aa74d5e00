#pragma once
// The game's classes for the lookups by name: the bomb kinds' behaviours by linkage (the kit
// builds one for each object of that linkage) and the game's classes under "project." and their
// name in the program's class registry (found by `attach` and by a behaviour's `add` by name).
#include "runtime/assets/ClassRegistry.hpp"

namespace project {

// Behaviour kinds by linkage: the pickup targets, the bombs and mines, the explosion.
void registerBehaviors();
// registerBehaviors, then the classes in the registry.
void registerClasses(runtime::ClassRegistry& registry);

}  // namespace project
