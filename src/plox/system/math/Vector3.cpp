/*
 * Does vector arithmetic in space, writing to a given result or changing the vector itself, with
 * new components computed before the old ones are replaced. Matrix transforms treat the vector as
 * a row, and the random fills take their draws in the order x, y, z. Types that derive from it can
 * replace reset, while zero and set keep their plain meaning.
 */
#include "plox/system/math/Vector3.hpp"

#include <cmath>
#include <limits>

#include "plox/system/math/Matrix4.hpp"
#include "plox/system/math/Vector2.hpp"
#include "plox/system/math/Vertex.hpp"
#include "plox/system/util/MathUtil.hpp"
#include "plox/system/util/Random.hpp"

namespace plox {

const Vector3 Vector3::Zero(0, 0, 0);
const Vector3 Vector3::Up(0, 1, 0);
const Vector3 Vector3::Down(0, -1, 0);
const Vector3 Vector3::Right(1, 0, 0);
const Vector3 Vector3::Left(-1, 0, 0);
const Vector3 Vector3::Forward(0, 0, 1);
const Vector3 Vector3::Backward(0, 0, -1);

Vector3& Vector3::sub(const Vector3& a, const Vector3& b, Vector3& out) {
  out.set(a.x - b.x, a.y - b.y, a.z - b.z);
  return out;
}

Vector3& Vector3::add(const Vector3& a, const Vector3& b, Vector3& out) {
  out.set(a.x + b.x, a.y + b.y, a.z + b.z);
  return out;
}

Vector3& Vector3::scale(const Vector3& a, double k, Vector3& out) {
  out.set(a.x * k, a.y * k, a.z * k);
  return out;
}

Vector3& Vector3::divide(const Vector3& a, double k, Vector3& out) {
  out.set(a.x / k, a.y / k, a.z / k);
  return out;
}

Vector3& Vector3::multiply(const Vector3& a, const Vector3& b, Vector3& out) {
  out.set(a.x * b.x, a.y * b.y, a.z * b.z);
  return out;
}

Vector3& Vector3::cross(const Vector3& a, const Vector3& b, Vector3& out) {
  // Read everything first: out may be a or b.
  out.set(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
  return out;
}

double Vector3::dot(const Vector3& a, const Vector3& b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}

Vector3& Vector3::abs(const Vector3& a, Vector3& out) {
  out.set(std::fabs(a.x), std::fabs(a.y), std::fabs(a.z));
  return out;
}

Vector3& Vector3::negate(const Vector3& a, Vector3& out) {
  out.set(-a.x, -a.y, -a.z);
  return out;
}

// n must have length 1 for a true reflection, and the result is a direction without the length of
// v. d is taken before out is written, so out may be v or n. For v = (1, −1, 0) and n = (0, 1, 0)
// the result points along (1, 1, 0).
Vector3& Vector3::mirror(const Vector3& v, const Vector3& n, Vector3& out) {
  double d = 2 * dot(v, n);
  out.set(v.x - n.x * d, v.y - n.y * d, v.z - n.z * d);
  out.normalize();
  return out;
}

double Vector3::distance(const Vector3& a, const Vector3& b) { return std::sqrt(distance2(a, b)); }

double Vector3::distance2(const Vector3& a, const Vector3& b) {
  double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return dx * dx + dy * dy + dz * dz;
}

void Vector3::pow(Vector3& v, int p) {
  v.x = std::pow(v.x, p);
  v.y = std::pow(v.y, p);
  v.z = std::pow(v.z, p);
}

// Taking 0.5 off lets a component be negative. The draws go into locals first because C++ leaves
// the order of function arguments open, and the same sequence of draws must fill x, y and z alike
// everywhere.
Vector3& Vector3::random(Vector3& out) {
  double ax = Random::draw() - 0.5;
  double ay = Random::draw() - 0.5;
  double az = Random::draw() - 0.5;
  out.set(ax, ay, az);
  out.normalize();
  return out;
}

// Gathers into locals, so out may be one of the vectors compared. An empty list leaves the
// starting value in every component, and std::fmin passes over a NaN when the other operand is a
// number.
void Vector3::minOf(Vector3& out, std::initializer_list<const Vector3*> vectors) {
  double big = std::numeric_limits<double>::max();
  double ax = big, ay = big, az = big;
  for (const Vector3* v : vectors) {
    ax = std::fmin(ax, v->x);
    ay = std::fmin(ay, v->y);
    az = std::fmin(az, v->z);
  }
  out.set(ax, ay, az);
}

void Vector3::maxOf(Vector3& out, std::initializer_list<const Vector3*> vectors) {
  // The negated maximum is needed because numeric_limits<double>::min() is the smallest positive
  // normal value, which would beat every negative component.
  double big = -std::numeric_limits<double>::max();
  double ax = big, ay = big, az = big;
  for (const Vector3* v : vectors) {
    ax = std::fmax(ax, v->x);
    ay = std::fmax(ay, v->y);
    az = std::fmax(az, v->z);
  }
  out.set(ax, ay, az);
}

// With f = 0.25, an x of 0 moves towards 10 as 2.5, then 4.375: each call covers the same share of
// what is left. An f of 1 goes to b, up to rounding, and an f above 1 overshoots.
void Vector3::smooth(Vector3& a, const Vector3& b, double f) {
  a.x += (b.x - a.x) * f;
  a.y += (b.y - a.y) * f;
  a.z += (b.z - a.z) * f;
}

// Compares exactly, without a tolerance; a NaN component makes even a vector compared with itself
// unequal.
bool Vector3::equal(const Vector3& a, const Vector3& b) {
  return a.x == b.x && a.y == b.y && a.z == b.z;
}

void Vector3::set(double ax, double ay, double az) {
  x = ax;
  y = ay;
  z = az;
}

void Vector3::zero() { set(0, 0, 0); }

// Virtual, unlike zero. normalize calls zero, so normalising a derived object does not set off its
// own reset.
void Vector3::reset() { set(0, 0, 0); }

void Vector3::sub(const Vector3& v) { set(x - v.x, y - v.y, z - v.z); }
void Vector3::add(const Vector3& v) { set(x + v.x, y + v.y, z + v.z); }
void Vector3::multiply(const Vector3& v) { set(x * v.x, y * v.y, z * v.z); }
void Vector3::scalar(double k) { set(x * k, y * k, z * k); }
void Vector3::divide(double k) { set(x / k, y / k, z / k); }
void Vector3::negate() { set(-x, -y, -z); }
void Vector3::abs() { set(std::fabs(x), std::fabs(y), std::fabs(z)); }
double Vector3::dot(const Vector3& v) const { return dot(*this, v); }

double Vector3::length() const {
  if (x == 0 && y == 0 && z == 0) return 0;
  return std::sqrt(length2());
}

double Vector3::length2() const { return x * x + y * y + z * z; }

// (3, 0, 4) has length 5 and becomes (0.6, 0, 0.8). A length of 0 or NaN fails the test and gives
// the zero vector instead of a division.
void Vector3::normalize() {
  double l = length();
  if (l > 0) {
    divide(l);
  } else {
    zero();
  }
}

// Returns a plain Vector3 even when called on a derived object; Vertex has its own clone that
// keeps its further fields.
Vector3 Vector3::clone() const { return Vector3(x, y, z); }

void Vector3::fmax(const Vector3& v) {
  set(std::fmax(x, v.x), std::fmax(y, v.y), std::fmax(z, v.z));
}
void Vector3::fmin(const Vector3& v) {
  set(std::fmin(x, v.x), std::fmin(y, v.y), std::fmin(z, v.z));
}
bool Vector3::equal(const Vector3& v) const { return equal(*this, v); }

// All three old components are kept first, since each result needs them all. The fourth column of
// m is not read and there is no division by w, so m should be affine. With no rotation or scale
// and m30 = 5, (1, 2, 3) becomes x = 6.
void Vector3::transform(const Matrix4& m) {
  double ax = x, ay = y, az = z;
  x = ax * m.m00 + ay * m.m10 + az * m.m20 + m.m30;
  y = ax * m.m01 + ay * m.m11 + az * m.m21 + m.m31;
  z = ax * m.m02 + ay * m.m12 + az * m.m22 + m.m32;
}

// For directions and offsets, which must not move with the matrix's position.
void Vector3::transform3(const Matrix4& m) {
  double ax = x, ay = y, az = z;
  x = ax * m.m00 + ay * m.m10 + az * m.m20;
  y = ax * m.m01 + ay * m.m11 + az * m.m21;
  z = ax * m.m02 + ay * m.m12 + az * m.m22;
}

std::string Vector3::toString() const {
  return "Vector3 x:" + MathUtil::toText(x) + ", y:" + MathUtil::toText(y) +
         ", z:" + MathUtil::toText(z);
}

void Vector3::random(double x1, double x2, double y1, double y2, double z1, double z2) {
  x = Random::range(x1, x2);
  y = Random::range(y1, y2);
  z = Random::range(z1, z2);
}

// Calls range once for each axis, so the components are not one shared number.
void Vector3::randomVal(double a, double b) {
  x = Random::range(a, b);
  y = Random::range(a, b);
  z = Random::range(a, b);
}

void Vector3::spectrum(const Vector3& v) {
  x = Random::spectrum(v.x);
  y = Random::spectrum(v.y);
  z = Random::spectrum(v.z);
}

// Adds to the present components, where spectrum replaces them.
void Vector3::addSpectrum(const Vector3& v) {
  x += Random::spectrum(v.x);
  y += Random::spectrum(v.y);
  z += Random::spectrum(v.z);
}

void Vector3::spectrumVal(double k) {
  x = Random::spectrum(k);
  y = Random::spectrum(k);
  z = Random::spectrum(k);
}

void Vector3::randomize(double k) { spectrumVal(k); }

void Vector3::round() { set(MathUtil::round(x), MathUtil::round(y), MathUtil::round(z)); }

// Takes the sines of v's components, as angles in radians; this vector's old values play no part.
void Vector3::sin(const Vector3& v) { set(std::sin(v.x), std::sin(v.y), std::sin(v.z)); }

void Vector3::position(double ax, double ay, double az) { set(ax, ay, az); }

// The coordinates are given in m's own space and must be stored before transform, which works on
// the current components and includes the translation.
void Vector3::position(double ax, double ay, double az, const Matrix4& m) {
  set(ax, ay, az);
  transform(m);
}

// Carries over the position alone: the normal starts at zero and the projected values at NaN.
Vertex Vector3::toVertex() const { return Vertex(x, y, z); }

Vector2 Vector3::toVector2() const { return Vector2(x, y); }

}  // namespace plox
