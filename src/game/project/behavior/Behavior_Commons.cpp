/*
 * Gives an object drag and drop and builds the record of its place, turn, kind and optional
 * radius. The member table publishes `getData` by name, and tables of derived kinds inherit that
 * entry.
 */
#include "game/project/behavior/Behavior_Commons.hpp"

#include <cmath>

#include "plox/game/behavior/Behavior_DragNDrop.hpp"

namespace project {

using runtime::Value;

Behavior_Commons::Behavior_Commons(plox::GameObject& object) : BehaviorOf(object) {
  add<plox::Behavior_DragNDrop>();
}

const plox::Members::Table<Behavior_Commons>& Behavior_Commons::members() {
  static const plox::Members::Table<Behavior_Commons> table =
      plox::Members::Table<Behavior_Commons>()
          .inherit(plox::Behavior::members())
          .add("getData", &Behavior_Commons::getData);
  return table;
}

Value Behavior_Commons::getData() {
  Value record = Value::node();
  if (auto clip = target()) {
    record.set("x", clip->x());
    record.set("y", clip->y());
    record.set("rotation", clip->rotation());
  }
  record.set("linkage", linkage());
  const double radius = callMember("getRadius").toNumber();
  // NaN needs its own test: it compares unequal to 0 and would otherwise be stored.
  if (radius != 0 && !std::isnan(radius)) record.set("radius", radius);
  return record;
}

}  // namespace project
