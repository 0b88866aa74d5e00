/*
 * Checks a 4 × 4 matrix that multiplies points as rows, so translation sits in m30 to m32 and the
 * left operand of a product acts first. Many functions write into a result argument, which may
 * also be an operand, and several leave part of it untouched. The tests therefore fill results
 * with known values beforehand and check what stays as well as what changes. Functions with a 3 in
 * their name leave the translation row alone.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "plox/system/math/Matrix4.hpp"
#include "plox/system/math/Vector3.hpp"

using plox::Matrix4;
using plox::Vector3;

namespace {

constexpr double EPS = 1e-9;

void expectNear(const Vector3& v, double x, double y, double z) {
  EXPECT_NEAR(v.x, x, EPS);
  EXPECT_NEAR(v.y, y, EPS);
  EXPECT_NEAR(v.z, z, EPS);
}

// Rows 0 to 3, columns 0 to 2 (the part the transforms use).
void expectAffineNear(const Matrix4& a, const Matrix4& b) {
  // The index in a failure message is row × 3 + column, so entry 7 is m21.
  const double* pa[] = {&a.m00, &a.m01, &a.m02, &a.m10, &a.m11, &a.m12,
                        &a.m20, &a.m21, &a.m22, &a.m30, &a.m31, &a.m32};
  const double* pb[] = {&b.m00, &b.m01, &b.m02, &b.m10, &b.m11, &b.m12,
                        &b.m20, &b.m21, &b.m22, &b.m30, &b.m31, &b.m32};
  for (int i = 0; i < 12; ++i) EXPECT_NEAR(*pa[i], *pb[i], EPS) << "entry " << i;
}

// The sixteen values all differ and none is 0 or 1, so a swapped, cleared or reset entry shows up
// in a comparison.
Matrix4 sample() {
  Matrix4 m;
  m.m00 = 2, m.m01 = 0.5, m.m02 = -1, m.m03 = 0.25;
  m.m10 = 0.3, m.m11 = 1.5, m.m12 = 0.7, m.m13 = -0.5;
  m.m20 = -0.4, m.m21 = 0.2, m.m22 = 3, m.m23 = 0.125;
  m.m30 = 5, m.m31 = -6, m.m32 = 7, m.m33 = 9;
  return m;
}

TEST(Matrix4, ConstructionAndResets) {
  Matrix4 id;
  EXPECT_EQ(id.m00, 1);
  EXPECT_EQ(id.m33, 1);
  EXPECT_EQ(id.m01, 0);
  Matrix4 zero(false);
  EXPECT_EQ(zero.m00, 0);
  EXPECT_EQ(zero.m33, 0);
  Matrix4 m = sample();
  // The fourth column is reset as well: m13 goes from -0.5 to 0 and m33 from 9 to 1.
  m.identity3();
  EXPECT_EQ(m.m00, 1);
  EXPECT_EQ(m.m13, 0);
  EXPECT_EQ(m.m33, 1);
  EXPECT_EQ(m.m30, 5);  // the translation row stays
  m.identity();
  EXPECT_EQ(m.m30, 0);
  m.zero();
  EXPECT_EQ(m.m11, 0);
}

TEST(Matrix4, TransformsOfTheBuildingMatrices) {
  Vector3 out;
  expectNear(Matrix4::transformPoint(Matrix4::translate(1, 2, 3), 0, 0, 0, out), 1, 2, 3);
  // These three lines fix the direction of positive turns: a quarter turn takes x to y about z, y
  // to z about x, and z to x about y.
  expectNear(Matrix4::transformPoint(Matrix4::rotateZ(M_PI / 2), 1, 0, 0, out), 0, 1, 0);
  expectNear(Matrix4::transformPoint(Matrix4::rotateX(M_PI / 2), 0, 1, 0, out), 0, 0, 1);
  expectNear(Matrix4::transformPoint(Matrix4::rotateY(M_PI / 2), 0, 0, 1, out), 1, 0, 0);
  expectNear(Matrix4::transformPoint(Matrix4::scale(2, 3, 4), 1, 1, 1, out), 2, 3, 4);
  Vector3 v(1, 0, 0);
  Matrix4::transformVector(Matrix4::rotateZ(M_PI), v);
  expectNear(v, -1, 0, 0);
  Matrix4 r;
  // rotZ changes the matrix itself and returns it, so calls can be chained.
  EXPECT_EQ(&r.rotZ(0.3), &r);
  expectAffineNear(r, Matrix4::rotateZ(0.3));
}

TEST(Matrix4, ProductWithIdentityCopiesAllButM33) {
  Matrix4 a = sample(), out(false);
  // The 42 is a marker: product writes the other fifteen entries but must leave m33 as it was.
  out.m33 = 42;
  Matrix4::product(a, Matrix4::Identity, out);
  expectAffineNear(out, a);
  EXPECT_EQ(out.m03, a.m03);
  EXPECT_EQ(out.m13, a.m13);
  EXPECT_EQ(out.m23, a.m23);
  EXPECT_EQ(out.m33, 42);
}

TEST(Matrix4, ProductComposesTransformsInRowOrder) {
  // p × (R × T): rotate first, then translate.
  Matrix4 rt(false);
  // The point (1, 0, 0) turns to (0, 1, 0) and then shifts to (10, 1, 0). Swapped operands would
  // shift first and end at (0, 11, 0).
  Matrix4::product(Matrix4::rotateZ(M_PI / 2), Matrix4::translate(10, 0, 0), rt);
  Vector3 out;
  expectNear(Matrix4::transformPoint(rt, 1, 0, 0, out), 10, 1, 0);
  // In place, and with the result being an operand.
  Matrix4 m = Matrix4::rotateZ(M_PI / 2);
  // The member form puts its argument on the right, so the new transform acts after those already
  // in m.
  m.product(Matrix4::translate(10, 0, 0));
  expectAffineNear(m, rt);
  Matrix4 a = Matrix4::rotateX(0.4);
  Matrix4 expected(false);
  Matrix4::product(a, a, expected);
  // The result is both operands here, so an entry written too early would spoil the later sums.
  // Two turns of 0.4 must add up to 0.8.
  Matrix4::product(a, a, a);
  expectAffineNear(a, expected);
  expectAffineNear(a, Matrix4::rotateX(0.8));
}

TEST(Matrix4, Product3TouchesOnlyTheUpperLeft) {
  Matrix4 a = Matrix4::rotateZ(0.5), b = Matrix4::rotateZ(0.25), out = sample();
  Matrix4::product3(a, b, out);
  Matrix4 r = Matrix4::rotateZ(0.75);
  EXPECT_NEAR(out.m00, r.m00, EPS);
  EXPECT_NEAR(out.m01, r.m01, EPS);
  EXPECT_NEAR(out.m10, r.m10, EPS);
  EXPECT_NEAR(out.m22, r.m22, EPS);
  EXPECT_EQ(out.m30, 5);
  EXPECT_EQ(out.m03, 0.25);
  Matrix4 t = Matrix4::translate(1, 2, 3);
  // The translation stays at 1; a full product with this scale would have doubled it.
  t.product3(Matrix4::scale(2, 2, 2));
  EXPECT_EQ(t.m00, 2);
  EXPECT_EQ(t.m30, 1);
}

TEST(Matrix4, Inverse3RefusesNearSingularMatrices) {
  Matrix4 out = sample();
  // With a determinant this small, out is left as it was, so a caller then still holds the old
  // contents and not an inverse.
  Matrix4::inverse3(Matrix4::scale(0.05, 0.05, 0.05), out);  // determinant 0.000125
  expectAffineNear(out, sample());
  Matrix4::inverse3(Matrix4::scale(2, 4, 8), out);
  EXPECT_NEAR(out.m00, 0.5, EPS);
  EXPECT_NEAR(out.m11, 0.25, EPS);
  EXPECT_NEAR(out.m22, 0.125, EPS);
  EXPECT_NEAR(out.m01, 0, EPS);
  EXPECT_EQ(out.m30, 5);  // the translation is not inverse3's business
}

TEST(Matrix4, InverseUndoesRotationScaleAndTranslation) {
  // A rotation (not symmetric) with a translation: the inverse must undo it exactly.
  Matrix4 m(false);
  Matrix4 rs(false);
  Matrix4::product(Matrix4::rotateZ(0.7), Matrix4::rotateX(-0.3), rs);
  // Here rs is operand and result at once. Read left to right, m turns about z, turns about x,
  // scales and then translates.
  Matrix4::product(rs, Matrix4::scale(2, 3, 0.5), rs);
  Matrix4::product(rs, Matrix4::translate(4, -5, 6), m);
  Matrix4 inv;
  Matrix4::inverse(m, inv);
  const double points[][3] = {{0, 0, 0}, {1, 2, 3}, {-7, 0.5, 11}};
  for (const auto& p : points) {
    Vector3 v(p[0], p[1], p[2]);
    // Both transforms change v in place, so after the pair it must be back at the starting point.
    v.transform(m);
    v.transform(inv);
    expectNear(v, p[0], p[1], p[2]);
  }
  Matrix4 both(false);
  Matrix4::product(m, inv, both);
  expectAffineNear(both, Matrix4::Identity);
  // In place.
  Matrix4 self = m;
  // Writing the inverse over its own source must give the same result as writing it to a separate
  // matrix.
  Matrix4::inverse(self, self);
  expectAffineNear(self, inv);
  // Singular: untouched.
  Matrix4 untouched = sample();
  // A zero scale on x makes the determinant 0, so there is no inverse to write.
  Matrix4::inverse(Matrix4::scale(0, 1, 1), untouched);
  expectAffineNear(untouched, sample());
}

TEST(Matrix4, RowGettersReuseTheirVectors) {
  Matrix4 m = sample();
  Vector3& up = m.up();
  expectNear(up, 0.3, 1.5, 0.7);
  m.m10 = 9;
  // Each call refills the same vector, so the reference taken earlier now reads 9 too. Code that
  // needs the old row must copy it before calling up() again.
  Vector3& again = m.up();
  EXPECT_EQ(&up, &again);
  EXPECT_EQ(up.x, 9);
  expectNear(m.right(), 2, 0.5, -1);
  expectNear(m.dir(), -0.4, 0.2, 3);
  expectNear(m.pos(), 5, -6, 7);
  m.pos(Vector3(1, 2, 3));
  EXPECT_EQ(m.m31, 2);
  // If copies shared the row vectors, asking one matrix for a row would overwrite what a caller
  // holds from the other.
  Matrix4 copy = m;  // a copy has its own row vectors
  EXPECT_NE(&copy.up(), &m.up());
}

TEST(Matrix4, CopyKeepsTheFourthColumn) {
  Matrix4 target;
  // The 8 must survive the copy, and m33 stays 1 although the sample holds 9. copy3 leaves the
  // translation row out too.
  target.m03 = 8;
  target.copy(sample());
  EXPECT_EQ(target.m00, 2);
  EXPECT_EQ(target.m32, 7);
  EXPECT_EQ(target.m03, 8);
  EXPECT_EQ(target.m33, 1);
  Matrix4 t3;
  t3.copy3(sample());
  EXPECT_EQ(t3.m22, 3);
  EXPECT_EQ(t3.m30, 0);
}

TEST(Matrix4, EulerAngles) {
  Vector3 out;
  expectNear(Matrix4::getEulerAngles(Matrix4::Identity, out), 0, 0, 0);
  Matrix4 top(false);
  // With m10 at 1 or -1 the second angle is a quarter turn up or down. The third is then set to 0
  // and the first is taken from m02 and m22, here π/4.
  top.m10 = 1, top.m02 = 0.5, top.m22 = 0.5;
  expectNear(Matrix4::getEulerAngles(top, out), std::atan2(0.5, 0.5), M_PI / 2, 0);
  top.m10 = -1;
  expectNear(Matrix4::getEulerAngles(top, out), std::atan2(0.5, 0.5), -M_PI / 2, 0);
  // A turn about x comes out in the third slot and one about z in the second, both with the sign
  // reversed.
  expectNear(Matrix4::getEulerAngles(Matrix4::rotateX(0.3), out), 0, 0, -0.3);
  expectNear(Matrix4::getEulerAngles(Matrix4::rotateZ(0.3), out), 0, -0.3, 0);  // m10 = −sin
}

TEST(Matrix4, InterpolateOrientation) {
  Matrix4 a;
  Matrix4::interpolate3(a, Matrix4::rotateZ(1.2), 0);
  expectAffineNear(a, Matrix4::Identity);

  Matrix4 m = sample();
  // Even at 0, where the target has no share, the rows are changed: up and dir are brought to unit
  // length and right is rebuilt as up × dir, not taken from the old first row.
  Matrix4::interpolate3(m, Matrix4::Identity, 0);
  Vector3 up(0.3, 1.5, 0.7), dir(-0.4, 0.2, 3), right;
  up.normalize();
  dir.normalize();
  Vector3::cross(up, dir, right);
  expectNear(m.up(), up.x, up.y, up.z);
  expectNear(m.dir(), dir.x, dir.y, dir.z);
  expectNear(m.right(), right.x, right.y, right.z);

  Matrix4 b;
  // The target's up is (0, 0, 1) and its dir (0, -1, 0). Halfway, up is (0, 0.5, 0.5), which at
  // unit length gives sqrt(0.5) for both parts.
  Matrix4::interpolate3(b, Matrix4::rotateX(M_PI / 2), 0.5);
  const double h = std::sqrt(0.5);
  expectNear(b.up(), 0, h, h);
  expectNear(b.dir(), 0, -h, h);
  expectNear(b.right(), 1, 0, 0);

  Matrix4 t = Matrix4::translate(0, 0, 0);
  // interpolate also moves the translation in a straight line: a quarter of (10, -4, 2) is (2.5,
  // -1, 0.5).
  Matrix4::interpolate(t, Matrix4::translate(10, -4, 2), 0.25);
  expectNear(t.pos(), 2.5, -1, 0.5);
}

}  // namespace
