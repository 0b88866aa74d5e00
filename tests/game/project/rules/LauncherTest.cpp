// The launcher's aim and its states.
#include <ostream>

#include "RulesFixture.hpp"

namespace rulestest {
namespace {

using project::Launcher;

// One pull and its expected result, relative to the launcher's centre with y growing downwards. In
// FarDownAndLeft the pointer ends at (-200, 220), 297.3 from the centre; scaled to a reach of 105
// that gives (-70.63, 77.69).
struct AimCase {
  const char* what;
  double dx, dy;  // the pointer's move from the handle at rest (0, 20)
  double x, y;    // where the handle ends
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of AimCase.
void PrintTo(const AimCase& c, std::ostream* os) { *os << c.what; }

class HandleAim : public RulesTest, public ::testing::WithParamInterface<AimCase> {};

TEST_P(HandleAim, TheHandleStaysWithinReachAndBelowTheCentre) {
  const AimCase& c = GetParam();
  makeGame();
  startLevel();
  pull(c.dx, c.dy);
  EXPECT_NEAR(Launcher::center->x(), c.x, 0.5);
  // The tolerance matters for FarToTheRight: raising the handle gives (104.77, 20), and the aim at
  // the release scales it to about (103.14, 19.69).
  EXPECT_NEAR(Launcher::center->y(), c.y, 0.5);
  EXPECT_LE(Launcher::power, 106);
}

INSTANTIATE_TEST_SUITE_P(Pulls, HandleAim,
                         ::testing::Values(AimCase{"NoMove", 0, 0, 0, 20},
                                           AimCase{"AboveTheCentre", 0, -200, 0, 20},
                                           AimCase{"StraightDownFar", 0, 400, 0, 105},
                                           // Held at 105 along the pointer's direction, then
                                           // raised to y 20: a little beyond the reach, which
                                           // the aim at the release takes back along the new
                                           // direction.
                                           AimCase{"FarToTheRight", 300, 0, 103.14, 20},
                                           AimCase{"FarDownAndLeft", -200, 200, -70.63, 77.69}),
                         [](const ::testing::TestParamInfo<AimCase>& p) {
                           // GoogleTest accepts only unique names of letters, digits and
                           // underscores here, so a case's text can't hold spaces.
                           return std::string(p.param.what);
                         });

TEST_F(RulesTest, APressAndReleaseWithoutAMoveLaunchesAtPower20) {
  makeGame();
  startLevel();
  // Kept before the pull, because the release empties Launcher::mine.
  plox::GameObject::Ptr bomb = Launcher::mine;
  pull(0, 0);
  EXPECT_EQ(Launcher::power, 20);
  EXPECT_DOUBLE_EQ(Launcher::velocity.x, 0);
  // The speed is 0.3 of the power, and negative y is up.
  EXPECT_DOUBLE_EQ(Launcher::velocity.y, -6);
  EXPECT_EQ(Launcher::arrow->currentFrame(), 15);
  // pull() doesn't tick after the release, so this is the height before the first step of flight.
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

  // The gesture is spelled out instead of calling pull(), since hide() has to fall between press
  // and release.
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

  // With the launcher empty, show() takes effect again.
  Launcher::show();
  EXPECT_EQ(Launcher::controller, "cloud");
}

}  // namespace
}  // namespace rulestest
