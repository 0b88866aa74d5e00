/*
 * Turns a drag of the handle into a launch velocity and hands the loaded bomb over to the level.
 * show puts a bomb on the handle, press starts the drag, aim recomputes power, velocity and arrow
 * while it lasts, and release launches and then hides. All of them share the static fields, so
 * init has to set the clips before a bomb can be seen or aimed.
 */
#include "game/project/Launcher.hpp"

#include <optional>

#include "plox/game/GameLogic.hpp"
#include "plox/game/GameObject.hpp"
#include "plox/game/Tutorial.hpp"
#include "plox/gui/button/Button.hpp"
#include "plox/system/Cursor.hpp"
#include "plox/system/Sounds.hpp"
#include "plox/system/Tweenr.hpp"
#include "plox/system/math/SpringXY.hpp"
#include "plox/system/math/TrigY.hpp"
#include "plox/system/util/Depth.hpp"
#include "plox/system/util/MathUtil.hpp"
#include "plox/system/util/SpriteUtil.hpp"
#include "runtime/bitmap/Geometry.hpp"
#include "runtime/core/Value.hpp"

namespace project {

using plox::GameObject;

void Launcher::init(const ClipPtr& clip) {
  target = clip;
  if (!clip) return;
  // A clip 100 wide gives width 70, so the handle reaches 35 from the centre.
  width = runtime::toInt32(clip->width() * 0.7);
  arrow = std::dynamic_pointer_cast<runtime::MovieClip>(clip->getChildByName("arrow"));
  center = std::dynamic_pointer_cast<runtime::MovieClip>(clip->getChildByName("center"));
  if (!center) return;
  center->setX(0);
  center->setY(REST_Y);
  auto handle = plox::Button::make(center, [](plox::Button&) { press(); });
  if (handle) handle->mouseUp = plox::Button::callback([](plox::Button&) { release(); });
}

void Launcher::show(const std::string& kind) {
  if (mine) return;
  controller = kind;
  plox::Tutorial::onEvent("tooltip_" + kind);
  if (!target) return;
  plox::SpriteUtil::allowMouse(target, true);
  if (center) {
    center->setX(0);
    center->setY(REST_Y);
  }
  mine = GameObject::spawn(kind);
  if (mine) {
    mine->callMember("onLauncher");
    if (mine->target) {
      // The bomb's clip moves into the launcher clip, so the handle's coordinates can be given to
      // it unchanged.
      target->addChild(mine->target);
      mine->target->setX(center ? center->x() : 0);
      mine->target->setY(center ? center->y() : REST_Y);
    }
  }
  plox::Tweenr::FLICKER(target, 1);
  plox::Sounds::start("Sound_Reload");
  // Sets velocity and arrow for the resting handle, so a release without any pull still has values
  // of its own: power 20 and a speed of 6.
  aim();
}

void Launcher::hide() {
  if (mine) plox::Depth::removeChild(mine->target);
  mine = nullptr;
  if (!target) return;
  plox::SpriteUtil::allowMouse(target, false);
  plox::Tweenr::FADE_OUT(target, 0.5);
}

void Launcher::press() {
  plox::Tutorial::onEvent("launcher_press");
  plox::Sounds::start("Sound_Press");
  plox::Cursor::onUpdate = [] { aim(); };
  plox::Cursor::startDrag(center);
}

void Launcher::release() {
  plox::Cursor::stopDrag();
  // The aim ran once more in stopDrag; later drags of other objects are not ours to follow.
  plox::Cursor::onUpdate = nullptr;
  if (mine) {
    GameObject::Ptr bomb = mine;
    // The bomb launches while velocity still holds the last aim.
    bomb->callMember("launch");
    plox::Sounds::start("Sound_Launch");
    // Emptied before hide runs, because hide would otherwise take the flying bomb's clip off the
    // display. The kind is copied next, since a handler of the event may load another bomb and
    // overwrite controller.
    mine = nullptr;
    const std::string kind = controller;
    plox::GameLogic::onEvent("onLaunch", runtime::Value(kind));
    plox::Tutorial::onEvent("launch_" + kind);
  }
  hide();
}

void Launcher::aim() {
  if (!center) return;
  const runtime::Point origin(0, 0);
  plox::SpringXY::max(center, origin, static_cast<double>(width) / 2);
  // The handle cannot go above its rest position. The lower limit applies only when width exceeds
  // 20, as otherwise it would not lie below REST_Y.
  const std::optional<double> lowest =
      width > 20 ? std::optional<double>(static_cast<double>(width)) : std::nullopt;
  center->setY(plox::MathUtil::constrain(center->y(), REST_Y, lowest));

  plox::TrigY::getAll(center, origin);
  // Power is cut to a whole number before the velocity is derived. A pull of 35.8 gives power 35,
  // a speed of 10.5 and arrow frame 26 (35 / 1.3 = 26.9, cut).
  power = runtime::toInt32(plox::TrigY::h);
  velocity.x = plox::TrigY::cos * power * SPEED;
  velocity.y = plox::TrigY::sin * power * SPEED;
  velocity.z = 0;

  const double angle = plox::TrigY::angle;
  if (arrow) {
    arrow->setX(center->x());
    arrow->setY(center->y());
    arrow->setRotation(angle - 90);
    arrow->gotoAndStop(runtime::toInt32(power / ARROW_STEP));
  }
  if (mine && mine->target) {
    mine->target->setX(center->x());
    mine->target->setY(center->y());
    // Adding 90 undoes the arrow's offset, so the bomb turns to the plain angle with or without an
    // arrow: at 180 the arrow stands at 90 and the bomb at 180.
    mine->target->setRotation((arrow ? arrow->rotation() : angle - 90) + 90);
  }
}

void Launcher::clear() {
  mine = nullptr;
  target = nullptr;
  arrow = nullptr;
  center = nullptr;
  controller.clear();
  width = 0;
  power = 0;
  velocity = plox::Vector3();
}

}  // namespace project
