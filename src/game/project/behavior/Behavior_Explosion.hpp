#pragma once
// The explosion picture where a bomb went off: placed at the spawn's x and y, scaled to its
// "radius" / 100, it plays its label "explode" once and then removes itself.
#include "game/project/behavior/Behavior_Commons.hpp"

namespace project {

class Behavior_Explosion : public plox::BehaviorOf<Behavior_Explosion, Behavior_Commons> {
 public:
  explicit Behavior_Explosion(plox::GameObject& object);

  static const plox::Members::Table<Behavior_Explosion>& members();

  void onSpawn();
};

}  // namespace project
