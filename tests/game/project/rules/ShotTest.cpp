// One shot at a time: the launcher's aim, a bomb's flight and bounces, the explosion on the
// picture and what it gives.
#include <cmath>

#include "RulesFixture.hpp"

namespace rulestest {
namespace {

using plox::GameObject;
using project::Destructible;
using project::Launcher;

TEST_F(RulesTest, TheFirstReloadLoadsABasicBombOnTheLauncher) {
  makeGame();
  startLevel();
  ASSERT_TRUE(Launcher::mine);
  EXPECT_EQ(Launcher::controller, "basic");
  EXPECT_EQ(mineOf(Launcher::mine)->mode, "launcher");
  EXPECT_EQ(Launcher::width, 210);
  EXPECT_EQ(Destructible::totalPixels, 20000);
  EXPECT_EQ(plox::Data::get("percentDestroyed"), 0);
}

TEST_F(RulesTest, ABasicBombLaunchedStraightUpBouncesAndKeepsItsSpeed) {
  makeGame();
  startLevel();
  // Straight up from x 400 would meet the picture: this bomb flies beside it.
  Destructible::bitmap->bitmapData()->fillRect(runtime::Rectangle(0, 0, 200, 100), 0);
  GameObject::Ptr bomb = Launcher::mine;
  pull(0, 80);  // the handle 100 below the centre
  EXPECT_DOUBLE_EQ(Launcher::velocity.x, 0);
  EXPECT_DOUBLE_EQ(Launcher::velocity.y, -30);
  EXPECT_EQ(Launcher::power, 100);
  EXPECT_FALSE(Launcher::mine);
  EXPECT_EQ(plox::Data::get("basic"), 2);

  auto mine = mineOf(bomb);
  EXPECT_EQ(mine->mode, "float");
  std::vector<double> ys{mine->verlet.y};
  for (int i = 0; i < 80; ++i) {
    tick();
    ys.push_back(mine->verlet.y);
  }
  int bounces = 0;
  for (std::size_t i = 1; i < ys.size(); ++i) {
    const double step = ys[i] - ys[i - 1];
    if (step == 0) {
      ++bounces;  // back where it was, turned round
      continue;
    }
    EXPECT_DOUBLE_EQ(std::fabs(step), 30) << "tick " << i;
  }
  EXPECT_EQ(bounces, 2);  // the top wall, then the bottom wall
  EXPECT_TRUE(GameObject::isLive(*bomb));
  EXPECT_DOUBLE_EQ(bomb->target->rotation(), 0);  // shown unturned in flight
}

TEST_F(RulesTest, ABombOverThePictureExplodesErasesAndScores) {
  makeGame();
  startLevel();
  GameObject::Ptr bomb = Launcher::mine;
  pull(0, 80);
  for (int i = 0; i < 40 && GameObject::isLive(*bomb); ++i) tick();
  ASSERT_FALSE(GameObject::isLive(*bomb));
  EXPECT_LT(Destructible::currentPixels, Destructible::totalPixels);
  EXPECT_GT(Destructible::percentDestroyed, 0);
  EXPECT_EQ(plox::Data::get("percentDestroyed"), Destructible::percentDestroyed);
  EXPECT_EQ(plox::Score::totalscore(), 10);
  EXPECT_EQ(GameObject::count("explosion"), 1u);
  // A disc 60 across (2827 pixels) centred just inside the picture's lower edge: more than its
  // half was picture.
  const auto erased = Destructible::totalPixels - Destructible::currentPixels;
  EXPECT_GT(erased, 2827 / 2);
  EXPECT_LT(erased, 2827);

  // 30 ticks after the explosion the next bomb is loaded.
  EXPECT_FALSE(Launcher::mine);
  tick(29);
  EXPECT_FALSE(Launcher::mine);
  tick();
  EXPECT_TRUE(Launcher::mine);
}

TEST_F(RulesTest, TheSameSpotAgainGivesNoPoints) {
  makeGame();
  startLevel();
  auto at = runtime::Value::record({{"x", 400}, {"y", 350}});
  Destructible::explode(GameObject::spawn("basic", at));
  const auto after = Destructible::percentDestroyed;
  EXPECT_GT(after, 0);
  EXPECT_EQ(plox::Score::totalscore(), 10);

  Destructible::explode(GameObject::spawn("basic", at));
  EXPECT_EQ(Destructible::percentDestroyed, after);
  EXPECT_EQ(plox::Score::totalscore(), 10);
  EXPECT_EQ(GameObject::count("explosion"), 2u);  // shown all the same

  // A kind without a configured radius erases a disc 100 across.
  plox::Data::config["gameobjects"]["basic"].asNode()->remove("radius");
  const auto before = Destructible::currentPixels;
  Destructible::explode(
      GameObject::spawn("basic", runtime::Value::record({{"x", 350}, {"y", 350}})));
  // The half of the disc left of the first hole, inside the picture.
  EXPECT_GT(before - Destructible::currentPixels, 2000);
}

TEST_F(RulesTest, AtMostThreeExplosionsAreShown) {
  makeGame();
  startLevel();
  for (int i = 0; i < 5; ++i)
    Destructible::explode(
        GameObject::spawn("basic", runtime::Value::record({{"x", 320 + 30 * i}, {"y", 350}})));
  EXPECT_EQ(GameObject::count("explosion"), 3u);
}

}  // namespace
}  // namespace rulestest
