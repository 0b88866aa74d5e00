/*
 * Builds, combines and applies affine transforms. then() holds the only product formula, which
 * concat, scale and rotate go through, while translate only adds to the offset, as that step comes
 * last.
 */
#include "runtime/display/Matrix.hpp"

#include <cmath>

namespace runtime {

Matrix Matrix::createBox(double scaleX, double scaleY, double rotation, double x, double y) {
  double cs = std::cos(rotation), sn = std::sin(rotation);
  return {cs * scaleX, sn * scaleX, -sn * scaleY, cs * scaleY, x, y};
}

Matrix Matrix::then(const Matrix& m) const {
  return {a * m.a + b * m.c, a * m.b + b * m.d,          c * m.a + d * m.c,
          c * m.b + d * m.d, tx * m.a + ty * m.c + m.tx, tx * m.b + ty * m.d + m.ty};
}

void Matrix::concat(const Matrix& m) { *this = then(m); }

bool Matrix::invert() {
  double det = determinant();
  if (det == 0 || !std::isfinite(det)) return false;
  // The offset is inverted along with the linear part. Scale 2 with tx 10 has det 4, giving a =
  // 0.5 and tx = (0 - 2 * 10) / 4 = -5, so 12 maps back to 1.
  Matrix r(d / det, -b / det, -c / det, a / det, (c * ty - d * tx) / det, (b * tx - a * ty) / det);
  *this = r;
  return true;
}

Matrix Matrix::inverted() const {
  Matrix m = *this;
  m.invert();
  return m;
}

void Matrix::translate(double dx, double dy) {
  tx += dx;
  ty += dy;
}

void Matrix::scale(double sx, double sy) { concat(Matrix(sx, 0, 0, sy, 0, 0)); }

void Matrix::rotate(double radians) { concat(createBox(1, 1, radians)); }

Point Matrix::transformPoint(const Point& p) const {
  return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty};
}

Point Matrix::deltaTransformPoint(const Point& p) const {
  return {a * p.x + c * p.y, b * p.x + d * p.y};
}

// All four corners are needed because rotation can swap the extremes: a quarter turn of (0, 0, 10,
// 20) gives about (-20, 0, 20, 10).
Rectangle Matrix::transformRect(const Rectangle& r) const {
  if (r.isEmpty()) return {};
  Point p[4] = {transformPoint({r.x, r.y}), transformPoint({r.right(), r.y}),
                transformPoint({r.x, r.bottom()}), transformPoint({r.right(), r.bottom()})};
  double l = p[0].x, t = p[0].y, rr = p[0].x, bb = p[0].y;
  for (const Point& q : p) {
    l = std::min(l, q.x);
    t = std::min(t, q.y);
    rr = std::max(rr, q.x);
    bb = std::max(bb, q.y);
  }
  return {l, t, rr - l, bb - t};
}

}  // namespace runtime
