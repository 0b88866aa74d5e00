/*
 * Moves, turns and resizes a clip in answer to pointer events. enableDragNDrop puts press and over
 * into the object's handler slots. press then starts a drag, which Cursor carries out, or a
 * resize, which selfMotor carries out step by step. Both register the same release listener with
 * Cursor, so one path, release to stop, ends either of them. Hovering starts a second job on
 * selfMotor, which watches for the pointer to leave and then fades the remove button.
 */
#include "plox/game/behavior/Behavior_DragNDrop.hpp"

#include <algorithm>
#include <cmath>

#include "plox/Plox.hpp"
#include "plox/system/Tweenr.hpp"
#include "plox/system/util/Depth.hpp"
#include "plox/system/util/SpriteUtil.hpp"

namespace plox {

using runtime::Args;
using runtime::Value;

Behavior_DragNDrop::Behavior_DragNDrop(GameObject& object) : BehaviorOf(object) {
  if (object.target)
    radiusMC =
        std::dynamic_pointer_cast<runtime::MovieClip>(object.target->getChildByName("radius_btn"));
  // The handle is optional. Without it radius stays 0, radiusMin stays 40, and startResize and
  // resizeStep return early.
  if (!radiusMC) return;
  // The scale is reset before width() is read below, so the fallback radius is measured on the
  // unscaled handle.
  radiusMC->setScaleX(1);
  radiusMC->setScaleY(1);
  const double fromRecord = object.data["radius"].toNumber();
  // Both 0 and NaN, which an absent number converts to, select the fallback: a handle 80 wide
  // gives 40.
  radius = fromRecord != 0 && !std::isnan(fromRecord) ? fromRecord : radiusMC->width() / 2;
  radiusMin = radius;
}

Behavior_DragNDrop::~Behavior_DragNDrop() {
  // Nothing of this behaviour may stay registered with the pointer service.
  if (isDragging && Cursor::dragTarget() == target()) {
    // onUpdate is one slot shared by the whole program, so it is cleared only while the clip being
    // dragged is this one.
    Cursor::onUpdate = nullptr;
    Cursor::stopDrag();
  }
  // The weak pointer inside this listener has already expired during destruction. The removal
  // relies on the key, this and 1, which is the same as when the listener was added.
  Cursor::remove(Cursor::MOUSE_UP, releaseHandler());
}

const Members::Table<Behavior_DragNDrop>& Behavior_DragNDrop::members() {
  // Built on the first call and shared by all instances. Fields are not listed here; they are read
  // by name through readOwn.
  static const Members::Table<Behavior_DragNDrop> table =
      Members::Table<Behavior_DragNDrop>()
          .inherit(Behavior::members())
          .add("enableDragNDrop", &Behavior_DragNDrop::enableDragNDrop)
          .add("disableDragNDrop", &Behavior_DragNDrop::disableDragNDrop)
          .add("spawnToMouse", &Behavior_DragNDrop::spawnToMouse)
          .add("enableRotate", &Behavior_DragNDrop::enableRotate)
          .add("disableRotate", &Behavior_DragNDrop::disableRotate)
          .add("hideRemoveButton", &Behavior_DragNDrop::hideRemoveButton)
          .add("stop", &Behavior_DragNDrop::stop)
          .add("getRadius", &Behavior_DragNDrop::getRadius);
  return table;
}

// Handlers keyed by this behaviour and the member, so they can be told apart from others.
GameObject::Handler Behavior_DragNDrop::pressHandler() {
  return GameObject::Handler::member(self<Behavior_DragNDrop>(), &Behavior_DragNDrop::press);
}

GameObject::Handler Behavior_DragNDrop::overHandler() {
  return GameObject::Handler::member(self<Behavior_DragNDrop>(), &Behavior_DragNDrop::over);
}

// Each call builds a new listener with the same key, so one built later can remove one added
// earlier. The lock keeps the behaviour alive while release runs, since the call itself goes
// through a raw this.
Cursor::Listener Behavior_DragNDrop::releaseHandler() {
  return Cursor::Listener::keyed(this, 1, [weak = weak_from_this(), this](runtime::MouseEvent& e) {
    if (auto alive = weak.lock()) release(e);
  });
}

void Behavior_DragNDrop::enableDragNDrop() {
  auto object = gameobject();
  if (!object) return;
  object->mouseDown = pressHandler();
  object->mouseOver = overHandler();
  // Releases come from Cursor's MOUSE_UP listener, added when a drag or resize starts, and not
  // from the object's own slot.
  object->mouseUp = nullptr;
  object->hideButton("remove");
  isEnabled = true;
  SpriteUtil::allowMouse(object->target, true);
}

// Touches only the handlers: a drag already under way goes on until a release or stop().
void Behavior_DragNDrop::disableDragNDrop() {
  isEnabled = false;
  auto object = gameobject();
  if (!object) return;
  // The comparison leaves a handler that someone else has put in the slot since then.
  if (object->mouseDown == pressHandler()) object->mouseDown = nullptr;
  if (object->mouseOver == overHandler()) object->mouseOver = nullptr;
  if (object->mouseUp == pressHandler() || object->mouseUp == overHandler())
    object->mouseUp = nullptr;
}

void Behavior_DragNDrop::spawnToMouse() {
  enableDragNDrop();
  auto clip = target();
  if (!clip) return;
  runtime::Point p(Cursor::x, Cursor::y);
  // The pointer position is in root coordinates, so it goes through global ones into those of the
  // clip's parent, where x and y are set.
  if (Plox::root) p = Plox::root->localToGlobal(p);
  if (auto* parent = clip->parent()) p = parent->globalToLocal(p);
  clip->setX(p.x);
  clip->setY(p.y);
  // Comes after the move, because startDrag stores the current position as prevPos.
  startDrag();
}

void Behavior_DragNDrop::hideRemoveButton() {
  auto it = buttons().find("remove");
  if (it != buttons().end() && it->second->target) it->second->target->setVisible(false);
}

void Behavior_DragNDrop::press(GameObject&, const std::string& button) {
  if (button == "area") startDrag();
  if (button == "radius") startResize();
}

void Behavior_DragNDrop::startDrag() {
  auto clip = target();
  auto object = gameobject();
  if (!clip || !object) return;
  isDragging = true;
  // stop() compares against this position to tell a plain press from a real move.
  prevPos = runtime::Point(clip->x(), clip->y());
  // Cursor holds the callback, so a weak pointer keeps it from prolonging the object's life.
  std::weak_ptr<GameObject> weak = object;
  Cursor::onUpdate = [weak] {
    if (auto o = weak.lock()) o->refresh();
  };
  Cursor::startDrag(clip);
  Cursor::add(Cursor::MOUSE_UP, releaseHandler());
}

void Behavior_DragNDrop::startResize() {
  auto clip = target();
  if (!clip || !radiusMC) return;
  Depth::toFront(clip);
  isRadius = true;
  // Keeps the handle from jumping to the pointer. With radius 50 and a press 45 from the clip, the
  // offset is 5; moving to 60 then gives 65.
  radiusOffset = radius - Cursor::distance(*clip);
  selfMotor.start(runtime::Fn<void()>([this] { resizeStep(); }), -1, 0);
  Cursor::add(Cursor::MOUSE_UP, releaseHandler());
}

void Behavior_DragNDrop::resizeStep() {
  auto clip = target();
  if (!clip || !radiusMC) return;
  // With radiusMin 40 the range is 40 to 120, so a distance of 130 plus an offset of 5 ends at
  // 120.
  radius = std::clamp(Cursor::distance(*clip) + radiusOffset, radiusMin, 3 * radiusMin);
  radiusMC->setWidth(2 * radius);
  radiusMC->setHeight(2 * radius);
}

void Behavior_DragNDrop::release(runtime::MouseEvent&) { stop(); }

void Behavior_DragNDrop::stop() {
  Behavior::stop();
  if (isDragging) {
    isDragging = false;
    auto clip = target();
    // Cursor may be dragging another clip by now, and that drag must not be ended here.
    if (clip && Cursor::dragTarget() == clip) Cursor::stopDrag();
    Cursor::onUpdate = nullptr;
    if (clip) {
      Depth::toFront(clip);
      // The comparison is exact: any change of x or y since startDrag counts as a move and leaves
      // the rotation alone.
      if (canRotate && clip->x() == prevPos.x && clip->y() == prevPos.y)
        clip->setRotation(clip->rotation() + 90);
    }
  }
  isRadius = false;
  // Runs for drags and resizes alike, since both add this listener. A resize needs no final step
  // because each resizeStep has already applied its radius.
  Cursor::remove(Cursor::MOUSE_UP, releaseHandler());
}

void Behavior_DragNDrop::over(GameObject&, const std::string&) {
  auto it = buttons().find("remove");
  if (it == buttons().end() || !it->second->target) return;
  auto clip = it->second->target;
  clip->setVisible(true);
  Tweenr::to(clip, 0.3, Value::record({{"alpha", 1}}));
  // Leaving is found by repeated checks and not by an event; checkRemoveButton ends them itself.
  selfMotor.start(runtime::Fn<void()>([this] { checkRemoveButton(); }), -1, 30);
}

void Behavior_DragNDrop::checkRemoveButton() {
  auto area = this->area();
  // A missing area counts as the pointer having left, so the checks cannot go on without one.
  if (area && Cursor::hitTest(*area)) return;
  // Stopped before the fade, so that later checks do not start the fade again.
  selfMotor.stop();
  auto it = buttons().find("remove");
  if (it != buttons().end() && it->second->target) Tweenr::FADE_OUT(it->second->target);
}

// The fields read by name through the object, before the base's pass-through members.
Value Behavior_DragNDrop::readOwn(std::string_view name) const {
  if (name == "canRotate") return Value(canRotate);
  if (name == "radiusMC") return Value(radiusMC);
  if (name == "radiusMin") return Value(radiusMin);
  if (name == "radiusOffset") return Value(radiusOffset);
  if (name == "radius") return Value(radius);
  if (name == "isDragging") return Value(isDragging);
  if (name == "isRadius") return Value(isRadius);
  // Each read makes a new record, so changing it does not change prevPos.
  if (name == "prevPos") return Value::record({{"x", prevPos.x}, {"y", prevPos.y}});
  return Behavior::readOwn(name);
}

double Behavior_DragNDrop::getRadius() {
  // The measured value is also stored, so the next startResize works from the handle's actual
  // size.
  if (radiusMC) radius = radiusMC->width() / 2;
  return radius;
}

}  // namespace plox
