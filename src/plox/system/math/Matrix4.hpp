#pragma once
// 4×4 matrix for row vectors: rows 0–2 are the images of the x, y and z axes, row 3 the
// translation. The fourth column is carried along; products take m33 as 1 and never write it.
// Angles in radians, right-handed.
#include "plox/system/math/Vector3.hpp"

namespace plox {

class Matrix4 {
 public:
  double m00 = 0, m01 = 0, m02 = 0, m03 = 0;
  double m10 = 0, m11 = 0, m12 = 0, m13 = 0;
  double m20 = 0, m21 = 0, m22 = 0, m23 = 0;
  double m30 = 0, m31 = 0, m32 = 0, m33 = 0;

  explicit Matrix4(bool makeIdentity = true);
  Matrix4(const Matrix4& o);
  Matrix4& operator=(const Matrix4& o);

  // One shared identity; it must stay unchanged.
  static const Matrix4 Identity;

  void zero();
  void identity();
  // Rows 0 to 2 and m33 as in the identity; the translation row stays.
  void identity3();

  // The rows as the matrix's own vectors, refilled on every read.
  Vector3& right() const;
  Vector3& up() const;
  Vector3& dir() const;
  Vector3& pos() const;
  void pos(const Vector3& v);

  // Rows 0 to 2 (first three columns) and the translation row; the fourth column stays.
  void copy(const Matrix4& m);
  void copy3(const Matrix4& m);
  // this = this × m, in place.
  void product(const Matrix4& m);
  void product3(const Matrix4& m);
  Matrix4& rotX(double a);
  Matrix4& rotY(double a);
  Matrix4& rotZ(double a);

  // out = a × b (m33 of both taken as 1; out's m33 stays). out may be a or b.
  static Matrix4& product(const Matrix4& a, const Matrix4& b, Matrix4& out);
  static Matrix4& product3(const Matrix4& a, const Matrix4& b, Matrix4& out);
  // Inverse of the upper-left 3×3 when |det| > 0.001; otherwise out is left as it was.
  static Matrix4& inverse3(const Matrix4& a, Matrix4& out);
  // The affine inverse: inverse3 and the translation that undoes a's translation.
  static Matrix4& inverse(const Matrix4& a, Matrix4& out);
  static Matrix4 translate(double x, double y, double z);
  static Matrix4 scale(double x, double y, double z);
  static Matrix4 rotateX(double a);
  static Matrix4 rotateY(double a);
  static Matrix4 rotateZ(double a);
  static void transformVector(const Matrix4& m, Vector3& v);
  static Vector3& transformPoint(const Matrix4& m, double x, double y, double z, Vector3& out);
  // Moves a's orientation toward b's by the share t (rows 1 and 2 normalised, row 0 their
  // cross product).
  static void interpolate3(Matrix4& a, const Matrix4& b, double t);
  static void interpolate(Matrix4& a, const Matrix4& b, double t);
  static Vector3& getEulerAngles(const Matrix4& m, Vector3& out);

 private:
  mutable Vector3 right_, up_, dir_, pos_;
};

}  // namespace plox
