// The level clock: counting seconds on its named value, time-out once, warnings, the maximum.
#include <gtest/gtest.h>

#include <vector>

#include "FlowFixture.hpp"
#include "plox/game/Time.hpp"
#include "plox/system/Data.hpp"
#include "plox/system/Sounds.hpp"
#include "plox/system/util/StringUtil.hpp"

using plox::Data;
using plox::Time;

namespace {

class TimeTest : public flowtest::FlowTest {};

TEST_F(TimeTest, ACountDownReachesZeroStopsAndTimesOutOnce) {
  int timeOuts = 0;
  int secondsAtTimeOut = -1;
  std::vector<int> updates;
  // Declared before create because the time-out callback captures this variable by reference. The
  // callback runs only when the count ends, long after the assignment below.
  Time::Ptr t;
  t = Time::create(
      10,
      [&] {
        ++timeOuts;
        secondsAtTimeOut = t->seconds;
      },
      "round");
  t->onUpdate = [&] { updates.push_back(t->seconds); };
  t->start();
  EXPECT_EQ(Data::get("round"), 10);
  seconds(9);
  EXPECT_EQ(t->seconds, 1);
  EXPECT_EQ(timeOuts, 0);
  seconds(1);
  EXPECT_EQ(t->seconds, 0);
  EXPECT_EQ(Data::get("round"), 0);
  EXPECT_EQ(timeOuts, 1);
  EXPECT_EQ(secondsAtTimeOut, 0) << "the time-out sees the clock at 0";
  EXPECT_FALSE(t->playing());
  // Ten counted seconds give ten updates, from 9 down to 0. The start itself reports nothing.
  ASSERT_EQ(updates.size(), 10u) << "the last second still reports";
  EXPECT_EQ(updates.back(), 0);
  seconds(5);
  EXPECT_EQ(timeOuts, 1);
  EXPECT_EQ(updates.size(), 10u);
}

TEST_F(TimeTest, OnlyAnUnmutedCountDownWarnsAndOnlyBelowTen) {
  auto t = Time::create(12, nullptr, "loud");
  t->start();
  seconds(2);  // 10
  EXPECT_FALSE(plox::Sounds::exists("Sound_Time"));
  // Clocks start out muted, so the warning has to be switched on. The next second takes the count
  // from 10 to 9, the first value below ten.
  t->isMute = false;
  seconds(1);  // 9
  EXPECT_TRUE(plox::Sounds::exists("Sound_Time"));
  t->stop();

  // Clears the sound left by the first clock, which would otherwise still be found by the checks
  // below.
  plox::Sounds::reset();
  plox::Sounds::init();
  auto muted = Time::create(5, nullptr, "quiet");
  muted->start();
  seconds(6);
  EXPECT_FALSE(plox::Sounds::exists("Sound_Time"));

  // This clock is unmuted and stays below ten from 0 to 3, so only its direction keeps it silent.
  auto up = Time::create(0, nullptr, "up");
  up->isCountdown = false;
  up->isMute = false;
  up->start();
  seconds(3);
  EXPECT_EQ(up->seconds, 3);
  EXPECT_FALSE(plox::Sounds::exists("Sound_Time")) << "a clock counting up never warns";
}

TEST_F(TimeTest, ACountUpNeverTimesOutAndPauseHoldsTheSeconds) {
  int timeOuts = 0;
  auto t = Time::create(
      5, [&] { ++timeOuts; }, "up");
  t->isCountdown = false;
  t->start();
  seconds(3);
  EXPECT_EQ(t->seconds, 8);
  t->pause();
  seconds(3);
  EXPECT_EQ(t->seconds, 8);
  // An argument of 0 means back to the initial 5, not to 0. A positive one, as in reset(30) in the
  // next test, becomes the new maximum and initial value.
  t->reset(0);
  EXPECT_EQ(t->seconds, 5);
  EXPECT_EQ(timeOuts, 0);
}

TEST_F(TimeTest, MaximumsResetsAndIncreases) {
  auto t = Time::create(120, nullptr, "m");
  t->max(12);
  // 12 - 10 would be 2, but the maximum has a floor of 10.
  t->increaseMax(-10);
  EXPECT_EQ(t->max(), 10) << "held at 10";
  t->max(12);
  // Changing the maximum carries the other two values with it: 12 + 10 puts max, initialSeconds
  // and seconds at 22.
  t->increaseMax(10);
  EXPECT_EQ(t->max(), 22);
  EXPECT_EQ(t->initialSeconds, 22);
  EXPECT_EQ(t->seconds, 22);

  t->start();
  seconds(5);
  t->reset(30);
  EXPECT_EQ(t->max(), 30);
  EXPECT_EQ(t->initialSeconds, 30);
  EXPECT_EQ(t->seconds, 30);
  EXPECT_FALSE(t->playing());

  // increase stays within the bounds and plays.
  t->increase(50);
  // 30 + 50 is held at the maximum of 30. The clock had been stopped by the reset, and increase
  // starts it again.
  EXPECT_EQ(t->seconds, 30);
  EXPECT_TRUE(t->playing());
  // 30 - 40 is held at 0 and does not go negative.
  t->increase(-40);
  EXPECT_EQ(t->seconds, 0);
}

TEST_F(TimeTest, AnIncreaseToZeroTimesOutAtTheNextCountedSecondOnly) {
  int timeOuts = 0;
  auto t = Time::create(
      8, [&] { ++timeOuts; }, "z");
  t->start();
  // 8 - 20 is held at 0, but increase does not call the time-out itself. The next counted second
  // finds the clock at 0, calls it and stops.
  t->increase(-20);
  EXPECT_EQ(timeOuts, 0);
  seconds(1);
  EXPECT_EQ(timeOuts, 1);
  EXPECT_FALSE(t->playing());
}

TEST_F(TimeTest, NamesAndTheRegistry) {
  auto a = Time::create();
  auto b = Time::create(30);
  auto named = Time::create(10, nullptr, "time");
  auto c = Time::create(5);
  EXPECT_EQ(a->name, "time_1");
  EXPECT_EQ(b->name, "time_2");
  // A clock created with a name uses up no number, so the fourth clock is time_3.
  EXPECT_EQ(c->name, "time_3");
  // The clock named "time" is the instance, even though c was created after it.
  EXPECT_EQ(Time::instance, named);
  EXPECT_EQ(Time::getInstance("time_2"), b);
  // Asking for an unknown name creates and registers a clock with 120 seconds. With the four
  // above, that makes five in the pool.
  auto made = Time::getInstance("other");
  EXPECT_EQ(made->name, "other");
  EXPECT_EQ(made->initialSeconds, 120);
  EXPECT_EQ(Time::pool.size(), 5u);
}

TEST_F(TimeTest, FormattedShowsTheSecondsLeftAsMinutesAndSeconds) {
  auto t = Time::create(125, nullptr, "f");
  t->start();
  seconds(1);
  // 125 - 1 = 124 seconds, or two minutes and four seconds, so the text needs a colon.
  EXPECT_EQ(t->formatted(), plox::StringUtil::seconds2Minutes(124));
  EXPECT_NE(t->formatted().find(':'), std::string::npos);
}

}  // namespace
