// The one-shot tutorial: each text once between resets, only with the toggle on, tooltips
// always, the delayed hide, the cursor on the event's clip and the instance's members.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "FlowFixture.hpp"
#include "plox/game/Tutorial.hpp"
#include "plox/system/Data.hpp"

using flowtest::clip;
using flowtest::placed;
using plox::Data;
using plox::Tutorial;

namespace {

class TutorialTest : public flowtest::FlowTest {
 protected:
  void SetUp() override {
    FlowTest::SetUp();
    // Element names are the lookup keys. An event uses its own name, while tooltip("mini") reads
    // the entry with "tooltip_" in front.
    config(
        "<data><tutorial><firstload>Pull the handle down</firstload>"
        "<launcher_press>Now let go</launcher_press>"
        "<tooltip_mini>Small but quick</tooltip_mini></tutorial></data>");
    panel = placed(clip("tutorial"), *root);
    cursor = placed(clip("cursor"), *panel);
    auto text = placed(clip("text"), *panel);
    field = placed(flowtest::textField(), *text);
    // A marker text: as long as the field still says "before", no tutorial text has been written.
    field->setHtmlText("before");
    // Bears the name of an event, which is how launcher_press finds the clip its cursor should
    // point at.
    handle = placed(clip("launcher_press"), *panel, 50, 60);
  }
  // Stores the toggle, binds the panel and waits until it is hidden, so a later true from shown()
  // can only come from a text.
  void start(bool toggle) {
    Data::setCookie("tutorial", toggle);
    Tutorial::init(panel);
    seconds(1);  // the first hide has faded the panel out
  }
  // A panel that is still fading counts as shown. It is hidden once its alpha is 0 or it has been
  // made invisible.
  bool shown() const { return panel->visible() && panel->alpha() > 0; }

  std::shared_ptr<runtime::MovieClip> panel, cursor, handle;
  std::shared_ptr<runtime::TextField> field;
};

TEST_F(TutorialTest, WithTheToggleOffOrAbsentNoEventShowsButTooltipsDo) {
  // The absent case has to come first, since the cookie written in the second round would stay
  // set.
  for (bool cookieSet : {false, true}) {
    field->setHtmlText("before");
    if (cookieSet) {
      start(false);
    } else {
      Tutorial::init(panel);
      seconds(1);
    }
    EXPECT_FALSE(Tutorial::enabled());
    EXPECT_FALSE(panel->mouseEnabled()) << "the panel is deaf to the mouse";
    Tutorial::onEvent("firstload");
    seconds(1);
    EXPECT_FALSE(shown());
    EXPECT_EQ(field->text(), "before");
    Tutorial::tooltip("mini");
    seconds(1);
    EXPECT_TRUE(shown());
    EXPECT_EQ(field->text(), "Small but quick");
    Tutorial::hide();
    seconds(1);
    Tutorial::tooltip("mini");  // tooltips repeat
    seconds(1);
    EXPECT_TRUE(shown());
    Tutorial::hide();
    seconds(1);
  }
}

TEST_F(TutorialTest, AnEventShowsItsTextOnceUntilTheNextReset) {
  start(true);
  Tutorial::onEvent("firstload");
  seconds(1);
  EXPECT_TRUE(shown());
  EXPECT_EQ(field->text(), "Pull the handle down");
  // Showing a text ends its pending state, and this is what stops the second onEvent below until
  // reset restores it.
  EXPECT_FALSE(Tutorial::pending("firstload"));
  Tutorial::hide();
  seconds(1);
  Tutorial::onEvent("firstload");
  seconds(1);
  EXPECT_FALSE(shown());
  Tutorial::onEvent("update");  // no text of that name
  seconds(1);
  EXPECT_FALSE(shown());

  Tutorial::reset();
  EXPECT_TRUE(Tutorial::pending("firstload"));
  Tutorial::onEvent("firstload");
  seconds(1);
  EXPECT_TRUE(shown());
}

TEST_F(TutorialTest, ThePanelHides180TicksAfterTheLastText) {
  start(true);
  Tutorial::onEvent("firstload");
  tick(100);
  Tutorial::onEvent("launcher_press");
  EXPECT_EQ(field->text(), "Now let go");
  // The first text alone would hide the panel at tick 180 and the second sets a new end at 100 +
  // 180 = 280. This stops at tick 279, so a full alpha proves that the earlier hide is gone.
  tick(179);
  EXPECT_TRUE(shown());
  EXPECT_DOUBLE_EQ(panel->alpha(), 1) << "the first text's hide was cancelled";
  tick(1);
  tick(10);
  EXPECT_LT(panel->alpha(), 1) << "fading out";
  seconds(1);
  EXPECT_FALSE(panel->visible());
}

TEST_F(TutorialTest, TheCursorPointsAtTheEventsClipAndFollowsIt) {
  start(true);
  // With no rotation passed, the cursor takes over the clip's own. The handle lies in the panel,
  // so its 50, 60 needs no conversion.
  handle->setRotation(30);
  Tutorial::onEvent("launcher_press");
  seconds(1);
  EXPECT_TRUE(cursor->visible());
  EXPECT_DOUBLE_EQ(cursor->x(), 50);
  EXPECT_DOUBLE_EQ(cursor->y(), 60);
  EXPECT_NEAR(cursor->rotation(), 30, 1e-9);
  handle->setX(70);
  handle->setY(90);
  tick();
  EXPECT_DOUBLE_EQ(cursor->x(), 70);
  EXPECT_DOUBLE_EQ(cursor->y(), 90);

  // An explicit rotation and offset; a clip in another space is converted into the panel.
  panel->setX(100);
  auto elsewhere = placed(clip("other"), *root, 300, 200);
  // The clip is at 300, 200 in root and the panel now at 100, 0, which gives 200, 200 in the
  // panel. The offset 5, -5 makes it 205, 195.
  Tutorial::cursorToMC(elsewhere, 45, 5, -5);
  EXPECT_DOUBLE_EQ(cursor->x(), 205);
  EXPECT_DOUBLE_EQ(cursor->y(), 195);
  EXPECT_NEAR(cursor->rotation(), 45, 1e-9);

  // Hiding the cursor stops the following.
  Tutorial::hideCursor();
  // If the cursor still followed, it would move to 0 - 100 + 5 = -95.
  elsewhere->setX(0);
  tick();
  EXPECT_DOUBLE_EQ(cursor->x(), 205);
}

TEST_F(TutorialTest, TheCursorCanPointAtAGameObjectOnce) {
  start(true);
  plox::GameLogic logic(gameScreen());
  auto piece = plox::GameObject::spawn("piece", runtime::Value::record({{"x", 200}, {"y", 300}}));
  // A rotation other than 0, so the check below shows that cursorToObject turns the cursor
  // upright.
  cursor->setRotation(50);
  Tutorial::cursorToObject(*piece);
  seconds(1);
  EXPECT_TRUE(cursor->visible());
  EXPECT_DOUBLE_EQ(cursor->x(), 200);
  // The cursor is set 10 below the object's position: 300 + 10.
  EXPECT_DOUBLE_EQ(cursor->y(), 310);
  EXPECT_NEAR(cursor->rotation(), 0, 1e-9);
  piece->target->setX(0);
  tick();
  EXPECT_DOUBLE_EQ(cursor->x(), 200) << "placed once, not followed";
}

// Constructing one is enough to make it the tutorial's instance. It claims only firstload and
// keeps the argument lists whole, so a call without an argument can be told from one with 0.
struct Recorder : Tutorial {
  std::vector<runtime::Args> calls;
  bool hasMember(std::string_view name) const override { return name == "firstload"; }
  runtime::Value callMember(std::string_view, const runtime::Args& args) override {
    calls.push_back(args);
    return runtime::Value();
  }
};

TEST_F(TutorialTest, TheInstanceGetsShownEventsWithTheirArgumentOrNone) {
  start(true);
  Recorder recorder;
  // 0 is a real argument and must not be taken for a missing one.
  Tutorial::onEvent("firstload", 0);
  ASSERT_EQ(recorder.calls.size(), 1u);
  ASSERT_EQ(recorder.calls[0].size(), 1u);
  EXPECT_EQ(recorder.calls[0][0], runtime::Value(0));
  EXPECT_EQ(Tutorial::params, runtime::Value(0));

  // firstload has been shown once, so without this reset the next event would not reach the
  // instance.
  Tutorial::reset();
  Tutorial::onEvent("firstload");
  ASSERT_EQ(recorder.calls.size(), 2u);
  EXPECT_TRUE(recorder.calls[1].empty());
  EXPECT_EQ(Tutorial::params, runtime::Value(0)) << "no argument leaves params alone";

  // An empty string also counts as an argument, so params changes from 0 to "" although the
  // instance is not called.
  Tutorial::onEvent("launcher_press", "");  // the instance lacks it: only the text
  EXPECT_EQ(recorder.calls.size(), 2u);
  EXPECT_EQ(Tutorial::params, runtime::Value(""));
}

TEST_F(TutorialTest, WithoutAPanelNothingHappens) {
  // The toggle is on, so it is the missing panel alone that keeps the texts away. The wait at the
  // end gives any delayed work time to run.
  Data::setCookie("tutorial", true);
  Tutorial::init(nullptr);
  Tutorial::reset();
  Tutorial::onEvent("firstload");
  Tutorial::tooltip("mini");
  Tutorial::cursorToMC(handle);
  Tutorial::hide();
  seconds(4);
  EXPECT_EQ(field->text(), "before");
}

}  // namespace
