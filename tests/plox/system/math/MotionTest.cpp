/*
 * Pins down the numbers of the motion maths. TrigY measures offset, distance and direction between
 * two places and leaves the result in static fields; SpringXY corrects a point along that result,
 * and its calls without a second point reuse the last measurement, so the order of calls within a
 * test matters. VerletPoint keeps its speed as the gap between its present and old position, which
 * is why moving, bouncing and stopping are checked through the positions that follow.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "plox/system/math/SpringXY.hpp"
#include "plox/system/math/TrigY.hpp"
#include "plox/system/math/Vector3.hpp"
#include "plox/system/math/VerletPoint.hpp"
#include "runtime/bitmap/Geometry.hpp"
#include "runtime/display/Sprite.hpp"

namespace {

using plox::SpringXY;
using plox::TrigY;
using plox::VerletPoint;
using runtime::Point;

TEST(TrigY, AngleIsZeroUpAndGrowsClockwise) {
  struct Case {
    double dx, dy, angle;
  };
  // Y grows downward, so (0, -1) is up. Angles are degrees counted from there over a full turn:
  // up-left is 315, not -45.
  const Case cases[] = {{0, -1, 0},  {1, -1, 45},  {1, 0, 90},   {1, 1, 135},
                        {0, 1, 180}, {-1, 1, 225}, {-1, 0, 270}, {-1, -1, 315}};
  for (const Case& c : cases) {
    const double angle = TrigY::getAll(Point(0, 0), Point(c.dx, c.dy)).angle;
    EXPECT_NEAR(angle, c.angle, 1e-9) << c.dx << "," << c.dy;
  }
  // The offset is target minus source, here (-3, -4), so h = 5, cos = -3/5 and sin = -4/5. The
  // atan field holds the ratio dy / dx = 4/3, not an angle.
  TrigY::getAll(Point(3, 4), Point(0, 0));
  EXPECT_DOUBLE_EQ(TrigY::h, 5);
  EXPECT_DOUBLE_EQ(TrigY::cos, -0.6);
  EXPECT_DOUBLE_EQ(TrigY::sin, -0.8);
  EXPECT_DOUBLE_EQ(TrigY::atan, 4.0 / 3.0);
}

TEST(TrigY, OnePlaceGivesNoDirection) {
  TrigY::getAll(Point(7, 7), Point(7, 7));
  // With no distance to divide by, cos and sin are 0 rather than NaN; only the angle is undefined.
  // A spring built on them therefore moves nothing instead of spoiling the point.
  EXPECT_EQ(TrigY::h, 0);
  EXPECT_EQ(TrigY::cos, 0);
  EXPECT_EQ(TrigY::sin, 0);
  EXPECT_TRUE(std::isnan(TrigY::angle));
}

TEST(TrigY, MeasuresDisplayObjectsAndVectors) {
  auto sprite = std::make_shared<runtime::Sprite>();
  sprite->setX(10);
  sprite->setY(10);
  // The offset is (3, 4), giving 5; the z of 99 takes no part.
  EXPECT_DOUBLE_EQ(TrigY::hipotenusa(sprite, plox::Vector3(13, 14, 99)).h, 5);
  EXPECT_DOUBLE_EQ(TrigY::hipotenusa(*sprite, VerletPoint(10, 0)).dy, -10);
}

TEST(TrigY, HelpersAndSineCache) {
  EXPECT_EQ(TrigY::rotation2Degrees(-90), 270);
  EXPECT_EQ(TrigY::rotation2Degrees(90), 90);
  // Here zero points right, so up is 270, whereas the angle field calls up 0.
  EXPECT_DOUBLE_EQ(TrigY::radiansToAngle(0, -1), 270);
  EXPECT_EQ(TrigY::distance(3, 10), 7);
  EXPECT_FALSE(TrigY::getSinCache(-1));
  EXPECT_FALSE(TrigY::getSinCache(134));
  ASSERT_TRUE(TrigY::getSinCache(0));
  // Entry i stands for (i + 1) * 0.05 radians: 0.05 at index 0 and 6.70 at index 133, just past a
  // full turn. The sine is in x and the cosine in z.
  EXPECT_NEAR(TrigY::getSinCache(0)->x, std::sin(0.05), 1e-12);
  EXPECT_NEAR(TrigY::getSinCache(133)->z, std::cos(6.70), 1e-9);
  EXPECT_EQ(TrigY::sinCache.size(), 134u);
  TrigY::aroundRadius(90, 10);
  EXPECT_NEAR(TrigY::dx, 0, 1e-9);
  EXPECT_NEAR(TrigY::dy, 10, 1e-9);
  EXPECT_NEAR(TrigY::angle, 180, 1e-9);
  // The push peaks at half the reach and ends at the reach.
  EXPECT_NEAR(TrigY::tsunami(Point(0, 0), Point(100, 0)).dx, 150, 1e-9);
  // The pushes are 50 at a distance of 100, 25 at 150 and none at 250.
  EXPECT_NEAR(TrigY::tsunami(Point(0, 0), Point(150, 0)).dx, 175, 1e-9);
  EXPECT_NEAR(TrigY::tsunami(Point(0, 0), Point(250, 0)).dx, 250, 1e-9);
}

TEST(SpringXY, MaxHoldsWithinTheRestDistance) {
  const Point b(100, 100);
  // The offset (48, 64) has direction (0.6, 0.8). Cut to length 50 it is (30, 40), which puts the
  // point at (130, 140).
  Point a(100 + 48, 100 + 64);  // 80 away
  EXPECT_TRUE(SpringXY::max(a, b, 50));
  EXPECT_NEAR(TrigY::hipotenusa(a, b).h, 50, 1e-9);
  EXPECT_NEAR(a.x, 130, 1e-9);
  EXPECT_NEAR(a.y, 140, 1e-9);

  Point near(130, 100);  // 30 away
  EXPECT_FALSE(SpringXY::max(near, b, 50));
  EXPECT_EQ(near, Point(130, 100));

  Point at(150, 100);  // exactly 50 away: acts, moves by 0
  EXPECT_TRUE(SpringXY::max(at, b, 50));
  EXPECT_EQ(at, Point(150, 100));
}

TEST(SpringXY, MinPushesOutButNotFromTheSamePlace) {
  Point a(100, 100);
  EXPECT_TRUE(SpringXY::min(a, Point(100, 100), 50));
  EXPECT_EQ(a, Point(100, 100));
  Point b(110, 100);
  EXPECT_TRUE(SpringXY::min(b, Point(100, 100), 50));
  EXPECT_NEAR(b.x, 150, 1e-9);
}

TEST(SpringXY, ApplyWithoutAPointReusesTheMeasurement) {
  Point a(0, 0);
  SpringXY::apply(a, Point(10, 0), 4);  // moves 6 toward the other
  EXPECT_NEAR(a.x, 6, 1e-9);
  // The point is now only 4 from the other, so a fresh measurement would move it by 0. The stored
  // distance is still 10, and each such call adds 10 - 4 = 6 again: 12, 18, 24.
  SpringXY::apply(a, nullptr, 4);  // the same correction again
  EXPECT_NEAR(a.x, 12, 1e-9);
  const Point* none = nullptr;  // a null point is no point either
  SpringXY::apply(a, none, 4);
  EXPECT_NEAR(a.x, 18, 1e-9);
  EXPECT_TRUE(SpringXY::max(a, none, 4));
  EXPECT_NEAR(a.x, 24, 1e-9);
  Point half(0, 0);
  // The last argument divides the correction: 6 / 2 = 3.
  SpringXY::apply(half, Point(10, 0), 4, 2);
  EXPECT_NEAR(half.x, 3, 1e-9);
}

TEST(SpringXY, RangeActsOnlyOutsideTheBand) {
  Point a(5, 0);
  EXPECT_TRUE(SpringXY::range(a, Point(0, 0), 10, 40));
  EXPECT_NEAR(a.x, 10, 1e-9);
  Point b(20, 0);
  EXPECT_FALSE(SpringXY::range(b, Point(0, 0), 10, 40));
  EXPECT_EQ(b.x, 20);
}

TEST(SpringXY, GroupsMoveTheLaterPointOfEachPair) {
  Point p0(0, 0), p1(4, 0);
  SpringXY::minGroup(std::vector<Point*>{&p0, &p1}, 10);
  EXPECT_EQ(p0, Point(0, 0));
  EXPECT_NEAR(p1.x, 10, 1e-9);
  Point q0(0, 0), q1(30, 0);
  SpringXY::maxGroup(std::vector<Point*>{&q0, &q1}, 10);
  EXPECT_NEAR(q1.x, 10, 1e-9);
  // The map orders its keys by address, so which of the two points counts as the later one is not
  // fixed. Only their distance can be checked.
  std::map<Point*, int> dict{{&q0, 0}, {&q1, 0}};
  SpringXY::minDict(dict, 20);
  EXPECT_NEAR(TrigY::hipotenusa(q0, q1).h, 20, 1e-9);
}

TEST(VerletPoint, StandsStillUntilMoved) {
  VerletPoint p(3, 4);
  for (int i = 0; i < 10; ++i) p.update();
  EXPECT_EQ(p.x, 3);
  EXPECT_EQ(p.y, 4);
  EXPECT_EQ(p.toString(), "VerletPoint {x=3 y=4}");
}

TEST(VerletPoint, FrictionTakesItsShareOncePerStep) {
  VerletPoint p;
  p.friction.x = p.friction.y = 0.99;
  p.setVelocity(100, 0);
  // Friction acts before the move, so the very first step is 100 * 0.99 = 99, not 100.
  const double steps[] = {99, 98.01, 97.0299};
  double x = 0;
  for (double step : steps) {
    p.update();
    x += step;
    EXPECT_NEAR(p.velocity.x, step, 1e-9);
    EXPECT_NEAR(p.x, x, 1e-9);
  }
  EXPECT_EQ(p.y, 0);
}

TEST(VerletPoint, Bounces) {
  VerletPoint p(100, 0);
  p.bounciness = 1;
  p.setVelocity(10, 0);
  EXPECT_EQ(p.oldx, 90);
  p.update();
  EXPECT_EQ(p.x, 110);
  // The point returns to its old place, 100, and the old place goes to the other side, 100 + 10 *
  // 1 = 110. That gap is the reversed speed of -10.
  p.bounceX();
  EXPECT_EQ(p.x, 100);
  EXPECT_EQ(p.oldx, 110);
  EXPECT_EQ(p.velocity.x, -10);
  p.update();
  EXPECT_EQ(p.x, 90);

  VerletPoint q;  // default bounciness 0.3
  q.setVelocity(10, 0);
  q.update();
  q.bounceX();
  EXPECT_NEAR(q.velocity.x, -3, 1e-12);
  q.update();
  EXPECT_NEAR(q.x, -3, 1e-12);

  VerletPoint r(0, 50);
  r.bounciness = 1;
  r.setVelocity(0, 5);
  r.update();
  r.bounceY();
  r.update();
  EXPECT_EQ(r.y, 45);

  VerletPoint s(0, 0);
  s.bounciness = 0.5;
  s.setVelocity(4, 2);
  s.update();
  // From (4, 2) the point goes to (5, 3) and, unlike with bounceX, is not taken back first. The
  // speed becomes (-2, -1), so the next update ends at (3, 2).
  s.bounce(1, 1);  // moved by (1, 1), then both axes reverse at half speed
  s.update();
  EXPECT_NEAR(s.x, 3, 1e-12);
  EXPECT_NEAR(s.y, 2, 1e-12);
}

TEST(VerletPoint, SettingAnAxisDropsItsSpeed) {
  VerletPoint p;
  p.setVelocity(3, 7);
  // The x speed of 3 is lost because the old x moves along with the new one; y keeps its 7.
  p.setPosX(5);
  p.update();
  EXPECT_EQ(p.x, 5);
  EXPECT_EQ(p.y, 7);
  p.stop();
  p.update();
  EXPECT_EQ(p.y, 7);
  // The first update after this covers 4, from 7 to 11, not 2.
  p.gravity(2);
  p.update();
  EXPECT_EQ(p.y, 11);
}

}  // namespace
