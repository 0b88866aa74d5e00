/*
 * Puts the pickup sub-behaviour on a target and adds no members of its own; its table holds just
 * the entries inherited from the common base.
 */
#include "game/project/behavior/Behavior_Target.hpp"

#include "plox/game/behavior/Behavior_Pickup.hpp"

namespace project {

Behavior_Target::Behavior_Target(plox::GameObject& object) : BehaviorOf(object) {
  add<plox::Behavior_Pickup>();
}

const plox::Members::Table<Behavior_Target>& Behavior_Target::members() {
  static const plox::Members::Table<Behavior_Target> table =
      plox::Members::Table<Behavior_Target>().inherit(Behavior_Commons::members());
  return table;
}

}  // namespace project
