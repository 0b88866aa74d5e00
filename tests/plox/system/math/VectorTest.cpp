/*
 * Exercises the vector, matrix, vertex and oscillator maths on small inputs whose results can be
 * worked out by hand. Static vector operations write into a result argument, while instance
 * operations change the object they are called on. Tests of random functions install scripted
 * draws, which makes the outcome exact and also fixes the order in which draws are consumed.
 * Results that may carry rounding are compared within a small tolerance.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "plox/system/math/Matrix4.hpp"
#include "plox/system/math/SinCounter.hpp"
#include "plox/system/math/Vector2.hpp"
#include "plox/system/math/Vector3.hpp"
#include "plox/system/math/Vertex.hpp"
#include "plox/system/util/Random.hpp"

using plox::Matrix4;
using plox::Random;
using plox::SinCounter;
using plox::Vector2;
using plox::Vector3;
using plox::Vertex;

namespace {

constexpr double EPS = 1e-9;

// Takes Vertex and SinCounter objects as well. A mismatch is reported at these lines, not at the
// caller's, and does not end the test.
void expectNear(const Vector3& v, double x, double y, double z) {
  EXPECT_NEAR(v.x, x, EPS);
  EXPECT_NEAR(v.y, y, EPS);
  EXPECT_NEAR(v.z, z, EPS);
}

void expectNear(const Vector2& v, double x, double y) {
  EXPECT_NEAR(v.x, x, EPS);
  EXPECT_NEAR(v.y, y, EPS);
}

TEST(Vector, NormalizeAndLength) {
  Vector2 a(3, 4);
  EXPECT_EQ(a.length(), 5);
  a.normalize();
  expectNear(a, 0.6, 0.8);
  Vector3 z;
  // The zero vector has no direction; normalising must leave zeros instead of dividing by a length
  // of 0.
  z.normalize();
  expectNear(z, 0, 0, 0);
  EXPECT_EQ(z.length(), 0);
  Vector3 n(std::numeric_limits<double>::quiet_NaN(), 1, 2);
  n.normalize();  // a length that is not a number gives the zero vector
  EXPECT_TRUE(n.equal(Vector3::Zero));
  Vector3 b(2, 3, 6);
  // 4 + 9 + 36 = 49, so the length used below is 7.
  EXPECT_EQ(b.length2(), 49);
  b.normalize();
  expectNear(b, 2.0 / 7, 3.0 / 7, 6.0 / 7);
}

TEST(Vector, CrossProducts) {
  Vector3 out;
  Vector3::cross(Vector3::Right, Vector3::Up, out);
  EXPECT_TRUE(out.equal(Vector3::Forward));
  Vector3::cross(Vector3::Up, Vector3::Right, out);
  EXPECT_TRUE(out.equal(Vector3::Backward));
  // The result may be one of the operands.
  Vector3 a(1, 0, 0);
  // Needs the components computed before a is overwritten. If a.x were stored first it would
  // become 0, and z = a.x * 1 - a.y * 0 would come out as 0 instead of 1.
  Vector3::cross(a, Vector3::Up, a);
  expectNear(a, 0, 0, 1);
  Vector2 o;
  // The 2D form takes one operand and gives a perpendicular vector.
  Vector2::cross(Vector2(1, 0), o);
  expectNear(o, 0, -1);
}

TEST(Vector, MirrorReflectsAndNormalises) {
  Vector2 out;
  // v - 2(v·n)n: the dot product is -1, so (1, -1) becomes (1, 1), which is then scaled to unit
  // length.
  Vector2::mirror(Vector2(1, -1), Vector2(0, 1), out);
  expectNear(out, std::sqrt(0.5), std::sqrt(0.5));
  Vector3 o3;
  Vector3::mirror(Vector3(0, -2, 0), Vector3(0, 1, 0), o3);
  expectNear(o3, 0, 1, 0);
}

TEST(Vector, MinAndMaxOverAnyNumberOfVectors) {
  Vector3 out;
  // With negative components throughout, a maximum that started from 0 would fail here.
  Vector3::max(out, Vector3(-1, -2, -3), Vector3(-4, -5, -6));
  expectNear(out, -1, -2, -3);
  // Works per component: x comes from the third vector, y from the second and z from the first.
  Vector3::min(out, Vector3(1, 9, -3), Vector3(4, -5, 6), Vector3(0, 2, 2));
  expectNear(out, 0, -5, -3);
  double big = std::numeric_limits<double>::max();
  // With no vectors the result keeps the starting value of the search, the largest double for min
  // and its negative for max.
  Vector3::min(out);
  EXPECT_EQ(out.x, big);
  EXPECT_EQ(out.z, big);
  Vector3::max(out);
  EXPECT_EQ(out.y, -big);
}

TEST(Vector, StaticArithmeticWritesIntoTheResult) {
  Vector3 a(1, 2, 3), b(4, 5, 6), out;
  // Returning the result argument itself lets the calls below be passed straight to expectNear.
  EXPECT_EQ(&Vector3::add(a, b, out), &out);
  expectNear(out, 5, 7, 9);
  expectNear(Vector3::sub(a, b, out), -3, -3, -3);
  expectNear(Vector3::multiply(a, b, out), 4, 10, 18);
  expectNear(Vector3::scale(a, 2, out), 2, 4, 6);
  expectNear(Vector3::divide(a, 2, out), 0.5, 1, 1.5);
  expectNear(Vector3::negate(a, out), -1, -2, -3);
  expectNear(Vector3::abs(Vector3(-1, 2, -3), out), 1, 2, 3);
  EXPECT_EQ(Vector3::dot(a, b), 32);
  EXPECT_NEAR(Vector3::distance(a, b), std::sqrt(27.0), EPS);
  EXPECT_EQ(Vector3::distance2(a, b), 27);
  // Signed, first minus second: 1 - 4.
  EXPECT_EQ(Vector3::distanceX(a, b), -3);
  Vector3 sum(1, 1, 1);
  // Adds onto what sum already holds: x is 1 + 1 + 4 = 6.
  Vector3::adds(sum, a, b);
  expectNear(sum, 6, 8, 10);
  Vector3 p(2, -3, 4);
  Vector3::pow(p, 2);
  expectNear(p, 4, 9, 16);
  Vector3 s(0, 0, 0);
  // Moves a quarter of the way to the target: 0 + (10 - 0) * 0.25 = 2.5.
  Vector3::smooth(s, Vector3(10, -10, 4), 0.25);
  expectNear(s, 2.5, -2.5, 1);
  Vector2 v2;
  expectNear(Vector2::add(Vector2(1, 2), Vector2(3, 4), v2), 4, 6);
  EXPECT_EQ(Vector2::dot(Vector2(1, 2), Vector2(3, 4)), 11);
  EXPECT_EQ(Vector2::distance(Vector2(0, 0), Vector2(3, 4)), 5);
}

TEST(Vector, InstanceOperationsWorkInPlace) {
  Vector3 v(1, -2, 3);
  v.add(Vector3(1, 1, 1));
  // After the addition v is (2, -1, 4), which doubles to (4, -2, 8).
  v.scalar(2);
  expectNear(v, 4, -2, 8);
  // Per component: 5 beats 4, -2 beats -3 and 8 beats 0.
  v.fmax(Vector3(5, -3, 0));
  expectNear(v, 5, -2, 8);
  v.fmin(Vector3(0, 0, 0));
  expectNear(v, 0, -2, 0);
  v.negate();
  expectNear(v, 0, 2, 0);
  Vector3 c = v.clone();
  c.x = 9;
  EXPECT_EQ(v.x, 0);
  struct Plain {
    double x, y, z;
  } plain{7, 8, 9};
  // copy accepts a plain struct with x, y and z members, not just a vector.
  v.copy(plain);
  expectNear(v, 7, 8, 9);
  EXPECT_EQ(Vector3(1, 2.5, -3).toString(), "Vector3 x:1, y:2.5, z:-3");
  EXPECT_EQ(Vector2(0.1, 2).toString(), "Vector2 x:0.1, y:2");
  Vector3 r(2.5, -2.5, 0.4);
  // Halves go towards positive infinity: 2.5 becomes 3 but -2.5 becomes -2, where std::round would
  // give -3.
  r.round();
  expectNear(r, 3, -2, 0);
  Vector3 s;
  s.sin(Vector3(M_PI / 2, 0, -M_PI / 2));
  expectNear(s, 1, 0, -1);
  Vertex vx = Vector3(1, 2, 3).toVertex();
  expectNear(vx, 1, 2, 3);
  Vector2 flat = Vector3(1, 2, 3).toVector2();
  expectNear(flat, 1, 2);
}

TEST(Vector, TransformByMatrix) {
  // The quarter turn takes (1, 0) to (0, 1). The fields m30, m31 and m32 set below hold the
  // translation.
  Matrix4 m = Matrix4::rotateZ(M_PI / 2);
  m.m30 = 10;
  m.m31 = 20;
  m.m32 = 30;
  Vector3 v(1, 0, 5);
  // Rotation gives (0, 1, 5), then the translation (10, 20, 30) is added.
  v.transform(m);
  expectNear(v, 10, 21, 35);
  Vector3 w(1, 0, 5);
  // transform3 applies the rotation and leaves the translation out, as directions need.
  w.transform3(m);
  expectNear(w, 0, 1, 5);
  Vector2 v2(1, 0);
  v2.transform(m);
  expectNear(v2, 10, 21);
  Vector2 w2(0, 1);
  w2.transform3(m);
  expectNear(w2, -1, 0);
  Vector3 p;
  p.position(1, 0, 0, Matrix4::translate(1, 2, 3));
  expectNear(p, 2, 2, 3);
  // Without a matrix the values are stored directly, and the omitted z replaces the old 3 with 0.
  p.position(4, 5);
  expectNear(p, 4, 5, 0);
}

TEST(Vector, IntersectionOfLinesAndSegments) {
  using P = runtime::Point;
  auto hit = Vector2::intersection(P(0, 0), P(2, 2), P(0, 2), P(2, 0));
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->x, 1, EPS);
  EXPECT_NEAR(hit->y, 1, EPS);
  // The two lines meet at x = 2, but the first segment ends at x = 1, so there is no hit.
  EXPECT_FALSE(Vector2::intersection(P(0, 0), P(1, 0), P(2, -1), P(2, 1)));
  // A last argument of false extends both segments to endless lines, so the point at x = 2 counts.
  auto line = Vector2::intersection(P(0, 0), P(1, 0), P(2, -1), P(2, 1), false);
  ASSERT_TRUE(line);
  EXPECT_NEAR(line->x, 2, EPS);
  EXPECT_NEAR(line->y, 0, EPS);
  EXPECT_FALSE(Vector2::intersection(P(0, 0), P(1, 1), P(0, 1), P(1, 2), false));  // parallel
  EXPECT_FALSE(Vector2::intersection(P(0, 0), P(1, 1), P(2, 2), P(3, 3), false));  // coincident
  // A crossing exactly at an end point counts.
  auto end = Vector2::intersection(P(0, 0), P(2, 0), P(2, -1), P(2, 1));
  ASSERT_TRUE(end);
  EXPECT_NEAR(end->x, 2, EPS);
  // Vectors serve as points too.
  EXPECT_TRUE(Vector2::intersection(Vector2(0, 0), Vector2(2, 2), Vector2(0, 2), Vector2(2, 0)));
}

TEST(Vector, SegmentAgainstCircle) {
  using P = runtime::Point;
  // The radius defaults to 1, hence the crossings at x = -1 and x = 1.
  auto through = Vector2::lineIntersectCircle(P(-2, 0), P(2, 0), P(0, 0));
  EXPECT_TRUE(through.intersects);
  EXPECT_TRUE(through.hit);
  EXPECT_FALSE(through.inside);
  ASSERT_TRUE(through.enter && through.exit);
  EXPECT_NEAR(through.enter->x, -1, EPS);
  EXPECT_NEAR(through.exit->x, 1, EPS);
  EXPECT_NEAR(through.exit->y, 0, EPS);

  // Both ends lie within the circle. That counts as a hit, but the edge is not crossed, so
  // intersects is false and there are no points.
  auto inside = Vector2::lineIntersectCircle(P(-0.5, 0), P(0.5, 0), P(0, 0));
  EXPECT_TRUE(inside.inside);
  EXPECT_TRUE(inside.hit);
  EXPECT_FALSE(inside.intersects);
  EXPECT_FALSE(inside.enter || inside.exit);

  // A line that touches the circle at a single point is reported as a miss, with the tangent flag
  // false too.
  auto tangent = Vector2::lineIntersectCircle(P(-2, 1), P(2, 1), P(0, 0));
  EXPECT_FALSE(tangent.inside || tangent.tangent || tangent.intersects || tangent.hit);
  EXPECT_FALSE(tangent.enter || tangent.exit);

  // The endless line would cross the circle; the segment stops at x = -3, before the edge at x =
  // -1.
  auto before = Vector2::lineIntersectCircle(P(-5, 0), P(-3, 0), P(0, 0));
  EXPECT_FALSE(before.hit || before.inside);

  // Starting inside: only the exit point.
  auto leaving = Vector2::lineIntersectCircle(P(0, 0), P(0, 4), P(0, 0), 2);
  EXPECT_TRUE(leaving.intersects);
  EXPECT_FALSE(leaving.enter);
  ASSERT_TRUE(leaving.exit);
  EXPECT_NEAR(leaving.exit->y, 2, EPS);

  auto point = Vector2::lineIntersectCircle(P(0, 0), P(0, 0), P(0, 0));
  EXPECT_FALSE(point.hit || point.inside);  // a segment of length 0 never meets a circle

  // The centre away from the origin.
  auto shifted = Vector2::lineIntersectCircle(P(5, 10), P(15, 10), P(10, 10), 3);
  ASSERT_TRUE(shifted.enter && shifted.exit);
  EXPECT_NEAR(shifted.enter->x, 7, EPS);
  EXPECT_NEAR(shifted.exit->x, 13, EPS);
}

TEST(Vector, ToVector3ReusesOneObject) {
  Vector2 v(1, 2);
  // Returns a reference to an object kept for this vector and refilled by a later call, so first
  // shows (5, 6, 0) after the second call. Copy the result to keep its values.
  Vector3& first = v.toVector3();
  v.set(5, 6);
  Vector3& second = v.toVector3();
  EXPECT_EQ(&first, &second);
  expectNear(first, 5, 6, 0);
  Vector2 copy = v;  // a copy has its own
  EXPECT_NE(&copy.toVector3(), &first);
}

TEST(Vector, RandomFillsFromTheDraws) {
  Random::ScriptedDraws draws({0.0, 0.5, 0.25, 0.75, 0.5, 1.0 - 1e-12});
  Vector2 unit = Vector2::randomUnit();  // (0, 0.5) normalised
  expectNear(unit, 0, 1);
  Vector3 out;
  Vector3::random(out);  // (−0.25, 0.25, 0) normalised
  expectNear(out, -std::sqrt(0.5), std::sqrt(0.5), 0);
  // Takes over from the first script. Its single value serves the draws below, so a range yields
  // its midpoint.
  Random::ScriptedDraws more({0.5});
  Vector2 r;
  r.random(0, 10, -4, 4);
  expectNear(r, 5, 0);
  Vector3 v;
  // The bounds may come in falling order, 20 to 10 gives 15, and equal bounds give that bound.
  v.random(0, 10, 20, 10, 1, 1);
  expectNear(v, 5, 15, 1);
  v.randomVal(4);
  expectNear(v, 2, 2, 2);
  v.spectrum(Vector3(2, 4, 6));  // draw 0.5: the middle of every spread
  expectNear(v, 0, 0, 0);
  v.set(1, 1, 1);
  // Adds the spread to the current values, where spectrum replaces them: 1 + 0 stays 1.
  v.addSpectrum(Vector3(2, 2, 2));
  expectNear(v, 1, 1, 1);
  v.spectrumVal(3);
  expectNear(v, 0, 0, 0);
}

TEST(Vertex, CloneCopiesAllButTrans) {
  Vertex v(1, 2, 3);
  EXPECT_TRUE(std::isnan(v.px));
  v.normal.set(0, 1, 0);
  v.nx = 4;
  v.px = 5;
  v.pw = 6;
  v.trans.set(7, 7, 7);
  Vertex c = v.clone();
  expectNear(c, 1, 2, 3);
  expectNear(c.normal, 0, 1, 0);
  EXPECT_EQ(c.nx, 4);
  EXPECT_EQ(c.px, 5);
  EXPECT_EQ(c.pw, 6);
  // py was not set, and its NaN survives the copy. NaN differs from itself, so isnan is needed
  // rather than a comparison.
  EXPECT_TRUE(std::isnan(c.py));
  expectNear(c.trans, 0, 0, 0);
  // The copy owns its normal, so changing it must leave the source alone.
  c.normal.x = 9;
  EXPECT_EQ(v.normal.x, 0);
}

TEST(SinCounter, OscillatesWithinItsMultipliers) {
  // The constructor draws random values, so the bounds are checked over twenty objects.
  for (int round = 0; round < 20; ++round) {
    SinCounter s(0.3, 40);
    for (double m : {s.multiplier.x, s.multiplier.y, s.multiplier.z}) {
      EXPECT_GT(m, 1);
      EXPECT_LE(m, 40);
    }
    for (double c : {s.counter.x, s.counter.y, s.counter.z}) {
      EXPECT_GT(c, 0);
      EXPECT_LE(c, 100);
    }
    for (int i = 0; i < 10; ++i) {
      s.increment();
      // A sine lies within -1 and 1, so the multiplier bounds the value.
      EXPECT_LE(std::fabs(s.x), s.multiplier.x);
      EXPECT_LE(std::fabs(s.y), s.multiplier.y);
      EXPECT_LE(std::fabs(s.z), s.multiplier.z);
    }
  }
}

TEST(SinCounter, DrawsPhasesThenSpeedsThenAmplitudes) {
  // Nine draws, three for each group. The counters run from 100 down to 0, so a draw of 0.5 gives
  // 50, 0.25 gives 75 and 0.0 gives 100. Speeds are 0.21 - 0.5 * 0.20 = 0.11, and a draw of 0.0
  // gives the full amplitude 51.
  Random::ScriptedDraws draws({0.5, 0.25, 0.0, 0.5, 0.5, 0.5, 0.0, 0.0, 0.0});
  SinCounter s(0.21, 51);
  expectNear(s.counter, 50, 75, 100);
  expectNear(s.incremental, 0.11, 0.11, 0.11);  // range(0.21, 0.01)
  expectNear(s.multiplier, 51, 51, 51);
  s.set(1, 2, 3);
  s.reset();  // the values stay; new speeds and amplitudes
  expectNear(s, 1, 2, 3);
  Vector3& asBase = s;
  asBase.reset();  // the derived hook runs: the values still stay
  expectNear(s, 1, 2, 3);
  // Taken before the call because increment moves the counter first and then takes the sine of the
  // new phase.
  const double phase = s.counter.x + s.incremental.x;
  s.increment();
  EXPECT_NEAR(s.counter.x, phase, EPS);
  EXPECT_NEAR(s.x, std::sin(phase) * s.multiplier.x, EPS);
}

}  // namespace
