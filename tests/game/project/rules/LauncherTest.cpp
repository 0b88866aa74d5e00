// The launcher's aim and its states.
#include "RulesFixture.hpp"

namespace rulestest {
namespace {

using project::Launcher;

struct AimCase {
  const char* what;
  double dx, dy;  // the pointer's move from the handle at rest (0, 20)
  double x, y;    // where the handle ends
};

TEST_F(RulesTest, TheHandleStaysWithinReachAndBelowTheCentre) {
  const AimCase cases[] = {
      {"no move", 0, 0, 0, 20},
      {"above the centre", 0, -200, 0, 20},
      {"straight down, far", 0, 400, 0, 105},
      // Held at 105 along the pointer's direction, then raised to y 20: a little beyond the
      // reach, which the aim at the release takes back along the new direction.
      {"far to the right", 300, 0, 103.14, 20},
      {"far down and left", -200, 200, -70.63, 77.69},
  };
  for (const AimCase& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    makeGame();
    startLevel();
    pull(c.dx, c.dy);
    EXPECT_NEAR(Launcher::center->x(), c.x, 0.5);
    EXPECT_NEAR(Launcher::center->y(), c.y, 0.5);
    EXPECT_LE(Launcher::power, 106);
  }
}

TEST_F(RulesTest, APressAndReleaseWithoutAMoveLaunchesAtPower20) {
  makeGame();
  startLevel();
  plox::GameObject::Ptr bomb = Launcher::mine;
  pull(0, 0);
  EXPECT_EQ(Launcher::power, 20);
  EXPECT_DOUBLE_EQ(Launcher::velocity.x, 0);
  EXPECT_DOUBLE_EQ(Launcher::velocity.y, -6);
  EXPECT_EQ(Launcher::arrow->currentFrame(), 15);
  const double y = mineOf(bomb)->verlet.y;
  tick();
  EXPECT_DOUBLE_EQ(mineOf(bomb)->verlet.y, y - 6);
}

TEST_F(RulesTest, ShowWhileLoadedChangesNothingAndAReleaseAfterHideLaunchesNothing) {
  makeGame();
  startLevel();
  plox::GameObject::Ptr loaded = Launcher::mine;
  Launcher::show("splicer");
  EXPECT_EQ(Launcher::mine, loaded);
  EXPECT_EQ(Launcher::controller, "basic");

  const double hx = LAUNCHER_X, hy = LAUNCHER_Y + Launcher::REST_Y;
  stage->pointerMove(hx, hy);
  tick();
  stage->pointerDown(hx, hy);
  tick();
  Launcher::hide();
  stage->pointerUp(hx, hy + 50);
  EXPECT_EQ(plox::Data::get("basic"), 3);  // no "onLaunch"
  EXPECT_EQ(mineOf(loaded)->mode, "launcher");
  EXPECT_FALSE(Launcher::mine);

  Launcher::show();
  EXPECT_EQ(Launcher::controller, "cloud");
}

}  // namespace
}  // namespace rulestest
