/*
 * Turns changes of a named value into a number and a frame on a clip. bind attaches a listener
 * that calls display, which either draws at once or starts a tween on `counter_` and registers
 * render as a Motor step. While the tween runs, render draws the number the counter has reached;
 * at its end _onDisplayed draws the last number, takes render out of the registry and runs the
 * callback. Both ways end in value, which writes the text and the frame.
 */
#include "plox/gui/Displayer.hpp"

#include <cmath>
#include <utility>

#include "plox/system/Motor.hpp"
#include "plox/system/Tweenr.hpp"
#include "plox/system/util/Depth.hpp"
#include "plox/system/util/SpriteUtil.hpp"
#include "plox/system/util/StringUtil.hpp"
#include "runtime/tween/TweenEngine.hpp"

namespace plox {

namespace {

constexpr const char* kTemp = "_temp";

std::map<std::string, Displayer::Ptr>& pool() {
  static std::map<std::string, Displayer::Ptr> p;
  return p;
}

}  // namespace

Displayer::Ptr Displayer::create(const std::shared_ptr<runtime::MovieClip>& clip,
                                 const std::optional<std::string>& givenName) {
  if (!clip) return nullptr;
  std::string n =
      givenName ? *givenName : StringUtil::getPrefix(clip->name(), Depth::KEY_DISPLAYER);
  auto d = std::make_shared<Displayer>(Token{}, clip, std::move(n));
  // bind hands out shared pointers to the display, so it cannot run inside the constructor: the
  // shared owner exists only once make_shared has returned.
  d->bind();
  return d;
}

Displayer::Displayer(Token, std::shared_ptr<runtime::MovieClip> clip, std::string displayName)
    : target(std::move(clip)), name(std::move(displayName)) {
  const std::string lower = StringUtil::toLowerCase(name);
  // "score" is tested first, so a name holding both words gets the score format. With neither
  // word, `format` stays empty and text uses the plain number form.
  if (lower.find("score") != std::string::npos) {
    format = "score";
  } else if (lower.find("time") != std::string::npos) {
    format = "time";
  }
  textField = std::dynamic_pointer_cast<runtime::TextField>(target->getChildByName("textField"));
  counter_->set(kTemp, 0);
}

Displayer::~Displayer() {
  runtime::TweenEngine::killTweensOf(counter_.get());
  // The same registry key as the shared form used by display().
  Motor::remove(Motor::Step::member(this, &Displayer::render));
}

void Displayer::bind() {
  Data::Ptr named = Data::getInstance(name);
  global = named;
  Ptr self = this->self<Displayer>();
  // The named value keeps its display alive: displays are made and forgotten by screens.
  named->addListener(Data::Listener([self](double v) { self->display(v); }));
  // Draws the counter's starting 0 first. The display is not in immediate mode yet, so with a
  // named value of 50 the next line counts from 0 to 50.
  render();
  display(named->value());
  pool()[name] = self;
  SpriteUtil::allowMouse(target, false);
}

std::map<std::string, Displayer::Ptr> Displayer::scan(
    const runtime::DisplayObjectContainerPtr& clip) {
  std::map<std::string, Ptr> out;
  if (!clip) return out;
  for (const Depth::ClipPtr& child : Depth::getClips(clip, Depth::KEY_DISPLAYER)) {
    if (Ptr d = create(child)) out[d->name] = d;
  }
  return out;
}

Displayer::Ptr Displayer::getInstance(const std::string& n) {
  auto it = pool().find(n);
  return it == pool().end() ? nullptr : it->second;
}

void Displayer::clearPool() { pool().clear(); }

double Displayer::_temp() const { return counter_->get(kTemp); }

bool Displayer::counting() const { return runtime::TweenEngine::isTweening(counter_.get()); }

void Displayer::display(double n, double seconds, Callback callback) {
  value_ = n;
  // Replaces the callback of a count still running, which is then not called for the number it was
  // heading to.
  onDisplayed = std::move(callback);
  if (onUpdate) {
    Callback update = onUpdate;  // the callee may replace onUpdate
    update();
  }
  if (autoReach_) {
    // The shown number stays the count's start, so leaving immediate mode counts from here.
    counter_->set(kTemp, n);
    value(n);
    return;
  }
  runtime::TweenVars vars;
  vars.set(kTemp, n);
  std::weak_ptr<Displayer> weak = self<Displayer>();
  Tweenr::to(counter_, seconds, std::move(vars), [weak] {
    if (Ptr d = weak.lock()) d->_onDisplayed();
  });
  // A count that ended within the call (0 seconds) left the render registry already.
  if (counting()) Motor::addRender(Motor::Step::member(self<Displayer>(), &Displayer::render));
}

void Displayer::_onDisplayed() {
  render();
  Motor::remove(Motor::Step::member(self<Displayer>(), &Displayer::render));
  if (onDisplayed) {
    // Moved out and cleared before the call, because the callback may start a new display with a
    // callback of its own; clearing afterwards would wipe that one.
    Callback done = std::move(onDisplayed);
    onDisplayed = nullptr;
    done();
  }
}

void Displayer::finishCount() {
  if (!counting()) return;
  // Replaces the running tween with one of 0 seconds to the same number, so the count ends by its
  // usual path: last number drawn, render unregistered, pending callback run.
  runtime::TweenVars vars;
  vars.set(kTemp, value_);
  std::weak_ptr<Displayer> weak = self<Displayer>();
  Tweenr::to(counter_, 0, std::move(vars), [weak] {
    if (Ptr d = weak.lock()) d->_onDisplayed();
  });
}

void Displayer::autoReach(bool on) {
  finishCount();
  autoReach_ = on;
}

void Displayer::autoReachValue(double n) {
  finishCount();
  value(n);
  counter_->set(kTemp, n);
}

void Displayer::render() { value(_temp()); }

std::string Displayer::text(double n) const {
  // Without `round` the number is cut toward zero to two decimals: 3.149 becomes 314.9, then 314,
  // then 3.14, and -2.789 becomes -2.78.
  const double shown = round ? runtime::roundHalfUp(n) : std::trunc(n * 100) / 100;
  std::string number =
      format ? StringUtil::formatText(shown, *format) : runtime::numberToString(shown);
  return prefix + number + sufix;
}

void Displayer::value(double n) {
  Data::Ptr named = global.lock();
  const double max = named ? named->max : 0;
  const double min = named ? named->min : 0;
  percent = (min + n) * 100 / max;
  // A `max` of 0, also used when the named value is gone, makes the division infinite or NaN; the
  // clip then gets 0 percent.
  if (!std::isfinite(percent)) percent = 0;
  SpriteUtil::goPercent(target, percent, false);
  if (textField) textField->setHtmlText(text(n));
}

}  // namespace plox
