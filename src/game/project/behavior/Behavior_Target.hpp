#pragma once
// A pickup target ("splicer_target", "bomber_target", "cloud_target"): collected by a passing
// bomb, it gives a free bomb of its kind (the pickup sub-behaviour does the work).
#include "game/project/behavior/Behavior_Commons.hpp"

namespace project {

class Behavior_Target : public plox::BehaviorOf<Behavior_Target, Behavior_Commons> {
 public:
  explicit Behavior_Target(plox::GameObject& object);

  static const plox::Members::Table<Behavior_Target>& members();
};

}  // namespace project
