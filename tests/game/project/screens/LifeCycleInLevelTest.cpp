// A phone's life cycle inside a level: a deactivation during the get-ready message holds the
// start, the pause pop-up's "no" resumes only a level that has not ended, and the music stopped
// by the pause comes back however often the phone went to sleep meanwhile; quitting from the
// pop-up during a level's end message leaves the player on the title.
#include "PhoneFixture.hpp"
#include "game/project/Game.hpp"
#include "game/project/Screen_Game.hpp"
#include "game/project/Screen_LevelSelect.hpp"
#include "plox/game/GameLogic.hpp"
#include "plox/system/Music.hpp"

namespace {

using plox::GameLogic;
using plox::GameScreen;

class InLevelOnPhone : public gamescreens::PhoneGameTest {
 protected:
  void SetUp() override {
    PhoneGameTest::SetUp();
    startOnPhone(false);
    app().activate();
    // Past the logo and the welcome screen to the title, as a player comes.
    for (int i = 0; i < 600 && current("Screen") != "Screen_Splash"; ++i) tick();
    ASSERT_EQ(current("Screen"), "Screen_Splash");
    GameScreen::show("Screen_LevelSelect");
    auto select = std::dynamic_pointer_cast<project::Screen_LevelSelect>(
        GameScreen::getInstance("Screen_LevelSelect"));
    ASSERT_TRUE(select);
    select->loadLevel("1");
    ASSERT_EQ(current("Screen"), "Screen_Game");
    tick();
    ASSERT_FALSE(GameLogic::isPlaying) << "the get-ready message shows first";
  }

  static runtime::NativeApplication& app() {
    return runtime::NativeApplication::nativeApplication();
  }
  void untilPlaying() {
    for (int i = 0; i < 600 && !GameLogic::isPlaying; ++i) tick();
    ASSERT_TRUE(GameLogic::isPlaying);
  }
  void answerNo() {
    ASSERT_EQ(current("Popup"), "Popup_Menu");
    click(GameScreen::getInstance("Popup_Menu")->target->getChildByName("noBtn"));
    EXPECT_EQ(current("Popup"), "");
  }
  std::shared_ptr<project::Screen_Game> game() const {
    return std::dynamic_pointer_cast<project::Screen_Game>(GameScreen::getInstance("Screen_Game"));
  }
};

TEST_F(InLevelOnPhone, ADeactivationDuringGetReadyHoldsTheStartUntilNo) {
  app().deactivate();
  EXPECT_EQ(current("Popup"), "Popup_Menu");
  tick(600);  // the message is long over
  EXPECT_FALSE(GameLogic::isPlaying);
  EXPECT_FALSE(GameLogic::time->playing());
  EXPECT_FALSE(plox::Music::Current);

  // Asleep again before answering: still held.
  app().activate();
  app().deactivate();
  tick(60);
  EXPECT_FALSE(GameLogic::isPlaying);

  app().activate();
  answerNo();
  EXPECT_TRUE(GameLogic::isPlaying);
  EXPECT_TRUE(GameLogic::time->playing());
  EXPECT_EQ(plox::Music::Current.value_or(""), "Music_Game");
}

TEST_F(InLevelOnPhone, NoAfterTheLevelEndedDoesNotResumeIt) {
  untilPlaying();
  game()->game->onEndLevel();  // the picture whole: lost
  ASSERT_TRUE(GameLogic::isEnded);
  app().deactivate();  // during the lose message
  app().activate();
  answerNo();
  EXPECT_FALSE(GameLogic::isPlaying);
  for (int i = 0; i < 900 && current("Screen") == "Screen_Game"; ++i) tick();
  EXPECT_EQ(current("Screen"), "Screen_Lose");
  EXPECT_FALSE(GameLogic::isPlaying);
}

TEST_F(InLevelOnPhone, QuittingDuringTheEndMessageStaysOnTheTitle) {
  untilPlaying();
  game()->game->onEndLevel();
  app().deactivate();
  app().activate();
  click(GameScreen::getInstance("Popup_Menu")->target->getChildByName("yesBtn"));
  ASSERT_EQ(current("Screen"), "Screen_Splash");
  tick(900);  // the message ends meanwhile
  EXPECT_EQ(current("Screen"), "Screen_Splash");
  EXPECT_TRUE(project::Screen_Splash::AT_SPLASH_SCREEN);
}

TEST_F(InLevelOnPhone, ThePausedMusicComesBackAfterTheDeviceSleptUnderThePopup) {
  untilPlaying();
  ASSERT_EQ(plox::Music::Current.value_or(""), "Music_Game");
  click(game()->target->getChildByName("menu_btn"));
  ASSERT_EQ(current("Popup"), "Popup_Menu");
  app().deactivate();
  app().activate();
  app().deactivate();
  app().activate();
  EXPECT_EQ(plox::Music::PlayedLast.value_or(""), "Music_Game");
  answerNo();
  EXPECT_TRUE(GameLogic::isPlaying);
  EXPECT_EQ(plox::Music::Current.value_or(""), "Music_Game");
}

}  // namespace
