// The result screens on the game's own pack: the bonuses and the coin bonus of a passed level,
// the save record written with the coins, the ways on from each result, and the analytics and
// trace lines of the buttons.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "game/project/Screen_Lose.hpp"
#include "game/project/Screen_Resume.hpp"
#include "game/project/Screen_Splash.hpp"
#include "game/project/Screen_Win.hpp"
#include "game/project/Standalone.hpp"
#include "plox/game/GameLogic.hpp"
#include "plox/game/Level.hpp"
#include "plox/game/Score.hpp"
#include "runtime/assets/AssetLibrary.hpp"
#include "runtime/core/Trace.hpp"
#include "support/GameFixture.hpp"
#include "support/ScreensFixture.hpp"

using plox::Data;
using plox::GameScreen;
using project::Screen_Splash;
using project::Standalone;

namespace {

// Shows the result screens directly, without playing a level, and checks what they write to Data,
// Score, the save record and the splash flag. passLevel stands in for a finished level by setting
// the score and both bonuses before it shows Screen_Resume, while press calls a button's handler
// by name. The static save record, level and flag carry on from step to step within a test, so the
// tests read or reset them just before the action they check.
class ResultScreens : public testsupport::GameTestOn<screentest::ScreensTest> {
 protected:
  void SetUp() override {
    GameTestOn::SetUp();
    // The screen classes have to be registered before the scan, so that the pack's screens are
    // made with them.
    GameScreen::registerClass<project::Screen_Resume>("Screen_Resume");
    GameScreen::registerClass<project::Screen_Lose>("Screen_Lose");
    GameScreen::registerClass<project::Screen_Win>("Screen_Win");
    lib = runtime::AssetLibrary::openFolder(PLOX_SOURCE_DIR "/assets", nullptr, true);
    lib->registerSounds();
    pack = lib->createRoot();
    root->addChild(pack);
    GameScreen::scan(pack);
    // Level needs the clip the levels are built in, taken here from the game screen. The instance
    // is used unchecked, so the scan must have run.
    auto game = std::dynamic_pointer_cast<runtime::MovieClip>(
        GameScreen::getInstance("Screen_Game")->target->getChildByName("level"));
    plox::Level::init(game);
    Standalone::mSaveData0 = std::make_shared<project::SaveData>();
    Standalone::mSaveData0->GetSavedData(project::SaveData::STORE_NAME);
    Screen_Splash::AT_SPLASH_SCREEN = false;
  }
  void TearDown() override {
    pack.reset();
    lib.reset();
    GameTestOn::TearDown();
  }

  // A level ended with this score and these bonuses; the flow shows the passed result.
  void passLevel(double score, double clear, double mines) {
    // Score adds up, so it is reset first: otherwise the case with 9 points would start from the
    // total of the case before it. The bonuses must be in Data before the show, which counts them
    // in.
    plox::Score::reset();
    plox::Score::increase(score);
    Data::set("clearscore", clear);
    Data::set("minescore", mines);
    GameScreen::show("Screen_Resume");
    tick(2);
  }

  // The coins as a new run reads them back from the store.
  static double storedCoins() {
    // Shared objects are reset before a separate SaveData loads, so the number comes from the
    // store and not from the record the game holds in memory.
    runtime::SharedObject::resetForTests();
    project::SaveData again;
    again.GetSavedData(project::SaveData::STORE_NAME);
    return static_cast<double>(again.coinCount);
  }

  static std::string current() { return GameScreen::layers["Screen"]->current->name; }

  // Calls the screen's handler without any pointer event, so position and visibility of the button
  // play no part. The first button of that name is used; an unknown name fails the test, but an
  // unknown screen would be a null dereference.
  static void press(const std::string& screen, const std::string& button) {
    auto s = GameScreen::getInstance(screen);
    for (const auto& b : s->buttons)
      if (b->name == button) return s->_mouseDown(*b);
    ADD_FAILURE() << screen << " has no button " << button;
  }

  runtime::AssetLibraryPtr lib;
  std::shared_ptr<runtime::MovieClip> pack;
};

TEST_F(ResultScreens, ThePassedResultAddsTheBonusesAndWritesTheCoinBonus) {
  struct Case {
    double score, clear, mines;
    double total, coins;
  };
  // The coin bonus is a tenth of the score after both bonuses, cut to a whole number.
  const Case cases[] = {{534, 500, 200, 1234, 123}, {9, 0, 0, 9, 0}, {0, 1000, 0, 1000, 100}};
  // Read once and then carried along as a running sum, since the record is not reset between
  // cases: the three bonuses bring it to 123, 123 and 223 above the start.
  double coins = static_cast<double>(Standalone::mSaveData0->coinCount);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.score);
    // Leaves the result of the previous case, so that Screen_Resume is entered afresh and works
    // out its bonus again.
    GameScreen::show("Screen_Splash");
    passLevel(c.score, c.clear, c.mines);
    EXPECT_EQ(plox::Score::totalscore(), c.total);
    EXPECT_EQ(Data::get("resumeclearscore"), c.clear);
    EXPECT_EQ(Data::get("resumeminescore"), c.mines);
    // The score as played, before the bonuses: 534 here, while totalscoreresume holds 1234.
    EXPECT_EQ(Data::get("resumescore"), c.score);
    EXPECT_EQ(Data::get("totalscoreresume"), c.total);
    EXPECT_EQ(Data::get("coinbonus"), c.coins);
    coins += c.coins;
    EXPECT_EQ(static_cast<double>(Standalone::mSaveData0->coinCount), coins);
    // On disk at once: leaving the program from here keeps them.
    EXPECT_EQ(storedCoins(), coins);
    EXPECT_TRUE(Screen_Splash::AT_SPLASH_SCREEN);
  }
}

TEST_F(ResultScreens, TheStoreOverTheResultPaysTheBonusOnce) {
  passLevel(534, 500, 200);
  // Taken after the bonus was paid; a second payment when the store closes would show as 123 coins
  // more.
  double coins = static_cast<double>(Standalone::mSaveData0->coinCount);
  press("Screen_Resume", "store");
  EXPECT_EQ(GameScreen::layers["Popup"]->current->name, "Popup_StoreMain");
  GameScreen::hide("Popup_StoreMain");
  tick(2);
  EXPECT_EQ(current(), "Screen_Resume");
  EXPECT_EQ(Data::get("coinbonus"), 123);
  EXPECT_EQ(static_cast<double>(Standalone::mSaveData0->coinCount), coins);
}

TEST_F(ResultScreens, ContinueGoesToTheNextLevelOrAfterTheLastToTheWinScreen) {
  plox::Level::setLevel(4);
  passLevel(100, 0, 0);
  press("Screen_Resume", "continue");
  EXPECT_EQ(Data::get("level"), 5);
  EXPECT_EQ(static_cast<double>(Standalone::mSaveData0->currentLevel), 5);
  EXPECT_FALSE(Screen_Splash::AT_SPLASH_SCREEN);
  EXPECT_EQ(current(), "Screen_Game");

  // Levels count from 0, and 23 is the last one, so continue has no next level to open.
  plox::Level::setLevel(23);
  passLevel(100, 0, 0);
  press("Screen_Resume", "continue");
  EXPECT_EQ(current(), "Screen_Win");
  EXPECT_TRUE(Screen_Splash::AT_SPLASH_SCREEN);
  Data::set("totalscore", 4321);
  // The win screen is already current, so it is left and shown again to take over the new total.
  GameScreen::show("Screen_Splash");
  GameScreen::show("Screen_Win");
  EXPECT_EQ(Data::get("totalscorescreen"), 4321);
  auto win = GameScreen::getInstance("Screen_Win");
  // Calling front() on an empty list is undefined, so the test stops here if the screen has no
  // button.
  ASSERT_FALSE(win->buttons.empty());
  win->_mouseDown(*win->buttons.front());
  EXPECT_EQ(current(), "Screen_Splash");
}

TEST_F(ResultScreens, GetCoinsWithoutTheOfferWallTracesAndSendsTheEvent) {
  passLevel(100, 0, 0);
  // Begun after the level is passed, so it holds just what the press traces. The two searches are
  // independent and do not check the order of the lines.
  runtime::TraceCapture trace;
  press("Screen_Resume", "get_coins");
  EXPECT_NE(std::find(trace.lines().begin(), trace.lines().end(),
                      "[Screen_Resume::_mouseDown] - label get_coins"),
            trace.lines().end());
  EXPECT_NE(std::find(trace.lines().begin(), trace.lines().end(),
                      "[Screen_Resume::earnFreeCoinsButtonClicked]...extension is null."),
            trace.lines().end());
  EXPECT_EQ(current(), "Screen_Resume");
}

TEST_F(ResultScreens, TheLoseScreenReplaysTheLevelLostOrLeaves) {
  struct Case {
    std::string lastPlayed;
    double level;
  };
  // An empty text plays the first level.
  for (const Case& c : {Case{"", 0}, Case{"3", 3}, Case{"7", 7}}) {
    SCOPED_TRACE(c.lastPlayed);
    plox::GameLogic::lastPlayedLevel = c.lastPlayed;
    // Set before the show, because the lose screen copies the total into its own field as it
    // opens.
    Data::set("totalscore", 77);
    GameScreen::show("Screen_Lose");
    EXPECT_EQ(Data::get("totalscorescreen"), 77);
    // Unlike the passed result, showing the lose screen leaves the flag alone; it is the store and
    // quit buttons below that set it.
    EXPECT_FALSE(Screen_Splash::AT_SPLASH_SCREEN);
    press("Screen_Lose", "continue");
    EXPECT_EQ(Data::get("level"), c.level);
    EXPECT_EQ(static_cast<double>(Standalone::mSaveData0->currentLevel), c.level);
    EXPECT_FALSE(Screen_Splash::AT_SPLASH_SCREEN);
    EXPECT_EQ(current(), "Screen_Game");
  }
  GameScreen::show("Screen_Lose");
  press("Screen_Lose", "store");
  EXPECT_TRUE(Screen_Splash::AT_SPLASH_SCREEN);
  EXPECT_EQ(GameScreen::layers["Popup"]->current->name, "Popup_StoreMain");
  // The store press has just set the flag, so it is cleared to show that quit sets it by itself.
  Screen_Splash::AT_SPLASH_SCREEN = false;
  press("Screen_Lose", "quit");
  EXPECT_TRUE(Screen_Splash::AT_SPLASH_SCREEN);
  EXPECT_EQ(current(), "Screen_Splash");
}

}  // namespace
