// Pop-up messages: kinds from a scan, placement rules, snapshots that keep their own text, the
// background sized to the text, and holders that always finish.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "plox/gui/Message.hpp"
#include "runtime/bitmap/BitmapData.hpp"
#include "runtime/display/Bitmap.hpp"
#include "runtime/display/TextField.hpp"
#include "support/WidgetFixture.hpp"

using plox::Message;
using plox::Tweenr;
using widgettest::placed;
using widgettest::plainClip;

namespace {

// Each test hangs template clips on a "game" panel, lets Message::scan take them over, then moves
// time on by ticks and inspects the holders that show returned. The kinds and the holder counts
// are static members of Message, shared across tests, so they are cleared after each one.
class MessageTest : public widgettest::WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    game = panel("game");
  }
  void TearDown() override {
    // Goes before the base teardown, while the stage and its clips are still there.
    // AnUnsetKindShowsNothing relies on it, as it expects no big kind left over from an earlier
    // test.
    Message::clear();
    WidgetTest::TearDown();
  }
  // A template at (x, y) drawn 200 x 100 from its origin, with a text field at (10, 10) and, on
  // request, a background "area".
  std::shared_ptr<runtime::MovieClip> templateClip(const std::string& name, double x, double y,
                                                   bool withArea = false) {
    auto clip = placed(plainClip(name), *game, x, y);
    // The two branches give the clip its size in different ways: the area is a named child that
    // show can resize, while the other fill is drawn on the clip itself and nearly transparent.
    if (withArea) {
      auto area = placed(plainClip("area"), *clip);
      area->graphics().beginFill(0x000000);
      area->graphics().drawRect(0, 0, 100, 40);
      area->graphics().endFill();
    } else {
      clip->graphics().beginFill(0x000000, 0.01);
      clip->graphics().drawRect(0, 0, 200, 100);
      clip->graphics().endFill();
    }
    auto field = std::make_shared<runtime::TextField>();
    field->setName("textField");
    // The field lies inside the 200 x 100 drawing, reaching to (160, 40), so it does not widen the
    // clip and the centre stays at +100, +50. With an area, the x of 10 is also the margin that
    // TheBackgroundGrowsWithTheText counts twice.
    field->setX(10);
    field->setY(10);
    field->setWidth(150);
    field->setHeight(30);
    clip->addChild(field);
    return clip;
  }
  // The snapshot is expected as the holder's first child. The cast gives null when that child is
  // something else, so a caller should test the result before using it.
  static std::shared_ptr<runtime::Bitmap> bitmapOf(const std::shared_ptr<runtime::Sprite>& holder) {
    return std::dynamic_pointer_cast<runtime::Bitmap>(holder->getChildAt(0));
  }
  // Sixty ticks make one second, and a fraction of a tick is dropped. The tests therefore stop a
  // little before or after an end, such as 1.9 s and then 2.1 s for a 2 s message, and never
  // exactly on it.
  void seconds(double s) { tick(static_cast<int>(s * 60)); }
  std::shared_ptr<runtime::MovieClip> game;
};

TEST_F(MessageTest, ScanFillsTheSlotsAndTakesTemplatesOffTheDisplay) {
  auto big = templateClip("big_message", 0, 0);
  templateClip("big2_message", 0, 0);
  // The capitals are deliberate: the kind is found whatever the case of the instance name, and its
  // own name still comes out as "medium".
  templateClip("Medium_Message", 0, 0);
  templateClip("bad_message", 0, 0);
  templateClip("mini_message", 0, 0);
  // No slot is checked for this name, yet the clip must leave the display like the others, which
  // is why the panel ends with no children.
  auto level = templateClip("level_message", 0, 0);
  Message::scan(game);
  ASSERT_TRUE(Message::big && Message::big2 && Message::medium && Message::bad && Message::mini);
  EXPECT_EQ(Message::big->duration, 2);
  EXPECT_EQ(Message::big->preset, static_cast<Tweenr::Effect>(&Tweenr::FLICKER_OUT));
  EXPECT_EQ(Message::medium->name, "medium");
  EXPECT_EQ(Message::medium->duration, 1.5);
  EXPECT_EQ(Message::medium->preset, static_cast<Tweenr::Effect>(&Tweenr::FADE_UP));
  EXPECT_EQ(Message::mini->preset, static_cast<Tweenr::Effect>(&Tweenr::PICK_UP));
  EXPECT_EQ(big->parent(), nullptr);
  EXPECT_EQ(level->parent(), nullptr);
  EXPECT_EQ(Message::big->container, game);
  EXPECT_EQ(game->numChildren(), 0);
}

TEST_F(MessageTest, BigWithoutAPositionIsCentredOnTheTemplateAndEndsTwoSecondsLater) {
  templateClip("big_message", 100, 300);
  Message::scan(game);
  int finished = 0;
  auto holder =
      Message::big->show("Get ready", std::nullopt, std::nullopt, nullptr, [&] { ++finished; });
  ASSERT_TRUE(holder);
  // The template's origin plus half its size: 100 + 200 / 2 = 200 across and 300 + 100 / 2 = 350
  // down.
  EXPECT_EQ(holder->x(), 200);
  EXPECT_EQ(holder->y(), 350);
  EXPECT_EQ(holder->parent(), game.get());
  auto bitmap = bitmapOf(holder);
  ASSERT_TRUE(bitmap && bitmap->bitmapData());
  // The bitmap is shifted back by half its own size, so the holder's origin is the middle of the
  // picture and the holder's x and y can be read as the message's centre.
  EXPECT_DOUBLE_EQ(bitmap->x(), -bitmap->bitmapData()->width() / 2.0);
  EXPECT_DOUBLE_EQ(bitmap->y(), -bitmap->bitmapData()->height() / 2.0);
  EXPECT_FALSE(holder->mouseEnabled());
  seconds(1.9);
  EXPECT_EQ(finished, 0);
  EXPECT_EQ(Message::onScreen(), 1u);
  seconds(0.2);
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(holder->parent(), nullptr);
  // The holder goes back to the waiting ones hidden but with full opacity, so what the flicker did
  // to it does not carry over to the next message.
  EXPECT_FALSE(holder->visible());
  EXPECT_DOUBLE_EQ(holder->alpha(), 1);
  EXPECT_EQ(Message::onScreen(), 0u);
  EXPECT_EQ(Message::waiting(), 1u);
}

TEST_F(MessageTest, PositionsAreCutAndZeroStandsForTheTemplatesCentre) {
  templateClip("medium_message", 100, 300);  // centre (200, 350)
  Message::scan(game);
  // Fractions are cut towards zero, so -7.8 gives -7 and not -8. The cut comes before the test for
  // zero: 0.4 and 0.9 both become 0 and so fall back to the centre (200, 350).
  struct Case {
    std::optional<double> x, y;
    double ex, ey;
  } cases[] = {{200, std::nullopt, 200, 350},
               {0, 300, 200, 300},
               {12.9, -7.8, 12, -7},
               {0.4, 0.9, 200, 350}};
  for (const Case& c : cases) {
    auto holder = Message::medium->show("+1", c.x, c.y);
    EXPECT_EQ(holder->x(), c.ex);
    // FADE_UP moves y from the start; nothing has ticked yet.
    EXPECT_EQ(holder->y(), c.ey);
  }
}

TEST_F(MessageTest, TwoMessagesInOneTickAreSeparateSnapshots) {
  templateClip("mini_message", 0, 0);
  Message::scan(game);
  auto first = Message::mini->show("1", 100, 100);
  auto firstData = bitmapOf(first)->bitmapData();
  // A copy of the first message's pixels, taken before the template's text changes. Comparing it
  // later shows that the second show did not draw into the first bitmap, which comparing pointers
  // alone would not reveal.
  const auto before = firstData->getVector(firstData->rect());
  auto second = Message::mini->show("250 Pts", 100, 100);
  EXPECT_NE(first, second);
  EXPECT_NE(bitmapOf(second)->bitmapData(), firstData);
  EXPECT_EQ(bitmapOf(first)->bitmapData(), firstData);
  EXPECT_EQ(firstData->getVector(firstData->rect()), before);
  EXPECT_NE(bitmapOf(second)->bitmapData()->getVector(firstData->rect()), before);
  EXPECT_EQ(Message::onScreen(), 2u);
}

TEST_F(MessageTest, TheBackgroundGrowsWithTheText) {
  auto clip = templateClip("bad_message", 0, 0, true);
  Message::scan(game);
  // The scan took the clip off the display but it lives on as the kind's template, so its children
  // can still be measured here after every show.
  auto area = clip->getChildByName("area");
  auto field = std::dynamic_pointer_cast<runtime::TextField>(clip->getChildByName("textField"));
  Message::bad->show("Oops");
  const double narrow = area->width();
  // Margin on both sides plus the field's current width. The field is read after show, because
  // show fits it to the text first.
  EXPECT_DOUBLE_EQ(narrow, 10 * 2 + field->width());
  Message::bad->show("Oops, that one missed by a mile");
  EXPECT_GT(area->width(), narrow);
  EXPECT_DOUBLE_EQ(area->width(), 10 * 2 + field->width());
  // Without an area the text stands alone.
  auto plain = templateClip("mini_message", 0, 0);
  Message::scan(game);
  Message::mini->show("12 Pts");
  EXPECT_EQ(plain->getChildByName("area"), nullptr);
}

TEST_F(MessageTest, EveryMessageFinishesAndHoldersAreReused) {
  templateClip("big_message", 0, 0);
  Message::scan(game);
  std::vector<std::string> done;
  Message::showBig("one", [&] { done.push_back("one"); });
  // "one" runs from 0 to 2 s and "two" from 0.5 to 2.5 s, so at 2.1 s the first has ended and the
  // second is still up.
  seconds(0.5);
  Message::showBig("two", [&] { done.push_back("two"); });
  seconds(1.6);
  EXPECT_EQ(done, (std::vector<std::string>{"one"}));
  // A holder waiting for reuse serves the next message.
  EXPECT_EQ(Message::waiting(), 1u);
  Message::showBig("three", [&] { done.push_back("three"); });
  // The holder of "one" has been taken again and that of "two" is still on screen, so none waits.
  // By 4.2 s both have ended and two wait.
  EXPECT_EQ(Message::waiting(), 0u);
  seconds(2.1);
  EXPECT_EQ(done, (std::vector<std::string>{"one", "two", "three"}));
  EXPECT_EQ(Message::waiting(), 2u);
}

TEST_F(MessageTest, AMessageShownFromTheEndOfAnotherFinishesToo) {
  // The level flow chains its steps on these ends: the next message reuses the holder whose
  // effect is just completing, and its own effect must still run to its end.
  templateClip("big_message", 0, 0);
  Message::scan(game);
  std::vector<std::string> done;
  // Declared outside the callback because the inner show runs during a tick, long after the outer
  // call has returned, and its holder is compared afterwards.
  std::shared_ptr<runtime::Sprite> first, second;
  first = Message::big->show("Get ready", std::nullopt, std::nullopt, nullptr, [&] {
    done.push_back("ready");
    second = Message::big->show("Go", std::nullopt, std::nullopt, nullptr,
                                [&] { done.push_back("go"); });
  });
  seconds(2.1);
  ASSERT_EQ(done, std::vector<std::string>{"ready"});
  EXPECT_EQ(second, first) << "the waiting holder serves the next message";
  // Being on the display here means that the clean-up of "Get ready" was over before its end
  // callback ran. Done afterwards, it would have removed and hidden the holder that "Go" had just
  // taken.
  EXPECT_EQ(second->parent(), game.get());
  EXPECT_TRUE(second->visible());
  seconds(2.1);
  EXPECT_EQ(done, (std::vector<std::string>{"ready", "go"}));
  EXPECT_EQ(Message::onScreen(), 0u);
}

TEST_F(MessageTest, AnUnsetKindShowsNothing) {
  templateClip("medium_message", 0, 0);
  Message::scan(game);
  EXPECT_FALSE(Message::big);
  int finished = 0;
  // With no kind to show, the end callback is not called either, not even after 3 s. Code that
  // chains its next step on that callback would wait for good.
  Message::showBig("Win", [&] { ++finished; });
  Message::showMini("5 Pts");
  seconds(3);
  EXPECT_EQ(finished, 0);
  EXPECT_EQ(Message::onScreen(), 0u);
  EXPECT_EQ(game->numChildren(), 0);
}

TEST_F(MessageTest, AGivenPresetAndContainerReplaceTheKinds) {
  templateClip("medium_message", 0, 0);
  Message::scan(game);
  auto other = panel("hud");
  int finished = 0;
  auto holder = Message::medium->show(
      "x", 50, 60, static_cast<Tweenr::Effect>(&Tweenr::FADE_OUT), [&] { ++finished; }, other);
  EXPECT_EQ(holder->parent(), other.get());
  // The given preset keeps the kind's own duration of 1.5 s, so 1.6 s is enough for the end.
  seconds(1.6);
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(holder->y(), 60);  // faded where it stood: no rise
}

}  // namespace
