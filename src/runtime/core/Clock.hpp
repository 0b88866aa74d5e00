#pragma once
// The program clock. Everything that reads time (getTimer, timers, tweens, sound positions,
// network timeouts) reads it through the installed Clock, so tests and headless runs can step
// time exactly with a ManualClock while the program uses the system clock.
#include <memory>

namespace runtime {

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds since an arbitrary origin; never goes backwards.
  virtual double nowMs() const = 0;
  // True when time moves only when someone steps it (tests, headless runs): work done on other
  // threads may then be waited for, as waiting costs no program time.
  virtual bool stepped() const { return false; }
};

// Monotonic system time, counted from the moment the clock was made.
class SystemClock : public Clock {
 public:
  SystemClock();
  double nowMs() const override;

 private:
  double originMs_;
};

// Time that moves only when told to.
class ManualClock : public Clock {
 public:
  explicit ManualClock(double startMs = 0) : now_(startMs) {}
  double nowMs() const override { return now_; }
  bool stepped() const override { return true; }
  void advance(double ms) {
    if (ms > 0) now_ += ms;
  }
  void set(double ms) {
    if (ms > now_) now_ = ms;
  }

 private:
  double now_;
};

// The clock every runtime service reads. Defaults to a SystemClock.
Clock& programClock();
// Installs a clock (nullptr restores a fresh SystemClock). Returns the previous one.
std::shared_ptr<Clock> setProgramClock(std::shared_ptr<Clock> clock);

// Whole milliseconds of the program clock since it was installed: the framework's timer.
int getTimer();

}  // namespace runtime
