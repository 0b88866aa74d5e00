/*
 * Turns presses on a bar, a handle and plus and minus buttons, or wheel turns, into a percentage
 * from 0 to 100. A press stores the button's name as the mode and joins the Motor; update then
 * moves percent according to that mode and reports it, render places the handle, and release
 * leaves the Motor. setPercent moves the handle without reporting, so an owner can follow outside
 * progress without hearing its own change back.
 */
#include "plox/gui/Slider.hpp"

#include <algorithm>
#include <utility>

#include "plox/system/Cursor.hpp"
#include "plox/system/Motor.hpp"
#include "plox/system/util/MathUtil.hpp"
#include "plox/system/util/SpriteUtil.hpp"

namespace plox {

namespace {

std::shared_ptr<runtime::MovieClip> childClip(const runtime::MovieClip& parent,
                                              std::string_view name) {
  return std::dynamic_pointer_cast<runtime::MovieClip>(parent.getChildByName(name));
}

double clamp100(double p) { return std::clamp(p, 0.0, 100.0); }

}  // namespace

Slider::Ptr Slider::create(const std::shared_ptr<runtime::MovieClip>& clip, Callback onChange) {
  if (!clip) return nullptr;
  auto s = std::make_shared<Slider>(Token{}, clip, std::move(onChange));
  s->bind();
  return s;
}

Slider::Slider(Token, std::shared_ptr<runtime::MovieClip> clip, Callback onChange)
    : target(std::move(clip)), onUpdate(std::move(onChange)) {
  // Decided once from the clip's size at construction; a square clip counts as vertical.
  isHorizontal = target->width() > target->height();
  mask_mc = childClip(*target, "mask_mc");
}

Slider::~Slider() {
  // The Motor and the Cursor were given this object by raw pointer, so both must let go of it
  // before it is destroyed.
  Motor::remove(static_cast<const Tickable*>(this));
  disableDelta();
}

void Slider::bind() {
  // Needs a shared owner, which is why create calls bind after construction. The handlers hold the
  // slider weakly because it owns the buttons that store them.
  std::weak_ptr<Slider> weak = self<Slider>();
  Button::Handler onPress = [weak](Button& b) {
    if (auto s = weak.lock()) s->press(b);
  };
  Button::Handler onRelease = [weak](Button&) {
    if (auto s = weak.lock()) s->release();
  };
  auto make = [&](std::string_view childName) -> Button::Ptr {
    auto clip = childClip(*target, childName);
    if (!clip) return nullptr;
    Button::Ptr b = Button::make(clip, onPress);
    b->mouseUp = Button::callback(onRelease);
    return b;
  };
  bar = make("bar_btn");
  slider = make("slider_btn");
  minusButton = make("minus_btn");
  plusButton = make("plus_btn");
  // Runs after the parts are bound, since it measures the bar and the handle.
  resize();
}

void Slider::resize(std::optional<double> w, std::optional<double> h) {
  const bool parts = bar && slider;
  // The room left for the handle: a bar of 200 and a handle of 40 give 160. Without both parts,
  // and without a given size, it is 0.
  width = w ? *w : (parts ? bar->target->width() - slider->target->width() : 0);
  height = h ? *h : (parts ? bar->target->height() - slider->target->height() : 0);
}

void Slider::updateStep() {
  // Steps are numbered from 0 to steps - 1: with 5 steps, 60 percent gives 2.4 and so step 2.
  // percent itself is not snapped.
  if (steps != 0) _currentStep = MathUtil::toInt32(MathUtil::round(percent * (steps - 1) / 100));
}

void Slider::setPercent(double p) {
  percent = clamp100(p);
  updateStep();
  render();
}

void Slider::changed() {
  if (onUpdate) {
    // Called through a copy, so the handler may replace onUpdate while it runs.
    Callback fn = onUpdate;
    fn(percent);
  }
}

void Slider::plus(double n) {
  setPercent(percent + n);
  changed();
}

void Slider::minus(double n) {
  setPercent(percent - n);
  changed();
}

void Slider::enableDelta() {
  Cursor::add(Cursor::MOUSE_WHEEL,
              Cursor::Listener::member(
                  this, static_cast<void (Slider::*)(runtime::MouseEvent&)>(&Slider::onWheel)));
}

void Slider::disableDelta() {
  Cursor::remove(Cursor::MOUSE_WHEEL,
                 Cursor::Listener::member(
                     this, static_cast<void (Slider::*)(runtime::MouseEvent&)>(&Slider::onWheel)));
}

void Slider::onWheel(runtime::MouseEvent& e) {
  if (!enabled_) return;
  // A positive delta moves toward 0: a delta of 3 takes 50 to 44.
  percent = clamp100(percent - 2 * e.delta);
  updateStep();
  changed();
}

void Slider::show() { target->setVisible(true); }

void Slider::hide() { target->setVisible(false); }

void Slider::enable() {
  enabled_ = true;
  target->setAlpha(1);
  if (auto blocked = target->getChildByName("blocked")) blocked->setVisible(false);
  SpriteUtil::allowMouse(target, true);
}

void Slider::disable() {
  enabled_ = false;
  target->setAlpha(0.5);
  if (auto blocked = target->getChildByName("blocked")) blocked->setVisible(true);
  SpriteUtil::allowMouse(target, false);
}

void Slider::resizeHandler(double n) {
  if (!bar || !slider) return;
  const double length = isHorizontal ? bar->target->width() : bar->target->height();
  // For a bar of 200, n of 50 gives a handle of 150, n of 400 gives 100, and n of 2000 gives 20,
  // which the clamp raises to a fifth of the bar, 40.
  double handle = n <= length ? length - n : length * length / n;
  handle = std::clamp(handle, length / 5, std::max(length / 5, length));
  isHorizontal ? slider->target->setWidth(handle) : slider->target->setHeight(handle);
  // A new handle size changes the room it can move in, so that is measured again before the handle
  // is placed at the same percent.
  resize();
  setPercent(percent);
}

double Slider::handleSize() const {
  if (!slider) return 0;
  return isHorizontal ? slider->target->width() : slider->target->height();
}

double Slider::pointer() const {
  const double p = isHorizontal ? target->mouseX() : target->mouseY();
  // Without an offset the handle centres on the pointer, as for a press on the bar.
  return p - handleSize() / 2 + (isHorizontal ? offset.x : offset.y);
}

void Slider::press(Button& button) {
  mode = button.name;
  offset = runtime::Point();
  if (slider && &button == slider.get()) {
    const double half = handleSize() / 2;
    // Keeps the handle from jumping when grabbed off centre: at x 60 and 20 wide, grabbed at 75,
    // the offset is -5, and pointer gives 75 - 10 - 5 = 60, its current place.
    const double grabbed = isHorizontal ? slider->target->x() - target->mouseX() + half
                                        : slider->target->y() - target->mouseY() + half;
    (isHorizontal ? offset.x : offset.y) = grabbed;
  }
  Motor::addClip(this);
  // Acts at once, so even a press shorter than a tick has an effect.
  update();
  render();
}

void Slider::release() {
  Motor::remove(static_cast<const Tickable*>(this));
  if (mouseUp) {
    Callback fn = mouseUp;
    fn(percent);
  }
}

void Slider::update() {
  if (mode == "minus") percent -= 1;
  if (mode == "plus") percent += 1;
  // Without travel every pointer position is the start.
  const double aim = travel() != 0 ? pointer() * 100 / travel() : 0;
  if (mode == "slider") percent = aim;
  // Covers a fraction of the remaining distance per tick, slowing as it nears: with a friction of
  // 4 and an aim of 80, percent goes 0, 20, 35. A friction of 0 or less jumps straight to the aim.
  if (mode == "bar") percent += (aim - percent) / (BAR_FRICTION > 0 ? BAR_FRICTION : 1);
  percent = clamp100(percent);
  updateStep();
  changed();
}

void Slider::render() {
  if (!slider) return;
  // With a travel of 200, 25 percent places the handle at 50. The mask, when there is one, moves
  // with it.
  const double at = percent * travel() / 100;
  if (isHorizontal) {
    slider->target->setX(at);
    if (mask_mc) mask_mc->setX(at);
  } else {
    slider->target->setY(at);
    if (mask_mc) mask_mc->setY(at);
  }
}

}  // namespace plox
