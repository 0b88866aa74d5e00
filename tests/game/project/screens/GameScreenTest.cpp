// The game screen on the game's own pack: the destroyed percentage shown, the finish button
// usable only from 80% and then ending the level as passed, and the pause button.
#include <memory>
#include <string>

#include "game/project/Destructible.hpp"
#include "game/project/Game.hpp"
#include "game/project/GameClasses.hpp"
#include "game/project/Screen_Game.hpp"
#include "game/project/Standalone.hpp"
#include "plox/game/GameLogic.hpp"
#include "plox/game/Level.hpp"
#include "plox/game/LevelEditor.hpp"
#include "plox/system/Data.hpp"
#include "plox/system/Music.hpp"
#include "runtime/assets/AssetLibrary.hpp"
#include "runtime/bitmap/BitmapData.hpp"
#include "runtime/display/TextField.hpp"
#include "support/GameFixture.hpp"
#include "support/ScreensFixture.hpp"

using plox::GameScreen;
using project::Screen_Game;
using project::Standalone;

namespace {

// Runs Screen_Game from the real asset folder on a test stage and drives it with ticks and pointer
// events. SetUp loads the pack, lets GameScreen::scan find its screens and ticks until play begins
// in level 0. The tests write the static Screen_Game::percentComplete, tick so that the screen
// takes the value over, then read the text, the button's alpha and the GameLogic flags. Much of
// this state is static and outlives a test, so TearDown has to put it back.
class GameScreenOnPack : public testsupport::GameTestOn<screentest::ScreensTest> {
 protected:
  void SetUp() override {
    GameTestOn::SetUp();
    plox::LevelEditor::isEnabled = false;
    project::registerBehaviors();
    // Registered before the scan, so that the instance fetched below is a Screen_Game; for another
    // class the cast would give null.
    GameScreen::registerClass<Screen_Game>("Screen_Game");
    lib = runtime::AssetLibrary::openFolder(PLOX_SOURCE_DIR "/assets", nullptr, true);
    lib->registerSounds();
    pack = lib->createRoot();
    root->addChild(pack);
    Standalone::mSaveData0 = std::make_shared<project::SaveData>();
    Standalone::mSaveData0->GetSavedData(project::SaveData::STORE_NAME);
    GameScreen::scan(pack);
    screen = std::dynamic_pointer_cast<Screen_Game>(GameScreen::getInstance("Screen_Game"));
    plox::Level::setLevel(0, false);
    GameScreen::show("Screen_Game");
    // The limit keeps a level that never starts from hanging the run. The loop reports nothing
    // itself, so a test that relies on play has to assert isPlaying.
    for (int i = 0; i < 600 && !plox::GameLogic::isPlaying; ++i) tick();
  }
  void TearDown() override {
    screen.reset();
    GameScreen::reset();
    plox::GameLogic::clear();
    pack.reset();
    lib.reset();
    GameTestOn::TearDown();
    // The flag is static: left false, it would carry over into later tests of the same process.
    plox::LevelEditor::isEnabled = true;
  }

  runtime::DisplayObjectPtr child(const std::string& name) {
    return screen->target->getChildByName(name);
  }
  // A press and release at the middle of the screen's child.
  void click(const std::string& name) {
    // The bounds are taken in stage coordinates because the pointer calls go to the stage: a child
    // at x 100 and 40 wide is pressed at 120. The child must exist, as the result is used
    // unchecked.
    runtime::Rectangle b = child(name)->getBounds(stage.get());
    double x = b.x + b.width / 2, y = b.y + b.height / 2;
    stage->pointerMove(x, y);
    stage->pointerDown(x, y);
    stage->pointerUp(x, y);
  }
  std::string shownPercent() {
    return std::dynamic_pointer_cast<runtime::TextField>(child("pCompleted"))->text();
  }

  runtime::AssetLibraryPtr lib;
  std::shared_ptr<runtime::MovieClip> pack;
  std::shared_ptr<Screen_Game> screen;
};

TEST_F(GameScreenOnPack, TheFinishButtonWorksFromEightyPercentAndPassesTheLevel) {
  ASSERT_TRUE(screen && screen->game);
  ASSERT_TRUE(plox::GameLogic::isPlaying);
  EXPECT_EQ(Screen_Game::percentComplete, 0);
  EXPECT_DOUBLE_EQ(child("finish_btn")->alpha(), 0.5);

  // One below the limit: the text follows the count, but the button stays at half alpha and its
  // click must not end the level.
  Screen_Game::percentComplete = 79;
  tick();
  EXPECT_EQ(shownPercent(), "79%");
  EXPECT_DOUBLE_EQ(child("finish_btn")->alpha(), 0.5);
  click("finish_btn");
  tick();
  EXPECT_FALSE(plox::GameLogic::isEnded);

  // The picture gone: the rules' next report is 100%.
  auto& bitmap = *project::Destructible::bitmap->bitmapData();
  bitmap.fillRect(bitmap.rect(), 0);
  Screen_Game::percentComplete = 85;
  tick();
  EXPECT_EQ(shownPercent(), "85%");
  EXPECT_DOUBLE_EQ(child("finish_btn")->alpha(), 1);
  ASSERT_TRUE(screen->game->inventory);
  const double held = screen->game->inventory->total;
  // With no bombs left the bonus check below would compare 0 with 0 and prove nothing.
  ASSERT_GT(held, 0);
  click("finish_btn");
  EXPECT_TRUE(plox::GameLogic::isEnded);
  EXPECT_TRUE(plox::GameLogic::isWinner);
  // The bombs still held pay their bonus.
  EXPECT_EQ(plox::Data::get("minescore"),
            held * plox::Data::config["scoring"]["mineleft"].toNumber());
  // Level 0 was played, and the number saved for it is 1.
  EXPECT_EQ(static_cast<double>(Standalone::mSaveData0->lastPassedLevel), 1);
  for (int i = 0; i < 900 && GameScreen::layers["Screen"]->current->name == "Screen_Game"; ++i)
    tick();
  EXPECT_EQ(GameScreen::layers["Screen"]->current->name, "Screen_Resume");

  // Current again: the count and the finish button start over.
  GameScreen::show("Screen_Game");
  EXPECT_EQ(Screen_Game::percentComplete, 0);
  EXPECT_DOUBLE_EQ(child("finish_btn")->alpha(), 0.5);
}

TEST_F(GameScreenOnPack, ARetryStartsTheCountAndTheFinishButtonOver) {
  // A count above 80 is forced first, so that the zero and the half alpha after the retry can come
  // only from the restart.
  Screen_Game::percentComplete = 85;
  tick();
  ASSERT_DOUBLE_EQ(child("finish_btn")->alpha(), 1);
  click("retry_btn");
  tick();
  EXPECT_EQ(Screen_Game::percentComplete, 0);
  EXPECT_EQ(shownPercent(), "0%");
  EXPECT_DOUBLE_EQ(child("finish_btn")->alpha(), 0.5);
  for (int i = 0; i < 600 && !plox::GameLogic::isPlaying; ++i) tick();
  ASSERT_TRUE(plox::GameLogic::isPlaying);
  // The picture is whole again: finishing now would lose the level.
  click("finish_btn");
  EXPECT_FALSE(plox::GameLogic::isEnded);
}

TEST_F(GameScreenOnPack, ThePauseButtonStopsTheMusicAndTheLevelAndOpensTheMenu) {
  // Started by hand so that the pause has a known track to stop: PlayedLast must keep its name
  // while Current becomes empty.
  plox::Music::play("Music_Game");
  click("menu_btn");
  EXPECT_EQ(plox::Music::PlayedLast, std::optional<std::string>("Music_Game"));
  EXPECT_FALSE(plox::Music::Current);
  EXPECT_FALSE(plox::GameLogic::isPlaying);
  EXPECT_EQ(GameScreen::layers["Popup"]->current->name, "Popup_Menu");
  // The game screen stays current under the pop-up.
  EXPECT_EQ(GameScreen::layers["Screen"]->current->name, "Screen_Game");
}

}  // namespace
