#pragma once
// The common base of the game's object kinds: every object can be moved in the level editor
// (drag and drop as a sub-behaviour) and reports the record the editor stores for it.
#include "plox/game/GameObject.hpp"
#include "plox/game/behavior/Behavior.hpp"
#include "runtime/core/Value.hpp"

namespace project {

class Behavior_Commons : public plox::BehaviorOf<Behavior_Commons> {
 public:
  explicit Behavior_Commons(plox::GameObject& object);

  static const plox::Members::Table<Behavior_Commons>& members();

  // "x", "y", "rotation" of the clip and "linkage"; "radius" only when the editor's handle
  // gives one that is not 0.
  runtime::Value getData();
};

}  // namespace project
