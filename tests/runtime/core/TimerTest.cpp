// The periodic timer, stepped with a manual clock.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "runtime/core/Clock.hpp"
#include "runtime/core/Timer.hpp"

using namespace runtime;

namespace {
// Swaps the program clock for a manual one, so time moves only when a test calls step() and each
// expected count is exact.
class TimerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    clock_ = std::make_shared<ManualClock>(1000);
    // setProgramClock() hands back the clock it replaces; TearDown() needs it to undo the swap for
    // later tests.
    previous_ = setProgramClock(clock_);
  }
  void TearDown() override {
    setProgramClock(previous_);
    // The catch-up cap is shared by the timers, not held per timer, so a test that lowers it would
    // otherwise affect the next one.
    Timer::setMaxCatchUp(1000);
  }
  void step(double ms) {
    clock_->advance(ms);
    Timer::poll();
  }
  // Records "t<count>" per period and "done" on completion, via events and the callbacks.
  void watch(Timer& t, const std::string& name) {
    // The count already includes the period being reported, so the first entry is "t1". The
    // listener holds t by reference and reads it on each period.
    t.addEventListener(TimerEvent::TIMER, [this, &t, name](Event&) {
      log_.push_back(name + std::to_string(t.currentCount()));
    });
    t.addEventListener(TimerEvent::TIMER_COMPLETE,
                       [this, name](Event&) { log_.push_back(name + " done"); });
  }

  std::shared_ptr<ManualClock> clock_;
  std::shared_ptr<Clock> previous_;
  std::vector<std::string> log_;
};
}  // namespace

TEST_F(TimerTest, FiresEachPeriodAndCompletes) {
  Timer t(100, 3);
  watch(t, "t");
  int callbacks = 0, completes = 0;
  t.setOnTimer([&] { ++callbacks; });
  t.setOnComplete([&] { ++completes; });
  t.start();
  EXPECT_TRUE(t.running());
  step(99);
  EXPECT_TRUE(log_.empty());
  step(1);
  EXPECT_EQ(log_, (std::vector<std::string>{"t1"}));
  step(250);  // two more periods due (at 200 and 300): both fire, then it completes
  EXPECT_EQ(log_, (std::vector<std::string>{"t1", "t2", "t3", "t done"}));
  EXPECT_EQ(callbacks, 3);
  EXPECT_EQ(completes, 1);
  EXPECT_FALSE(t.running());
  EXPECT_EQ(Timer::runningCount(), 0u);
  step(1000);
  EXPECT_EQ(callbacks, 3);
}

TEST_F(TimerTest, KeepsPhaseAcrossUnevenPolls) {
  Timer t(16, 0);
  watch(t, "t");
  t.start();
  // Each due time follows from the last due time, not from the poll that noticed it. Counting from
  // the poll would fire at 20, 40, 60, 80 and 100, giving 5 instead of 6.
  for (int i = 0; i < 10; ++i) step(10);  // 100 ms: periods at 16, 32, 48, 64, 80, 96
  EXPECT_EQ(t.currentCount(), 6);
  EXPECT_TRUE(t.running());
}

TEST_F(TimerTest, StopResetAndRestart) {
  Timer t(50, 0);
  watch(t, "t");
  t.start();
  step(120);
  EXPECT_EQ(t.currentCount(), 2);
  t.stop();
  step(500);
  EXPECT_EQ(t.currentCount(), 2);
  // The count survives stop(), but the 20 ms already run towards the third period do not.
  t.start();  // a full period from now
  step(49);
  EXPECT_EQ(t.currentCount(), 2);
  step(1);
  EXPECT_EQ(t.currentCount(), 3);
  t.reset();
  EXPECT_FALSE(t.running());
  EXPECT_EQ(t.currentCount(), 0);
}

TEST_F(TimerTest, CallbacksMayStopResetOrDestroyTimers) {
  auto a = std::make_unique<Timer>(10, 0);
  auto b = std::make_unique<Timer>(10, 0);
  Timer c(10, 2);
  watch(*a, "a");
  watch(c, "c");
  int bTicks = 0;
  b->setOnTimer([&] { ++bTicks; });
  // a's first period destroys b (due the same poll) and itself.
  a->setOnTimer([&] {
    b.reset();
    a.reset();
  });
  // c's listener stops c on every period: the catch-up ends there and no completion is sent.
  c.addEventListener(TimerEvent::TIMER, [&](Event&) { c.stop(); });
  // All three fall due together, so bTicks stays 0 only because a, started first, fires before b.
  a->start();
  b->start();
  c.start();
  step(35);
  EXPECT_FALSE(a);
  EXPECT_FALSE(b);
  EXPECT_EQ(bTicks, 0);
  EXPECT_EQ(log_, (std::vector<std::string>{"a1", "c1"}));
  EXPECT_EQ(Timer::runningCount(), 0u);
}

TEST_F(TimerTest, RestartedInsideItsLastPeriodDoesNotComplete) {
  Timer t(10, 1);
  watch(t, "t");
  // Whether the timer is complete has to be judged after the callback: reset() puts the count back
  // to 0, so each restart logs "t1" again and no "t done".
  t.setOnTimer([&] {
    t.reset();
    t.start();
  });
  t.start();
  step(10);
  step(10);
  EXPECT_EQ(log_, (std::vector<std::string>{"t1", "t1"}));
  EXPECT_TRUE(t.running());
}

TEST_F(TimerTest, StartedDuringAPollWaitsForTheNext) {
  Timer a(10, 1);
  Timer late(1, 0);
  a.setOnTimer([&] { late.start(); });
  a.start();
  // The clock is already at its new time when late starts, so late's 1 ms runs from there and none
  // of the 1000 ms counts as missed.
  clock_->advance(1000);
  Timer::poll();
  EXPECT_EQ(late.currentCount(), 0);
  step(1);
  EXPECT_EQ(late.currentCount(), 1);
}

TEST_F(TimerTest, CatchUpIsCappedAndBadDelaysAreRaised) {
  Timer::setMaxCatchUp(5);
  Timer t(10, 0);
  t.start();
  step(1000);  // 100 periods due; 5 fire, the rest are dropped
  EXPECT_EQ(t.currentCount(), 5);
  // One more period gives 6; had the other 95 been kept as a backlog, five more would fire here.
  step(10);
  EXPECT_EQ(t.currentCount(), 6);

  Timer zero(0, 0);
  // NaN compares false with every number, so a plain "less than the minimum" check would let it
  // through.
  Timer nan(std::numeric_limits<double>::quiet_NaN(), 0);
  EXPECT_EQ(zero.delay(), Timer::kMinDelayMs);
  EXPECT_EQ(nan.delay(), Timer::kMinDelayMs);
  Timer::setMaxCatchUp(1000);
  zero.start();
  step(3);
  EXPECT_EQ(zero.currentCount(), 3);
}

TEST_F(TimerTest, LoweringTheRepeatCountStopsATimerPastIt) {
  Timer t(10, 0);
  t.start();
  step(30);
  // Takes effect at once, without a poll, and the count stays at 3 rather than being cut to 2.
  t.setRepeatCount(2);
  EXPECT_FALSE(t.running());
  EXPECT_EQ(t.currentCount(), 3);
}

TEST_F(TimerTest, ResetAllStopsEveryTimerAndRestoresTheCatchUpLimit) {
  Timer a(100), b(50, 10);
  watch(a, "a");
  watch(b, "b");
  a.start();
  b.start();
  step(100);
  // A poll catches up one timer fully before the next: a1 comes before b1, although b was first
  // due at 50 and a at 100.
  ASSERT_EQ(log_, (std::vector<std::string>{"a1", "b1", "b2"}));
  // A value other than the default, so the check after resetAll() can show that it was restored.
  Timer::setMaxCatchUp(3);

  Timer::resetAll();
  EXPECT_FALSE(a.running());
  EXPECT_FALSE(b.running());
  EXPECT_EQ(Timer::runningCount(), 0u);
  EXPECT_EQ(Timer::maxCatchUp(), Timer::kDefaultMaxCatchUp);
  step(1000);
  EXPECT_EQ(log_, (std::vector<std::string>{"a1", "b1", "b2"})) << "a stopped timer fired";
  // Each keeps its count, as a stop does, and its owner may start it again.
  EXPECT_EQ(b.currentCount(), 2);
  b.start();
  step(50);
  EXPECT_EQ(log_.back(), "b3");
}
