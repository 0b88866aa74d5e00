// Tween effects, stepped through the frame loop with a manual clock.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "plox/system/Motor.hpp"
#include "plox/system/Tweenr.hpp"
#include "plox/system/math/Easing.hpp"
#include "plox/system/util/Random.hpp"
#include "runtime/core/Clock.hpp"
#include "runtime/display/Sprite.hpp"
#include "runtime/tween/TweenEngine.hpp"
#include "runtime/tween/TweenHolder.hpp"

using plox::Easing;
using plox::Motor;
using plox::Tweenr;
using runtime::Value;

namespace {

// Every effect also fits the preset form pop-up messages keep.
[[maybe_unused]] constexpr Tweenr::Effect kPresets[] = {
    &Tweenr::FADE_IN,        &Tweenr::FADE_OUT, &Tweenr::FLICKER,  &Tweenr::FLICKER_OUT,
    &Tweenr::FLICKER_SHAKE,  &Tweenr::SHAKE_X,  &Tweenr::SHAKE_Y,  &Tweenr::PICK_UP,
    &Tweenr::PICK_UP_RANDOM, &Tweenr::FADE_UP,  &Tweenr::PICK_SPIN};

// Puts every test on a manual clock, with an emptied frame loop and one plain sprite as the usual
// target. Time moves only through the clock, so an expected value can be worked out from the
// milliseconds ticked so far.
class TweenrTest : public ::testing::Test {
 protected:
  // The program clock is shared by the whole process, so the one found here is kept for TearDown
  // to put back.
  void SetUp() override {
    clock_ = std::make_shared<runtime::ManualClock>(10000);
    previous_ = runtime::setProgramClock(clock_);
    Motor::reset();
    sprite = std::make_shared<runtime::Sprite>();
  }
  // Wrappers and tweens go before the old clock returns, so no effect left running by one test is
  // stepped in the next.
  void TearDown() override {
    Tweenr::clear();
    runtime::TweenEngine::killAll();
    Motor::reset();
    runtime::setProgramClock(previous_);
  }
  // One frame-loop tick `ms` later.
  void tick(double ms) {
    // The clock moves before the loop runs, so the effects are stepped with the new time. One call
    // is one step however long it is: tick(5000) is a single late frame, not many small ones.
    clock_->advance(ms);
    Motor::tick();
  }
  // Ticks of `ms` until `total` has passed, calling `watch` after each.
  void run(double total, double ms, const std::function<void()>& watch = nullptr) {
    // The small slack keeps a rounding error in the sum from adding a tick. A total that is no
    // multiple of the step overshoots: 250 in steps of 100 makes three ticks, 300 ms.
    for (double t = 0; t < total - 1e-9; t += ms) {
      tick(ms);
      if (watch) watch();
    }
  }
  // How often alpha falls below 0.5 while the clock runs for `total` in 1 ms ticks.
  int dips(double total) {
    // Counts falling edges, starting from the alpha at the moment of the call. A path of 1, 0, 1,
    // 0 gives two, and an object that starts below 0.5 must rise first before it can add one.
    int count = 0;
    bool high = sprite->alpha() >= 0.5;
    run(total, 1, [&] {
      bool now = sprite->alpha() >= 0.5;
      if (high && !now) ++count;
      high = now;
    });
    return count;
  }

  std::shared_ptr<runtime::ManualClock> clock_;
  std::shared_ptr<runtime::Clock> previous_;
  std::shared_ptr<runtime::Sprite> sprite;
};

}  // namespace

// ---- the wrapper ----

TEST_F(TweenrTest, OneWrapperPerTargetMadeOnFirstUse) {
  // Two live targets give a count of two, however often either is asked for. Starting an effect
  // hands back the same wrapper that get() does.
  auto other = std::make_shared<runtime::Sprite>();
  Tweenr::Ptr a = Tweenr::get(sprite);
  EXPECT_EQ(Tweenr::get(sprite), a);
  EXPECT_EQ(Tweenr::FADE_IN(sprite), a);
  EXPECT_NE(Tweenr::get(other), a);
  EXPECT_EQ(a->target.lock(), sprite);
  EXPECT_EQ(Tweenr::count(), 2u);
}

// Dirties the start values, the end values and the via points first, so the checks show that
// reset() clears each of them.
TEST_F(TweenrTest, ResetPutsTheDefaultsIn) {
  Tweenr::Ptr w = Tweenr::get(sprite);
  w->from = {{"alpha", 0}};
  w->toVars.set("x", 3);
  w->bezier({{"x", 1}});
  int calls = 0;
  w->reset(2.5, [&] { ++calls; });
  EXPECT_EQ(w->duration, 2.5);
  EXPECT_TRUE(w->from.empty());
  EXPECT_TRUE(w->toVars.to.empty());
  EXPECT_TRUE(w->toVars.bezierThrough.empty());
  ASSERT_TRUE(w->toVars.ease);
  // Function objects can't be compared with each other, so the ease is told by a sampled result.
  // Its arguments are the elapsed time, the start value, the change and the duration.
  EXPECT_EQ(w->toVars.ease(0.3, 2, 5, 1), Easing::easeInOutCirc(0.3, 2, 5, 1));
  // Without arguments the duration falls back to 1 second and the callback given before is
  // dropped.
  w->reset();
  EXPECT_EQ(w->duration, 1);
  EXPECT_FALSE(w->onComplete);
}

// The fade is 300 ms into its second when the flicker takes over. The run goes on well past the
// moment the fade would have ended, so a late call of its completion would be counted.
TEST_F(TweenrTest, ANewEffectReplacesTheRunningOneWhoseCompletionNeverComes) {
  int first = 0, second = 0;
  Tweenr::FADE_IN(sprite, 1, [&] { ++first; });
  tick(300);
  Tweenr::FLICKER(sprite, 0.4, [&] { ++second; });
  run(2000, 50);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  EXPECT_EQ(sprite->alpha(), 1);
  EXPECT_FALSE(runtime::TweenEngine::isTweening(sprite));
}

// A duration of 0 applies the end state and calls the completion inside the starting call, with no
// tick at all. Callers must have whatever the callback uses ready before they start such an
// effect.
TEST_F(TweenrTest, ZeroSecondEffectsCompleteBeforeTheyReturn) {
  int calls = 0;
  sprite->setVisible(false);
  Tweenr::FADE_OUT(sprite, 0, [&] { ++calls; });
  EXPECT_EQ(calls, 1);
  EXPECT_DOUBLE_EQ(sprite->alpha(), -0.1);
  EXPECT_FALSE(sprite->visible());

  // An empty record of 0 seconds (how a clip's properties are cleared) ends any running effect.
  Tweenr::FADE_IN(sprite, 1, [&] { calls += 100; });
  // The fade-in's completion would add 100, so a total of 2 proves that only the empty record's
  // own completion ran.
  Tweenr::to(sprite, 0, Value::record({}), [&] { ++calls; });
  EXPECT_EQ(calls, 2);
  EXPECT_TRUE(sprite->visible());
  // Goes past the second the fade-in would have taken, to show that it was ended and not just
  // delayed.
  run(2000, 100);
  EXPECT_EQ(calls, 2);

  // End values are in place on return here too, with no completion given.
  Tweenr::to(sprite, 0, Value::record({{"x", 42}}));
  EXPECT_EQ(sprite->x(), 42);
}

// The inner fade starts while the outer FADE_OUT call is still on the stack. The wrapper must
// still refer to the inner tween once the outer call returns, or pause() and play() would act on
// the finished one.
TEST_F(TweenrTest, AnEffectStartedByAZeroSecondCompletionIsTheRunningOne) {
  int done = 0;
  Tweenr::Ptr w = Tweenr::FADE_OUT(sprite, 0, [&] { Tweenr::FADE_IN(sprite, 1, [&] { ++done; }); });
  ASSERT_TRUE(w->tween);
  EXPECT_TRUE(w->tween->active());
  // Halfway through the inner fade. The 2000 ms that pass while it is paused would otherwise be
  // more than enough to finish it.
  tick(500);
  w->pause();
  const double held = sprite->alpha();
  tick(2000);
  EXPECT_EQ(sprite->alpha(), held);
  w->play();
  // 500 ms of the fade are left after the pause, so six ticks of 100 ms carry it past its end.
  run(600, 100);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(sprite->alpha(), 1);
}

// The wrapper refers to its target weakly and does not keep it alive. Once the last owner lets go,
// the effect ends without its completion and the wrapper leaves the count, even though the test
// still holds a pointer to it.
TEST_F(TweenrTest, TheWrapperDiesWithItsTarget) {
  int calls = 0;
  Tweenr::Ptr w = Tweenr::PICK_UP(sprite, 1, [&] { ++calls; });
  tick(100);
  const runtime::Object* address = sprite.get();
  sprite.reset();
  run(2000, 100);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(Tweenr::count(), 0u);
  EXPECT_TRUE(w->target.expired());
  // The kept wrapper is inert.
  w->start();
  // With the target gone these calls must not bring a tween back, which the active count of 0
  // confirms.
  w->pause();
  w->play();
  EXPECT_EQ(runtime::TweenEngine::activeCount(), 0u);

  // A new object, even at the same address, gets a wrapper of its own.
  auto fresh = std::make_shared<runtime::Sprite>();
  // Wrappers must not be matched by bare address alone, since an allocator may hand the same
  // address out again.
  Tweenr::Ptr v = Tweenr::get(fresh);
  EXPECT_EQ(v->target.lock(), fresh);
  EXPECT_NE(v, w);
  (void)address;
}

// The callback owns the sprite, so after the reset below it is the only thing keeping the sprite
// alive. The effect can therefore finish, and the callback has to be let go after its call or the
// target would live on with its wrapper.
TEST_F(TweenrTest, ACompletionHoldingItsTargetLetsItGoOnceItRan) {
  std::weak_ptr<runtime::Sprite> watch = sprite;
  int calls = 0;
  Tweenr::FADE_OUT(sprite, 0.1, [held = sprite, &calls] { calls += held ? 1 : 0; });
  sprite.reset();
  run(200, 50);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(watch.expired());
  EXPECT_EQ(Tweenr::count(), 0u);
}

// Each sprite dies at the end of its pass with its fade still running. Without a clean-up of dead
// targets the count would reach 501 instead of 1.
TEST_F(TweenrTest, ManyDeadTargetsLeaveNoWrappersBehind) {
  for (int i = 0; i < 500; ++i) {
    auto s = std::make_shared<runtime::Sprite>();
    Tweenr::FADE_IN(s);
  }
  auto kept = std::make_shared<runtime::Sprite>();
  Tweenr::FADE_IN(kept);
  EXPECT_EQ(Tweenr::count(), 1u);
}

// Fetching a wrapper creates no tween, so these calls meet an empty pointer and must neither fail
// nor start anything.
TEST_F(TweenrTest, PausePlayAndStopWithoutATweenDoNothing) {
  Tweenr::Ptr w = Tweenr::get(sprite);
  w->pause();
  w->stop();
  w->play();
  w->update();
  EXPECT_FALSE(w->tween);
  EXPECT_EQ(runtime::TweenEngine::activeCount(), 0u);
}

// Only time spent running counts: 250 ms before the stop and 100 ms after it give 0.35 s, whatever
// passes in between. The last 150 ms reach 0.5 s and bring the completion.
TEST_F(TweenrTest, StopHoldsAndPlayResumesWhereItStood) {
  int calls = 0;
  Tweenr::Ptr w = Tweenr::FADE_IN(sprite, 0.5, [&] { ++calls; });
  tick(250);
  w->stop();
  w->stop();  // a second pause does not move the hold point
  tick(5000);
  EXPECT_DOUBLE_EQ(sprite->alpha(), Easing::easeOut(0.25, 0, 1, 0.5));
  w->play();
  tick(100);
  EXPECT_DOUBLE_EQ(sprite->alpha(), Easing::easeOut(0.35, 0, 1, 0.5));
  EXPECT_EQ(calls, 0);
  tick(150);
  EXPECT_EQ(calls, 1);
}

// Motor::reset() empties the frame loop, the engine's step included. The next effect has to
// register that step again, or the fade would stand still at 0.
TEST_F(TweenrTest, TheFrameLoopStepsTheEngineAgainAfterAReset) {
  Tweenr::FADE_IN(sprite, 1);
  Motor::reset();
  Tweenr::FADE_IN(sprite, 1);
  tick(500);
  EXPECT_DOUBLE_EQ(sprite->alpha(), Easing::easeOut(0.5, 0, 1, 1));
  // Another effect does not register the engine twice.
  Tweenr::FADE_IN(sprite, 1);
  // The fade was restarted from 0, so 500 ms later it is at the same midpoint as before.
  tick(500);
  EXPECT_DOUBLE_EQ(sprite->alpha(), Easing::easeOut(0.5, 0, 1, 1));
}

// An empty target still yields a wrapper, so callers can chain calls on the result without a
// check. The completion isn't called, not even for 0 seconds, and nothing is added to the count.
TEST_F(TweenrTest, AnEmptyTargetAnimatesNothing) {
  int calls = 0;
  Tweenr::Ptr w = Tweenr::FADE_OUT(nullptr, 0, [&] { ++calls; });
  ASSERT_TRUE(w);
  w->play();
  Tweenr::SHAKE_X(nullptr, 1, nullptr, 4);
  Tweenr::to(nullptr, 1, Value::record({{"x", 1}}));
  run(1500, 100);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(Tweenr::count(), 0u);
}

// ---- effects: durations, eases and end states ----

TEST_F(TweenrTest, EveryEffectRunsItsDefaultTime) {
  // Each start is wrapped in a lambda because a plain function pointer doesn't carry default
  // arguments, and the defaults are what is measured.
  struct Case {
    const char* name;
    std::function<Tweenr::Ptr(const Tweenr::Target&)> start;
    double seconds;
  };
  const std::vector<Case> cases = {
      {"FADE_IN", [](auto& t) { return Tweenr::FADE_IN(t); }, 0.5},
      {"FADE_OUT", [](auto& t) { return Tweenr::FADE_OUT(t); }, 0.5},
      {"EXPLODE", [](auto& t) { return Tweenr::EXPLODE(t); }, 1},
      {"FLICKER", [](auto& t) { return Tweenr::FLICKER(t); }, 2},
      {"FLICKER_OUT", [](auto& t) { return Tweenr::FLICKER_OUT(t); }, 4},
      {"FLICKER_SHAKE", [](auto& t) { return Tweenr::FLICKER_SHAKE(t); }, 1},
      {"SHAKE_X", [](auto& t) { return Tweenr::SHAKE_X(t); }, 1},
      {"SHAKE_Y", [](auto& t) { return Tweenr::SHAKE_Y(t); }, 1},
      {"PICK_UP", [](auto& t) { return Tweenr::PICK_UP(t); }, 4},
      {"PICK_UP_RANDOM", [](auto& t) { return Tweenr::PICK_UP_RANDOM(t); }, 4},
      {"FADE_UP", [](auto& t) { return Tweenr::FADE_UP(t); }, 2},
      {"PICK_SPIN", [](auto& t) { return Tweenr::PICK_SPIN(t); }, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto s = std::make_shared<runtime::Sprite>();
    Tweenr::Ptr w = c.start(s);
    EXPECT_EQ(w->duration, c.seconds);
    // Stops 1 ms short of the end and then takes that last millisecond, so a default that is too
    // long or too short is caught either way. FADE_IN, for example, is still running at 499 ms and
    // done at 500.
    tick(c.seconds * 1000 - 1);
    EXPECT_TRUE(runtime::TweenEngine::isTweening(s));
    tick(1);
    EXPECT_FALSE(runtime::TweenEngine::isTweening(s));
    // The wrapper keeps its finished tween, so the outcome can still be read after the engine has
    // let it go.
    ASSERT_TRUE(w->tween);
    EXPECT_TRUE(w->tween->completed());
  }
}

// The alpha of 0.4 is overwritten at once, before any tick: this effect starts from 0 and not from
// what the object shows.
TEST_F(TweenrTest, FadeInStartsTransparentAndEasesOut) {
  sprite->setAlpha(0.4);
  int calls = 0;
  Tweenr::FADE_IN(sprite, 0.5, [&] { ++calls; });
  EXPECT_EQ(sprite->alpha(), 0);
  tick(200);
  EXPECT_DOUBLE_EQ(sprite->alpha(), Easing::easeOut(0.2, 0, 1, 0.5));
  // 200 + 299 = 499 ms, one short of the end, so the completion must not have come yet.
  tick(299);
  EXPECT_EQ(calls, 0);
  tick(1);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(sprite->alpha(), 1);
}

// The end value is -0.1, not 0, so from 0.6 the change handed to the ease is -0.7. The object is
// hidden only at the end of the fade.
TEST_F(TweenrTest, FadeOutOfAHiddenObjectShowsItFadesFromItsAlphaAndHidesIt) {
  sprite->setVisible(false);
  sprite->setAlpha(0.6);
  Tweenr::FADE_OUT(sprite, 1);
  EXPECT_TRUE(sprite->visible());
  EXPECT_EQ(sprite->alpha(), 0.6);
  tick(300);
  EXPECT_TRUE(sprite->visible());
  EXPECT_DOUBLE_EQ(sprite->alpha(), Easing::easeInOutCirc(0.3, 0.6, -0.7, 1));
  tick(700);
  EXPECT_FALSE(sprite->visible());
  EXPECT_DOUBLE_EQ(sprite->alpha(), -0.1);
}

TEST_F(TweenrTest, PairsPerSecondsBegun) {
  // The count is five pairs a second, rounded up: 0.3 s gives 1.5 and so 2, and 0.21 s gives 1.05
  // and so 2. Zero, negative and non-finite durations give no pairs.
  const std::vector<std::pair<double, std::int64_t>> cases = {
      {1, 5},    {2, 10}, {4, 20}, {0.3, 2}, {0.2, 1},     {0.4, 2},
      {0.21, 2}, {0, 0},  {-1, 0}, {NAN, 0}, {INFINITY, 0}};
  for (const auto& [seconds, pairs] : cases) {
    EXPECT_EQ(Tweenr::pairsFor(seconds), pairs) << seconds;
  }
}

// Via points alternate between 0 and 1, two for each pair: 1 second gives 5 pairs and 10 points,
// 0.3 seconds 2 pairs and 4 points. Ending on 1 leaves the object opaque.
TEST_F(TweenrTest, FlickerBlinksOncePerPairAndEndsOpaque) {
  for (double seconds : {1.0, 0.3, 2.0}) {
    SCOPED_TRACE(seconds);
    sprite->setAlpha(1);
    Tweenr::Ptr w = Tweenr::FLICKER(sprite, seconds);
    const auto& via = w->toVars.bezierThrough;
    ASSERT_EQ(static_cast<std::int64_t>(via.size()), 2 * Tweenr::pairsFor(seconds));
    for (std::size_t i = 0; i < via.size(); ++i) {
      EXPECT_EQ(via[i], (runtime::TweenVars::Values{{"alpha", i % 2 == 0 ? 0.0 : 1.0}}));
    }
    EXPECT_EQ(dips(seconds * 1000), Tweenr::pairsFor(seconds));
    EXPECT_EQ(sprite->alpha(), 1);
  }
}

TEST_F(TweenrTest, FlickerOutBlinksAndEndsAtItsAlpha) {
  int calls = 0;
  sprite->setAlpha(1);
  Tweenr::FLICKER_OUT(sprite, 1, [&] { ++calls; });
  EXPECT_EQ(dips(1000), 5 + 1);  // five blinks, then down to stay
  EXPECT_EQ(sprite->alpha(), 0);
  EXPECT_EQ(calls, 1);
  // The last argument sets the alpha to end at in place of 0.
  Tweenr::FLICKER_OUT(sprite, 0.4, nullptr, 0.5);
  run(400, 100);
  EXPECT_EQ(sprite->alpha(), 0.5);
}

// The scripted draw fixes the height. The object jumps up, turns transparent and loses its
// rotation at the start, then drops back to the y it had before the call.
TEST_F(TweenrTest, FlickerShakeDropsInFromARandomHeight) {
  plox::Random::ScriptedDraws draws({0.5});
  sprite->setY(200);
  sprite->setRotation(30);
  Tweenr::Ptr w = Tweenr::FLICKER_SHAKE(sprite);
  // Drawn from 60 toward 10: 60 + 0.5 * (10 - 60).
  EXPECT_EQ(sprite->y(), 200 - 35);
  EXPECT_EQ(sprite->alpha(), 0);
  EXPECT_EQ(sprite->rotation(), 0);
  tick(250);
  EXPECT_DOUBLE_EQ(sprite->alpha(), Easing::easeOutBounce(0.25, 0, 1, 1));
  double lowest = 0, highest = 0;
  // Rotation is 0 at both ends, so the swing shows only in the extremes seen on the way. One
  // second has 5 pairs and therefore 10 via points.
  run(750, 1, [&] {
    lowest = std::min(lowest, sprite->rotation());
    highest = std::max(highest, sprite->rotation());
  });
  EXPECT_LT(lowest, -0.5);
  EXPECT_GT(highest, 0.5);
  EXPECT_EQ(sprite->y(), 200);
  EXPECT_EQ(sprite->alpha(), 1);
  EXPECT_EQ(sprite->rotation(), 0);
  EXPECT_EQ(w->toVars.bezierThrough.size(), 10u);
}

TEST_F(TweenrTest, ShakesSwingAroundTheCurrentPositionAndRestThere) {
  struct Axis {
    const char* name;
    std::function<Tweenr::Ptr(const Tweenr::Target&, double, Tweenr::Complete, double)> shake;
    std::function<double(const runtime::Sprite&)> get;
  };
  const std::vector<Axis> axes = {
      {"x", [](auto& t, double s, auto c, double a) { return Tweenr::SHAKE_X(t, s, c, a); },
       [](const runtime::Sprite& s) { return s.x(); }},
      {"y", [](auto& t, double s, auto c, double a) { return Tweenr::SHAKE_Y(t, s, c, a); },
       [](const runtime::Sprite& s) { return s.y(); }},
  };
  // A new sprite for each axis keeps the first shake's displacement out of the second axis's
  // check.
  for (const Axis& axis : axes) {
    SCOPED_TRACE(axis.name);
    auto s = std::make_shared<runtime::Sprite>();
    s->setX(100);
    s->setY(100);
    int first = 0, second = 0;
    axis.shake(
        s, 1, [&] { ++first; }, 10);
    double lowest = 100, highest = 100;
    // 200 ms into a shake of 10 around 100, which is long enough to see it swing beyond 95 and
    // 105.
    for (int i = 0; i < 200; ++i) {
      clock_->advance(1);
      Motor::tick();
      lowest = std::min(lowest, axis.get(*s));
      highest = std::max(highest, axis.get(*s));
    }
    EXPECT_LT(lowest, 95);
    EXPECT_GT(highest, 105);
    // A second shake while the first runs rests where the first had moved the object to.
    const double displaced = axis.get(*s);
    // If the object happened to stand at 100 here, the checks below couldn't tell the old rest
    // position from the new one.
    ASSERT_NE(displaced, 100);
    Tweenr::Ptr w = axis.shake(
        s, 0.6, [&] { ++second; }, 3);
    // 0.6 s gives 3 pairs and so 6 points, the lower side first: displaced - 3, then displaced +
    // 3.
    EXPECT_EQ(w->toVars.bezierThrough.size(), 6u);
    EXPECT_EQ(w->toVars.bezierThrough[0][0].second, displaced - 3);
    EXPECT_EQ(w->toVars.bezierThrough[1][0].second, displaced + 3);
    run(1500, 10);
    EXPECT_EQ(axis.get(*s), displaced);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
  }
}

TEST_F(TweenrTest, PickUpRisesFadesInAndOutAndEndsHidden) {
  sprite->setY(300);
  sprite->setScaleX(2);
  sprite->setAlpha(0.7);
  int calls = 0;
  Tweenr::Ptr w = Tweenr::PICK_UP(sprite, 4, [&] { ++calls; });
  EXPECT_EQ(sprite->alpha(), 0);
  // Five via points of 1 between a start and an end of 0 bring the alpha up early and keep it up
  // until the fall at the end.
  EXPECT_EQ(w->toVars.bezierThrough, (std::vector<runtime::TweenVars::Values>(5, {{"alpha", 1}})));
  double brightest = 0;
  // Stops 10 ms short, where the object is still visible. The hiding belongs to the completion
  // step.
  run(3990, 10, [&] { brightest = std::max(brightest, sprite->alpha()); });
  EXPECT_TRUE(sprite->visible());
  EXPECT_GT(brightest, 0.99);
  tick(10);
  EXPECT_EQ(calls, 1);
  // The default rise is 80, so 300 becomes 220, and the scale of 2 set above is brought to 1.
  EXPECT_EQ(sprite->y(), 220);
  EXPECT_EQ(sprite->alpha(), 0);
  EXPECT_EQ(sprite->scaleX(), 1);
  EXPECT_EQ(sprite->scaleY(), 1);
  EXPECT_FALSE(sprite->visible());
}

TEST_F(TweenrTest, PickUpRandomRisesADrawnHeight) {
  plox::Random::ScriptedDraws draws({0.25});
  sprite->setY(300);
  Tweenr::PICK_UP_RANDOM(sprite, 1, nullptr, 80);
  run(1000, 100);
  // Drawn from 160 toward 40: 160 + 0.25 * (40 - 160).
  EXPECT_EQ(sprite->y(), 300 - 130);
  EXPECT_FALSE(sprite->visible());
}

// Alpha goes from 0 to 1 and back with its peak at half the time, while y eases by -100 over the
// whole of it. The object stays visible at the end, unlike after PICK_UP.
TEST_F(TweenrTest, FadeUpIsOpaqueHalfWayUp) {
  sprite->setY(500);
  Tweenr::FADE_UP(sprite);
  EXPECT_EQ(sprite->alpha(), 0);
  tick(1000);
  EXPECT_DOUBLE_EQ(sprite->alpha(), 1);
  EXPECT_DOUBLE_EQ(sprite->y(), Easing::easeInOut(1, 500, -100, 2));
  tick(1000);
  EXPECT_EQ(sprite->alpha(), 0);
  EXPECT_EQ(sprite->y(), 400);
  EXPECT_TRUE(sprite->visible());

  // The last argument is an offset added to y, not a height to rise: 30 moves the sprite from 400
  // down to 430.
  Tweenr::FADE_UP(sprite, 1, nullptr, 30);
  tick(1000);
  EXPECT_EQ(sprite->y(), 430);
}

TEST_F(TweenrTest, PickSpinTurnsRisesAndEndsHidden) {
  sprite->setY(500);
  sprite->setScaleY(3);
  Tweenr::PICK_SPIN(sprite);
  double turned = 0;
  // The rotation ends at 0 again, so the turn can only be seen by keeping the largest angle met on
  // the way.
  run(3000, 10, [&] { turned = std::max(turned, sprite->rotationY()); });
  EXPECT_GT(turned, 300);
  EXPECT_EQ(sprite->y(), 400);
  EXPECT_EQ(sprite->scaleY(), 1);
  EXPECT_EQ(sprite->rotationY(), 0);
  EXPECT_EQ(sprite->alpha(), 0);
  EXPECT_FALSE(sprite->visible());
}

TEST_F(TweenrTest, ExplodeFliesToADrawnPositionSpinningOnce) {
  // The first draw picks x between 100 and 0, the second picks y between 400 and 200.
  plox::Random::ScriptedDraws draws({0.25, 0.5});
  sprite->setAlpha(0.2);
  int calls = 0;
  Tweenr::EXPLODE(sprite, 100, 0, 400, 200, 45, [&] { ++calls; });
  double turned = 0;
  // Leaves the last 10 ms to a tick of their own, so the completion is seen to come at the end and
  // not before.
  run(990, 10, [&] { turned = std::max(turned, sprite->rotationY()); });
  EXPECT_GT(turned, 300);
  EXPECT_EQ(calls, 0);
  tick(10);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(sprite->x(), 75);   // 100 + 0.25 * (0 - 100)
  EXPECT_EQ(sprite->y(), 300);  // 400 + 0.5 * (200 - 400)
  EXPECT_EQ(sprite->rotation(), 45);
  EXPECT_EQ(sprite->rotationY(), 0);
  EXPECT_EQ(sprite->alpha(), 1);
}

// ---- to ----

TEST_F(TweenrTest, ToCopiesTheRecordOverTheDefaults) {
  // Without an ease: easeInOutCirc.
  Tweenr::to(sprite, 1, Value::record({{"x", 100}}));
  // x starts at 0, so the change handed to the ease is the full 100.
  tick(300);
  EXPECT_DOUBLE_EQ(sprite->x(), Easing::easeInOutCirc(0.3, 0, 100, 1));
  run(700, 100);

  // The record's ease, via points and delay are used.
  sprite->setX(0);
  Value via = Value::list({Value::record({{"y", 50}})});
  Tweenr::to(sprite, 1,
             Value::record({{"x", 10},
                            {"y", 0},
                            {"delay", 0.5},
                            {"bezierThrough", via},
                            {"ease", Value::function([](const runtime::Args& a) {
                               return Value(Easing::linear(a[0].toNumber(), a[1].toNumber(),
                                                           a[2].toNumber(), a[3].toNumber()));
                             })}}));
  // The delay holds the start back by 500 ms. At 750 ms the move is a quarter through, which a
  // linear ease turns into 2.5 of 10, and at 1500 ms it ends.
  tick(499);
  EXPECT_EQ(sprite->x(), 0);
  tick(251);
  EXPECT_DOUBLE_EQ(sprite->x(), 2.5);
  tick(250);
  EXPECT_DOUBLE_EQ(sprite->y(), 50);  // the one via value, at progress 1/2
  tick(500);
  EXPECT_EQ(sprite->x(), 10);
  EXPECT_EQ(sprite->y(), 0);
}

// An onComplete in the record wins over the callback argument. The two are not both called, so a
// caller that needs its own must leave it out of the record.
TEST_F(TweenrTest, ARecordCompletionReplacesTheCallersCompletion) {
  int caller = 0, record = 0;
  Tweenr::to(
      sprite, 0.5,
      Value::record({{"alpha", 0.5}, {"onComplete", Value::function([&](const runtime::Args&) {
                                        ++record;
                                        return Value();
                                      })}}),
      [&] { ++caller; });
  run(600, 100);
  EXPECT_EQ(record, 1);
  EXPECT_EQ(caller, 0);
}

// A holder has no display properties, just named numbers, and the same call moves them. Halfway
// through 0.7 s the count from 20 has a change of 100 to work with.
TEST_F(TweenrTest, ToMovesTheNumberOfAPlainHolder) {
  auto holder = runtime::TweenHolder::make();
  holder->set("_temp", 20);
  int calls = 0;
  runtime::TweenVars vars;
  vars.set("_temp", 120);
  Tweenr::to(holder, 0.7, vars, [&] { ++calls; });
  tick(350);
  EXPECT_DOUBLE_EQ(holder->get("_temp"), Easing::easeInOutCirc(0.35, 20, 100, 0.7));
  // A new value replaces the running count, which continues from the number shown.
  const double shown = holder->get("_temp");
  runtime::TweenVars again;
  again.set("_temp", 0);
  // The change is now -shown, so the count turns back from the number on display without a jump.
  // The first completion is lost with the tween it belonged to.
  Tweenr::to(holder, 0.7, again);
  tick(350);
  EXPECT_DOUBLE_EQ(holder->get("_temp"), Easing::easeInOutCirc(0.35, shown, -shown, 0.7));
  run(400, 100);
  EXPECT_EQ(holder->get("_temp"), 0);
  EXPECT_EQ(calls, 0);
}

// The fade-out starts from inside the fade-in's completion, during a tick. Finishing the first
// tween must not clear or stop the one just started, so both entries appear, once each and in
// order.
TEST_F(TweenrTest, ACompletionMayStartTheNextEffectOnItsTarget) {
  std::vector<std::string> log;
  Tweenr::FADE_IN(sprite, 0.2, [&] {
    log.push_back("in");
    Tweenr::FADE_OUT(sprite, 0.2, [&] { log.push_back("out"); });
  });
  run(1000, 50);
  EXPECT_EQ(log, (std::vector<std::string>{"in", "out"}));
  EXPECT_FALSE(sprite->visible());
}
