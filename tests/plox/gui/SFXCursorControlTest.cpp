// The settings toggles: stored volumes applied at once, M switching music and sound together.
#include "support/ScreensFixture.hpp"

namespace screentest {
namespace {

class SettingsTest : public ScreensTest {
 protected:
  // The clip comes back without a parent, so a test can hand it straight to init or nest it in a
  // screen first.
  std::shared_ptr<runtime::MovieClip> settings() {
    auto c = clip("sfxcursorcontrol");
    add(toggleClip("music"), *c);
    add(toggleClip("sound"), *c);
    add(toggleClip("cursor"), *c);
    return c;
  }
};

TEST_F(SettingsTest, StoredValuesApplyAndMSwitchesBoth) {
  // Both values are stored before init, since init is what turns them into volumes.
  plox::Data::setCookie("music", false);
  plox::Data::setCookie("sound", true);
  plox::SFXCursorControl::init(settings());
  EXPECT_EQ(plox::Sounds::music->volume, 0);
  EXPECT_EQ(plox::Sounds::fx->volume, 1);

  // From a mixed state M does not flip each toggle by itself, which would give music 1 and sound
  // 0: both go on, and both cookies follow.
  plox::Keyb::keyDown(plox::Keyb::M);
  EXPECT_EQ(plox::Sounds::music->volume, 1);
  EXPECT_EQ(plox::Sounds::fx->volume, 1);
  EXPECT_EQ(plox::Data::getCookie("music").toBoolean(), true);
  EXPECT_EQ(plox::Data::getCookie("sound").toBoolean(), true);
  plox::Keyb::keyDown(plox::Keyb::M, true);  // held: repeats switch nothing
  EXPECT_EQ(plox::Sounds::music->volume, 1);
  // The key is released first so the next press counts as a new one; with both on, it turns both
  // off.
  plox::Keyb::keyUp(plox::Keyb::M);
  plox::Keyb::keyDown(plox::Keyb::M);
  EXPECT_EQ(plox::Sounds::music->volume, 0);
  EXPECT_EQ(plox::Sounds::fx->volume, 0);
}

TEST_F(SettingsTest, CursorSettingHidesThePointerEveryTick) {
  plox::SFXCursorControl::init(settings());  // nothing stored: every toggle on
  // Set visible by hand, so that a hidden pointer after the tick can only be the tick's doing. The
  // same step after showCursor proves the hiding has ended.
  stage->setCursorVisible(true);
  tick();
  EXPECT_FALSE(stage->cursorVisible());
  plox::SFXCursorControl::showCursor();
  stage->setCursorVisible(true);
  tick();
  EXPECT_TRUE(stage->cursorVisible());
}

TEST_F(SettingsTest, ScreenBindsItsSettingsClip) {
  auto c = clip("Screen_Options", 100, 100);
  auto s = settings();
  // Here init is not called directly: creating the screen has to find the nested clip, bind its
  // three toggles and apply the stored sound value.
  add(s, *c);
  plox::Data::setCookie("sound", false);
  plox::GameScreen::create(c);
  EXPECT_EQ(plox::SFXCursorControl::toggles.size(), 3u);
  EXPECT_EQ(plox::Sounds::fx->volume, 0);
}

TEST_F(SettingsTest, WithoutTheSoundToggleMDoesNothing) {
  auto c = clip("sfxcursorcontrol");
  add(toggleClip("music"), *c);
  plox::SFXCursorControl::init(c);
  plox::Keyb::keyDown(plox::Keyb::M);
  EXPECT_EQ(plox::Sounds::music->volume, 1);
}

}  // namespace
}  // namespace screentest
