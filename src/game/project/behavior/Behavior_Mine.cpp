/*
 * Drives a bomb or mine from spawn to removal through the `mode` string, which decides whether a
 * tick moves the object and whether a render tests the picture. `onSpawn` resets the pooled
 * object, `launch` gives it the launcher's velocity, and from then on `update` moves the verlet
 * point while `render` copies that point to the clip and looks for a hit. Taps arrive through
 * keyed cursor listeners, added by `launch` and taken off by `onRemove` or the destructor. Minis
 * are not launched by a tap handler: it spawns them and calls `fromBomber` or `fromSplicer` by
 * name.
 */
#include "game/project/behavior/Behavior_Mine.hpp"

#include <cmath>

#include "game/project/Destructible.hpp"
#include "game/project/Launcher.hpp"
#include "plox/Plox.hpp"
#include "plox/game/GameLogic.hpp"
#include "plox/game/Tutorial.hpp"
#include "plox/system/Sounds.hpp"
#include "plox/system/Tweenr.hpp"
#include "plox/system/math/TrigY.hpp"
#include "plox/system/util/BitmapDataUtil.hpp"
#include "plox/system/util/Depth.hpp"
#include "plox/system/util/Random.hpp"
#include "plox/system/util/SpriteUtil.hpp"

namespace project {

using plox::GameObject;
using runtime::Value;

namespace {

constexpr int BOMBER_TAP = 1;
constexpr int SPLICER_TAP = 2;
constexpr int CLOUD_TAP = 3;

}  // namespace

Behavior_Mine::Behavior_Mine(GameObject& object) : BehaviorOf(object) {
  setLayer(GameObject::getLayer(object.linkage() == "mini" ? "layer3" : "layer4"));
  verlet.bounciness = 1;
}

// The weak pointer to this object has expired by now, so removal rests on the listener's key
// alone.
Behavior_Mine::~Behavior_Mine() { removeTapHandlers(); }

const plox::Members::Table<Behavior_Mine>& Behavior_Mine::members() {
  static const plox::Members::Table<Behavior_Mine> table =
      plox::Members::Table<Behavior_Mine>()
          .inherit(Behavior_Commons::members())
          .add("onSpawn", &Behavior_Mine::onSpawn)
          .add("onLauncher", &Behavior_Mine::onLauncher)
          .add("launch", &Behavior_Mine::launch)
          .add("fromBomber", &Behavior_Mine::fromBomber)
          .add("fromSplicer", &Behavior_Mine::fromSplicer)
          .add("explode", &Behavior_Mine::explode)
          .add("trigger", &Behavior_Mine::trigger)
          .add("attach", &Behavior_Mine::attach)
          .add("onRemove", &Behavior_Mine::onRemove);
  return table;
}

bool Behavior_Mine::live() const {
  auto object = gameobject();
  return object && GameObject::isLive(*object);
}

// The key is this object plus the tap number, so a listener built later with the same number
// stands for the one added earlier. The weak pointer is locked before a member is touched, because
// a tap may arrive after the behaviour is gone.
plox::Cursor::Listener Behavior_Mine::tapHandler(int which) {
  std::weak_ptr<runtime::Object> weak = weak_from_this();
  return plox::Cursor::Listener::keyed(this, static_cast<std::uintptr_t>(which),
                                       [weak, which, this](runtime::MouseEvent& e) {
                                         auto alive = weak.lock();
                                         if (!alive) return;
                                         if (which == BOMBER_TAP) bomberTap(e);
                                         if (which == SPLICER_TAP) splicerTap(e);
                                         if (which == CLOUD_TAP) cloudTap(e);
                                       });
}

void Behavior_Mine::removeTapHandlers() {
  for (int which : {BOMBER_TAP, SPLICER_TAP, CLOUD_TAP})
    plox::Cursor::remove(plox::Cursor::MOUSE_DOWN, tapHandler(which));
}

void Behavior_Mine::onSpawn() {
  auto object = gameobject();
  auto clip = target();
  if (!object || !clip) return;
  hasExploded = false;
  // A pooled object starts its new life with the plain point.
  verlet.friction = plox::Vector3(1, 1, 1);
  verlet.setPos(clip->x(), clip->y());
  if (auto player = timeline()) player->stopAt(0, std::string("float"));
  plox::SpriteUtil::allowMouse(clip, false);
  object->hideButton("remove");
  mode = "attach";
  const Value record = data();
  mines = record["mines"].toInt32();
  const std::string kind = linkage();
  isGhost = kind == "bomber" || kind == "cloud";
  // The hit bitmap is drawn from the area shape once and kept for later lives of the pooled
  // object. It stays invisible at the bottom of the clip and serves only the picture test, which
  // ghosts skip.
  if (!isGhost && !bitmap) {
    if (auto shape = area()) {
      if (auto pixels = plox::BitmapDataUtil::draw(*shape)) {
        bitmap = std::make_shared<runtime::Bitmap>(pixels);
        bitmap->setX(shape->x());
        bitmap->setY(shape->y());
        bitmap->setVisible(false);
        clip->addChildAt(bitmap, 0);
      }
    }
  }
}

void Behavior_Mine::onLauncher() { mode = "launcher"; }

void Behavior_Mine::launch() {
  auto clip = target();
  auto layerClip = layer();
  if (!clip) return;
  mode = "float";
  const runtime::Point at = plox::Depth::localToLocal(*clip, layerClip.get());
  verlet.setPos(at.x, at.y);
  // A missing, zero or NaN friction counts as 1, the launcher's full velocity; 0.5 would halve it.
  double f = data()["friction"].toNumber();
  if (f == 0 || std::isnan(f)) f = 1;
  verlet.setVelocity(Launcher::velocity.x * f, Launcher::velocity.y * f);
  if (auto player = timeline()) player->gotoLabel("float");
  setLayer(layerClip);
  // Drawn now rather than on the next tick, so the first picture test is over before a timer or
  // tap handler is set.
  render();
  // A bomb launched over the picture has exploded already.
  if (!live()) return;

  const double duration = data()["duration"].toNumber();
  if (duration != 0 && !std::isnan(duration)) {
    // The step captures a bare `this`; `onRemove` stops this motor, so a bomb removed early does
    // not explode later.
    selfMotor.delay(plox::Motor::Step([this] { explode(); }), duration);
  }
  const std::string kind = linkage();
  if (kind == "bomber") {
    plox::Cursor::add(plox::Cursor::MOUSE_DOWN, tapHandler(BOMBER_TAP));
  } else if (kind == "splicer") {
    plox::Cursor::add(plox::Cursor::MOUSE_DOWN, tapHandler(SPLICER_TAP));
  } else if (kind == "cloud") {
    plox::Sounds::start("Sound_Cloud");
    verlet.friction.x = CLOUD_FRICTION;
    verlet.friction.y = CLOUD_FRICTION;
    if (auto player = timeline()) player->gotoLabel("float");
    plox::Cursor::add(plox::Cursor::MOUSE_DOWN, tapHandler(CLOUD_TAP));
  }
}

void Behavior_Mine::fromBomber() {
  if (bitmap && Destructible::hitTest(*bitmap)) {
    attach();
    return;
  }
  verlet.setVelocity(plox::Random::spectrum(1), plox::Random::spectrum(1));
  mode = "float";
  if (auto player = timeline()) player->gotoLabel("float");
}

void Behavior_Mine::fromSplicer() {
  const Value& velocity = data()["velocity"];
  // Each mine adds its own random draws to the shared velocity, so mines that start at one point
  // spread apart.
  const double vx = velocity["x"].toNumber() + plox::Random::spectrum(3);
  const double vy = velocity["y"].toNumber() + plox::Random::spectrum(3);
  mode = "float";
  verlet.setVelocity(vx, vy);
  if (auto player = timeline()) player->gotoLabel("float");
}

void Behavior_Mine::update() {
  Behavior::update();
  if (mode != "float") return;
  verlet.update();
  // Walls are checked after the move, so they see this tick's position.
  walls();
  if (linkage() == "cloud") steer();
}

void Behavior_Mine::walls() {
  const bool quiet = linkage() == "mini";
  auto bounced = [&] {
    turnToMotion();
    if (!quiet) plox::Sounds::start("Sound_Bounce");
  };
  // The direction test matters as much as the position: at x 8 a point moving at -3 bounces, while
  // one at x 8 moving at +3 is already on its way back and is left alone. Without it a point still
  // outside would be flipped again each tick.
  if (verlet.velocity.x < 0 && verlet.x < WALL_LEFT) {
    verlet.bounceX();
    bounced();
  }
  if (verlet.velocity.x > 0 && verlet.x > WALL_RIGHT) {
    verlet.bounceX();
    bounced();
  }
  if (verlet.velocity.y < 0 && verlet.y < WALL_TOP) {
    verlet.bounceY();
    bounced();
  }
  if (verlet.velocity.y > 0 && verlet.y > WALL_BOTTOM) {
    verlet.bounceY();
    bounced();
  }
}

// Turns the clip to face along its velocity and keeps the old rotation when the angle is NaN. For
// kinds that are not ghosts the next render in flight sets the rotation back to 0, so the turn
// lasts only on the bomber and the cloud.
void Behavior_Mine::turnToMotion() {
  auto clip = target();
  if (!clip) return;
  const double angle = plox::TrigY::getAll(0, 0, verlet.velocity.x, verlet.velocity.y).angle;
  if (!std::isnan(angle)) clip->setRotation(angle);
}

void Behavior_Mine::steer() {
  if (!plox::Cursor::isDown) return;
  auto layerClip = layer();
  // The pointer goes from root to global to layer coordinates, the space the verlet point is in.
  runtime::Point p(plox::Cursor::x, plox::Cursor::y);
  if (plox::Plox::root) p = plox::Plox::root->localToGlobal(p);
  if (layerClip) p = layerClip->globalToLocal(p);
  // Covers a fiftieth of the remaining gap per tick, on top of the flight itself: a finger 100
  // units to the right shifts x by 2.
  verlet.x += (p.x - verlet.x) / STEER_DIVISOR;
  verlet.y += (p.y - verlet.y) / STEER_DIVISOR;
}

void Behavior_Mine::render() {
  Behavior::render();
  if (mode == "launcher") return;
  auto object = gameobject();
  auto clip = target();
  if (!object || !clip) return;
  clip->setX(verlet.x);
  clip->setY(verlet.y);
  const bool isMini = linkage() == "mini";
  // Called before the live check below, so an object that is gone after the call is not tested
  // against the picture.
  if (!isMini) GameObject::call("pickupRadius", {Value(object)});
  if (mode != "float" || isGhost || !live()) return;
  // The hit shape is tested unturned, so these kinds fly unturned.
  clip->setRotation(0);
  if (isMini) {
    if (Destructible::hitTestVerlet(*clip, &verlet)) attach();
  } else if (bitmap && Destructible::hitTest(*bitmap)) {
    explode();
  }
}

void Behavior_Mine::explode() {
  if (auto object = gameobject()) Destructible::explode(object);
}

void Behavior_Mine::trigger() {
  if (hasExploded) return;
  // Set when the countdown starts, not when the blast comes, so a second blast within the ten
  // ticks does not start another countdown.
  hasExploded = true;
  selfMotor.delay(plox::Motor::Step([this] { explode(); }), TRIGGER_DELAY);
}

void Behavior_Mine::attach() {
  // Leaving "float" ends both movement and picture tests; otherwise a stuck mine would attach
  // again on each render.
  mode = "attach";
  verlet.stop();
  plox::Sounds::start("Sound_Attach");
  if (auto player = timeline()) player->stopAt(0);
  auto clip = target();
  if (!clip) return;
  plox::Tweenr::FLICKER(clip, 1);
  plox::Depth::toBack(clip);
}

void Behavior_Mine::bomberTap(runtime::MouseEvent&) {
  if (mines == 0 || !live()) return;
  auto clip = target();
  if (!clip) return;
  plox::Sounds::start("Sound_Launch");
  mines -= 1;
  Value at = Value::node();
  at.set("x", clip->x());
  at.set("y", clip->y());
  if (GameObject::Ptr mine = GameObject::spawn("mini", at)) mine->callMember("fromBomber");
  // With 2 mines left, one tap leaves 1 and plays "drop", the next leaves 0 and plays "empty", and
  // later taps return at the top.
  if (auto player = timeline()) player->gotoLabel(mines > 0 ? "drop" : "empty", 1);
  plox::Tutorial::onEvent("on_bomber");
}

void Behavior_Mine::splicerTap(runtime::MouseEvent&) {
  if (mines == 0 || !live()) return;
  auto object = gameobject();
  auto clip = target();
  if (!object || !clip) return;
  mode = "wasted";
  plox::Tutorial::onEvent("on_splicer");
  plox::Sounds::start("Sound_Split");
  // Read before `verlet.stop()` below, so the mines inherit the speed the splicer had at the tap.
  Value velocity = Value::node();
  velocity.set("x", verlet.velocity.x);
  velocity.set("y", verlet.velocity.y);
  for (std::int32_t i = 0; i < mines; ++i) {
    Value at = Value::node();
    at.set("x", clip->x());
    at.set("y", clip->y());
    at.set("velocity", velocity);
    if (GameObject::Ptr mine = GameObject::spawn("mini", at)) mine->callMember("fromSplicer");
  }
  // Makes a second tap return at the guard while the opened splicer waits for its removal.
  mines = 0;
  verlet.stop();
  if (auto player = timeline()) player->gotoLabel("open", 1);
  plox::Tweenr::FLICKER_OUT(clip, 1);
  std::weak_ptr<GameObject> weak = object;
  selfMotor.delay(plox::Motor::Step(object->inThisLife([weak] {
                    if (auto o = weak.lock()) o->remove();
                    plox::GameLogic::onEvent("reload");
                  })),
                  RELOAD_DELAY);
}

void Behavior_Mine::cloudTap(runtime::MouseEvent&) {
  // The handler takes itself off, so the tutorial hears of one tap per flight. Steering is not
  // affected, as `steer` reads the cursor directly.
  plox::Cursor::remove(plox::Cursor::MOUSE_DOWN, tapHandler(CLOUD_TAP));
  plox::Tutorial::onEvent("on_cloud");
}

void Behavior_Mine::onRemove() {
  if (auto player = timeline()) player->stopAt(0);
  // The countdown and the tap handlers must not reach into the pooled object's next life. All
  // three handlers are removed whatever the kind, so this does not depend on what `launch` added.
  selfMotor.stop();
  removeTapHandlers();
}

}  // namespace project
