#pragma once
// 2D affine transform (a, b, c, d, tx, ty): a point (x, y) maps to
// (a·x + c·y + tx, b·x + d·y + ty).
#include "runtime/bitmap/Geometry.hpp"

namespace runtime {

class Matrix {
 public:
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  Matrix() = default;
  Matrix(double ma, double mb, double mc, double md, double mtx, double mty)
      : a(ma), b(mb), c(mc), d(md), tx(mtx), ty(mty) {}

  static Matrix identity() { return {}; }
  // Scale, then rotate (radians), then translate.
  static Matrix createBox(double scaleX, double scaleY, double rotation = 0, double x = 0,
                          double y = 0);

  bool isIdentity() const { return *this == Matrix(); }
  double determinant() const { return a * d - b * c; }

  // Appends `m`: the result applies this matrix first, then `m`.
  void concat(const Matrix& m);
  // The product as a new matrix: this first, then `m`.
  Matrix then(const Matrix& m) const;
  // Inverts in place; a singular matrix (or one with non-finite entries) stays unchanged and
  // the call returns false.
  bool invert();
  Matrix inverted() const;

  void translate(double dx, double dy);
  void scale(double sx, double sy);
  void rotate(double radians);

  Point transformPoint(const Point& p) const;
  // Without the translation.
  Point deltaTransformPoint(const Point& p) const;
  // The axis-aligned bounds of a transformed rectangle (empty stays empty).
  Rectangle transformRect(const Rectangle& r) const;

  bool operator==(const Matrix&) const = default;
};

}  // namespace runtime
