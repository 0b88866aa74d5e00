#pragma once
// The game's classes for the lookups by name: the bomb kinds' behaviours by linkage (the kit
// builds one for each object of that linkage) and the game's classes under "project." and their
// name in the program's class registry (found by `attach` and by a behaviour's `add` by name);
// the document class "Standalone" (the pack's root names it) and every screen class.
#include "runtime/assets/ClassRegistry.hpp"

namespace project {

// Behaviour kinds by linkage: the pickup targets, the bombs and mines, the explosion.
void registerBehaviors();
// registerBehaviors, then the classes and the screens in the registry.
void registerClasses(runtime::ClassRegistry& registry);

}  // namespace project
