/*
 * Drives the Motor loop and its countdowns with a clock moved by hand, and checks which callbacks
 * run, how often and in what order. The loop tests register functions or clips through Motor's
 * static calls, move clock_, then call Motor::tick directly or go through Motor::poll, which ticks
 * only when the timer says one is due. The countdown tests build Motor objects: those built with
 * true are ticked by the loop, the others only when the test calls update. Callbacks write to
 * local logs and counters by reference, so these have to outlive the calls.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "plox/Plox.hpp"
#include "plox/system/Motor.hpp"
#include "plox/system/Tickable.hpp"
#include "runtime/core/Clock.hpp"
#include "runtime/core/Trace.hpp"
#include "runtime/display/Stage.hpp"
#include "support/Fixture.hpp"

using plox::Motor;
using runtime::Value;

namespace {

// The once-a-second counts are measured from a clock that starts at 0.
class MotorTest : public testsupport::FrameworkTest {
 protected:
  MotorTest() : FrameworkTest(0) {}
};

// Writes its calls into a log shared with other entries, so that one list shows the order between
// them. The log is held by reference and has to outlive the recorder.
struct Recorder : plox::Tickable {
  Recorder(std::vector<std::string>& log, std::string name) : log_(log), name_(std::move(name)) {}
  void update() override { log_.push_back(name_ + ".update"); }
  void render() override { log_.push_back(name_ + ".render"); }
  std::vector<std::string>& log_;
  std::string name_;
};

}  // namespace

// ---- registries ----

TEST_F(MotorTest, RegisteringMovesAnEntryBetweenRegistries) {
  int calls = 0;
  Motor::Step f = [&calls] { ++calls; };
  // Motor recognises f because the same object is passed each time. The first addRender takes it
  // out of the update registry and the second adds nothing, so the tick below gives one call
  // instead of three.
  Motor::add(f);
  Motor::addRender(f);
  Motor::addRender(f);
  std::vector<std::string> log;
  Motor::Step order = [&log] { log.push_back("render"); };
  Motor::addRender(order);
  Motor::tick();
  EXPECT_EQ(calls, 1);  // once, and only in the render registry
  // Moving f to the once-a-second registry takes it out of the render registry. The clock has not
  // moved, so no second is due in the next tick.
  Motor::addTime(f);
  Motor::tick();
  EXPECT_EQ(calls, 1);  // now waiting for a whole second
  Motor::remove(f);
  EXPECT_FALSE(Motor::has(f));
  Motor::remove(f);  // not registered: ignored
}

TEST_F(MotorTest, TickRunsUpdateWorkBeforeRenderWork) {
  std::vector<std::string> log;
  Recorder clip(log, "clip");
  Motor::addClip(&clip);
  // The second registration of the same clip is ignored: the expected log holds clip.update and
  // clip.render once.
  Motor::addClip(&clip);
  Motor::add([&log] { log.push_back("update"); });
  Motor::addRender([&log] { log.push_back("render"); });
  Motor::addTime([&log] { log.push_back("second"); });
  // A whole second has to pass before the tick, or the addTime function would not be due and
  // "second" would be missing from the log.
  clock_->advance(1000);
  Motor::tick();
  EXPECT_EQ(log,
            (std::vector<std::string>{"clip.update", "update", "second", "clip.render", "render"}));
  Motor::remove(&clip);
  log.clear();
  // The clock still stands at 1000 ms, so this tick has no new second to deliver, and the removed
  // clip is silent.
  Motor::tick();
  EXPECT_EQ(log, (std::vector<std::string>{"update", "render"}));
}

TEST_F(MotorTest, ADeadClipLeavesTheLoop) {
  std::vector<std::string> log;
  {
    // The clip is never removed by hand. Its destruction at the end of this block has to
    // unregister it, since the tick afterwards would otherwise call through a dangling pointer.
    Recorder clip(log, "c");
    Motor::addClip(&clip);
    EXPECT_TRUE(Motor::has(&clip));
  }
  Motor::tick();
  EXPECT_TRUE(log.empty());
}

TEST_F(MotorTest, EntriesRemovedDuringAWalkAreNotCalled) {
  std::vector<std::string> log;
  auto second = std::make_unique<Recorder>(log, "second");
  Recorder* raw = second.get();
  // Destroys another registered clip from inside the update walk, which is the hard case for a
  // loop that goes over stored pointers.
  struct Killer : plox::Tickable {
    std::unique_ptr<Recorder>* victim;
    void update() override { victim->reset(); }
    void render() override {}
  } killer;
  killer.victim = &second;
  // The killer is registered first so that it runs before its victim. In the opposite order
  // "second.update" would be logged before the victim died.
  Motor::addClip(&killer);
  Motor::addClip(raw);
  Motor::Step g = [&log] { log.push_back("g"); };
  // The remover comes before g for the same reason: g is still registered when the walk starts and
  // has to be skipped when its turn comes.
  Motor::add([&g] { Motor::remove(g); });
  Motor::add(g);
  Motor::tick();
  EXPECT_TRUE(log.empty());
}

// ---- once-a-second functions ----

TEST_F(MotorTest, OnceASecondCatchesUpWholeSecondsSinceInit) {
  Motor::init();
  int calls = 0;
  Motor::addTime([&calls] { ++calls; });
  struct Step {
    double atMs;
    int total;
  };
  // Ticks at 0.5 s, 10.9 s, 14.4 s, 14.9 s, 15.0 s: 4 calls in the tick at 14.4 s.
  for (const Step& s :
       {Step{500, 0}, Step{10900, 10}, Step{14400, 14}, Step{14999, 14}, Step{15000, 15}}) {
    // The total is whole seconds since init. From 0.5 s to 10.9 s it goes from 0 to 10, so one
    // tick makes ten calls; from 14.4 s to 14.999 s no boundary is crossed and nothing is called.
    clock_->set(s.atMs);
    Motor::tick();
    EXPECT_EQ(calls, s.total) << s.atMs;
  }
  EXPECT_EQ(Motor::secondsDelivered(), 15);
}

TEST_F(MotorTest, SecondsAreCountedFromInit) {
  // Starting off a whole second moves the boundaries to 3500, 4500 and so on. At 3400 only 900 ms
  // have passed since init, so nothing is due although the clock went past 3000.
  clock_->set(2500);
  Motor::init();
  int calls = 0;
  Motor::addTime([&calls] { ++calls; });
  clock_->set(3400);
  Motor::tick();
  EXPECT_EQ(calls, 0);
  clock_->set(3500);
  Motor::tick();
  EXPECT_EQ(calls, 1);
}

// ---- tick sources ----

TEST_F(MotorTest, TimerSourceTicksSixtyTimesASecond) {
  Motor::init();
  EXPECT_EQ(Motor::updateFPS(), 60);
  int ticks = 0;
  Motor::add([&ticks] { ++ticks; });
  for (int i = 0; i < 60; ++i) {
    // Advances by one period of the 60 per second timer. 1000/60 is not exact in binary, so the
    // sums must not round a tick away over the sixty polls.
    clock_->advance(1000.0 / 60);
    Motor::poll();
  }
  EXPECT_EQ(ticks, 60);
}

TEST_F(MotorTest, ARateOfZeroGivesNoTicks) {
  // Opened before init so that a message traced from there on is caught.
  runtime::TraceCapture trace;
  Motor::init(0);
  int ticks = 0;
  Motor::add([&ticks] { ++ticks; });
  clock_->advance(1000);
  Motor::poll();
  EXPECT_EQ(ticks, 0);
  EXPECT_TRUE(trace.contains("no update ticks"));
}

TEST_F(MotorTest, AStalledTimerTicksOnceAndOnlySecondsCatchUp) {
  Motor::init();
  int ticks = 0;
  int seconds = 0;
  Motor::add([&ticks] { ++ticks; });
  Motor::addTime([&seconds] { ++seconds; });
  // 3.5 s is 210 timer periods, yet one poll gives one tick. The once-a-second work still gets its
  // 3 calls within that tick.
  clock_->advance(3500);
  Motor::poll();
  EXPECT_EQ(ticks, 1);
  EXPECT_EQ(seconds, 3);
  // One more period gives one more tick, which shows that the missed periods were dropped and not
  // queued.
  clock_->advance(1000.0 / 60);
  Motor::poll();
  EXPECT_EQ(ticks, 2);
}

TEST_F(MotorTest, FrameModeTicksOnStageFramesAndInitSwitchesBack) {
  auto stage = std::make_shared<runtime::Stage>();
  // Frame mode takes its ticks from this stage, so it has to be in place before init.
  plox::Plox::stage = stage;
  Motor::init(30, 24, Motor::MODE_FRAME);
  EXPECT_EQ(stage->frameRate(), 24);
  int ticks = 0;
  Motor::add([&ticks] { ++ticks; });
  clock_->advance(1000);
  Motor::poll();
  EXPECT_EQ(ticks, 0);  // no timer in frame mode
  stage->enterFrame();
  stage->enterFrame();
  EXPECT_EQ(ticks, 2);

  // Init without arguments goes back to the timer. It has to drop the frame listener, or ticks
  // would come from both sources.
  Motor::init();
  stage->enterFrame();
  EXPECT_EQ(ticks, 2);  // detached from the frames
  EXPECT_EQ(stage->frameRate(), 60);
  clock_->advance(1000.0 / 60);
  Motor::poll();
  EXPECT_EQ(ticks, 3);
}

// ---- countdowns ----

namespace {

// Logs countdown events with the number of the update in which they happened. The callbacks
// capture this, so the log must stay in place while a Motor can still call them.
struct CountdownLog {
  std::vector<std::string> events;
  int tick = 0;
  Motor::Step step() {
    return [this] { events.push_back("step@" + std::to_string(tick)); };
  }
  Motor::Finish finish() {
    return [this](const runtime::Args& args) {
      events.push_back("finish@" + std::to_string(tick) +
                       (args.empty() ? "" : "(" + args[0].toString() + ")"));
    };
  }
  void run(Motor& m, int updates) {
    for (int i = 0; i < updates; ++i) {
      // Raised before update, so the first update is number 1. The count goes on over several
      // runs, which lets a test place events after a pause.
      ++tick;
      m.update();
    }
  }
};

}  // namespace

TEST_F(MotorTest, CountdownStepsAndFinish) {
  // A countdown steps once every interval updates, repeat times, and finishes in the same update
  // as its last step: repeat 3 with interval 10 steps at 10, 20 and 30 and finishes at 30. An
  // interval below 1 acts as 1. The updates go past the end to show that nothing follows.
  struct Case {
    double repeat;
    double interval;
    int updates;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {3, 10, 40, {"step@10", "step@20", "step@30", "finish@30"}},
      {2, 0, 5, {"step@1", "step@2", "finish@2"}},
      {2, 1, 5, {"step@1", "step@2", "finish@2"}},
      {0, 3, 10, {"step@3", "finish@3"}},                // 0 behaves as 1
      {-5, 2, 10, {"step@2", "finish@2"}},               // so does any negative other than -1
      {2.9, 2.7, 10, {"step@2", "step@4", "finish@4"}},  // fractions are cut
      // The lowest 32-bit counts: no counting below them.
      {-2147483648.0, 2, 10, {"step@2", "finish@2"}},
      {2, -2147483648.0, 5, {"step@1", "step@2", "finish@2"}},
  };
  for (const auto& c : cases) {
    Motor m;
    CountdownLog log;
    m.start(log.step(), c.repeat, c.interval, log.finish());
    log.run(m, c.updates);
    EXPECT_EQ(log.events, c.expected) << c.repeat << "/" << c.interval;
    EXPECT_FALSE(m.playing);
  }
}

TEST_F(MotorTest, StartWithOnlyAStepRunsEveryTickUntilStopped) {
  Motor m;
  CountdownLog log;
  // Without a count or an interval the step runs in every update and the countdown has no end of
  // its own; only stop ends it.
  m.start(log.step());
  log.run(m, 3);
  m.stop();
  log.run(m, 3);
  EXPECT_EQ(log.events, (std::vector<std::string>{"step@1", "step@2", "step@3"}));
}

TEST_F(MotorTest, DelayCallsOnTheNthUpdate) {
  // A delay of 0 cannot fire inside the call itself, so it acts as 1 and fires in the first
  // update.
  for (int ticks : {0, 1, 30}) {
    Motor m;
    CountdownLog log;
    m.delay(log.finish(), ticks);
    log.run(m, 40);
    EXPECT_EQ(log.events,
              (std::vector<std::string>{"finish@" + std::to_string(ticks == 0 ? 1 : ticks)}))
        << ticks;
  }
  Motor m;
  CountdownLog log;
  // The default delay is 100 updates; the 200 run here also show that it fires once.
  m.delay(log.finish());
  log.run(m, 200);
  EXPECT_EQ(log.events, (std::vector<std::string>{"finish@100"}));
}

TEST_F(MotorTest, FinishGetsItsParameterOnlyWhenTrueInATest) {
  struct Case {
    Value params;
    std::string expected;
  };
  const std::vector<Case> cases = {{Value(0), "finish@1"},         {Value(false), "finish@1"},
                                   {Value(""), "finish@1"},        {Value(), "finish@1"},
                                   {Value(7), "finish@1(7)"},      {Value("go"), "finish@1(go)"},
                                   {Value(true), "finish@1(true)"}};
  for (const auto& c : cases) {
    Motor m;
    CountdownLog log;
    // A value that counts as false (0, false, an empty text, undefined) gives finish an empty
    // argument list, not an argument holding that value. The log therefore shows no brackets for
    // it.
    m.delay(log.finish(), 1, c.params);
    log.run(m, 1);
    ASSERT_EQ(log.events.size(), 1u);
    EXPECT_EQ(log.events[0], c.expected);
  }
}

TEST_F(MotorTest, RestartFromFinishRunsAgainInFull) {
  Motor m;
  CountdownLog log;
  int finishes = 0;
  // Captures itself by reference to hand itself to the second run, and restarts only on the first
  // finish, so the test ends. The new run counts from update 6 in full, giving steps at 9 and 12.
  // The Motor must not clear its state after calling finish, or it would wipe out this restart.
  Motor::Finish again = [&](const runtime::Args&) {
    log.events.push_back("finish@" + std::to_string(log.tick));
    if (++finishes == 1) m.start(log.step(), 2, 3, again);
  };
  m.start(log.step(), 2, 3, again);
  log.run(m, 20);
  EXPECT_EQ(log.events, (std::vector<std::string>{"step@3", "step@6", "finish@6", "step@9",
                                                  "step@12", "finish@12"}));
}

TEST_F(MotorTest, RestartFromTheStepEndsThatTick) {
  Motor m;
  CountdownLog log;
  int steps = 0;
  Motor::Finish fin = log.finish();
  Motor::Step restart = [&] {
    log.events.push_back("step@" + std::to_string(log.tick));
    // Hands the Motor the step it already holds while that step is being called, so start has to
    // cope with its own field as the argument.
    if (++steps == 1) m.start(m.onUpdate, 1, 4, fin);
  };
  m.start(restart, 1, 2, fin);
  log.run(m, 10);
  // The restart at tick 2 does not finish the first run; the new one steps 4 ticks later.
  EXPECT_EQ(log.events, (std::vector<std::string>{"step@2", "step@6", "finish@6"}));
}

TEST_F(MotorTest, StopAndPlayKeepTheCounters) {
  Motor m;
  CountdownLog log;
  m.start(log.step(), 2, 5, log.finish());
  log.run(m, 3);
  m.stop();
  // This call bypasses the log's counter, so it does not shift the numbers below.
  m.update();  // idle: nothing
  log.run(m, 10);
  EXPECT_EQ(m.bucle, 2);
  // Three of the five updates to the first step were used before the stop. The log stands at 13
  // when play resumes, so the two left put the step at 15 and the next at 20.
  m.play();
  log.run(m, 7);
  EXPECT_EQ(log.events, (std::vector<std::string>{"step@15", "step@20", "finish@20"}));
}

TEST_F(MotorTest, SelfControlledCountdownTicksFromTheLoopOnce) {
  // Built with true, the Motor registers its update function with the loop on start or play and
  // takes it out on stop.
  Motor m(true);
  int steps = 0;
  m.start([&steps] { ++steps; });
  m.start([&steps] { ++steps; });  // started twice: in the registry once
  EXPECT_TRUE(Motor::has(m.updateFunction()));
  Motor::tick();
  EXPECT_EQ(steps, 1);
  m.stop();
  EXPECT_FALSE(Motor::has(m.updateFunction()));
  Motor::tick();
  EXPECT_EQ(steps, 1);
  m.play();
  Motor::tick();
  EXPECT_EQ(steps, 2);
}

TEST_F(MotorTest, ACountdownThatFinishesLeavesTheLoop) {
  Motor m(true);
  int finished = 0;
  // Naming Motor::Step picks the form of delay whose callback takes no arguments.
  m.delay(Motor::Step([&finished] { ++finished; }), 2);
  for (int i = 0; i < 5; ++i) Motor::tick();
  EXPECT_EQ(finished, 1);
  EXPECT_FALSE(Motor::has(m.updateFunction()));
}

TEST_F(MotorTest, OwnerCalledCountdownStaysOutOfTheLoop) {
  Motor m;
  m.start([] {});
  EXPECT_FALSE(Motor::has(m.updateFunction()));
}

TEST_F(MotorTest, ACountdownDestroyedByItsOwnStepOrDeath) {
  int steps = 0;
  auto m = std::make_unique<Motor>(true);
  m->start([&] {
    ++steps;
    // The step destroys the Motor that is calling it. After the callback returns, the Motor's
    // members must not be touched, and the next tick must find no trace of it in the registry.
    m.reset();
  });
  Motor::tick();
  Motor::tick();
  EXPECT_EQ(steps, 1);

  auto dead = std::make_unique<Motor>(true);
  dead->start([&steps] { ++steps; });
  dead.reset();  // dying takes it out of the loop
  Motor::tick();
  EXPECT_EQ(steps, 1);
}
