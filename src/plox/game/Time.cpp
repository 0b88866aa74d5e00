#include "plox/game/Time.hpp"

#include <algorithm>
#include <utility>

#include "plox/system/Motor.hpp"
#include "plox/system/Sounds.hpp"
#include "plox/system/util/StringUtil.hpp"
#include "runtime/core/Value.hpp"

namespace plox {

Time::Time(Token, std::int32_t startSeconds, Callback timeOut, std::string clockName)
    : initialSeconds(startSeconds), name(std::move(clockName)) {
  if (timeOut) onTimeOut = std::move(timeOut);
}

Time::~Time() { Motor::removeKey(Motor::Step::member(this, &Time::second).key()); }

Time::Ptr Time::create(std::int32_t startSeconds, Callback timeOut,
                       const std::optional<std::string>& clockName) {
  std::string n;
  if (clockName) {
    n = *clockName;
  } else {
    n = "time_" + std::to_string(++count);
  }
  auto t = std::make_shared<Time>(Token{}, startSeconds, std::move(timeOut), n);
  if (n == "time") instance = t;
  t->data_ = Data::getInstance(n);
  t->data_->max = 0;
  // Held weakly: the named value outlives a clock that a test or a new level flow replaced.
  t->data_->addReach(0, Data::Reach::member(t, &Time::reachZero));
  pool[n] = t;
  return t;
}

Time::Ptr Time::getInstance(const std::string& clockName) {
  if (auto it = pool.find(clockName); it != pool.end()) return it->second;
  return create(120, nullptr, clockName);
}

void Time::clear() {
  for (auto& [n, t] : pool) t->stop();
  pool.clear();
  instance.reset();
  count = 0;
}

void Time::max(double value) {
  data_->max = value;
  initialSeconds = runtime::toInt32(value);
  reset();
}

double Time::max() const { return data_->max; }

void Time::increaseMax(double by) { max(std::max(data_->max + by, 10.0)); }

void Time::start() {
  reset();
  play();
}

void Time::play() {
  isPlaying_ = true;
  Motor::addTime(Motor::Step::member(shared_from_this(), &Time::second));
}

void Time::pause() {
  isPlaying_ = false;
  Motor::removeKey(Motor::Step::member(this, &Time::second).key());
}

void Time::stop() { pause(); }

void Time::reset(double newSeconds) {
  if (newSeconds != 0) max(newSeconds);
  stop();
  seconds = initialSeconds;
  data_->value(initialSeconds);
}

void Time::increase(double by) {
  if (auto v = data_->increase(by)) seconds = runtime::toInt32(*v);
  play();
}

std::string Time::formatted() const { return StringUtil::seconds2Minutes(seconds); }

void Time::second() {
  if (!isPlaying_) return;
  Ptr self = shared_from_this();  // onTimeOut may drop the pool's handle
  counting_ = true;
  auto v = data_->increase(isCountdown ? -1 : 1);
  counting_ = false;
  if (v) seconds = runtime::toInt32(*v);
  Callback update = onUpdate;
  if (update) update();
  if (isCountdown && seconds < 10 && !isMute) Sounds::start("Sound_Time");
}

void Time::reachZero() {
  // Only a counted second times out: a reset or an increase landing on 0 does not (the next
  // counted second then does), and a clock counting up never does.
  if (!counting_ || !isCountdown) return;
  // The time-out sees the clock at 0, as the value displays already do.
  seconds = runtime::toInt32(data_->value());
  stop();
  Callback timeOut = onTimeOut;
  if (timeOut) timeOut();
}

}  // namespace plox
