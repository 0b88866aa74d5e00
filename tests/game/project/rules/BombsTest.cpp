// The bomb kinds in play: the bomber's mines, the splicer's release and reload, mines and their
// triggers, pickups, and the countdowns that go on while the level is paused.
#include "RulesFixture.hpp"
#include "game/project/PlayerInventory.hpp"

namespace rulestest {
namespace {

using plox::Data;
using plox::GameObject;
using project::Destructible;
using project::Launcher;
using project::PlayerInventory;

GameObject::Ptr spawnAt(const std::string& linkage, double x, double y) {
  return GameObject::spawn(linkage, runtime::Value::record({{"x", x}, {"y", y}}));
}

TEST_F(RulesTest, ABomberWithFiveMinesDropsFiveThenShowsEmpty) {
  stock(PlayerInventory::INVENTORY_ROCKET_BOMB, 2);
  makeGame();
  startLevel();
  game->onInventory("bomber");
  GameObject::Ptr bomber = Launcher::mine;
  ASSERT_EQ(bomber->linkage(), "bomber");
  pull(0, 80);
  EXPECT_EQ(Data::get("bomber"), 1);
  tick(3);

  tap();
  EXPECT_EQ(GameObject::count("mini"), 1u);
  EXPECT_EQ(bomber->timeline->label, std::optional<std::string>("drop"));
  for (int i = 0; i < 4; ++i) {
    tick(2);
    tap();
  }
  EXPECT_EQ(GameObject::count("mini"), 5u);
  EXPECT_EQ(mineOf(bomber)->mines, 0);
  EXPECT_EQ(bomber->timeline->label, std::optional<std::string>("empty"));
  tap();  // nothing left to drop
  EXPECT_EQ(GameObject::count("mini"), 5u);

  // Dropped away from the picture, the mines drift slowly.
  for (const GameObject::Ptr& mine : GameObject::getAll("mini")) {
    auto m = mineOf(mine);
    EXPECT_EQ(m->mode, "float");
    EXPECT_LT(std::hypot(m->verlet.velocity.x, m->verlet.velocity.y), 1.5);
  }
  // The bomber passes over the picture; it has not exploded.
  tick(30);
  EXPECT_TRUE(GameObject::isLive(*bomber));
  EXPECT_EQ(Destructible::percentDestroyed, 0);
}

TEST_F(RulesTest, AMineDroppedOntoThePictureSticksAtOnce) {
  stock(PlayerInventory::INVENTORY_ROCKET_BOMB, 1);
  makeGame();
  startLevel();
  game->onInventory("bomber");
  GameObject::Ptr bomber = Launcher::mine;
  pull(0, 80);
  // Up to where the bomber is over the picture.
  while (mineOf(bomber)->verlet.y > PICTURE_Y + 50) tick();
  tap();
  GameObject::Ptr mine = GameObject::get("mini");
  ASSERT_TRUE(mine);
  EXPECT_EQ(mineOf(mine)->mode, "attach");
}

TEST_F(RulesTest, ASplicerTappedTwiceReleasesOnceAndReloads60TicksLater) {
  stock(PlayerInventory::INVENTORY_GREEN_BOMB, 1);
  makeGame();
  startLevel();
  game->onInventory("splicer");
  GameObject::Ptr splicer = Launcher::mine;
  pull(0, 80);
  tick(3);
  tap();
  EXPECT_EQ(mineOf(splicer)->mode, "wasted");
  EXPECT_EQ(GameObject::count("mini"), 4u);
  tap();
  EXPECT_EQ(GameObject::count("mini"), 4u);

  tick(59);
  EXPECT_TRUE(GameObject::isLive(*splicer));
  EXPECT_FALSE(Launcher::mine);
  tick();
  EXPECT_FALSE(GameObject::isLive(*splicer));
  ASSERT_TRUE(Launcher::mine);  // "reload" loaded the next bomb
  EXPECT_EQ(Launcher::controller, "basic");
  EXPECT_EQ(Destructible::percentDestroyed, 0);  // the tapped splicer never hit the picture
}

TEST_F(RulesTest, AMineTriggeredTwiceExplodesOnce) {
  makeGame();
  startLevel();
  GameObject::Ptr mine = spawnAt("mini", 400, 350);
  mine->callMember("trigger");
  tick(5);
  mine->callMember("trigger");
  tick(4);
  EXPECT_TRUE(GameObject::isLive(*mine));
  tick();
  EXPECT_FALSE(GameObject::isLive(*mine));
  EXPECT_EQ(GameObject::count("explosion"), 1u);
  tick(20);
  EXPECT_EQ(GameObject::count("explosion"), 1u);
}

TEST_F(RulesTest, AnExplosionSetsOffTheMinesWithinHalfItsDiameter) {
  makeGame();
  startLevel();
  // Diameter 60: mines up to 30 away (after cutting the distance) go off.
  auto near = spawnAt("mini", 430.9, 350);
  auto far = spawnAt("mini", 400, 381);
  Destructible::explode(spawnAt("basic", 400, 350));
  EXPECT_TRUE(mineOf(near)->hasExploded);
  EXPECT_FALSE(mineOf(far)->hasExploded);
  tick(10);
  EXPECT_FALSE(GameObject::isLive(*near));
  EXPECT_TRUE(GameObject::isLive(*far));
  // The chain reports once, 30 ticks after its last explosion.
  int explodes = 0;
  project::Game::onPercent = [&](std::int32_t) { ++explodes; };
  tick(29);
  EXPECT_EQ(explodes, 0);
  tick();
  EXPECT_EQ(explodes, 1);
  tick(40);
  EXPECT_EQ(explodes, 1);
}

TEST_F(RulesTest, APickedUpBombIsLoadedBeforeThePanelsAndCostsNothing) {
  stock(PlayerInventory::INVENTORY_ROCKET_BOMB, 1);
  makeGame();
  startLevel();
  // A target on the way of the next shot.
  spawnAt("bomber_target", LAUNCHER_X, 600);
  GameObject::call("enablePickup");
  pull(0, 80);
  for (int i = 0; i < 40 && !Launcher::mine; ++i) tick();
  tick(30);
  ASSERT_TRUE(Launcher::mine);
  EXPECT_EQ(Launcher::controller, "bomber");
  EXPECT_TRUE(game->pikedup);
  EXPECT_DOUBLE_EQ(game->inventory->target->alpha(), 0.5);  // the panel stays off

  const double basics = Data::get("basic"), bombers = Data::get("bomber");
  const double stocked =
      saved->playerInventory->inventory[PlayerInventory::INVENTORY_ROCKET_BOMB]->itemCount;
  pull(0, 80);
  EXPECT_EQ(Data::get("basic"), basics);
  EXPECT_EQ(Data::get("bomber"), bombers);
  EXPECT_EQ(
      static_cast<double>(
          saved->playerInventory->inventory[PlayerInventory::INVENTORY_ROCKET_BOMB]->itemCount),
      stocked);
  EXPECT_FALSE(game->pikedup);
}

TEST_F(RulesTest, NewestPickupFirstThenTheLargestSpecialStockWithoutBasics) {
  stock(PlayerInventory::INVENTORY_PINK_BOMB, 1);
  stock(PlayerInventory::INVENTORY_GREEN_BOMB, 3);
  Data::config["levels"][0]["controllers"].asNode()->set("basic", 0);
  makeGame();
  startLevel();
  EXPECT_EQ(Launcher::controller, "splicer");  // no basic bombs: the largest stock
  game->onPickup("cloud");
  game->onPickup("bomber");
  game->reload();
  EXPECT_EQ(Launcher::controller, "bomber");
  game->reload();
  EXPECT_EQ(Launcher::controller, "cloud");
  game->reload();
  EXPECT_EQ(Launcher::controller, "splicer");
  EXPECT_FALSE(game->pikedup);
}

TEST_F(RulesTest, CountdownsGoOnWhileTheFlowIsPausedAndFlightStops) {
  makeGame();
  startLevel();
  GameObject::Ptr bomb = Launcher::mine;
  pull(0, 80);
  tick();
  GameObject::Ptr mine = spawnAt("mini", 400, 350);
  mine->callMember("trigger");
  plox::GameLogic::pause();
  const double y = mineOf(bomb)->verlet.y;
  tick(10);
  EXPECT_FALSE(GameObject::isLive(*mine));  // exploded on its own countdown
  EXPECT_EQ(mineOf(bomb)->verlet.y, y);     // the bomb in flight stood still
  tick(30);
  EXPECT_TRUE(Launcher::mine);  // and "onExplode" loaded the next bomb
}

}  // namespace
}  // namespace rulestest

namespace rulestest {
namespace {

TEST_F(RulesTest, ACloudFollowsTheHeldFingerAndSlowsWhenLetGo) {
  stock(project::PlayerInventory::INVENTORY_PINK_BOMB, 1);
  makeGame();
  startLevel();
  game->onInventory("cloud");
  plox::GameObject::Ptr cloud = Launcher::mine;
  pull(0, 80);
  auto m = mineOf(cloud);
  // The configured friction 0.7 scales the launch; in flight it loses 1% a tick.
  EXPECT_NEAR(m->verlet.y - m->verlet.oldy, -30 * 0.7, 1e-9);
  EXPECT_DOUBLE_EQ(m->verlet.friction.x, 0.99);
  tick();
  EXPECT_NEAR(m->verlet.velocity.y, -21 * 0.99, 1e-9);

  // Held down at (100, 500): x moves 1/50 of the way there each tick.
  stage->pointerMove(100, 500);
  stage->pointerDown(100, 500);
  tick();  // the pointer's position is taken in this tick
  const double x0 = m->verlet.x;
  tick();
  const double expected = x0 + m->verlet.velocity.x + (100 - (x0 + m->verlet.velocity.x)) / 50;
  EXPECT_NEAR(m->verlet.x, expected, 1e-9);
  EXPECT_LT(m->verlet.x, x0);
  stage->pointerUp(100, 500);
  EXPECT_EQ(Destructible::percentDestroyed, 0);  // it passes over the picture
}

TEST_F(RulesTest, AnExplosionIsScaledToItsDiscAndRemovesItselfAfterItsLabel) {
  makeGame();
  startLevel();
  Destructible::explode(
      plox::GameObject::spawn("basic", runtime::Value::record({{"x", 400.7}, {"y", 350.2}})));
  plox::GameObject::Ptr blast = plox::GameObject::get("explosion");
  ASSERT_TRUE(blast);
  EXPECT_DOUBLE_EQ(blast->target->scaleX(), 0.6);
  EXPECT_DOUBLE_EQ(blast->target->x(), 400);
  EXPECT_DOUBLE_EQ(blast->target->y(), 350);
  tick(70);  // the label's 60 frames
  EXPECT_FALSE(plox::GameObject::isLive(*blast));
}

TEST_F(RulesTest, ABomberTurnsToItsDirectionAtABounceAndTheEditorRecordIsItsPlace) {
  stock(project::PlayerInventory::INVENTORY_ROCKET_BOMB, 1);
  makeGame();
  startLevel();
  game->onInventory("bomber");
  plox::GameObject::Ptr bomber = Launcher::mine;
  pull(-80, 60);  // the handle at (-80, 80): up and to the right
  const double launched = bomber->target->rotation();
  EXPECT_NEAR(launched, 45, 1e-6);
  for (int i = 0; i < 60 && mineOf(bomber)->verlet.velocity.x > 0; ++i) tick();
  ASSERT_LT(mineOf(bomber)->verlet.velocity.x, 0);  // off the right wall
  EXPECT_NEAR(bomber->target->rotation(), -45, 1e-6);

  runtime::Value record = bomber->callMember("getData");
  EXPECT_EQ(record["linkage"].toString(), "bomber");
  EXPECT_DOUBLE_EQ(record["x"].toNumber(), bomber->target->x());
  EXPECT_FALSE(record.has("radius"));  // no editor handle
}

}  // namespace
}  // namespace rulestest
