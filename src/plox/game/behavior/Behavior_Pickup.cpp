/*
 * Collects an object when a bomb comes near enough. enablePickup has to run first, because it sets
 * the radius and the kind that the later steps use. pickupRadius measures the distance and hands
 * over to pickup, which does no distance test of its own and can be called directly. Removal has
 * two stages: the object leaves play at once, while its clip stays to flicker before the full
 * remove().
 */
#include "plox/game/behavior/Behavior_Pickup.hpp"

#include "plox/game/GameLogic.hpp"
#include "plox/game/GameObject.hpp"
#include "plox/game/Score.hpp"
#include "plox/system/Sounds.hpp"
#include "plox/system/Tweenr.hpp"
#include "plox/system/math/TrigY.hpp"
#include "plox/system/util/StringUtil.hpp"

namespace plox {

using runtime::Value;

const Members::Table<Behavior_Pickup>& Behavior_Pickup::members() {
  static const Members::Table<Behavior_Pickup> table =
      Members::Table<Behavior_Pickup>()
          .inherit(Behavior::members())
          .add("onSpawn", &Behavior_Pickup::onSpawn)
          .add("enablePickup", &Behavior_Pickup::enablePickup)
          .add("pickupRadius", &Behavior_Pickup::pickupRadius)
          .add("pickup", &Behavior_Pickup::pickup);
  return table;
}

void Behavior_Pickup::enablePickup() {
  const Value record = data();
  // The cut comes before the zero test: 72.8 becomes 72, while 0.9 becomes 0 and so 50.
  radius_ = record["radius"].toInt32();
  if (radius_ == 0) radius_ = 50;
  const Value& name = record["layer"];
  GameObject::LayerPtr layer = name.isNullish() ? nullptr : GameObject::getLayer(name.toString());
  setLayer(layer ? layer : GameObject::getLayer("layer6"));
  // A linkage "red_target" gives "red".
  controller_ = StringUtil::getPrefix(linkage(), "_");
}

void Behavior_Pickup::pickupRadius(const Value& list) {
  auto bomb = list[0].object<GameObject>();
  auto clip = target();
  if (!bomb || !bomb->target || !clip) return;
  // With radius 50, a distance of exactly 50 collects and 50.1 does not.
  if (TrigY::hipotenusa(bomb->target, clip).h > radius_) return;
  pickup();
}

void Behavior_Pickup::pickup() {
  auto object = gameobject();
  if (!object) return;
  const Value record = data();
  const Value& sound = record["sound"];
  Sounds::start(sound.isNullish() ? std::string("Sound_Pickup") : sound.toString());
  GameLogic::onEvent("onPickup", Value(controller_));
  const double points = record["score"].toNumber();
  if (auto clip = target()) {
    // points == points is false only for NaN, so a missing or non-numeric score shows no points.
    // Negative scores pass.
    if (points != 0 && points == points) Score::pts(*clip, points);
    // The removal belongs to this life only: a later spawn of the object is left alone.
    std::weak_ptr<GameObject> weak = object;
    const std::uint64_t life = object->lifeId();
    Tweenr::FLICKER(clip, 1, [weak, life] {
      auto o = weak.lock();
      if (o && o->lifeId() == life) o->remove();
    });
  }
  // Does not wait for the flicker, whose callback makes the full removal later. Without a clip
  // there is no flicker, and this is the only removal.
  object->removeObjectOnly();
}

}  // namespace plox
