// The tween engine, stepped with a manual clock.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "runtime/core/Clock.hpp"
#include "runtime/display/DisplayObject.hpp"
#include "runtime/display/MovieClip.hpp"
#include "runtime/display/Timeline.hpp"
#include "runtime/tween/TweenEngine.hpp"
#include "runtime/tween/TweenHolder.hpp"

using namespace runtime;

namespace {
class TweenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    clock_ = std::make_shared<ManualClock>(5000);
    previous_ = setProgramClock(clock_);
  }
  void TearDown() override {
    TweenEngine::killAll();
    setProgramClock(previous_);
  }
  // Moves the clock and steps the engine once.
  void step(double ms) {
    clock_->advance(ms);
    TweenEngine::update();
  }
  static TweenVars vars(std::initializer_list<std::pair<std::string, double>> to) {
    TweenVars v;
    for (const auto& [k, x] : to) v.set(k, x);
    return v;
  }

  std::shared_ptr<ManualClock> clock_;
  std::shared_ptr<Clock> previous_;
};
}  // namespace

TEST_F(TweenTest, MovesAlongTheEaseAndEndsExactly) {
  auto h = TweenHolder::make();
  h->set("x", 10);
  std::vector<std::vector<double>> easeCalls;
  TweenVars v = vars({{"x", 110}});
  // Quadratic, and deliberately short of the end: the engine must still land on 110.
  v.ease = [&](double t, double b, double c, double d) {
    easeCalls.push_back({t, b, c, d});
    return b + c * (t / d) * (t / d) * 0.99;
  };
  int updates = 0, completes = 0;
  v.onUpdate = [&] { ++updates; };
  v.onComplete = [&] {
    ++completes;
    EXPECT_EQ(h->get("x"), 110);  // end values are set before completion
  };
  auto tween = TweenEngine::to(h, 2, std::move(v));
  EXPECT_TRUE(TweenEngine::isTweening(h));
  EXPECT_EQ(h->get("x"), 10);

  step(1000);
  ASSERT_EQ(easeCalls.size(), 1u);
  EXPECT_EQ(easeCalls[0], (std::vector<double>{1, 10, 100, 2}));
  EXPECT_DOUBLE_EQ(h->get("x"), 10 + 100 * 0.25 * 0.99);
  step(999);
  EXPECT_LT(h->get("x"), 110);
  EXPECT_EQ(completes, 0);
  step(1);
  EXPECT_EQ(h->get("x"), 110);
  EXPECT_EQ(updates, 3);
  EXPECT_EQ(completes, 1);
  EXPECT_TRUE(tween->completed());
  EXPECT_FALSE(TweenEngine::isTweening(h));
  step(1000);
  EXPECT_EQ(completes, 1);
  EXPECT_EQ(TweenEngine::activeCount(), 0u);
}

TEST_F(TweenTest, DefaultEaseIsLinearAndOvershootingTimeClamps) {
  auto h = TweenHolder::make();
  TweenEngine::to(h, 1, vars({{"a", 100}, {"b", -50}}));
  step(250);
  EXPECT_DOUBLE_EQ(h->get("a"), 25);
  EXPECT_DOUBLE_EQ(h->get("b"), -12.5);
  step(5000);  // a long frame: lands on the end, not beyond
  EXPECT_EQ(h->get("a"), 100);
  EXPECT_EQ(h->get("b"), -50);
}

TEST_F(TweenTest, TweensMadeDuringAnUpdateStartOnTheNext) {
  auto h = TweenHolder::make();
  auto other = TweenHolder::make();
  TweenVars first = vars({{"x", 1}});
  int otherUpdates = 0;
  first.onComplete = [&] {
    TweenVars second = vars({{"y", 100}});
    second.onUpdate = [&] { ++otherUpdates; };
    TweenEngine::to(other, 1, second);
  };
  TweenEngine::to(h, 0.5, std::move(first));
  step(500);
  EXPECT_EQ(h->get("x"), 1);
  EXPECT_EQ(otherUpdates, 0);  // made in this update: not stepped by it
  EXPECT_TRUE(TweenEngine::isTweening(other));
  step(100);
  EXPECT_DOUBLE_EQ(other->get("y"), 10);
  EXPECT_EQ(otherUpdates, 1);
}

TEST_F(TweenTest, ZeroSecondsCompletesBeforeReturningUnlessDelayed) {
  auto h = TweenHolder::make();
  int completes = 0;
  TweenVars v = vars({{"x", 5}});
  v.onComplete = [&] { ++completes; };
  auto t = TweenEngine::to(h, 0, v);
  EXPECT_EQ(h->get("x"), 5);
  EXPECT_EQ(completes, 1);
  EXPECT_TRUE(t->completed());
  EXPECT_FALSE(TweenEngine::isTweening(h));

  // Negative and NaN durations are 0 too.
  TweenEngine::to(h, -3, vars({{"x", 6}}));
  EXPECT_EQ(h->get("x"), 6);
  TweenEngine::to(h, std::nan(""), vars({{"x", 7}}));
  EXPECT_EQ(h->get("x"), 7);

  v.set("x", 9);
  v.delay = 0.5;
  TweenEngine::to(h, 0, v);
  EXPECT_EQ(h->get("x"), 7);
  EXPECT_TRUE(TweenEngine::isTweening(h));
  step(499);
  EXPECT_EQ(h->get("x"), 7);
  step(1);
  EXPECT_EQ(h->get("x"), 9);
  EXPECT_EQ(completes, 2);
}

TEST_F(TweenTest, DelayWaitsAndStartValuesAreTakenAtCreation) {
  auto h = TweenHolder::make();
  h->set("x", 0);
  TweenVars v = vars({{"x", 100}});
  v.delay = 1;
  TweenEngine::to(h, 1, v);
  h->set("x", 40);  // changed while waiting: the tween still runs from 0
  step(900);
  EXPECT_EQ(h->get("x"), 40);
  step(600);
  EXPECT_DOUBLE_EQ(h->get("x"), 50);
}

TEST_F(TweenTest, RemovedTweensStopWhereTheyAreAndNeverComplete) {
  auto h = TweenHolder::make();
  auto keep = TweenHolder::make();
  int completes = 0;
  TweenVars a = vars({{"x", 100}});
  a.onComplete = [&] { ++completes; };
  TweenEngine::to(h, 1, a);
  TweenEngine::to(h, 2, vars({{"y", 100}}));
  TweenEngine::to(keep, 1, vars({{"x", 100}}));
  step(500);
  TweenEngine::killTweensOf(h);
  EXPECT_FALSE(TweenEngine::isTweening(h));
  EXPECT_TRUE(TweenEngine::isTweening(keep));
  step(1000);
  EXPECT_DOUBLE_EQ(h->get("x"), 50);
  EXPECT_DOUBLE_EQ(h->get("y"), 25);
  EXPECT_EQ(keep->get("x"), 100);
  EXPECT_EQ(completes, 0);
}

TEST_F(TweenTest, CallbacksMayRemoveTweensMidUpdate) {
  auto h = TweenHolder::make();
  auto later = TweenHolder::make();
  int completes = 0;
  // The first tween removes itself from its own update and the next target's tween too.
  TweenVars a = vars({{"x", 100}});
  a.onUpdate = [&] {
    TweenEngine::killTweensOf(h);
    TweenEngine::killTweensOf(later);
  };
  a.onComplete = [&] { ++completes; };
  TweenEngine::to(h, 0.1, a);
  TweenVars b = vars({{"x", 100}});
  b.onComplete = [&] { ++completes; };
  TweenEngine::to(later, 0.1, b);
  step(100);
  EXPECT_EQ(h->get("x"), 100);    // the step itself happened
  EXPECT_EQ(later->get("x"), 0);  // removed before its turn
  EXPECT_EQ(completes, 0);
  EXPECT_EQ(TweenEngine::activeCount(), 0u);
}

TEST_F(TweenTest, ATargetThatDiesTakesItsTweensWithIt) {
  auto h = TweenHolder::make();
  int calls = 0;
  TweenVars v = vars({{"x", 100}});
  v.onUpdate = [&] { ++calls; };
  v.onComplete = [&] { ++calls; };
  auto tween = TweenEngine::to(h, 1, v);
  std::weak_ptr<TweenHolder> weak = h;
  h.reset();
  EXPECT_TRUE(weak.expired());  // the engine does not keep it alive
  step(2000);
  EXPECT_EQ(calls, 0);
  EXPECT_FALSE(tween->active());
  EXPECT_FALSE(tween->completed());
  EXPECT_EQ(TweenEngine::activeCount(), 0u);

  // Paused or still in its delay, a dead target's tween leaves the engine as well.
  for (bool paused : {true, false}) {
    auto target = TweenHolder::make();
    TweenVars held = vars({{"x", 1}});
    held.delay = paused ? 0 : 60;
    std::weak_ptr<Tween> left = TweenEngine::to(target, 1, held);
    if (paused) left.lock()->pause();
    target.reset();
    step(10);
    EXPECT_TRUE(left.expired()) << (paused ? "paused" : "delayed");
  }
}

TEST_F(TweenTest, PauseHoldsTimeAndResumeContinues) {
  auto h = TweenHolder::make();
  auto t = TweenEngine::to(h, 1, vars({{"x", 100}}));
  t->pause();  // paused before its first step
  step(5000);
  EXPECT_EQ(h->get("x"), 0);
  t->resume();
  step(250);
  EXPECT_DOUBLE_EQ(h->get("x"), 25);
  TweenEngine::pauseTweensOf(h.get());
  EXPECT_TRUE(t->paused());
  EXPECT_TRUE(TweenEngine::isTweening(h));
  step(10000);
  EXPECT_DOUBLE_EQ(h->get("x"), 25);
  TweenEngine::resumeTweensOf(h.get());
  t->resume();  // a second resume changes nothing
  step(250);
  EXPECT_DOUBLE_EQ(h->get("x"), 50);
  step(500);
  EXPECT_TRUE(t->completed());
  t->pause();
  EXPECT_FALSE(t->paused());
}

TEST_F(TweenTest, ViaPointsAreReachedAtEvenEasedProgress) {
  auto h = TweenHolder::make();
  TweenVars v = vars({{"a", 0}, {"b", 30}});
  v.via({{"a", 10}}).via({{"a", -10}, {"c", 5}}).via({{"c", 8}});
  TweenEngine::to(h, 3, v);
  for (int i = 0; i < 10; ++i) step(100);
  // a: 0 -> 10 -> -10 -> 0, at 1/3 and 2/3 of the time; b has no via point: plain ease.
  EXPECT_NEAR(h->get("a"), 10, 1e-9);
  EXPECT_NEAR(h->get("b"), 10, 1e-9);
  step(500);
  // c has no end value: its last via value (8) is its end, so it passes 5 at the half.
  EXPECT_NEAR(h->get("c"), 5, 1e-9);
  step(500);
  EXPECT_NEAR(h->get("a"), -10, 1e-9);
  step(1000);
  EXPECT_EQ(h->get("a"), 0);
  EXPECT_EQ(h->get("c"), 8);
}

TEST_F(TweenTest, ViaPointsFollowTheEasedProgress) {
  auto h = TweenHolder::make();
  TweenVars v = vars({{"a", 0}});
  v.via({{"a", 10}});
  // Eased progress is the square of the time fraction: the via value comes at time sqrt(1/2).
  v.ease = [](double t, double b, double c, double d) { return b + c * (t / d) * (t / d); };
  TweenEngine::to(h, 1, v);
  step(1000 * std::sqrt(0.5));
  EXPECT_NEAR(h->get("a"), 10, 1e-6);
}

TEST_F(TweenTest, DisplayObjectPropertiesAndVisibility) {
  auto o = std::make_shared<DisplayObject>();
  o->setVisible(false);
  o->setAlpha(0.5);
  TweenVars v = vars(
      {{"x", 100}, {"y", -20}, {"alpha", -0.1}, {"scaleX", 2}, {"rotation", 90}, {"bogus", 1}});
  v.visible = false;
  TweenEngine::to(o, 1, v);
  step(500);
  EXPECT_TRUE(o->visible());  // kept visible while running
  EXPECT_DOUBLE_EQ(o->x(), 50);
  EXPECT_DOUBLE_EQ(o->y(), -10);
  EXPECT_DOUBLE_EQ(o->scaleX(), 1.5);
  EXPECT_NEAR(o->rotation(), 45, 1e-9);
  step(500);
  EXPECT_FALSE(o->visible());
  EXPECT_EQ(o->x(), 100);
  EXPECT_NEAR(o->rotation(), 90, 1e-9);
  EXPECT_LE(o->alpha(), 0.0);  // alpha may be clamped by the display object, never left above 0
}

TEST_F(TweenTest, ClipFrameGoesToTheNearestWholeFrame) {
  auto timeline = std::make_shared<Timeline>();
  timeline->frames.resize(10);
  auto clip = std::make_shared<MovieClip>(timeline);
  clip->stop();
  TweenEngine::to(clip, 0.9, vars({{"frame", 10}}));
  std::vector<int> frames;
  for (int i = 0; i < 9; ++i) {
    step(100);
    frames.push_back(clip->currentFrame());
  }
  // 1 + 9 * k / 9 at each step, halves rounded up: 2, 3, ..., 10.
  EXPECT_EQ(frames, (std::vector<int>{2, 3, 4, 5, 6, 7, 8, 9, 10}));

  TweenEngine::to(clip, 1, vars({{"frame", 2}}));  // from 10 toward 2: 6 at the half
  step(500);
  EXPECT_EQ(clip->currentFrame(), 6);
  step(500);
  EXPECT_EQ(clip->currentFrame(), 2);
}

TEST_F(TweenTest, VarsFromARecord) {
  auto o = std::make_shared<DisplayObject>();
  int completes = 0, updates = 0;
  Value easeArgs;
  Value rec = Value::record({
      {"x", Value(100)},
      {"label", Value("not a number")},
      {"delay", Value(0.5)},
      {"visible", Value(false)},
      {"ease", Value::function([&](const Args& a) {
         easeArgs = Value::list({a[0], a[1], a[2], a[3]});
         return Value(a[1].toNumber() + a[2].toNumber() * a[0].toNumber() / a[3].toNumber());
       })},
      {"onComplete", Value::function([&](const Args& a) {
         EXPECT_TRUE(a.empty());
         ++completes;
         return Value();
       })},
      {"onUpdate", Value::function([&](const Args&) {
         ++updates;
         return Value();
       })},
      {"bezierThrough", Value::list({Value::record({{"y", Value(40)}})})},
  });
  TweenEngine::to(o, 1, TweenVars::fromRecord(rec));
  step(400);
  EXPECT_EQ(updates, 0);  // still in the delay
  step(600);
  EXPECT_DOUBLE_EQ(o->x(), 50);
  EXPECT_EQ(easeArgs[0].toNumber(), 0.5);
  EXPECT_EQ(easeArgs[3].toNumber(), 1);
  EXPECT_NEAR(o->y(), 20, 1e-9);  // its only via value is its end value
  step(500);
  EXPECT_EQ(o->x(), 100);
  EXPECT_EQ(o->y(), 40);
  EXPECT_FALSE(o->visible());
  EXPECT_EQ(completes, 1);
  EXPECT_EQ(updates, 2);
}
