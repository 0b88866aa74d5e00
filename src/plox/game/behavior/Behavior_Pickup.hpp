#pragma once
// A pickup target: a bomb passing within its radius collects it. The target plays its sound,
// sends the level event "onPickup" with the bomb kind it gives (its linkage up to the first
// "_"), gives its points when it has some, flickers for a second and is then removed; it leaves
// the live set at once, so it cannot be picked up twice.
#include <cstdint>
#include <string>

#include "plox/game/behavior/Behavior.hpp"

namespace plox {

class Behavior_Pickup : public BehaviorOf<Behavior_Pickup> {
 public:
  explicit Behavior_Pickup(GameObject& object) : BehaviorOf(object) {}

  static const Members::Table<Behavior_Pickup>& members();

  void onSpawn() {}
  // Radius from the record's "radius" cut to a whole number (50 when that is 0 or absent), the
  // layer named by the record's "layer" ("layer6" when it has none or names no layer), and
  // the kind it gives.
  void enablePickup();
  // Only the list's first entry, a bomb object, is looked at: within the radius of the target
  // (inclusive) it picks the target up.
  void pickupRadius(const runtime::Value& list);
  void pickup();

  std::int32_t radius() const { return radius_; }
  const std::string& controller() const { return controller_; }

 private:
  std::int32_t radius_ = 0;
  std::string controller_;
};

}  // namespace plox
