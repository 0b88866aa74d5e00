// Two-state toggles: names, the cookie round trip, handlers found by name on the owner,
// full-screen and mute toggles, clips that lack a button.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "plox/gui/Members.hpp"
#include "plox/gui/button/Button_Boolean.hpp"
#include "runtime/core/Trace.hpp"
#include "support/WidgetFixture.hpp"

using plox::Button_Boolean;
using plox::Data;
using runtime::Value;
using widgettest::labelledClip;
using widgettest::placed;

namespace {

// An owner with toggle handlers in its member table.
class Settings : public plox::Members {
 public:
  // Keeps each value in order, so a test can check both how often the handler ran and with what.
  void on_music(bool v) { music.push_back(v); }
  // Matches the clip name with its suffix left on. It shows whether a toggle looks for its handler
  // under the uncut name.
  void on_music_boolean(bool v) { shouting.push_back(v); }
  bool hasMember(std::string_view n) const override { return table().has(n); }
  Value callMember(std::string_view n, const runtime::Args& args) override {
    return table().call(*this, n, args);
  }
  // Built once and shared, as the handlers are found through this table and not by their C++
  // names.
  static const Table<Settings>& table() {
    static const Table<Settings> t = Table<Settings>()
                                         .add("on_music", &Settings::on_music)
                                         .add("on_music_boolean", &Settings::on_music_boolean);
    return t;
  }
  std::vector<bool> music;
  std::vector<bool> shouting;
};

class ToggleTest : public widgettest::WidgetTest {
 protected:
  // A toggle clip at (x, y) with its two buttons on top of each other.
  std::shared_ptr<runtime::MovieClip> toggleClip(const std::string& name,
                                                 runtime::DisplayObjectContainer& parent,
                                                 double x = 0, double y = 0) {
    // Both buttons sit at the clip's origin, so the same pointer position reaches whichever of
    // them is visible.
    auto clip = placed(widgettest::plainClip(name), parent, x, y);
    placed(labelledClip("true_btn"), *clip);
    placed(labelledClip("false_btn"), *clip);
    return clip;
  }
};

TEST_F(ToggleTest, WithoutACookieEntryAToggleStartsTrue) {
  auto p = panel();
  auto clip = toggleClip("music_boolean", *p);
  auto owner = std::make_shared<Settings>();
  // The result is keyed by the clip name without "_boolean", and the same short name serves as
  // cookie key and, after "on_", as handler name.
  auto toggles = Button_Boolean::scan(p, owner);
  ASSERT_EQ(toggles.count("music"), 1u);
  auto t = toggles.at("music");
  EXPECT_TRUE(t->value());
  // The visible button is the one that leads to the other value: while the toggle is true,
  // false_btn shows.
  EXPECT_TRUE(clip->getChildByName("false_btn")->visible());
  EXPECT_FALSE(clip->getChildByName("true_btn")->visible());
  // The starting value is written to the cookie and reported to the handler at once, without any
  // press.
  EXPECT_EQ(Data::getCookie("music"), Value(true));
  EXPECT_EQ(owner->music, (std::vector<bool>{true}));
  EXPECT_EQ(t->trueButton->name, "true");
  EXPECT_EQ(t->falseButton->name, "false");
  EXPECT_EQ(Button_Boolean::getInstance("music"), t);
}

TEST_F(ToggleTest, PressingTheVisibleButtonSwitchesAndStoresTheValue) {
  auto p = panel();
  auto clip = toggleClip("music_boolean", *p, 100, 100);
  auto owner = std::make_shared<Settings>();
  auto t = Button_Boolean::scan(p, owner).at("music");
  // The clip lies at (100, 100), so the point is 20 pixels inside it on both axes. The value is
  // true at this moment, so false_btn takes the press.
  stage->pointerMove(120, 120);
  stage->pointerDown(120, 120);
  stage->pointerUp(120, 120);
  EXPECT_FALSE(t->value());
  EXPECT_TRUE(clip->getChildByName("true_btn")->visible());
  EXPECT_FALSE(clip->getChildByName("false_btn")->visible());
  EXPECT_EQ(Data::getCookie("music"), Value(false));
  // The first entry comes from the scan and the second from the press, so one press reports one
  // change.
  EXPECT_EQ(owner->music, (std::vector<bool>{true, false}));

  // The true button now shows: a second tap switches back.
  stage->pointerMove(500, 500);
  // The pointer has left and now comes back before the second press, so it enters the button that
  // has just become visible.
  stage->pointerMove(120, 120);
  stage->pointerDown(120, 120);
  stage->pointerUp(120, 120);
  EXPECT_TRUE(t->value());
  EXPECT_EQ(owner->music, (std::vector<bool>{true, false, true}));
}

TEST_F(ToggleTest, TheValueSurvivesTheCookieBeingReopened) {
  auto p = panel();
  toggleClip("sound_boolean", *p);
  // This scan has no owner, so off() has only the value, the buttons and the cookie to change.
  Button_Boolean::scan(p).at("sound")->off();
  EXPECT_EQ(Data::getCookie("sound"), Value(false));

  // A new run: the cookie is read back from storage.
  Data::clear();
  runtime::SharedObject::resetForTests();
  // The cookie is opened again only after the data and the shared objects were reset. Otherwise
  // the false read below could be left over from memory.
  Data::init();
  std::vector<bool> calls;
  auto again = Button_Boolean::create(toggleClip("sound_boolean", *panel("next")),
                                      [&](bool v) { calls.push_back(v); });
  EXPECT_FALSE(again->value());
  // The handler runs once, with the stored false. The default of true is not reported first.
  EXPECT_EQ(calls, (std::vector<bool>{false}));
  EXPECT_TRUE(again->trueButton->target->visible());
}

TEST_F(ToggleTest, ACookieEntryThatIsNoFlagStartsTrue) {
  // The entry is a string, not a boolean. It is not converted: the toggle starts at true and
  // overwrites the entry with that.
  Data::setCookie("tutorial", Value("no"));
  auto t = Button_Boolean::create(toggleClip("tutorial_boolean", *panel()));
  EXPECT_TRUE(t->value());
  EXPECT_EQ(Data::getCookie("tutorial"), Value(true));
}

TEST_F(ToggleTest, NamesAreCutAtTheLowerCaseSuffixAndLowerCased) {
  auto p = panel();
  toggleClip("Music_boolean", *p);
  // The capital B keeps the suffix from being cut, though scan still accepts the clip. The name is
  // then lower-cased as a whole, giving "voice_boolean".
  toggleClip("Voice_Boolean", *p, 200);
  // Only the ending "_boolean" goes, so "_btn" stays part of the name.
  toggleClip("play_pause_btn_boolean", *p, 400);
  auto owner = std::make_shared<Settings>();
  auto toggles = Button_Boolean::scan(p, owner);
  EXPECT_EQ(toggles.count("music"), 1u);
  EXPECT_EQ(toggles.count("voice_boolean"), 1u);
  EXPECT_EQ(toggles.count("play_pause_btn"), 1u);
  // "Music_boolean" gives "music", whose handler is on_music.
  EXPECT_EQ(owner->music, (std::vector<bool>{true}));
  // The handler with the suffix in its name was never called, so the lookup used the cut name.
  EXPECT_TRUE(owner->shouting.empty());
}

TEST_F(ToggleTest, AnOwnerWithoutTheHandlerLeavesTheToggleWithout) {
  auto p = panel();
  toggleClip("cursor_boolean", *p);
  auto owner = std::make_shared<Settings>();
  auto t = Button_Boolean::scan(p, owner).at("cursor");
  // With no on_cursor in the owner's table, onChange stays empty. Switching must still work and
  // still store the value.
  EXPECT_FALSE(t->onChange);
  t->switchValue();
  EXPECT_FALSE(t->value());
  EXPECT_EQ(Data::getCookie("cursor"), Value(false));
}

TEST_F(ToggleTest, FullScreenAndMuteTogglesSwitchTheirServices) {
  auto p = panel();
  toggleClip("fullscreen_boolean", *p);
  toggleClip("mute_boolean", *p, 200);
  auto toggles = Button_Boolean::scan(p);
  auto full = toggles.at("fullscreen");
  auto mute = toggles.at("mute");
  EXPECT_TRUE(full->fullScreen);
  EXPECT_FALSE(full->mute);
  EXPECT_TRUE(mute->mute);
  // Both toggles start true and apply that at once. For full screen it means on; for mute it means
  // sound is on, so muted() is false.
  EXPECT_TRUE(stage->fullScreen());
  EXPECT_FALSE(plox::Sounds::muted());
  full->off();
  mute->off();
  EXPECT_FALSE(stage->fullScreen());
  // The mute toggle runs opposite to its service: switching it off is what mutes the sounds.
  EXPECT_TRUE(plox::Sounds::muted());
  // Reports a full-screen state to the toggle from outside, and the toggle takes over that value.
  full->onFullScreen(true);
  EXPECT_TRUE(full->value());
  EXPECT_TRUE(stage->fullScreen());
}

TEST_F(ToggleTest, AClipWithoutBothButtonsMakesNoToggle) {
  auto p = panel();
  auto clip = placed(widgettest::plainClip("broken_boolean"), *p);
  // Only true_btn is added. With false_btn absent, scan leaves the clip out, traces its name and
  // registers nothing under "broken".
  placed(labelledClip("true_btn"), *clip);
  runtime::TraceCapture capture;
  EXPECT_TRUE(Button_Boolean::scan(p).empty());
  EXPECT_TRUE(capture.contains("broken_boolean"));
  EXPECT_FALSE(Button_Boolean::getInstance("broken"));
}

}  // namespace
