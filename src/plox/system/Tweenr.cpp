/*
 * Runs ready-made tween effects on display objects, with one wrapper per live target. An effect
 * gets the target's wrapper, resets it, fills in start values, end values and points to pass
 * through, and calls start, which replaces the target's running tweens with a new one on the
 * engine. When that tween completes, the handler calls the wrapper's onComplete once. The wrappers
 * sit in a registry by target address and hold their targets weakly, so an effect does not keep
 * its target alive through them.
 */
#include "plox/system/Tweenr.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "plox/system/Motor.hpp"
#include "plox/system/math/Easing.hpp"
#include "plox/system/util/Random.hpp"
#include "runtime/display/DisplayObject.hpp"
#include "runtime/tween/TweenEngine.hpp"
#include "runtime/tween/Tweenable.hpp"

namespace plox {

struct Tweenr::Token {};

namespace {

using Values = runtime::TweenVars::Values;

// Keyed by address, which stays comparable after the target has died; the wrapper's weak pointer
// tells whether the entry still counts.
struct Registry {
  std::unordered_map<const runtime::Object*, Tweenr::Ptr> wrappers;
  std::size_t purgeAt = 64;
};

Registry& registry() {
  static auto* r = new Registry;  // never destroyed: tweens may call back during exit
  return *r;
}

// Drops the wrappers of dead targets. Amortised: only once the registry has doubled.
void purge(bool force) {
  Registry& r = registry();
  if (!force && r.wrappers.size() < r.purgeAt) return;
  std::erase_if(r.wrappers, [](const auto& entry) { return entry.second->target.expired(); });
  // With 100 wrappers left the next purge waits for 200; with 10 left it waits for the minimum of
  // 64.
  r.purgeAt = std::max<std::size_t>(64, r.wrappers.size() * 2);
}

// A property the object offers itself wins over the display position. Names other than x and y
// give 0 when the object does not offer them.
double valueOf(const runtime::Object& o, std::string_view name) {
  if (auto* t = dynamic_cast<const runtime::Tweenable*>(&o)) {
    if (auto v = t->tweenProperty(name)) return *v;
  }
  auto* d = dynamic_cast<const runtime::DisplayObject*>(&o);
  if (!d) return 0;
  if (name == "x") return d->x();
  if (name == "y") return d->y();
  return 0;
}

// The current value of x or y (0 for targets without one).
double current(const Tweenr& w, std::string_view name) {
  auto t = w.target.lock();
  return t ? valueOf(*t, name) : 0;
}

void setValue(Values& values, const std::string& name, double v) {
  for (auto& [k, old] : values) {
    if (k == name) {
      old = v;
      return;
    }
  }
  values.emplace_back(name, v);
}

// Adds both points once per 0.2 seconds: 0.5 seconds gives three pairs, so six points.
void addPairs(Tweenr& w, double seconds, const std::string& name, double first, double second) {
  const std::int64_t n = Tweenr::pairsFor(seconds);
  for (std::int64_t i = 0; i < n; ++i) {
    w.bezier({{name, first}});
    w.bezier({{name, second}});
  }
}

}  // namespace

// ---- registry ----

Tweenr::Tweenr(const Token&, const Target& t) : target(t) { reset(); }

Tweenr::Ptr Tweenr::get(const Target& t) {
  // A null target gets a wrapper outside the registry. Effects can fill it in as usual, and start
  // then does nothing.
  if (!t) return std::make_shared<Tweenr>(Token{}, nullptr);
  purge(false);
  auto& slot = registry().wrappers[t.get()];
  // A dead target's address may come back for a new object: that one gets a fresh wrapper.
  if (!slot || slot->target.lock() != t) slot = std::make_shared<Tweenr>(Token{}, t);
  return slot;
}

std::size_t Tweenr::count() {
  purge(true);
  return registry().wrappers.size();
}

void Tweenr::clear() {
  // Moved out first: killing tweens must not meet a half-cleared map.
  auto wrappers = std::move(registry().wrappers);
  registry().wrappers.clear();
  registry().purgeAt = 64;
  for (auto& [key, w] : wrappers) {
    if (w->tween) w->tween->kill();
  }
}

std::int64_t Tweenr::pairsFor(double seconds) {
  // The count of whole i from 0 with i < seconds / 0.2; an endless time makes a 0-second tween.
  const double q = seconds / 0.2;
  // Also catches NaN and infinity, whose conversion to an integer would be undefined.
  if (!std::isfinite(q) || q <= 0) return 0;
  // 1 second gives 5 and 0.5 seconds gives 2.5, rounded up to 3.
  return static_cast<std::int64_t>(std::ceil(q));
}

// ---- instance ----

std::function<void()> Tweenr::handler() {
  // The wrapper keeps its tween, and the tween keeps this callback; a shared pointer here would
  // close a circle that frees neither.
  std::weak_ptr<Tweenr> weak = weak_from_this();
  return [weak] {
    if (auto w = weak.lock()) w->onTweenComplete();
  };
}

void Tweenr::onTweenComplete() {
  if (!onComplete) return;
  // Let go before the call: the callback may start the next effect (which resets), and a
  // callback holding its target must not keep it alive through the registry once it ran.
  Complete callback = std::move(onComplete);
  // A moved-from std::function has no specified content, so it is emptied explicitly; otherwise
  // the test above could pass a second time.
  onComplete = nullptr;
  callback();
}

// Prepares the next effect only: a tween already running goes on until start kills it. Each effect
// calls this first, since it wipes the values and the ease set before.
void Tweenr::reset(double seconds, Complete complete) {
  duration = seconds;
  onComplete = std::move(complete);
  from.clear();
  toVars = runtime::TweenVars{};
  toVars.ease = Easing::easeInOutCirc;
  toVars.onComplete = nullptr;  // filled at start with the handler unless replaced
}

void Tweenr::bezier(Values point) { toVars.bezierThrough.push_back(std::move(point)); }

Tweenr& Tweenr::start() {
  Target t = target.lock();
  // For a dead target the complete callback is not called either.
  if (!t) return *this;
  const Motor::Step step(&runtime::TweenEngine::update);
  // Added on first need, and again after the frame loop has been reset.
  if (!Motor::has(step)) Motor::add(step);
  // An earlier effect such as FADE_OUT may have left the target hidden.
  if (auto* d = dynamic_cast<runtime::DisplayObject*>(t.get())) d->setVisible(true);
  if (!from.empty()) {
    // A 0-second tween puts the values on through the engine's own property access.
    runtime::TweenVars apply;
    apply.to = from;
    runtime::TweenEngine::to(t, 0, std::move(apply));
  }
  runtime::TweenEngine::killTweensOf(t.get());
  // A copy, so the handler does not end up in toVars and the same values can be started again.
  runtime::TweenVars vars = toVars;
  // A callback that came with the vars takes the handler's place, and this tween then does not
  // reach the wrapper's own onComplete.
  if (!vars.onComplete) vars.onComplete = handler();
  const std::uint64_t mine = ++starts_;
  // If this is start 1 and its callback starts another effect, starts_ is 2 on return and `tween`
  // already holds the newer one, which must not be overwritten.
  auto made = runtime::TweenEngine::to(t, duration, std::move(vars));
  // A 0-second tween completes inside `to`, and its callback may have started the next one.
  if (starts_ == mine) tween = std::move(made);
  return *this;
}

void Tweenr::pause() {
  if (tween && !tween->paused()) tween->pause();
}

void Tweenr::play() {
  if (tween && tween->paused()) tween->resume();
}

// ---- effects ----

Tweenr::Ptr Tweenr::to(const Target& t, double seconds, const runtime::Value& record,
                       Complete complete) {
  return to(t, seconds, runtime::TweenVars::fromRecord(record), std::move(complete));
}

Tweenr::Ptr Tweenr::to(const Target& t, double seconds, runtime::TweenVars vars,
                       Complete complete) {
  Ptr w = get(t);
  w->reset(seconds, std::move(complete));
  // reset has just put the default ease into toVars, so it is read before the next line replaces
  // them.
  if (!vars.ease) vars.ease = w->toVars.ease;
  w->toVars = std::move(vars);
  w->start();
  return w;
}

Tweenr::Ptr Tweenr::FADE_IN(const Target& t, double seconds, Complete complete) {
  Ptr w = get(t);
  w->reset(seconds, std::move(complete));
  w->from = {{"alpha", 0}};
  w->toVars.set("alpha", 1);
  w->toVars.ease = Easing::easeOut;
  w->start();
  return w;
}

Tweenr::Ptr Tweenr::FADE_OUT(const Target& t, double seconds, Complete complete) {
  Ptr w = get(t);
  w->reset(seconds, std::move(complete));
  // Aimed below 0, so a visible target crosses full transparency shortly before the tween ends.
  w->toVars.set("alpha", -0.1);
  w->toVars.visible = false;
  w->start();
  return w;
}

Tweenr::Ptr Tweenr::EXPLODE(const Target& t, double xFrom, double xTo, double yFrom, double yTo,
                            double rotation, Complete complete) {
  Ptr w = get(t);
  // The duration is fixed at one second; only the target position is drawn at random.
  w->reset(1, std::move(complete));
  const double x = Random::range(xFrom, xTo);
  const double y = Random::range(yFrom, yTo);
  w->toVars.set("alpha", 1).set("rotationY", 0).set("rotation", rotation).set("x", x).set("y", y);
  w->bezier({{"rotationY", 360}});
  w->start();
  return w;
}

Tweenr::Ptr Tweenr::FLICKER(const Target& t, double seconds, Complete complete) {
  Ptr w = get(t);
  w->reset(seconds, std::move(complete));
  w->toVars.set("alpha", 1);
  // For 0.4 seconds the points are 0, 1, 0, 1, and the end value of 1 follows.
  addPairs(*w, seconds, "alpha", 0, 1);
  w->start();
  return w;
}

Tweenr::Ptr Tweenr::FLICKER_OUT(const Target& t, double seconds, Complete complete) {
  return FLICKER_OUT(t, seconds, std::move(complete), 0);
}

Tweenr::Ptr Tweenr::FLICKER_OUT(const Target& t, double seconds, Complete complete,
                                double endAlpha) {
  Ptr w = get(t);
  w->reset(seconds, std::move(complete));
  w->toVars.set("alpha", endAlpha);
  addPairs(*w, seconds, "alpha", 0, 1);
  w->start();
  return w;
}

Tweenr::Ptr Tweenr::FLICKER_SHAKE(const Target& t, double seconds, Complete complete) {
  Ptr w = get(t);
  w->reset(seconds, std::move(complete));
  // Read before start puts the raised y on, so the target comes to rest where it stood.
  const double y = current(*w, "y");
  w->from = {{"rotation", 0}, {"alpha", 0}, {"y", y - Random::range(60, 10)}};
  w->toVars.set("alpha", 1).set("rotation", 0).set("y", y);
  w->toVars.ease = Easing::easeOutBounce;
  addPairs(*w, seconds, "rotation", -1, 1);
  w->start();
  return w;
}

Tweenr::Ptr Tweenr::SHAKE_X(const Target& t, double seconds, Complete complete) {
  return SHAKE_X(t, seconds, std::move(complete), 1);
}

namespace {
// A shake along one axis: flickers around the current position and rests there.
Tweenr::Ptr shake(const Tweenr::Target& t, double seconds, Tweenr::Complete complete,
                  double amplitude, const char* axis) {
  Tweenr::Ptr w = Tweenr::get(t);
  w->reset(seconds, std::move(complete));
  // The position at the time of the call becomes the resting place, also when another shake is
  // under way.
  const double at = current(*w, axis);
  w->toVars.set("alpha", 1).set(axis, at);
  w->toVars.ease = Easing::easeOutBounce;
  // At position 100 with amplitude 3 the points alternate between 97 and 103.
  addPairs(*w, seconds, axis, at - amplitude, at + amplitude);
  w->start();
  return w;
}
}  // namespace

Tweenr::Ptr Tweenr::SHAKE_X(const Target& t, double seconds, Complete complete, double amplitude) {
  return shake(t, seconds, std::move(complete), amplitude, "x");
}

Tweenr::Ptr Tweenr::SHAKE_Y(const Target& t, double seconds, Complete complete) {
  return SHAKE_Y(t, seconds, std::move(complete), 1);
}

Tweenr::Ptr Tweenr::SHAKE_Y(const Target& t, double seconds, Complete complete, double amplitude) {
  return shake(t, seconds, std::move(complete), amplitude, "y");
}

namespace {
// Fills the wrapper without starting it, so that PICK_UP_RANDOM can still change the end position.
// A rise of 80 takes y from 300 to 220.
Tweenr::Ptr pickUp(const Tweenr::Target& t, double seconds, Tweenr::Complete complete,
                   double rise) {
  Tweenr::Ptr w = Tweenr::get(t);
  w->reset(seconds, std::move(complete));
  w->from = {{"alpha", 0}};
  w->toVars.set("alpha", 0).set("scaleX", 1).set("scaleY", 1).set("y", current(*w, "y") - rise);
  w->toVars.visible = false;
  w->toVars.ease = Easing::easeOutCirc;
  // Five points at 1 between a start and an end of 0 keep the target visible for the middle of the
  // way.
  for (int i = 0; i < 5; ++i) w->bezier({{"alpha", 1}});
  return w;
}
}  // namespace

Tweenr::Ptr Tweenr::PICK_UP(const Target& t, double seconds, Complete complete) {
  return PICK_UP(t, seconds, std::move(complete), 80);
}

Tweenr::Ptr Tweenr::PICK_UP(const Target& t, double seconds, Complete complete, double rise) {
  Ptr w = pickUp(t, seconds, std::move(complete), rise);
  w->start();
  return w;
}

Tweenr::Ptr Tweenr::PICK_UP_RANDOM(const Target& t, double seconds, Complete complete) {
  return PICK_UP_RANDOM(t, seconds, std::move(complete), 80);
}

Tweenr::Ptr Tweenr::PICK_UP_RANDOM(const Target& t, double seconds, Complete complete,
                                   double rise) {
  Ptr w = pickUp(t, seconds, std::move(complete), 0);
  // Replaces the y that pickUp set with a rise of 0. For a rise of 80 the bounds passed are 160
  // and 40.
  setValue(w->toVars.to, "y", current(*w, "y") - Random::range(2 * rise, 0.5 * rise));
  w->start();
  return w;
}

Tweenr::Ptr Tweenr::FADE_UP(const Target& t, double seconds, Complete complete) {
  return FADE_UP(t, seconds, std::move(complete), -100);
}

Tweenr::Ptr Tweenr::FADE_UP(const Target& t, double seconds, Complete complete, double offset) {
  Ptr w = get(t);
  w->reset(seconds, std::move(complete));
  w->from = {{"alpha", 0}};
  // The offset is added, so a negative one moves up: -100 takes y from 300 to 200. The rise of
  // PICK_UP has the opposite sign.
  w->toVars.set("alpha", 0).set("y", current(*w, "y") + offset);
  w->toVars.ease = Easing::easeInOut;
  w->bezier({{"alpha", 1}});
  w->start();
  return w;
}

Tweenr::Ptr Tweenr::PICK_SPIN(const Target& t, double seconds, Complete complete) {
  return PICK_SPIN(t, seconds, std::move(complete), -100);
}

Tweenr::Ptr Tweenr::PICK_SPIN(const Target& t, double seconds, Complete complete, double offset) {
  Ptr w = get(t);
  w->reset(seconds, std::move(complete));
  // No start values are given, so the spin begins from the target's present look. The offset is
  // added as in FADE_UP.
  w->toVars.set("scaleX", 1).set("scaleY", 1).set("y", current(*w, "y") + offset);
  w->toVars.visible = false;
  w->toVars.ease = Easing::easeOutCirc;
  w->bezier({{"rotationY", 360}});
  w->bezier({{"rotationY", 0}});
  w->bezier({{"alpha", 0}});
  w->bezier({{"alpha", 1}});
  w->bezier({{"alpha", 0}});
  w->start();
  return w;
}

}  // namespace plox
