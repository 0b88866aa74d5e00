#pragma once
// A periodic timer on the program clock. It fires only from Timer::poll(), which the main loop
// calls once per turn: every running timer whose due time has passed fires once per elapsed
// period (each period dispatches TimerEvent::TIMER and calls the onTimer callback), at most
// maxCatchUp() periods per timer and poll; periods beyond that are dropped, so a clock that
// jumped far ahead cannot stall the program. With a repeat count n > 0 the timer stops after its
// n-th period and then dispatches TimerEvent::TIMER_COMPLETE and calls onComplete.
// A callback may stop, reset, restart or destroy its own timer or any other one.
#include <cstddef>
#include <functional>
#include <memory>

#include "runtime/core/EventDispatcher.hpp"
#include "runtime/core/TimerEvent.hpp"

namespace runtime {

class Timer : public EventDispatcher {
 public:
  // Delays below this are raised to it: a zero delay would fire without end.
  static constexpr double kMinDelayMs = 1;
  // Periods one timer may fire in one poll until setMaxCatchUp says otherwise.
  static constexpr std::size_t kDefaultMaxCatchUp = 1000;

  explicit Timer(double delayMs, int repeatCount = 0);
  ~Timer() override;

  double delay() const { return delayMs_; }
  // While running, the next period starts now.
  void setDelay(double ms);
  int repeatCount() const { return repeatCount_; }
  // While running, a count already reached stops the timer (without TIMER_COMPLETE).
  void setRepeatCount(int n);
  int currentCount() const { return currentCount_; }
  bool running() const { return running_; }

  // Starts counting a period from now; does nothing when running.
  void start();
  // Stops; currentCount is kept.
  void stop();
  // Stops and sets currentCount to 0.
  void reset();

  void setOnTimer(std::function<void()> fn) { onTimer_ = std::move(fn); }
  void setOnComplete(std::function<void()> fn) { onComplete_ = std::move(fn); }

  // Fires every due timer (see above). Timers started during a poll wait for the next one.
  static void poll();
  // Running timers (for tests and diagnostics).
  static std::size_t runningCount();
  static std::size_t maxCatchUp();
  static void setMaxCatchUp(std::size_t periods);
  // Stops every running timer (each keeps its count, as stop() does) and puts the catch-up
  // limit back to its default (tests, restarts). The timers stay their owners' to start again.
  static void resetAll();

 private:
  // Life token: points at the timer until it dies, so a poll can tell.
  using Token = std::shared_ptr<Timer*>;
  void schedule();
  void unschedule();
  static void fire(const Token& token, double now);

  double delayMs_;
  int repeatCount_;
  int currentCount_ = 0;
  bool running_ = false;
  double dueMs_ = 0;
  unsigned generation_ = 0;  // changes on start/stop/reset/setDelay so a poll notices them
  bool scheduled_ = false;
  Token token_;
  std::function<void()> onTimer_;
  std::function<void()> onComplete_;
};

}  // namespace runtime
