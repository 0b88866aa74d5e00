/*
 * Runs a blast picture from its spawn record: `onSpawn` places and scales the clip, plays it and
 * has it removed at the end.
 */
#include "game/project/behavior/Behavior_Explosion.hpp"

namespace project {

Behavior_Explosion::Behavior_Explosion(plox::GameObject& object) : BehaviorOf(object) {
  setLayer(plox::GameObject::getLayer("layer10"));
}

const plox::Members::Table<Behavior_Explosion>& Behavior_Explosion::members() {
  static const plox::Members::Table<Behavior_Explosion> table =
      plox::Members::Table<Behavior_Explosion>()
          .inherit(Behavior_Commons::members())
          .add("onSpawn", &Behavior_Explosion::onSpawn);
  return table;
}

void Behavior_Explosion::onSpawn() {
  auto object = gameobject();
  auto clip = target();
  if (!object || !clip) return;
  const runtime::Value record = data();
  clip->setX(record["x"].toNumber());
  clip->setY(record["y"].toNumber());
  // A radius of 150 gives scale 1.5; 100 shows the art at its own size.
  const double scale = record["radius"].toNumber() / 100;
  clip->setScaleX(scale);
  clip->setScaleY(scale);
  if (auto player = timeline()) {
    // The callback holds the object weakly, so a waiting animation does not keep it alive.
    std::weak_ptr<plox::GameObject> weak = object;
    player->gotoLabel("explode", 1, object->inThisLife([weak] {
      if (auto o = weak.lock()) o->remove();
    }));
  }
}

}  // namespace project
