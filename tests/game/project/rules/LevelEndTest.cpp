// How a level ends: the percentages, the bonuses, the unlock and the save record, and that a
// level ends once.
#include <ostream>

#include "RulesFixture.hpp"
#include "plox/system/GameScreen.hpp"
#include "runtime/display/Bitmap.hpp"

namespace rulestest {
namespace {

using plox::Data;
using project::Destructible;

struct EndCase {
  int percent;
  bool passed;
  double clearscore;
};
void PrintTo(const EndCase& c, std::ostream* os) { *os << c.percent << "%"; }

class LevelEnd : public RulesTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(LevelEnd, EndPercentagesDecidePassAndClearBonus) {
  const EndCase& c = GetParam();
  makeGame(100, 100);
  startLevel();
  ASSERT_EQ(Destructible::totalPixels, 10000);
  Data::set("clearscore", 7);  // a lost level leaves it as it was
  saved->currentLevel = 0;
  saved->lastPassedLevel = 0;
  destroyRows(c.percent);
  game->onEndLevel();
  EXPECT_EQ(Destructible::percentDestroyed, c.percent);
  EXPECT_EQ(plox::GameLogic::isWinner, c.passed);
  EXPECT_TRUE(plox::GameLogic::isEnded);
  EXPECT_EQ(Data::get("clearscore"), c.clearscore);
  // Three basic bombs left, 50 each.
  EXPECT_EQ(Data::get("minescore"), 150);
  EXPECT_EQ(static_cast<double>(saved->lastPassedLevel), c.passed ? 1 : 0);
  if (!c.passed) {
    EXPECT_EQ(plox::GameLogic::lastPlayedLevel, "0");
  }
  EXPECT_FALSE(project::Launcher::mine);  // the flow's stop unloads the launcher
}

INSTANTIATE_TEST_SUITE_P(Percentages, LevelEnd,
                         ::testing::Values(EndCase{79, false, 7}, EndCase{80, true, 0},
                                           EndCase{97, true, 0}, EndCase{98, true, 500}),
                         [](const ::testing::TestParamInfo<EndCase>& p) {
                           return std::to_string(p.param.percent) + "Percent";
                         });

TEST_F(RulesTest, PassingAnOlderLevelUnlocksNothing) {
  makeGame(100, 100);
  startLevel();
  saved->currentLevel = 0;
  saved->lastPassedLevel = 5;
  destroyRows(85);
  game->onEndLevel();
  EXPECT_TRUE(plox::GameLogic::isWinner);
  EXPECT_EQ(static_cast<double>(saved->lastPassedLevel), 5);
}

TEST_F(RulesTest, ALevelWithNoBombsEndsAtItsFirstReloadAsLost) {
  Data::config["levels"][0]["controllers"].asNode()->set("basic", 0);
  makeGame();
  startLevel();
  EXPECT_TRUE(game->levelEnded());
  EXPECT_FALSE(plox::GameLogic::isWinner);
  EXPECT_FALSE(project::Launcher::mine);
}

TEST_F(RulesTest, AnExplosionReaching98EndsTheLevelAtOnce) {
  makeGame(100, 100);
  startLevel();
  destroyRows(97);
  // One blast over what is left brings it to 98% or more.
  Destructible::explode(plox::GameObject::spawn(
      "basic", runtime::Value::record({{"x", PICTURE_X + 50}, {"y", PICTURE_Y + 99}})));
  tick(30);
  EXPECT_TRUE(game->levelEnded());
  EXPECT_TRUE(plox::GameLogic::isWinner);
  EXPECT_EQ(Data::get("clearscore"), 500);
  EXPECT_EQ(Data::get("minescore"), 150);
}

TEST_F(RulesTest, ALateOnExplodeOrReloadAfterTheEndDoesNothing) {
  makeGame(100, 100);
  startLevel();
  destroyRows(85);
  // A blast, then the level is finished before its 30 ticks are up.
  Destructible::explode(plox::GameObject::spawn(
      "basic", runtime::Value::record({{"x", PICTURE_X + 50}, {"y", PICTURE_Y + 95}})));
  game->onEndLevel();
  ASSERT_TRUE(game->levelEnded());
  const double minescore = Data::get("minescore");
  Data::set("minescore", 7);
  tick(40);
  plox::GameLogic::onEvent("reload");
  EXPECT_EQ(Data::get("minescore"), 7);   // no second end
  EXPECT_FALSE(project::Launcher::mine);  // and no bomb loaded
  EXPECT_EQ(minescore, 150);
}

}  // namespace
}  // namespace rulestest

namespace rulestest {
namespace {

TEST_F(RulesTest, ALevelLeftFromThePausePopupLoadsNoBombAndDoesNotEnd) {
  plox::GameScreen::initManager();
  makeGame();
  plox::GameScreen::create<plox::GameScreen>(screen);
  plox::GameScreen::create<plox::GameScreen>(placed(clip("Screen_Splash"), *root));
  plox::GameScreen::show("Screen_Game");
  startLevel();
  project::Launcher::hide();
  Destructible::explode(plox::GameObject::spawn(
      "basic", runtime::Value::record({{"x", PICTURE_X + 50}, {"y", PICTURE_Y + 50}})));
  // Paused, then "yes" on the quit question: the title replaces the game screen.
  plox::GameLogic::pause();
  plox::GameScreen::show("Screen_Splash");
  tick(40);
  EXPECT_FALSE(project::Launcher::mine);
  EXPECT_FALSE(game->levelEnded());
  EXPECT_FALSE(plox::GameLogic::isEnded);
}

TEST_F(RulesTest, TheRisingPercentageStartsInsideTheFieldOverItsBar) {
  makeGame(100, 100);
  // A floating message 52 high, as the pack's is; the bar is far down in the console (y 1100).
  placed(box("mini_message", 100, 52), *screen);
  plox::Message::scan(screen);
  ASSERT_TRUE(plox::Message::mini);
  startLevel();
  const int before = screen->numChildren();
  Destructible::explode(plox::GameObject::spawn(
      "basic", runtime::Value::record({{"x", PICTURE_X + 50}, {"y", PICTURE_Y + 50}})));
  tick(project::Destructible::EXPLODE_DELAY + 1);
  std::shared_ptr<runtime::DisplayObject> shown;
  for (int i = before; i < screen->numChildren(); ++i) {
    auto holder = std::dynamic_pointer_cast<runtime::DisplayObjectContainer>(screen->getChildAt(i));
    if (holder && holder->numChildren() == 1 &&
        std::dynamic_pointer_cast<runtime::Bitmap>(holder->getChildAt(0)) &&
        holder->getBounds(screen.get()).width == 100)
      shown = holder;
  }
  ASSERT_TRUE(shown);
  const runtime::Rectangle r = shown->getBounds(screen.get());
  // Whole inside the field's bottom wall, close above it, centred over the bar.
  EXPECT_LE(r.bottom(), project::Behavior_Mine::WALL_BOTTOM);
  EXPECT_GT(r.bottom(), project::Behavior_Mine::WALL_BOTTOM - 20);
  EXPECT_NEAR(r.x + r.width / 2, 500, 1);
}

}  // namespace
}  // namespace rulestest
