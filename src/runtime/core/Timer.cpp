/*
 * Keeps one shared list of life tokens, one per running timer, and fires the due ones when poll()
 * walks it. start() and stop() add and remove the token, and fire() moves the due time on period
 * by period. Since callbacks may change or destroy timers in mid-walk, fire() reaches its timer
 * through the token and compares generation_ after calling out, to learn whether the timer was
 * rescheduled.
 */
#include "runtime/core/Timer.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "runtime/core/Clock.hpp"

namespace runtime {
namespace {
struct Scheduler {
  std::vector<std::shared_ptr<Timer*>> running;  // life tokens, in start order
  std::size_t maxCatchUp = Timer::kDefaultMaxCatchUp;
};
Scheduler& scheduler() {
  static Scheduler s;
  return s;
}

double sanitizeDelay(double ms) {
  // NaN fails every comparison, so it needs its own test; 0, -5 and NaN all become 1.
  if (std::isnan(ms) || ms < Timer::kMinDelayMs) return Timer::kMinDelayMs;
  return ms;
}
}  // namespace

Timer::Timer(double delayMs, int repeatCount)
    : delayMs_(sanitizeDelay(delayMs)),
      repeatCount_(std::max(0, repeatCount)),
      token_(std::make_shared<Timer*>(this)) {}

Timer::~Timer() {
  // Off the list first, then the token is blanked: a poll's snapshot still shares the token and
  // reads null there.
  unschedule();
  *token_ = nullptr;
}

void Timer::setDelay(double ms) {
  delayMs_ = sanitizeDelay(ms);
  if (running_) {
    ++generation_;
    dueMs_ = programClock().nowMs() + delayMs_;
  }
}

void Timer::setRepeatCount(int n) {
  repeatCount_ = std::max(0, n);
  if (running_ && repeatCount_ > 0 && currentCount_ >= repeatCount_) stop();
}

void Timer::start() {
  if (running_) return;
  running_ = true;
  ++generation_;
  dueMs_ = programClock().nowMs() + delayMs_;
  schedule();
}

void Timer::stop() {
  if (!running_) return;
  running_ = false;
  ++generation_;
  unschedule();
}

void Timer::reset() {
  stop();
  ++generation_;
  currentCount_ = 0;
}

void Timer::schedule() {
  if (scheduled_) return;
  scheduled_ = true;
  scheduler().running.push_back(token_);
}

void Timer::unschedule() {
  if (!scheduled_) return;
  scheduled_ = false;
  auto& r = scheduler().running;
  r.erase(std::remove(r.begin(), r.end(), token_), r.end());
}

void Timer::poll() {
  double now = programClock().nowMs();
  // Callbacks may start or stop timers, which changes the live list and would invalidate an
  // iteration over it.
  std::vector<Token> snapshot = scheduler().running;
  for (const auto& token : snapshot) fire(token, now);
}

void Timer::fire(const Token& token, double now) {
  std::size_t fired = 0;
  const std::size_t cap = scheduler().maxCatchUp;
  for (Timer* t = *token; t && t->running_ && t->dueMs_ <= now; t = *token) {
    if (fired == cap) {
      // Drop the periods beyond the cap; keep the phase of the original schedule.
      double behind = std::floor((now - t->dueMs_) / t->delayMs_) + 1;
      // With a delay of 10, due at 100 and now 135, behind is 4 and the next due time is 140.
      t->dueMs_ += behind * t->delayMs_;
      return;
    }
    ++fired;
    ++t->currentCount_;
    t->dueMs_ += t->delayMs_;
    bool last = t->repeatCount_ > 0 && t->currentCount_ >= t->repeatCount_;
    // Stopped before the event, so a callback sees running() false and may start() again; gen is
    // read after this, so the timer's own stop does not look like a callee's.
    if (last) t->stop();
    unsigned gen = t->generation_;
    // Copies: a callback may destroy the timer and with it the stored functions.
    std::function<void()> onTimer = t->onTimer_;
    TimerEvent tick(TimerEvent::TIMER);
    t->dispatchEvent(tick);
    if (!*token) return;
    if (onTimer) onTimer();
    t = *token;
    // Stopped, reset, restarted or destroyed by a callee: its new state rules.
    if (!t || t->generation_ != gen) return;
    if (last) {
      // A restart from the last tick's callback has already ended fire() above, without
      // TIMER_COMPLETE.
      std::function<void()> onComplete = t->onComplete_;
      TimerEvent done(TimerEvent::TIMER_COMPLETE);
      t->dispatchEvent(done);
      if (*token && onComplete) onComplete();
      return;
    }
  }
}

std::size_t Timer::runningCount() { return scheduler().running.size(); }
std::size_t Timer::maxCatchUp() { return scheduler().maxCatchUp; }
void Timer::setMaxCatchUp(std::size_t periods) {
  // A limit of 0 would make fire() drop each due period before calling anything.
  scheduler().maxCatchUp = std::max<std::size_t>(1, periods);
}

void Timer::resetAll() {
  // A snapshot: each stop takes its timer off the list.
  const std::vector<Token> running = scheduler().running;
  for (const Token& token : running)
    if (Timer* t = *token) t->stop();
  scheduler().maxCatchUp = kDefaultMaxCatchUp;
}

}  // namespace runtime
