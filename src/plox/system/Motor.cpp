#include "plox/system/Motor.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "plox/Plox.hpp"
#include "plox/system/Tickable.hpp"
#include "plox/system/util/MathUtil.hpp"
#include "runtime/core/Clock.hpp"
#include "runtime/core/Trace.hpp"

namespace plox {

namespace {

constexpr std::int32_t kLowest = std::numeric_limits<std::int32_t>::min();

struct ClipEntry {
  Tickable* clip;
  bool removed;
};

struct Loop {
  runtime::FnRegistry<void()> update;
  runtime::FnRegistry<void()> render;
  runtime::FnRegistry<void()> time;
  std::vector<std::shared_ptr<ClipEntry>> clips;

  std::int32_t updateFPS = 60;
  std::int32_t renderFPS = 60;
  std::int32_t mode = Motor::MODE_TIMER;
  int startMs = 0;
  std::int32_t delivered = 0;
  // The timer of timer mode, read by poll(): its period, when it started, the periods counted
  // so far and the time of the last tick.
  bool timerRunning = false;
  double periodMs = 0;
  double timerOriginMs = 0;
  double periodsPassed = 0;
  double lastTimerTickMs = 0;
  std::weak_ptr<runtime::Stage> frameStage;
  runtime::ListenerId frameListener = 0;
};

// Never destroyed: clips and countdowns that die during program exit still unregister safely.
Loop& loop() {
  static Loop* l = new Loop;
  return *l;
}

void removeClip(const Tickable* clip) {
  auto& c = loop().clips;
  for (auto it = c.begin(); it != c.end(); ++it) {
    if ((*it)->clip == clip) {
      (*it)->removed = true;
      c.erase(it);
      return;
    }
  }
}

template <class F>
void eachClip(F&& f) {
  std::vector<std::shared_ptr<ClipEntry>> snapshot = loop().clips;
  for (const auto& e : snapshot) {
    if (!e->removed) f(*e->clip);
  }
}

void detachTickSource() {
  Loop& l = loop();
  l.timerRunning = false;
  if (l.frameListener) {
    if (auto s = l.frameStage.lock()) s->removeEventListener(l.frameListener);
    l.frameListener = 0;
  }
  l.frameStage.reset();
}

void attachFrameTick() {
  Loop& l = loop();
  if (!Plox::stage) {
    runtime::trace("[Motor::init] no stage to take display frames from");
    return;
  }
  l.frameStage = Plox::stage;
  l.frameListener = Plox::stage->addEventListener(runtime::Event::ENTER_FRAME,
                                                  [](runtime::Event&) { Motor::tick(); });
}

}  // namespace

Tickable::~Tickable() { removeClip(this); }

// ---- the frame loop ----

void Motor::init(std::int32_t updateFPS, std::int32_t renderFPS, std::int32_t mode) {
  Loop& l = loop();
  l.updateFPS = updateFPS;
  l.renderFPS = renderFPS;
  l.mode = mode;
  l.startMs = runtime::getTimer();
  detachTickSource();
  if (Plox::stage) Plox::stage->setFrameRate(renderFPS);
  if (mode == MODE_FRAME) {
    attachFrameTick();
    return;
  }
  if (updateFPS <= 0) {
    // 1000 / 0 ms: a period that never ends.
    runtime::trace("[Motor::init] no update ticks at " + std::to_string(updateFPS) + " a second");
    return;
  }
  l.periodMs = 1000.0 / updateFPS;
  l.timerOriginMs = runtime::programClock().nowMs();
  l.periodsPassed = 0;
  l.lastTimerTickMs = -1e300;
  l.timerRunning = true;
}

void Motor::poll() {
  Loop& l = loop();
  if (!l.timerRunning) return;
  const double now = runtime::programClock().nowMs();
  // Whole periods since init, counted on the grid from init so that rounding cannot add up; a
  // clock standing on the end of a period counts it.
  const double periods = std::floor((now - l.timerOriginMs) / l.periodMs + 1e-9);
  if (periods <= l.periodsPassed) return;
  // However many periods passed, they make one tick (only the once-a-second registry makes up
  // for lost time).
  l.periodsPassed = periods;
  // A late poll right after another does not tick twice in a row.
  if (now - l.lastTimerTickMs < l.periodMs / 2) return;
  l.lastTimerTickMs = now;
  tick();
}

void Motor::add(const Step& fn) {
  remove(fn);
  loop().update.add(fn);
}

void Motor::addRender(const Step& fn) {
  remove(fn);
  loop().render.add(fn);
}

void Motor::addTime(const Step& fn) {
  remove(fn);
  loop().time.add(fn);
}

void Motor::addClip(Tickable* clip) {
  if (!clip) return;
  removeClip(clip);
  loop().clips.push_back(std::make_shared<ClipEntry>(ClipEntry{clip, false}));
}

void Motor::remove(const Step& fn) { removeKey(fn.key()); }

void Motor::remove(const Tickable* clip) { removeClip(clip); }

void Motor::removeKey(const runtime::FnKey& key) {
  if (key.kind == runtime::FnKey::NONE) return;
  Loop& l = loop();
  l.update.removeKey(key);
  l.render.removeKey(key);
  l.time.removeKey(key);
}

bool Motor::has(const Step& fn) {
  const Loop& l = loop();
  return fn && (l.update.contains(fn) || l.render.contains(fn) || l.time.contains(fn));
}

bool Motor::has(const Tickable* clip) {
  const auto& c = loop().clips;
  return std::any_of(c.begin(), c.end(), [clip](const auto& e) { return e->clip == clip; });
}

void Motor::tick() {
  Loop& l = loop();
  eachClip([](Tickable& c) { c.update(); });
  l.update.call();
  const std::int32_t seconds = (runtime::getTimer() - l.startMs) / 1000;
  while (l.delivered < seconds) {
    ++l.delivered;
    l.time.call();
  }
  eachClip([](Tickable& c) { c.render(); });
  l.render.call();
}

std::int32_t Motor::updateFPS() { return loop().updateFPS; }
std::int32_t Motor::renderFPS() { return loop().renderFPS; }
std::int32_t Motor::mode() { return loop().mode; }
std::int32_t Motor::secondsDelivered() { return loop().delivered; }

void Motor::reset() {
  detachTickSource();
  Loop& l = loop();
  l.update.clear();
  l.render.clear();
  l.time.clear();
  for (auto& e : l.clips) e->removed = true;
  l.clips.clear();
  l.updateFPS = 60;
  l.renderFPS = 60;
  l.mode = MODE_TIMER;
  l.startMs = runtime::getTimer();
  l.delivered = 0;
}

// ---- the countdown ----

Motor::Motor(bool selfControlled) : selfControlled_(selfControlled) {}

Motor::~Motor() {
  *alive_ = false;
  removeKey(updateFunction().key());
}

Motor::Step Motor::updateFunction() { return Step::member(this, &Motor::update); }

void Motor::start(Step onUpdateFn, double repeatCount, double intervalTicks, Finish onFinishFn,
                  runtime::Value onFinishParamsValue) {
  onUpdate = std::move(onUpdateFn);
  repeat = MathUtil::toInt32(repeatCount);
  interval = MathUtil::toInt32(intervalTicks);
  onFinish = std::move(onFinishFn);
  onFinishParams = std::move(onFinishParamsValue);
  bucle = interval;
  playing = true;
  if (selfControlled_) add(updateFunction());
}

void Motor::delay(Finish onFinishFn, double ticks, runtime::Value params) {
  start(nullptr, 1, ticks, std::move(onFinishFn), std::move(params));
}

void Motor::delay(const Step& onFinishFn, double ticks) {
  Finish f;
  if (onFinishFn) f = Finish([onFinishFn](const runtime::Args&) { onFinishFn(); });
  delay(std::move(f), ticks);
}

void Motor::update() {
  if (!playing) return;
  if (interval != 0) {
    // A wrapped interval may be the lowest integer: counting below it would overflow.
    if (bucle > kLowest) --bucle;
    if (bucle > 0) return;
  }
  if (onUpdate) {
    std::shared_ptr<bool> alive = alive_;
    Step step = onUpdate;  // the step may replace or clear onUpdate while it runs
    step();
    if (!*alive) return;
    if (interval != 0 && bucle > 0) return;  // the step started the countdown again
  }
  bucle = interval;
  if (repeat == -1) return;
  if (repeat > kLowest) --repeat;
  if (repeat > 0) return;
  stop();
  if (onFinish) {
    // Copied first: onFinish may start this countdown again or destroy it.
    Finish finish = onFinish;
    runtime::Args args;
    if (runtime::truthy(onFinishParams)) args.push_back(onFinishParams);
    finish(args);
  }
}

void Motor::stop() {
  playing = false;
  removeKey(updateFunction().key());
}

void Motor::play() {
  playing = true;
  if (selfControlled_) add(updateFunction());
}

}  // namespace plox
