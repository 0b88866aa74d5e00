/*
 * Drives one shared panel and its cursor through static state; an instance only serves to answer
 * events by name. init stores the panel and calls reset, which fills the pending events, and
 * onEvent then spends one event, fades the panel in and writes its text. The delayed hide sits on
 * the class's own motor, while following a clip is a step added through Motor::add, so hide has to
 * end both.
 */
#include "plox/game/Tutorial.hpp"

#include <utility>

#include "plox/game/GameObject.hpp"
#include "plox/system/Data.hpp"
#include "plox/system/Tweenr.hpp"
#include "plox/system/util/SpriteUtil.hpp"
#include "runtime/display/DisplayObjectContainer.hpp"
#include "runtime/display/TextField.hpp"

namespace plox {

namespace {

constexpr double kHideTicks = 180;

bool cookieFlag(const runtime::Value& v) {
  // Toggles store booleans; a text counts only as exactly "true".
  if (v.isString()) return v.asString() == "true";
  return v.toBoolean();
}

runtime::Value tutorialText(std::string_view key) { return Data::config["tutorial"][key]; }

}  // namespace

Tutorial::Tutorial() { instance_ = this; }

Tutorial::~Tutorial() {
  // A later instance may have taken the slot already, so only the current holder empties it.
  if (instance_ == this) instance_ = nullptr;
}

bool Tutorial::hasMember(std::string_view) const { return false; }

runtime::Value Tutorial::callMember(std::string_view, const runtime::Args&) {
  return runtime::Value();
}

void Tutorial::init(const ClipPtr& clip) {
  if (!clip) return;
  target = clip;
  cursor = clip->getChildByName("cursor");
  SpriteUtil::allowMouse(clip, false);
  // Runs last, because its hide works on the panel and cursor set above.
  reset();
}

void Tutorial::reset() {
  events.clear();
  if (const auto& node = Data::config["tutorial"].asNode()) {
    for (const auto& member : node->members()) events[member.first] = true;
  }
  isEnabled_ = cookieFlag(Data::getCookie("tutorial"));
  hide();
}

bool Tutorial::pending(std::string_view name) {
  // A name the configuration lacks is not pending, so onEvent ignores it.
  auto it = events.find(name);
  return it != events.end() && it->second;
}

void Tutorial::onEvent(std::string_view name, const runtime::Value& argument) {
  if (!target || !isEnabled_ || !pending(name)) return;
  // Spent before the instance is called, so a member that raises the same event again ends at the
  // check above instead of recursing.
  events.find(name)->second = false;
  hide();
  Tweenr::FADE_IN(target);
  if (!argument.isNullish()) params = argument;
  showText(tutorialText(name));
  if (auto pointAt = target->getChildByName(name)) cursorToMC(pointAt);
  if (Tutorial* self = instance_; self && self->hasMember(name)) {
    runtime::Args args;
    if (!argument.isNullish()) args.push_back(argument);
    self->callMember(name, args);
  }
  // A later text cancels this and schedules its own.
  motor.delay(Motor::Step(&Tutorial::hide), kHideTicks);
}

void Tutorial::tooltip(std::string_view name) {
  if (!target) return;
  hide();
  Tweenr::FADE_IN(target);
  showText(tutorialText("tooltip_" + std::string(name)));
  motor.delay(Motor::Step(&Tutorial::hide), kHideTicks);
}

void Tutorial::showText(const runtime::Value& text) {
  auto box =
      std::dynamic_pointer_cast<runtime::DisplayObjectContainer>(target->getChildByName("text"));
  if (!box) return;
  auto field = std::dynamic_pointer_cast<runtime::TextField>(box->getChildByName("textField"));
  // An event without a text shows an empty panel rather than the word "undefined".
  if (field) field->setHtmlText(text.isNullish() ? std::string() : text.toString());
}

void Tutorial::hide() {
  // An invisible panel ends here, so a repeated hide starts no second fade.
  if (!target || !target->visible()) return;
  motor.stop();
  hideCursor();
  Tweenr::FADE_OUT(target);
}

void Tutorial::showCursor() {
  if (cursor) Tweenr::FADE_IN(cursor);
}

void Tutorial::hideCursor() {
  if (!cursor || !cursor->visible()) return;
  Motor::remove(Motor::Step(&Tutorial::follow));
  cursorPoint.reset();
  Tweenr::FADE_OUT(cursor);
}

void Tutorial::cursorToMC(const runtime::DisplayObjectPtr& clip, double rotation, double offsetX,
                          double offsetY) {
  if (!clip || !cursor) return;
  offsetCursor = Vector2(offsetX, offsetY);
  cursor->setRotation(rotation != 0 ? rotation : clip->rotation());
  cursorPoint = clip;
  showCursor();
  // Placed at once, so the cursor does not wait at its old spot for the first follow tick.
  placeCursor();
  Motor::add(Motor::Step(&Tutorial::follow));
}

void Tutorial::cursorToObject(const GameObject& object) {
  if (!cursor || !target || !object.target) return;
  const runtime::Point p = SpriteUtil::localToLocal(*object.target, target.get());
  cursor->setX(p.x);
  cursor->setY(p.y + 10);
  cursor->setRotation(0);
  showCursor();
}

void Tutorial::placeCursor() {
  auto clip = cursorPoint.lock();
  if (!clip || !cursor || !target) return;
  // The clip may sit under another parent, so its place is converted to the panel's coordinates: a
  // clip at (120, 80) there, with offset (5, -10), puts the cursor at (125, 70).
  const runtime::Point p = SpriteUtil::localToLocal(*clip, target.get());
  cursor->setX(p.x + offsetCursor.x);
  cursor->setY(p.y + offsetCursor.y);
}

void Tutorial::follow() {
  // Once the clip is destroyed the step removes itself, and the cursor stays where it last was.
  if (cursorPoint.expired()) {
    Motor::remove(Motor::Step(&Tutorial::follow));
    return;
  }
  placeCursor();
}

void Tutorial::clear() {
  // Both timed steps go first, so neither outlives the panel dropped below.
  motor.stop();
  Motor::remove(Motor::Step(&Tutorial::follow));
  target.reset();
  cursor.reset();
  params = runtime::Value();
  cursorPoint.reset();
  events.clear();
  isEnabled_ = false;
  offsetCursor = Vector2();
}

}  // namespace plox
