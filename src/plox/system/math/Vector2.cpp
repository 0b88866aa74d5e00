/*
 * Does plane vector arithmetic in two forms: static functions write to a given result, instance
 * functions change the vector itself. The new components are worked out before any is stored, so
 * the result may also be an operand. Crossings of lines and circles are solved as equations on
 * plain coordinates and come back as points in the caller's space.
 */
#include "plox/system/math/Vector2.hpp"

#include <cmath>

#include "plox/system/math/Matrix4.hpp"
#include "plox/system/util/MathUtil.hpp"
#include "plox/system/util/Random.hpp"

namespace plox {

const Vector2 Vector2::Zero(0, 0);
const Vector2 Vector2::Up(0, 1);
const Vector2 Vector2::Down(0, -1);
const Vector2 Vector2::Right(1, 0);
const Vector2 Vector2::Left(-1, 0);

Vector2& Vector2::sub(const Vector2& a, const Vector2& b, Vector2& out) {
  out.set(a.x - b.x, a.y - b.y);
  return out;
}

Vector2& Vector2::add(const Vector2& a, const Vector2& b, Vector2& out) {
  out.set(a.x + b.x, a.y + b.y);
  return out;
}

Vector2& Vector2::scale(const Vector2& a, double k, Vector2& out) {
  out.set(a.x * k, a.y * k);
  return out;
}

// A k of 0 is not caught here and gives infinities or NaN; normalize tests the length before it
// divides.
Vector2& Vector2::divide(const Vector2& a, double k, Vector2& out) {
  out.set(a.x / k, a.y / k);
  return out;
}

Vector2& Vector2::multiply(const Vector2& a, const Vector2& b, Vector2& out) {
  out.set(a.x * b.x, a.y * b.y);
  return out;
}

Vector2& Vector2::cross(const Vector2& a, Vector2& out) {
  out.set(a.y, -a.x);
  return out;
}

double Vector2::dot(const Vector2& a, const Vector2& b) { return a.x * b.x + a.y * b.y; }

Vector2& Vector2::abs(const Vector2& a, Vector2& out) {
  out.set(std::fabs(a.x), std::fabs(a.y));
  return out;
}

Vector2& Vector2::negate(const Vector2& a, Vector2& out) {
  out.set(-a.x, -a.y);
  return out;
}

// Computes v − 2(v·n)n, which is a reflection only if n has length 1. For v = (1, −1) and n = (0,
// 1), d is −2 and the sum is (1, 1), stored as about (0.707, 0.707), so the length of v is lost.
Vector2& Vector2::mirror(const Vector2& v, const Vector2& n, Vector2& out) {
  double d = 2 * dot(v, n);
  out.set(v.x - n.x * d, v.y - n.y * d);
  out.normalize();
  return out;
}

double Vector2::distance(const Vector2& a, const Vector2& b) { return std::sqrt(distance2(a, b)); }

double Vector2::distance2(const Vector2& a, const Vector2& b) {
  double dx = a.x - b.x, dy = a.y - b.y;
  return dx * dx + dy * dy;
}

void Vector2::pow(Vector2& v, int p) {
  v.x = std::pow(v.x, p);
  v.y = std::pow(v.y, p);
}

// If both draws are 0 the result is the zero vector, not a unit one.
Vector2 Vector2::randomUnit() {
  double ax = Random::draw();
  double ay = Random::draw();
  Vector2 v(ax, ay);
  v.normalize();
  return v;
}

bool Vector2::equal(const Vector2& a, const Vector2& b) { return a.x == b.x && a.y == b.y; }

std::optional<runtime::Point> Vector2::intersectionOf(double x1, double y1, double x2, double y2,
                                                      double x3, double y3, double x4, double y4,
                                                      bool segmentsOnly) {
  // Each line is written as a·x + b·y + c = 0 and the pair is solved by determinants. For
  // (0,0)–(2,2) and (0,2)–(2,0), den is −8 and the crossing is (1, 1).
  double a1 = y2 - y1, b1 = x1 - x2, c1 = x2 * y1 - x1 * y2;
  double a2 = y4 - y3, b2 = x3 - x4, c2 = x4 * y3 - x3 * y4;
  double den = a1 * b2 - a2 * b1;
  // den is 0 for parallel or coinciding lines and also when one pair of points is the same point.
  // The test is exact, so nearly parallel lines still give a point, possibly very far away.
  if (den == 0 || std::isnan(den)) return std::nullopt;
  runtime::Point p((b1 * c2 - b2 * c1) / den, (a2 * c1 - a1 * c2) / den);
  if (segmentsOnly) {
    auto d2 = [&](double ax, double ay) {
      double dx = p.x - ax, dy = p.y - ay;
      return dx * dx + dy * dy;
    };
    double len12 = (x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1);
    double len34 = (x4 - x3) * (x4 - x3) + (y4 - y3) * (y4 - y3);
    // p already lies on both lines, so it is within a segment when neither end is farther away
    // than the segment is long. Comparing squares avoids the roots, and an end point itself counts
    // as inside.
    if (d2(x2, y2) > len12 || d2(x1, y1) > len12) return std::nullopt;
    if (d2(x4, y4) > len34 || d2(x3, y3) > len34) return std::nullopt;
  }
  return p;
}

Vector2::CircleIntersection Vector2::circleOf(double ax, double ay, double bx, double by, double cx,
                                              double cy, double r) {
  CircleIntersection out;
  double dx = bx - ax, dy = by - ay;
  // Puts the point a + u(b − a) into the circle's equation, which gives a quadratic in u, with 0
  // at the start of the segment and 1 at its end. From (−2, 0) to (2, 0) with a unit circle at the
  // origin, a = 16, b = −16 and c = 3, so u is 0.25 and 0.75.
  double a = dx * dx + dy * dy;
  double b = 2 * (dx * (ax - cx) + dy * (ay - cy));
  double c = cx * cx + cy * cy + ax * ax + ay * ay - 2 * (cx * ax + cy * ay) - r * r;
  double disc = b * b - 4 * a * c;
  // Also refuses a segment of length 0 (disc is 0) and NaN.
  if (!(disc > 0)) return out;
  double root = std::sqrt(disc);
  double u1 = (-b + root) / (2 * a);  // where the line leaves the circle
  double u2 = (-b - root) / (2 * a);  // where it enters
  auto within = [](double u) { return u >= 0 && u <= 1; };
  // Both crossings lie off the segment. If they are on the same side the segment misses the
  // circle; if one is before the start and the other past the end, the segment is wholly inside,
  // which counts as a hit but not as an intersection.
  if (!within(u1) && !within(u2)) {
    if ((u1 < 0 && u2 < 0) || (u1 > 1 && u2 > 1)) return out;
    out.inside = true;
    out.hit = true;
    return out;
  }
  // One of the two may stay empty: a segment that starts inside the circle has only an exit.
  if (within(u2)) out.enter = runtime::Point(ax + u2 * dx, ay + u2 * dy);
  if (within(u1)) out.exit = runtime::Point(ax + u1 * dx, ay + u1 * dy);
  out.intersects = true;
  out.hit = true;
  return out;
}

void Vector2::set(double ax, double ay) {
  x = ax;
  y = ay;
}

void Vector2::zero() { set(0, 0); }
void Vector2::sub(const Vector2& v) { set(x - v.x, y - v.y); }
void Vector2::add(const Vector2& v) { set(x + v.x, y + v.y); }
void Vector2::multiply(const Vector2& v) { set(x * v.x, y * v.y); }
void Vector2::scalar(double k) { set(x * k, y * k); }
void Vector2::divide(double k) { set(x / k, y / k); }
void Vector2::negate() { set(-x, -y); }
void Vector2::abs() { set(std::fabs(x), std::fabs(y)); }
double Vector2::dot(const Vector2& v) const { return dot(*this, v); }

double Vector2::length() const {
  if (x == 0 && y == 0) return 0;
  return std::sqrt(length2());
}

double Vector2::length2() const { return x * x + y * y; }

// A zero vector, or one whose length is NaN, becomes (0, 0), because neither passes l > 0.
void Vector2::normalize() {
  double l = length();
  if (l > 0) {
    divide(l);
  } else {
    zero();
  }
}

Vector2 Vector2::clone() const { return Vector2(x, y); }
void Vector2::fmax(const Vector2& v) { set(std::fmax(x, v.x), std::fmax(y, v.y)); }
void Vector2::fmin(const Vector2& v) { set(std::fmin(x, v.x), std::fmin(y, v.y)); }
bool Vector2::equal(const Vector2& v) const { return equal(*this, v); }
void Vector2::copy(const Vector2& v) { set(v.x, v.y); }

// Works as a row vector with z = 0, so the third row of m plays no part. The old x is kept because
// the second line still needs it.
void Vector2::transform(const Matrix4& m) {
  double ax = x, ay = y;
  x = ax * m.m00 + ay * m.m10 + m.m30;
  y = ax * m.m01 + ay * m.m11 + m.m31;
}

// Leaves out m30 and m31, so a direction turns and scales without being shifted.
void Vector2::transform3(const Matrix4& m) {
  double ax = x, ay = y;
  x = ax * m.m00 + ay * m.m10;
  y = ax * m.m01 + ay * m.m11;
}

std::string Vector2::toString() const {
  return "Vector2 x:" + MathUtil::toText(x) + ", y:" + MathUtil::toText(y);
}

void Vector2::random(double minX, double maxX, double minY, double maxY) {
  x = MathUtil::random(minX, maxX);
  y = MathUtil::random(minY, maxY);
}

// The reference points into this vector, so it must not outlive it, and the next call overwrites
// what it shows.
Vector3& Vector2::toVector3() {
  v3_.set(x, y, 0);
  return v3_;
}

}  // namespace plox
