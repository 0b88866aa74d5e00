/*
 * Checks trigonometry helpers that leave results in static fields such as dx, dy, h, cos, sin,
 * angle and face. A test calls a helper and reads the fields before a later call overwrites them,
 * and the fixture resets them after the test. Points may be vectors, keyed records or display
 * objects; y grows downwards and angles are in degrees.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "plox/system/math/Trigonometry.hpp"
#include "plox/system/math/Vector2.hpp"
#include "plox/system/math/Vector3.hpp"
#include "runtime/display/Sprite.hpp"
#include "runtime/display/Stage.hpp"

using plox::Trigonometry;
using plox::Vector2;
using plox::Vector3;
using runtime::Value;

namespace {

constexpr double EPS = 1e-9;

class TrigonometryTest : public ::testing::Test {
 protected:
  void TearDown() override { Trigonometry::reset(); }
};

TEST_F(TrigonometryTest, AnglesAreTheUpClockwiseBearingPlusAQuarterTurn) {
  struct Case {
    double bx, by, angle;
  };
  // (0, -1) is straight up, bearing 0, so its angle is 90. Up-left has bearing 315 and gives 405:
  // the sum is not wrapped at 360. The last three rows change the length and keep the direction's
  // angle.
  const Case cases[] = {{0, -1, 90},  {1, 0, 180},  {0, 1, 270},  {-1, 0, 360},
                        {1, -1, 135}, {1, 1, 225},  {-1, 1, 315}, {-1, -1, 405},
                        {3, -3, 135}, {-2, 0, 360}, {0, -7, 90}};
  const Vector2 a(0, 0);
  for (const Case& c : cases) {
    Trigonometry::getAll(a, Vector2(c.bx, c.by));
    EXPECT_NEAR(Trigonometry::angle, c.angle, EPS) << c.bx << "," << c.by;
    EXPECT_NEAR(Trigonometry::h, std::hypot(c.bx, c.by), EPS);
    EXPECT_NEAR(Trigonometry::cos, c.bx / std::hypot(c.bx, c.by), EPS);
    EXPECT_NEAR(Trigonometry::sin, c.by / std::hypot(c.bx, c.by), EPS);
  }
  // Measured from somewhere else the bearing is the same.
  Trigonometry::getAll(Vector2(10, 10), Vector2(9, 11));
  EXPECT_NEAR(Trigonometry::angle, 315, EPS);
}

TEST_F(TrigonometryTest, CoincidentPointsGiveNoAngleAndZeroCosines) {
  Trigonometry::getAll(Vector2(4, 4), Vector2(4, 4));
  // The angle stays NaN while the cosines become 0, so a caller has to test the angle before using
  // it.
  EXPECT_TRUE(std::isnan(Trigonometry::angle));
  EXPECT_EQ(Trigonometry::cos, 0);
  EXPECT_EQ(Trigonometry::sin, 0);
  EXPECT_EQ(Trigonometry::h, 0);
}

TEST_F(TrigonometryTest, KeysChooseThePlaneAndReadRecords) {
  // x–z plane of two 3D points: the vertical key first.
  Trigonometry::hipotenusa(Vector3(1, 100, 3), Vector3(4, -50, 7), "z", "x");
  // Differences are second minus first: 4 - 1 along "x" and 7 - 3 along "z". The y values 100 and
  // -50 play no part.
  EXPECT_EQ(Trigonometry::dx, 3);
  EXPECT_EQ(Trigonometry::dy, 4);
  EXPECT_EQ(Trigonometry::h, 5);

  const Value a = Value::record({{"left", 2}, {"top", 1}});
  const Value b = Value::record({{"left", 2}, {"top", "-4"}});
  Trigonometry::getAll(a, b, "top", "left");
  // The string "-4" is read as a number, giving -4 - 1 = -5. The left values are equal, so the
  // direction is straight up.
  EXPECT_EQ(Trigonometry::dy, -5);
  EXPECT_NEAR(Trigonometry::angle, 90, EPS);

  // Display objects through pointers, default keys.
  auto s = std::make_shared<runtime::Sprite>();
  s->setX(6);
  s->setY(8);
  Trigonometry::getSinCos(Vector2(0, 0), s);
  EXPECT_EQ(Trigonometry::h, 10);
  EXPECT_NEAR(Trigonometry::cos, 0.6, EPS);

  // A key the object lacks is not a number; the cosines fall back to 0.
  Trigonometry::getSinCos(a, b, "depth", "left");
  // h keeps the NaN, so it is the field that reveals the failed lookup.
  EXPECT_TRUE(std::isnan(Trigonometry::h));
  EXPECT_EQ(Trigonometry::cos, 0);
  EXPECT_EQ(Trigonometry::sin, 0);
}

TEST_F(TrigonometryTest, ConversionsAndAroundRadius) {
  // 0 radians points right, bearing 90, hence 180. A second argument of -1 turns that half round
  // to 360, the angle for left.
  EXPECT_EQ(Trigonometry::radiansToAngle(0), 180);
  EXPECT_EQ(Trigonometry::radiansToAngle(0, -1), 360);
  EXPECT_EQ(Trigonometry::angle, 360);
  // A negative rotation gains a full turn; 90 stays as it is.
  EXPECT_EQ(Trigonometry::rotation2Degrees(-90), 270);
  EXPECT_EQ(Trigonometry::rotation2Degrees(90), 90);
  // Signed, second minus first: 3 - 7.
  EXPECT_EQ(Trigonometry::distance(7, 3), -4);
  EXPECT_EQ(Trigonometry::midPoint(2, 8), 5);
  EXPECT_EQ(Trigonometry::midPoint(std::nan(""), 8), 0);

  // Here 90 is measured from the x axis, so the offset is (0, 2), straight down, and the angle
  // field becomes 270.
  Trigonometry::aroundRadius(90, 2);
  EXPECT_NEAR(Trigonometry::dx, 0, EPS);
  EXPECT_NEAR(Trigonometry::dy, 2, EPS);
  EXPECT_NEAR(Trigonometry::angle, 270, EPS);
  Trigonometry::aroundRadius(180, 1);
  EXPECT_NEAR(Trigonometry::angle, 360, EPS);
}

TEST_F(TrigonometryTest, TsunamiPushesWithinReachOnly) {
  struct Case {
    double bx, expectedX;
  };
  // Rising push to reach / 4 at half the reach, falling to nothing at the reach.
  const Case cases[] = {{50, 75}, {100, 150}, {150, 175}, {200, 200}, {250, 250}};
  for (const Case& c : cases) {
    // The default reach is 200. At distance 50 the push is 25, so dx is 75: the pushed position,
    // not the push alone.
    Trigonometry::tsunami(Vector2(0, 0), Vector2(c.bx, 0));
    EXPECT_NEAR(Trigonometry::dx, c.expectedX, EPS) << c.bx;
    EXPECT_NEAR(Trigonometry::dy, 0, EPS);
  }
  Trigonometry::tsunami(Vector2(0, 0), Vector2(0, 10), 40);
  // With reach 40 the peak push is 10 at distance 20; at distance 10 it is 5, giving 10 + 5.
  EXPECT_NEAR(Trigonometry::dy, 15, EPS);
}

TEST_F(TrigonometryTest, DistanceMouseMeasuresInTheObjectsSpaceAndLeavesH) {
  auto stage = std::make_shared<runtime::Stage>(200, 200);
  auto s = std::make_shared<runtime::Sprite>();
  s->setX(10);
  s->setY(10);
  s->setScaleX(2);
  stage->addChild(s);
  stage->pointerMove(50, 40);  // (20, 30) in the sprite
  // A marker value that shows whether distanceMouse writes h.
  Trigonometry::h = 99;
  EXPECT_NEAR(Trigonometry::distanceMouse(Vector2(17, 26), *s), 5, EPS);
  EXPECT_NEAR(Trigonometry::dx, 3, EPS);
  EXPECT_NEAR(Trigonometry::dy, 4, EPS);
  EXPECT_EQ(Trigonometry::h, 99);
}

TEST_F(TrigonometryTest, FaceFollowsTheHorizontalComponentAgainstTheThreshold) {
  struct Case {
    double x, y, threshold;
    bool normalize;
    const char* face;
  };
  const Case cases[] = {
      {0.5, -1, 0.75, false, "UP"},     {-0.5, 1, 0.75, false, "DOWN"},
      {0, 0, 0.75, false, "DOWN"},      {-0.8, 0, 0.75, false, "LEFT"},
      {0.75, -5, 0.75, false, "RIGHT"},  // the threshold itself is outside
      {-0.75, 5, 0.75, false, "LEFT"},  {3, -4, 0.75, false, "RIGHT"},
      {3, -4, 0.75, true, "UP"},  // 0.6 once made unit length
      {4, 3, 0.75, true, "RIGHT"},
  };
  // While |x| is below the threshold the sign of y picks UP or DOWN, with 0 going DOWN. From the
  // threshold on, the sign of x picks LEFT or RIGHT however large y is. Normalised, (4, 3) has x =
  // 0.8 and stays RIGHT.
  for (const Case& c : cases) {
    Trigonometry::getFace(Vector2(c.x, c.y), c.threshold, c.normalize);
    EXPECT_EQ(Trigonometry::face, c.face) << c.x << "," << c.y;
  }
}

}  // namespace
