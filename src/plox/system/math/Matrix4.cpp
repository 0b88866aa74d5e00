/*
 * Builds, multiplies, inverts and blends affine transforms for row vectors, so in a × b the
 * transform a acts first. The static functions do the arithmetic and write into a matrix the
 * caller passes; the member products pass this as both input and output, which works because the
 * operands are read into locals before anything is written. Both inverses rest on det3 and one
 * threshold, and a refused input is not reported to the caller.
 */
#include "plox/system/math/Matrix4.hpp"

#include <cmath>
#include <numbers>

namespace plox {

namespace {

// A uniform scale enters the determinant cubed: 0.2 gives 0.008 and is inverted, while 0.05 gives
// 0.000125 and is refused although an inverse exists.
constexpr double MIN_DETERMINANT = 0.001;

double det3(const Matrix4& a) {
  return a.m00 * (a.m11 * a.m22 - a.m12 * a.m21) - a.m01 * (a.m10 * a.m22 - a.m12 * a.m20) +
         a.m02 * (a.m10 * a.m21 - a.m11 * a.m20);
}

}  // namespace

const Matrix4 Matrix4::Identity(true);

// Without the flag the matrix stays all zero, m33 included.
Matrix4::Matrix4(bool makeIdentity) {
  if (makeIdentity) m00 = m11 = m22 = m33 = 1;
}

Matrix4::Matrix4(const Matrix4& o) { *this = o; }

Matrix4& Matrix4::operator=(const Matrix4& o) {
  // The row vectors belong to each matrix and are not copied.
  m00 = o.m00, m01 = o.m01, m02 = o.m02, m03 = o.m03;
  m10 = o.m10, m11 = o.m11, m12 = o.m12, m13 = o.m13;
  m20 = o.m20, m21 = o.m21, m22 = o.m22, m23 = o.m23;
  m30 = o.m30, m31 = o.m31, m32 = o.m32, m33 = o.m33;
  return *this;
}

void Matrix4::zero() {
  m00 = m01 = m02 = m03 = 0;
  m10 = m11 = m12 = m13 = 0;
  m20 = m21 = m22 = m23 = 0;
  m30 = m31 = m32 = m33 = 0;
}

void Matrix4::identity() {
  zero();
  m00 = m11 = m22 = m33 = 1;
}

void Matrix4::identity3() {
  m00 = 1, m01 = 0, m02 = 0, m03 = 0;
  m10 = 0, m11 = 1, m12 = 0, m13 = 0;
  m20 = 0, m21 = 0, m22 = 1, m23 = 0;
  m33 = 1;
}

// The reference is to a member that the next call refills, so a kept one changes with it, and
// writing to it does not change the matrix. The other row getters work the same way.
Vector3& Matrix4::right() const {
  right_.set(m00, m01, m02);
  return right_;
}

Vector3& Matrix4::up() const {
  up_.set(m10, m11, m12);
  return up_;
}

Vector3& Matrix4::dir() const {
  dir_.set(m20, m21, m22);
  return dir_;
}

Vector3& Matrix4::pos() const {
  pos_.set(m30, m31, m32);
  return pos_;
}

void Matrix4::pos(const Vector3& v) {
  m30 = v.x;
  m31 = v.y;
  m32 = v.z;
}

void Matrix4::copy(const Matrix4& m) {
  copy3(m);
  m30 = m.m30, m31 = m.m31, m32 = m.m32;
}

void Matrix4::copy3(const Matrix4& m) {
  m00 = m.m00, m01 = m.m01, m02 = m.m02;
  m10 = m.m10, m11 = m.m11, m12 = m.m12;
  m20 = m.m20, m21 = m.m21, m22 = m.m22;
}

void Matrix4::product(const Matrix4& m) { product(*this, m, *this); }

void Matrix4::product3(const Matrix4& m) { product3(*this, m, *this); }

// Resets the whole matrix first, translation included, so this sets a rotation instead of adding
// one. At a = π/2 row 1 becomes (0, 0, 1): y turns onto z.
Matrix4& Matrix4::rotX(double a) {
  identity();
  double c = std::cos(a), s = std::sin(a);
  m11 = c, m12 = s, m21 = -s, m22 = c;
  return *this;
}

Matrix4& Matrix4::rotY(double a) {
  identity();
  double c = std::cos(a), s = std::sin(a);
  m00 = c, m20 = s, m02 = -s, m22 = c;
  return *this;
}

Matrix4& Matrix4::rotZ(double a) {
  identity();
  double c = std::cos(a), s = std::sin(a);
  m00 = c, m01 = s, m10 = -s, m11 = c;
  return *this;
}

// Order matters: translate(1, 0, 0) × rotateZ(π/2) moves first and then turns, giving the
// translation (0, 1, 0), while the reverse order keeps (1, 0, 0).
Matrix4& Matrix4::product(const Matrix4& a, const Matrix4& b, Matrix4& out) {
  // Scratch copies first, so out may be a or b.
  const double A[4][4] = {{a.m00, a.m01, a.m02, a.m03},
                          {a.m10, a.m11, a.m12, a.m13},
                          {a.m20, a.m21, a.m22, a.m23},
                          {a.m30, a.m31, a.m32, 1}};
  const double B[4][4] = {{b.m00, b.m01, b.m02, b.m03},
                          {b.m10, b.m11, b.m12, b.m13},
                          {b.m20, b.m21, b.m22, b.m23},
                          {b.m30, b.m31, b.m32, 1}};
  double R[4][4];
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      R[r][c] = A[r][0] * B[0][c] + A[r][1] * B[1][c] + A[r][2] * B[2][c] + A[r][3] * B[3][c];
  out.m00 = R[0][0], out.m01 = R[0][1], out.m02 = R[0][2], out.m03 = R[0][3];
  out.m10 = R[1][0], out.m11 = R[1][1], out.m12 = R[1][2], out.m13 = R[1][3];
  out.m20 = R[2][0], out.m21 = R[2][1], out.m22 = R[2][2], out.m23 = R[2][3];
  out.m30 = R[3][0], out.m31 = R[3][1], out.m32 = R[3][2];
  return out;
}

Matrix4& Matrix4::product3(const Matrix4& a, const Matrix4& b, Matrix4& out) {
  const double A[3][3] = {{a.m00, a.m01, a.m02}, {a.m10, a.m11, a.m12}, {a.m20, a.m21, a.m22}};
  const double B[3][3] = {{b.m00, b.m01, b.m02}, {b.m10, b.m11, b.m12}, {b.m20, b.m21, b.m22}};
  double R[3][3];
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) R[r][c] = A[r][0] * B[0][c] + A[r][1] * B[1][c] + A[r][2] * B[2][c];
  out.m00 = R[0][0], out.m01 = R[0][1], out.m02 = R[0][2];
  out.m10 = R[1][0], out.m11 = R[1][1], out.m12 = R[1][2];
  out.m20 = R[2][0], out.m21 = R[2][1], out.m22 = R[2][2];
  return out;
}

Matrix4& Matrix4::inverse3(const Matrix4& a, Matrix4& out) {
  double d = det3(a);
  // Negating the greater-than sends a NaN determinant down the early return too.
  if (!(std::fabs(d) > MIN_DETERMINANT)) return out;
  // Adjugate over the determinant, all read before out (which may be a) is written.
  double i00 = (a.m11 * a.m22 - a.m12 * a.m21) / d;
  // Row and column are swapped against the minor: i01 comes from the minor without row 1 and
  // column 0, with its sign flipped.
  double i01 = (a.m02 * a.m21 - a.m01 * a.m22) / d;
  double i02 = (a.m01 * a.m12 - a.m02 * a.m11) / d;
  double i10 = (a.m12 * a.m20 - a.m10 * a.m22) / d;
  double i11 = (a.m00 * a.m22 - a.m02 * a.m20) / d;
  double i12 = (a.m02 * a.m10 - a.m00 * a.m12) / d;
  double i20 = (a.m10 * a.m21 - a.m11 * a.m20) / d;
  double i21 = (a.m01 * a.m20 - a.m00 * a.m21) / d;
  double i22 = (a.m00 * a.m11 - a.m01 * a.m10) / d;
  out.m00 = i00, out.m01 = i01, out.m02 = i02;
  out.m10 = i10, out.m11 = i11, out.m12 = i12;
  out.m20 = i20, out.m21 = i21, out.m22 = i22;
  return out;
}

// For a scale of 2 with translation (4, 0, 0), the inverse scales by 0.5 and translates by −(4 ×
// 0.5) = −2 in x. The fourth column of out stays.
Matrix4& Matrix4::inverse(const Matrix4& a, Matrix4& out) {
  // Tested here as well because inverse3 does not tell when it refuses; the translation would then
  // be computed from whatever out held.
  if (!(std::fabs(det3(a)) > MIN_DETERMINANT)) return out;
  double t0 = a.m30, t1 = a.m31, t2 = a.m32;
  inverse3(a, out);
  // Row vectors: p' = p·M + t, so p = (p' − t)·M⁻¹ and the inverse translation is −t·M⁻¹.
  double r0 = -(t0 * out.m00 + t1 * out.m10 + t2 * out.m20);
  double r1 = -(t0 * out.m01 + t1 * out.m11 + t2 * out.m21);
  double r2 = -(t0 * out.m02 + t1 * out.m12 + t2 * out.m22);
  out.m30 = r0, out.m31 = r1, out.m32 = r2;
  return out;
}

Matrix4 Matrix4::translate(double x, double y, double z) {
  Matrix4 m;
  m.m30 = x, m.m31 = y, m.m32 = z;
  return m;
}

Matrix4 Matrix4::scale(double x, double y, double z) {
  Matrix4 m;
  m.m00 = x, m.m11 = y, m.m22 = z;
  return m;
}

Matrix4 Matrix4::rotateX(double a) {
  Matrix4 m;
  m.rotX(a);
  return m;
}

Matrix4 Matrix4::rotateY(double a) {
  Matrix4 m;
  m.rotY(a);
  return m;
}

Matrix4 Matrix4::rotateZ(double a) {
  Matrix4 m;
  m.rotZ(a);
  return m;
}

void Matrix4::transformVector(const Matrix4& m, Vector3& v) { v.transform(m); }

Vector3& Matrix4::transformPoint(const Matrix4& m, double x, double y, double z, Vector3& out) {
  out.set(x, y, z);
  out.transform(m);
  return out;
}

// Blends rows 1 and 2 component by component: (0, 1, 0) toward (1, 0, 0) at t = 0.5 gives (0.5,
// 0.5, 0) before normalising. Any scale in a's first three rows is dropped, even at t = 0.
void Matrix4::interpolate3(Matrix4& a, const Matrix4& b, double t) {
  Vector3 up(a.m10 + (b.m10 - a.m10) * t, a.m11 + (b.m11 - a.m11) * t, a.m12 + (b.m12 - a.m12) * t);
  up.normalize();
  Vector3 dir(a.m20 + (b.m20 - a.m20) * t, a.m21 + (b.m21 - a.m21) * t,
              a.m22 + (b.m22 - a.m22) * t);
  dir.normalize();
  a.m10 = up.x, a.m11 = up.y, a.m12 = up.z;
  a.m20 = dir.x, a.m21 = dir.y, a.m22 = dir.z;
  // Uses the rows just stored, so it has to come after them; up (0, 1, 0) and dir (0, 0, 1) give
  // (1, 0, 0).
  a.m00 = a.m11 * a.m22 - a.m12 * a.m21;
  a.m01 = a.m12 * a.m20 - a.m10 * a.m22;
  a.m02 = a.m10 * a.m21 - a.m11 * a.m20;
}

// t is not clamped. Since a itself moves, repeated calls with the same t cover a share of the
// remaining way: m30 going from 2 toward 10 at t = 0.25 reaches 4, then 5.5.
void Matrix4::interpolate(Matrix4& a, const Matrix4& b, double t) {
  interpolate3(a, b, t);
  a.m30 += (b.m30 - a.m30) * t;
  a.m31 += (b.m31 - a.m31) * t;
  a.m32 += (b.m32 - a.m32) * t;
}

// Expects unscaled rows. The turn about y lands in out.x, about z in out.y and about x in out.z: a
// matrix from rotY(0.5) gives (−0.5, 0, 0), one from rotX(0.5) gives (0, 0, −0.5).
Vector3& Matrix4::getEulerAngles(const Matrix4& m, Vector3& out) {
  constexpr double HALF_PI = std::numbers::pi / 2;
  // Within about 3.6° of a quarter turn m00, m20, m11 and m12 all near zero, so the general atan2
  // calls would lose their meaning. The third angle is fixed at 0 and the first takes the whole
  // turn.
  if (m.m10 > 0.998) {
    out.set(std::atan2(m.m02, m.m22), HALF_PI, 0);
  } else if (m.m10 < -0.998) {
    out.set(std::atan2(m.m02, m.m22), -HALF_PI, 0);
  } else {
    out.set(std::atan2(-m.m20, m.m00), std::asin(m.m10), std::atan2(-m.m12, m.m11));
  }
  return out;
}

}  // namespace plox
