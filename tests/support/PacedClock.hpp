#pragma once
// A program clock that is not stepped (so the runtime takes it for the system clock and never
// waits for worker threads) but moves only when the test moves it, a tick at a time, sleeping
// a tick of real time so other threads run at a window's pace.
#include <chrono>
#include <thread>

#include "runtime/core/Clock.hpp"

namespace testsupport {

class PacedClock : public runtime::Clock {
 public:
  static constexpr double kTickMs = 1000.0 / 60;

  explicit PacedClock(double startMs = 1000) : now_(startMs) {}
  double nowMs() const override { return now_; }
  // One tick: the clock moves on, then a tick of real time passes.
  void tick() {
    now_ += kTickMs;
    std::this_thread::sleep_for(std::chrono::microseconds(static_cast<long>(kTickMs * 1000)));
  }

 private:
  double now_;
};

}  // namespace testsupport
