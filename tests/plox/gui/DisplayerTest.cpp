// Value displays: formats, counting along the curve to exactly the target, immediate mode,
// replaced counts, frames by percentage.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "plox/gui/Displayer.hpp"
#include "runtime/display/TextField.hpp"
#include "support/WidgetFixture.hpp"

using plox::Data;
using plox::Displayer;
using widgettest::placed;
using widgettest::plainClip;

namespace {

class DisplayerTest : public widgettest::WidgetTest {
 protected:
  // The pool of displays is static and would carry entries into the next test. It is emptied
  // before the base fixture is torn down.
  void TearDown() override {
    Displayer::clearPool();
    WidgetTest::TearDown();
  }
  // A display clip of `frames` frames with a text field, on the stage.
  std::shared_ptr<runtime::MovieClip> displayClip(const std::string& name, int frames = 1) {
    auto clip = placed(plainClip(name, frames), *stage);
    auto field = std::make_shared<runtime::TextField>();
    field->setName("textField");
    clip->addChild(field);
    return clip;
  }
  static std::string shown(const Displayer& d) {
    return d.textField ? d.textField->text() : "<none>";
  }
  static double shownNumber(const Displayer& d) { return std::stod(shown(d)); }
};

TEST_F(DisplayerTest, FormatFollowsTheName) {
  struct Case {
    const char* name;
    // The words are found anywhere in the name and in capitals too, as LevelTime shows. A name
    // holding both, like scoreTime, takes the score format.
    std::optional<std::string> format;
  } cases[] = {{"time", "time"},
               {"totalscore", "score"},
               {"totalscoreresume", "score"},
               {"coinbonus", std::nullopt},
               {"lives", std::nullopt},
               {"scoreTime", "score"},
               {"LevelTime", "time"}};
  for (const Case& c : cases) {
    auto d = Displayer::create(displayClip(std::string(c.name) + "_displayer"));
    // The ending "_displayer" is cut from the clip's name, and the rest is the named value the
    // display listens to.
    EXPECT_EQ(d->name, c.name);
    EXPECT_EQ(d->format, c.format) << c.name;
  }
}

TEST_F(DisplayerTest, NumbersAreShownInTheirFormat) {
  // With round on, 2.5 becomes 3. With it off, the number is cut to two decimals towards zero, so
  // -2.456 gives -2.45 and not -2.46. A time below one minute has no minutes part: 5 is "05",
  // while 75 is "1:15".
  struct Case {
    const char* name;
    double value;
    bool round;
    const char* prefix;
    const char* expected;
  } cases[] = {
      {"time", 75, true, "", "1:15"},
      {"time", 5, true, "", "05"},
      {"totalscore", 1000, true, "", "1,000"},
      {"totalscore", 1234567, true, "", "1,234,567"},
      {"coinbonus", 1000, true, "", "1000"},
      {"lives", 3, true, "x", "x3"},
      {"coinbonus", 2.5, true, "", "3"},
      {"coinbonus", 2.456, false, "", "2.45"},
      {"coinbonus", -2.456, false, "", "-2.45"},
  };
  for (const Case& c : cases) {
    auto d = Displayer::create(displayClip(std::string(c.name) + "_displayer"));
    d->round = c.round;
    d->prefix = c.prefix;
    d->value(c.value);
    EXPECT_EQ(shown(*d), c.expected) << c.name << " " << c.value;
  }
}

TEST_F(DisplayerTest, ImmediateModeShowsAtOnceWithPrefixAndSuffix) {
  auto d = Displayer::create(displayClip("lives_displayer"));
  d->prefix = "x";
  d->sufix = "!";
  d->autoReach(true);
  // No tick follows: in immediate mode the text changes within this call.
  Data::set("lives", 3);
  EXPECT_EQ(shown(*d), "x3!");
  EXPECT_DOUBLE_EQ(d->_temp(), 3);
}

TEST_F(DisplayerTest, ACountRisesAlongTheCurveAndEndsOnExactlyItsNumber) {
  auto d = Displayer::create(displayClip("coins_displayer"));
  tick(60);  // the first count (0 to 0) is over
  int done = 0;
  d->display(100, 0.7, [&] { ++done; });
  std::vector<double> seen;
  for (int i = 0; i < 60; ++i) {
    tick();
    seen.push_back(shownNumber(*d));
  }
  // Checks that the count never steps back, including the samples taken after it has ended.
  for (std::size_t i = 1; i < seen.size(); ++i) EXPECT_GE(seen[i], seen[i - 1]);
  // Ease-in-out: slow start, half way at half time.
  EXPECT_LT(seen[5], 10);
  // Index 20 is the 21st tick, half way through the 0.7 seconds. The margin of 6 allows for the
  // steep middle of the curve, where one tick moves the number furthest.
  EXPECT_NEAR(seen[20], 50, 6);
  EXPECT_EQ(shown(*d), "100");
  EXPECT_DOUBLE_EQ(d->_temp(), 100);
  // The loop runs on past the end of the count, so this also shows that the callback is not
  // repeated.
  EXPECT_EQ(done, 1);
  EXPECT_FALSE(d->counting());
}

TEST_F(DisplayerTest, ANamedValueCountsFromZeroAndImmediateModeFinishesTheCount) {
  // The value exists before the display does, yet the display starts at 0 and counts up to it.
  Data::set("coins", 50);
  auto d = Displayer::create(displayClip("coins_displayer"));
  EXPECT_EQ(shown(*d), "0");
  tick(10);
  const double midway = shownNumber(*d);
  EXPECT_GT(midway, 0);
  EXPECT_LT(midway, 50);
  // Switching to immediate mode ends the running count on its target of 50. Later values then skip
  // the counting.
  d->autoReach(true);
  EXPECT_EQ(shown(*d), "50");
  EXPECT_FALSE(d->counting());
  Data::set("coins", 70);
  EXPECT_EQ(shown(*d), "70");
}

TEST_F(DisplayerTest, ANewValueReplacesTheCountFromTheNumberShown) {
  auto d = Displayer::create(displayClip("coins_displayer"));
  int first = 0, second = 0;
  d->display(100, 0.7, [&] { ++first; });
  tick(21);
  const double reached = shownNumber(*d);
  // The new count starts at the number on screen, about 50, rather than at the old target 100. One
  // tick of the slow start therefore moves it by less than 10.
  d->display(0, 0.7, [&] { ++second; });
  tick();
  EXPECT_LE(shownNumber(*d), reached);
  EXPECT_GT(shownNumber(*d), reached - 10);
  tick(60);
  EXPECT_EQ(shown(*d), "0");
  EXPECT_EQ(first, 0);  // the replaced count never ends
  EXPECT_EQ(second, 1);
}

TEST_F(DisplayerTest, AutoReachValueSetsTheStartOfTheNextCount) {
  Data::set("bonus", 500);
  auto d = Displayer::create(displayClip("bonus_displayer"));
  tick(60);
  ASSERT_EQ(shown(*d), "500");
  // Changes only what is shown: the named value stays at 500 and immediate mode stays off.
  d->autoReachValue(0);
  EXPECT_EQ(shown(*d), "0");
  EXPECT_EQ(Data::get("bonus"), 500);
  EXPECT_FALSE(d->autoReach());
  // The count to 40 now rises from 0, so it is between the two after 10 ticks. Starting from 500
  // it would come down from above 40.
  Data::set("bonus", 40);
  tick(10);
  EXPECT_GT(shownNumber(*d), 0);
  EXPECT_LT(shownNumber(*d), 40);
  tick(60);
  EXPECT_EQ(shown(*d), "40");
}

TEST_F(DisplayerTest, TheClipShowsTheFrameOfThePercentage) {
  // Setup gives the value a maximum of 10, which the percentage needs.
  Data::setup("power", 10);
  auto clip = displayClip("power_displayer", 10);
  auto d = Displayer::create(clip);
  d->autoReach(true);
  struct Case {
    double value;
    // Value over maximum times the 10 frames, cut to a whole frame: 2.9 gives frame 2. A value of
    // 0 would give frame 0 and is held at the first frame.
    int frame;
  } cases[] = {{5, 5}, {0, 1}, {10, 10}, {2.9, 2}};
  for (const Case& c : cases) {
    Data::set("power", c.value);
    EXPECT_EQ(clip->currentFrame(), c.frame) << c.value;
    EXPECT_TRUE(clip->visible());
  }
  // Without a maximum there is no percentage: the first frame.
  auto free = displayClip("free_displayer", 10);
  auto f = Displayer::create(free);
  f->autoReach(true);
  Data::set("free", 7);
  EXPECT_EQ(free->currentFrame(), 1);
  EXPECT_EQ(shown(*f), "7");
}

TEST_F(DisplayerTest, ScanFindsDisplaysByNameAndThePoolKeepsTheNewest) {
  auto holder = placed(plainClip("screen"), *stage);
  placed(plainClip("totalscore_displayer"), *holder);
  // Clips are found whatever the capitals in the ending, but only the lower-case form is cut from
  // the name. "title" has no such ending, which leaves two results.
  placed(plainClip("Time_Displayer"), *holder);
  placed(plainClip("title"), *holder);
  auto found = Displayer::scan(holder);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found.count("totalscore"), 1u);
  // "_Displayer" in capitals is not cut: the whole instance name.
  EXPECT_EQ(found.count("Time_Displayer"), 1u);
  EXPECT_EQ(Displayer::getInstance("totalscore"), found.at("totalscore"));
  EXPECT_FALSE(found.at("totalscore")->target->mouseEnabled());
  // The second argument replaces the name taken from the clip, so this display takes over the pool
  // entry for totalscore.
  auto newer = Displayer::create(displayClip("other_displayer"), std::string("totalscore"));
  EXPECT_EQ(Displayer::getInstance("totalscore"), newer);
  // Both keep listening.
  newer->autoReach(true);
  found.at("totalscore")->autoReach(true);
  Data::set("totalscore", 12);
  EXPECT_EQ(shown(*newer), "12");
  // An unknown name gives null here, and no display is made for it.
  EXPECT_FALSE(Displayer::getInstance("missing"));
}

}  // namespace
