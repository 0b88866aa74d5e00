// Buttons on a real stage: names, gesture order through pointer events, release outside,
// registry and scans, disable/enable, on/off selection.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "plox/gui/button/Button.hpp"
#include "runtime/core/Trace.hpp"
#include "support/WidgetFixture.hpp"

using plox::Button;
using runtime::Value;
using widgettest::labelledClip;
using widgettest::placed;

namespace {

// Drives buttons either with pointer events on the stage or by calling _mouseOver, _mouseDown and
// _mouseUp directly, and compares the log of callbacks. Since an entry holds the label at the time
// of the call, the log shows whether the look changed before or after the callback.
class ButtonTest : public widgettest::WidgetTest {
 protected:
  // Records each callback with the label the button stands on when it is called.
  Button::Handler logger(const std::string& what) {
    // "-" stands for a button that has no label yet. The text is captured by value because the
    // handler outlives the argument it was made from.
    return [this, what](Button& b) { log.push_back(what + ":" + b.label.value_or("-")); };
  }
  void wireAll(Button& b) {
    // The press handler is a member of its own, while the other three are set together in the
    // order over, out, up.
    b.mouseDown = Button::callback(logger("down"));
    b.setEvents(logger("over"), logger("out"), logger("up"));
  }
  std::vector<std::string> log;
};

TEST_F(ButtonTest, InstanceNamesGiveButtonNames) {
  auto p = panel();
  for (const char* n :
       {"menu_btn", "finish_btn", "retry_btn", "backBtn", "PLAY_BTN", "title", "btnless_area"}) {
    placed(labelledClip(n), *p);
  }
  // "btn" is found in any case and anywhere in the name, but only the ending "_btn" in small
  // letters is cut off: "menu_btn" gives "menu", while "backBtn" and "PLAY_BTN" stay whole.
  // "title" has no "btn" and gives no button.
  auto byName = Button::scanNames(p);
  std::vector<std::string> names;
  for (const auto& [n, b] : byName) names.push_back(n);
  // The map's order is not part of the test, so the names are sorted. Capitals sort before small
  // letters, which puts "PLAY_BTN" first.
  std::sort(names.begin(), names.end());
  // "btnless_area" holds "btn": a button named by its whole instance name.
  EXPECT_EQ(names, (std::vector<std::string>{"PLAY_BTN", "backBtn", "btnless_area", "finish",
                                             "menu", "retry"}));
}

TEST_F(ButtonTest, ForceAndArrayTakeClipsWhateverTheirNames) {
  auto p = panel();
  auto title = placed(labelledClip("title"), *p);
  auto ok = placed(labelledClip("ok_btn"), *p, 200);
  // An ordinary scan passes over "title" because of its name; force then takes both clips.
  EXPECT_EQ(Button::scan(p).size(), 1u);
  auto forced = Button::force(p);
  ASSERT_EQ(forced.size(), 2u);
  EXPECT_EQ(Button::find(title.get())->name, "title");
  auto byMap =
      Button::array(std::unordered_map<std::string, Button::ClipPtr>{{"x", title}, {"y", ok}});
  EXPECT_EQ(byMap.size(), 2u);
  // The clip of "ok" already had a button from the scan, and array must hand back the registered
  // one.
  EXPECT_TRUE(std::find(byMap.begin(), byMap.end(), Button::find(ok.get())) != byMap.end());
}

TEST_F(ButtonTest, OneTapDeliversOverPressReleaseOutInPointerOrder) {
  auto p = panel();
  auto clip = placed(labelledClip("play_btn"), *p, 100, 100);
  auto b = Button::getInstance(clip);
  wireAll(*b);

  stage->pointerMove(120, 120);
  EXPECT_TRUE(b->isOver);
  // The clip's frames as seen here: "over" is frame 2 and "down" is frame 4.
  EXPECT_EQ(clip->currentFrame(), 2);  // "over" shows at once
  stage->pointerDown(120, 120);
  EXPECT_TRUE(b->isDown);
  EXPECT_EQ(clip->currentFrame(), 4);
  stage->pointerUp(120, 120);
  EXPECT_FALSE(b->isDown);
  stage->pointerMove(500, 500);
  EXPECT_FALSE(b->isOver);
  EXPECT_EQ(b->label.value_or(""), "out");

  // Roll-over: callback before its label; press and release: label before callback; roll-out:
  // callback before its label.
  EXPECT_EQ(log, (std::vector<std::string>{"over:-", "down:down", "up:over", "out:over"}));
}

TEST_F(ButtonTest, ReleaseOutsideStillReachesTheButtonOnce) {
  auto p = panel();
  auto clip = placed(labelledClip("play_btn"), *p, 100, 100);
  auto b = Button::getInstance(clip);
  wireAll(*b);

  stage->pointerMove(120, 120);
  stage->pointerDown(120, 120);
  // The out callback does run here, as the log shows; it is the look that waits. The release then
  // sets "out" before calling up, hence "up:out".
  stage->pointerMove(600, 600);
  // Held down: leaving keeps the "down" look.
  EXPECT_EQ(b->label.value_or(""), "down");
  EXPECT_TRUE(b->isDown);
  stage->pointerUp(600, 600);
  EXPECT_FALSE(b->isDown);
  EXPECT_EQ(b->label.value_or(""), "out");
  EXPECT_EQ(log, (std::vector<std::string>{"over:-", "down:down", "out:down", "up:out"}));

  // The release was armed once: another release elsewhere does not reach the button.
  log.clear();
  // Press and release both happen away from the button. An entry in the log would mean that it was
  // still listening for releases from the first gesture.
  stage->pointerDown(700, 700);
  stage->pointerUp(700, 700);
  EXPECT_TRUE(log.empty());
}

TEST_F(ButtonTest, LabelsPlayOnTheFrameLoopAndHoldTheirLastFrame) {
  auto t = std::make_shared<runtime::Timeline>();
  // The vector counts from 0 and the frames from 1: index 1 is frame 2 and index 4 is frame 5.
  // "over" therefore runs up to frame 4, just before "out" begins.
  t->frames.resize(6);
  t->frames[1].labels.push_back("over");
  t->frames[4].labels.push_back("out");
  auto clip = std::make_shared<runtime::MovieClip>(t);
  clip->setName("long_btn");
  clip->graphics().beginFill(0);
  clip->graphics().drawRect(0, 0, 50, 50);
  panel()->addChild(clip);
  auto b = Button::getInstance(clip);
  b->_mouseOver();
  EXPECT_EQ(clip->currentFrame(), 2);
  // More ticks than the label has frames, so a label that repeated or ran on into "out" would not
  // be found resting on frame 4.
  tick(5);
  // "over" is frames 2 to 4, played once.
  EXPECT_EQ(clip->currentFrame(), 4);
  EXPECT_FALSE(b->playing);
}

TEST_F(ButtonTest, PressAndRollOverSoundsStartOnlyForPointerEvents) {
  Button::downSound = "Widget_Press";
  Button::overSound = "Widget_Over";
  auto clip = placed(labelledClip("play_btn"), *panel(), 100, 100);
  auto b = Button::getInstance(clip);
  runtime::TraceCapture quiet;  // the names are no library sounds: they stay silent
  // The direct calls change the button's state like a gesture but must start no sound, so neither
  // name is known to Sounds afterwards.
  b->_mouseOver();
  b->_mouseDown();
  b->_mouseUp();
  EXPECT_FALSE(plox::Sounds::exists("Widget_Over"));
  EXPECT_FALSE(plox::Sounds::exists("Widget_Press"));
  // A real roll-over starts its own sound and not that of the press, which follows with
  // pointerDown.
  stage->pointerMove(120, 120);
  EXPECT_TRUE(plox::Sounds::exists("Widget_Over"));
  EXPECT_FALSE(plox::Sounds::exists("Widget_Press"));
  stage->pointerDown(120, 120);
  EXPECT_TRUE(plox::Sounds::exists("Widget_Press"));
}

TEST_F(ButtonTest, ScanningTwiceReturnsTheSameButtonsWithTheSecondHandlerAndOptions) {
  auto p = panel();
  auto a = placed(labelledClip("a_btn"), *p);
  placed(labelledClip("b_btn"), *p, 200);
  int first = 0, second = 0;
  auto scan1 = Button::scanNames(
      p, [&](Button&) { ++first; }, Value::record({{"level", 1}}));
  // The buttons found again are the same objects, so this scan overwrites what the first one left:
  // the handler is replaced and not added, and "level" becomes 2.
  auto scan2 = Button::scanNames(
      p, [&](Button&) { ++second; }, Value::record({{"level", 2}}));
  ASSERT_EQ(scan1.size(), 2u);
  EXPECT_EQ(scan1.at("a"), scan2.at("a"));
  EXPECT_EQ(scan1.at("b"), scan2.at("b"));
  // Each button has its own copy of the options.
  EXPECT_FALSE(scan2.at("a")->data == scan2.at("b")->data);
  EXPECT_EQ(scan2.at("a")->data["level"], Value(2));
  // One press is enough to tell replacing from adding: had both handlers been kept, first would be
  // 1 as well.
  scan2.at("a")->_mouseDown();
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  EXPECT_EQ(Button::find(a.get()), scan1.at("a"));
}

TEST_F(ButtonTest, ScanMakesButtonsVisibleAndOptionsSetMembers) {
  auto p = panel();
  auto clip = placed(labelledClip("hidden_btn"), *p);
  clip->setVisible(false);
  int ups = 0;
  // Options naming a member the button has are set on it, and isOnOff also makes it selectable.
  // "custom" names no member and ends up in vars. "mouseUp" is a function value that receives the
  // button as its first argument.
  auto options = Value::record({{"isOnOff", true},
                                {"fillAlign", "center"},
                                {"custom", "kept"},
                                {"mouseUp", Value::function([&](const runtime::Args& args) {
                                   auto pressed = args.at(0).object<Button>();
                                   // The object is null if the argument is not a Button, so it is
                                   // tested before its name is read.
                                   if (pressed && pressed->name == "hidden") ++ups;
                                   return Value();
                                 })}});
  auto b = Button::scan(p, nullptr, options).at(0);
  EXPECT_TRUE(clip->visible());
  EXPECT_TRUE(b->isOnOff());
  EXPECT_TRUE(b->isSelectable);
  EXPECT_EQ(b->fillAlign, "center");
  EXPECT_EQ(b->vars["custom"], Value("kept"));
  b->_mouseUp();
  EXPECT_EQ(ups, 1);
}

TEST_F(ButtonTest, OptionsDataRecordFillsTheButtonsFields) {
  auto p = panel();
  auto clip = placed(labelledClip("item_btn"), *p);
  auto title = widgettest::plainClip("title");
  auto field = std::make_shared<runtime::TextField>();
  field->setName("textField");
  title->addChild(field);
  clip->addChild(title);
  auto record = Value::record({{"title", "Level 3"}});
  // The record under "data" becomes the button's data itself, so its title is found at
  // data["title"]. The field shows the text with a space after it, while the stored value has
  // none.
  auto b = Button::scan(p, nullptr, Value::record({{"data", record}})).at(0);
  EXPECT_EQ(field->text(), "Level 3 ");
  EXPECT_EQ(b->data["title"], Value("Level 3"));
}

TEST_F(ButtonTest, ASecondButtonForOneClipIsTracedAndReplacesTheFirst) {
  auto clip = placed(labelledClip("menu_btn"), *panel());
  auto first = Button::make(clip);
  // Started after the first button is made, so the captured message can come from the second one
  // alone.
  runtime::TraceCapture capture;
  auto second = Button::make(clip);
  EXPECT_TRUE(capture.contains("menu_btn already has a button"));
  // The registry holds the newest button for a clip. The first object still exists in this test
  // but is no longer found through its clip.
  EXPECT_EQ(Button::find(clip.get()), second);
  EXPECT_NE(first, second);
  // getInstance never makes another.
  capture.clear();
  EXPECT_EQ(Button::getInstance(clip), second);
  EXPECT_TRUE(capture.lines().empty());
}

TEST_F(ButtonTest, DisableThenEnableBringsInputAndOpacityBackButNotTheFrame) {
  auto clip = placed(labelledClip("go_btn"), *panel(), 100, 100);
  auto b = Button::getInstance(clip);
  wireAll(*b);
  // Brings the clip to frame 2 first, so that going back to frame 1 on disable can be seen.
  stage->pointerMove(110, 110);
  ASSERT_EQ(clip->currentFrame(), 2);
  log.clear();

  b->disable();
  EXPECT_EQ(clip->currentFrame(), 1);
  EXPECT_DOUBLE_EQ(clip->alpha(), 0.5);
  EXPECT_FALSE(clip->mouseEnabled());
  EXPECT_FALSE(b->isButtonEnabled);
  // The pointer is still over the clip, so a full press and release here shows that a disabled
  // button hears nothing.
  stage->pointerDown(110, 110);
  stage->pointerUp(110, 110);
  EXPECT_TRUE(log.empty());

  b->enable();
  EXPECT_DOUBLE_EQ(clip->alpha(), 1);
  EXPECT_TRUE(clip->mouseEnabled());
  // The pointer has not moved since, and enabling does not bring the "over" look back. It takes a
  // new roll-over, made by leaving and returning.
  tick(10);
  EXPECT_EQ(clip->currentFrame(), 1);
  stage->pointerMove(500, 500);
  stage->pointerMove(110, 110);
  EXPECT_EQ(clip->currentFrame(), 2);
  stage->pointerDown(110, 110);
  EXPECT_EQ(log.back(), "down:down");
}

TEST_F(ButtonTest, BlockBetweenPressAndReleaseDropsTheRelease) {
  auto clip = placed(labelledClip("go_btn"), *panel(), 100, 100);
  auto b = Button::getInstance(clip);
  wireAll(*b);
  stage->pointerMove(110, 110);
  stage->pointerDown(110, 110);
  // Blocking clears isDown, so the release that follows has no press to belong to and no up
  // callback is made.
  b->block();
  EXPECT_FALSE(b->isDown);
  stage->pointerUp(110, 110);
  EXPECT_EQ(log, (std::vector<std::string>{"over:-", "down:down"}));
}

TEST_F(ButtonTest, SelectedOnOffButtonPressedAgainDeselectsWithoutTheDownLabel) {
  auto clip = placed(labelledClip("toggle_btn"), *panel(), 100, 100);
  auto b = Button::getInstance(clip, logger("down"));
  b->isOnOff(true);
  // With isOnOff, the press itself selects, and the callback already finds the label "select".
  b->_mouseDown();
  EXPECT_TRUE(b->isSelected());
  b->_mouseUp();  // a selected button ignores its release
  EXPECT_EQ(b->label.value_or(""), "select");
  // The second press takes the selection back. It goes to "out" and not to "down", and isDown
  // stays false, so the button is not left waiting for a release.
  b->_mouseDown();
  EXPECT_FALSE(b->isSelected());
  EXPECT_FALSE(b->isDown);
  EXPECT_EQ(log, (std::vector<std::string>{"down:select", "down:out"}));
}

TEST_F(ButtonTest, SelectedButtonIgnoresRollOverAndOutLooksButStillCallsBack) {
  auto clip = placed(labelledClip("pick_btn"), *panel(), 100, 100);
  auto b = Button::getInstance(clip);
  wireAll(*b);
  // While selected, the button keeps its label through roll-over and roll-out. isOver is still
  // kept up to date, and both callbacks run with "select" as the label.
  b->select();
  stage->pointerMove(110, 110);
  stage->pointerMove(600, 600);
  EXPECT_EQ(b->label.value_or(""), "select");
  EXPECT_FALSE(b->isOver);
  EXPECT_EQ(log, (std::vector<std::string>{"over:select", "out:select"}));
}

TEST_F(ButtonTest, GoToPlaysTheWholeTimelineEndlessly) {
  auto clip = placed(labelledClip("anim_btn"), *panel());
  auto b = Button::getInstance(clip);
  // The argument counts from 0, so 2 shows frame 3. No label is set, because the whole timeline
  // plays and not a labelled stretch of it.
  b->goTo(2);
  EXPECT_EQ(clip->currentFrame(), 3);
  EXPECT_FALSE(b->label.has_value());
  tick(20);
  EXPECT_TRUE(b->playing);
  auto single = Button::getInstance(placed(widgettest::plainClip("still_btn"), *panel()));
  // On a plain clip there is nothing to play through, so the button does not count as playing.
  single->goTo(0);
  EXPECT_FALSE(single->playing);
}

}  // namespace
