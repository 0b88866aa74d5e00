/*
 * Drives a display clip: it derives bounds from position, size and alignment, routes the target's
 * mouse events to virtual handlers, and joins or leaves the frame loop. resize() ends in
 * updateBounds(), but after a change of position or alignment the caller has to run updateBounds()
 * itself. The mouse wiring consists of listeners on the target and a release entry in Cursor, and
 * unwireMouse() undoes both. Child clips run in the order they were added.
 */
#include "plox/canvas/Clip.hpp"

#include <algorithm>
#include <cmath>

#include "plox/system/Cursor.hpp"
#include "plox/system/Motor.hpp"
#include "runtime/core/Value.hpp"
#include "runtime/display/Sprite.hpp"

namespace plox {

namespace {
runtime::MouseEvent* asMouse(runtime::Event& e) { return dynamic_cast<runtime::MouseEvent*>(&e); }
}  // namespace

Clip::Clip() = default;

Clip::~Clip() {
  unwireMouse();
  // Done whatever selfControlled says, since the flag may have changed after play() registered
  // this clip.
  Motor::remove(static_cast<const Tickable*>(this));
}

void Clip::setAlign(std::uint32_t value) { align_ = std::min(value, ALIGN_CENTER); }

void Clip::resize(double w, double h, double d) {
  if (std::isnan(w) || std::isnan(h) || w == 0 || h == 0) return;
  width = runtime::toUint32(w);
  height = runtime::toUint32(h);
  depth = runtime::toUint32(d);
  width2 = width / 2;
  height2 = height / 2;
  depth2 = depth / 2;
  // The halves are widened to double before multiplying, so large sizes do not wrap in 32 bits. A
  // 101 by 50 clip has halves 50 and 25 and a radius of 55 (55.9 cut).
  radius = runtime::toUint32(std::sqrt(double(width2) * width2 + double(height2) * height2));
  updateBounds();
}

void Clip::updateBounds() {
  const double w = width, h = height, d = depth;
  const double w2 = width2, h2 = height2, d2 = depth2;
  double l, r, t, b, f, bk, cx, cy;
  switch (align_) {
    // The cut halves are used on both sides, so a width of 101 at x = 0 spans -50 to 50.
    case ALIGN_CENTER:
      l = x - w2, r = x + w2, t = y - h2, b = y + h2, f = z - d2, bk = z + d2, cx = x, cy = y;
      break;
    // The position is the middle of the bottom edge: a 40 by 60 clip at (10, 100) has left -10,
    // right 30, top 40, bottom 100 and its centre at (10, 70).
    case ALIGN_FLOOR:
      l = x - w2, r = x + w2, t = y - h, b = y, f = z - d2, bk = z + d2, cx = x, cy = y - h2;
      break;
    default:
      l = x, r = x + w, t = y, b = y + h, f = z, bk = z + d, cx = x + w2, cy = y + h2;
      break;
  }
  left = runtime::toInt32(l);
  right = runtime::toInt32(r);
  top = runtime::toInt32(t);
  bottom = runtime::toInt32(b);
  front = runtime::toInt32(f);
  back = runtime::toInt32(bk);
  center.x = cx;
  center.y = cy;
}

runtime::Fn<void(runtime::MouseEvent&)> Clip::releaseHandler() {
  // Keyed by this object and the member, so every call gives the same registry entry, and the
  // call goes to the override.
  return runtime::Fn<void(runtime::MouseEvent&)>::member(this, &Clip::_mouseUp);
}

void Clip::unwireMouse() {
  // Uses the object that was wired, not `target`, which may be another one by now; if that object
  // is gone, its listeners need no removal.
  if (auto d = wiredTo_.lock())
    for (runtime::ListenerId id : listeners_) d->removeEventListener(id);
  listeners_.clear();
  wiredTo_.reset();
  Cursor::remove(Cursor::MOUSE_UP, releaseHandler());
}

void Clip::enableButton() {
  // Unwiring first keeps a repeated call from doubling the listeners. Without a target only the
  // flag is set, and setTarget() wires nothing, so call this again once there is one.
  unwireMouse();
  isButtonEnabled = true;
  if (!target) return;
  target->setMouseEnabled(true);
  target->setButtonMode(true);
  target->setUseHandCursor(true);
  target->setMouseChildren(false);
  using ME = runtime::MouseEvent;
  auto wire = [this](const char* type, void (Clip::*handler)(runtime::MouseEvent&)) {
    listeners_.push_back(target->addEventListener(type, [this, handler](runtime::Event& e) {
      // The call through the member pointer is virtual, so a subclass's override receives the
      // event.
      if (auto* m = asMouse(e)) (this->*handler)(*m);
    }));
  };
  wire(ME::MOUSE_DOWN, &Clip::_mouseDown);
  wire(ME::ROLL_OVER, &Clip::_mouseOver);
  wire(ME::ROLL_OUT, &Clip::_mouseOut);
  wire(ME::DOUBLE_CLICK, &Clip::_doubleClick);
  wiredTo_ = target;
}

void Clip::blockMouse() {
  disableButton();
  if (!target) return;
  target->setButtonMode(false);
  target->setUseHandCursor(false);
  target->setMouseEnabled(false);
  target->setMouseChildren(false);
}

void Clip::disableButton() {
  isButtonEnabled = false;
  unwireMouse();
}

void Clip::enableMouseChildren() {
  if (!target) return;
  target->setMouseEnabled(false);
  target->setMouseChildren(true);
}

void Clip::enableContent() {
  // The order matters: blockMouse() also shuts the children off, and the second call turns them
  // back on.
  blockMouse();
  enableMouseChildren();
}

// An override that still wants the release must call this base version.
void Clip::_mouseDown(runtime::MouseEvent&) { Cursor::add(Cursor::MOUSE_UP, releaseHandler()); }

void Clip::_mouseOver(runtime::MouseEvent&) {}

// An override has to call this as well, or the entry stays and later releases keep reaching the
// clip.
void Clip::_mouseUp(runtime::MouseEvent&) { Cursor::remove(Cursor::MOUSE_UP, releaseHandler()); }

void Clip::_mouseOut(runtime::MouseEvent&) {}

void Clip::_doubleClick(runtime::MouseEvent&) {}

void Clip::start() { play(); }

void Clip::stop() { pause(); }

void Clip::play() {
  playing = true;
  // The check keeps repeated play() calls from registering the clip twice. The cast gives the
  // address of the Tickable base, which may differ from that of the Clip.
  if (selfControlled && !Motor::has(static_cast<const Tickable*>(this))) Motor::addClip(this);
}

void Clip::pause() {
  playing = false;
  if (selfControlled) Motor::remove(static_cast<const Tickable*>(this));
}

void Clip::show() {}

// stop() is virtual, so hiding also runs a subclass's own stop.
void Clip::hide() { stop(); }

void Clip::setTarget(const runtime::DisplayObjectPtr& object) {
  // A failed cast stores null, so a plain container clears the target and still becomes the
  // sprite. Listeners on the former target remain until unwireMouse() runs.
  target = std::dynamic_pointer_cast<runtime::MovieClip>(object);
  sprite = std::dynamic_pointer_cast<runtime::DisplayObjectContainer>(object);
}

void Clip::setSprite() {
  auto container = std::make_shared<runtime::Sprite>();
  if (target) {
    if (runtime::DisplayObjectContainer* parent = target->parent()) parent->addChild(container);
    // The position is copied before the target's is zeroed. Scale and rotation stay on the target.
    container->setX(target->x());
    container->setY(target->y());
    target->setX(0);
    target->setY(0);
    container->addChild(target);
  }
  sprite = container;
}

void Clip::init() {}

void Clip::addClip(const std::shared_ptr<Clip>& clip) {
  // A clip that held itself as a child would update itself without end.
  if (!clip || clip.get() == this) return;
  if (std::find(clips_.begin(), clips_.end(), clip) == clips_.end()) clips_.push_back(clip);
}

void Clip::remove(const std::shared_ptr<Clip>& clip) {
  clips_.erase(std::remove(clips_.begin(), clips_.end(), clip), clips_.end());
}

void Clip::update() {
  // A copy: a child may add or remove children while it runs.
  const std::vector<std::shared_ptr<Clip>> children = clips_;
  for (const auto& c : children) c->update();
}

void Clip::render() {
  // Copied as in update(); the copy also keeps a removed child alive until the loop ends.
  const std::vector<std::shared_ptr<Clip>> children = clips_;
  for (const auto& c : children) c->render();
}

}  // namespace plox
