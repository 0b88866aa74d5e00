/*
 * Keeps one process-wide clock with the reading it had when installed, and measures the timer as
 * the difference from that reading. A default SystemClock is created on first use.
 */
#include "runtime/core/Clock.hpp"

#include <chrono>
#include <cmath>

namespace runtime {
namespace {
double steadyMs() {
  using namespace std::chrono;
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

struct Installed {
  std::shared_ptr<Clock> clock = std::make_shared<SystemClock>();
  double originMs = 0;
};
Installed& installed() {
  static Installed i;
  return i;
}
}  // namespace

SystemClock::SystemClock() : originMs_(steadyMs()) {}
double SystemClock::nowMs() const { return steadyMs() - originMs_; }

// The reference stays valid only while the clock is installed or held elsewhere.
Clock& programClock() { return *installed().clock; }

std::shared_ptr<Clock> setProgramClock(std::shared_ptr<Clock> clock) {
  Installed& i = installed();
  std::shared_ptr<Clock> previous = std::move(i.clock);
  i.clock = clock ? std::move(clock) : std::make_shared<SystemClock>();
  // Restarts getTimer at 0 even when the clock already reads, say, 5000.
  i.originMs = i.clock->nowMs();
  return previous;
}

int getTimer() {
  Installed& i = installed();
  return static_cast<int>(std::floor(i.clock->nowMs() - i.originMs));
}

}  // namespace runtime
