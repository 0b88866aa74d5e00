#pragma once
// Two-component vector of 64-bit reals, with the same split as Vector3: static operations write
// into a caller-supplied result, instance operations work in place. Also line crossings and a
// segment-against-circle test.
#include <optional>
#include <string>

#include "plox/system/math/Vector3.hpp"
#include "runtime/bitmap/Geometry.hpp"

namespace plox {

class Matrix4;

class Vector2 {
 public:
  double x = 0, y = 0;

  Vector2(double ax = 0, double ay = 0) : x(ax), y(ay) {}
  Vector2(const Vector2& o) : x(o.x), y(o.y) {}
  // The private Vector3 of toVector3 is never shared between vectors.
  Vector2& operator=(const Vector2& o) {
    x = o.x;
    y = o.y;
    return *this;
  }
  virtual ~Vector2() = default;

  static const Vector2 Zero, Up, Down, Right, Left;

  // The outcome of lineIntersectCircle; enter and exit are set only where the segment crosses.
  struct CircleIntersection {
    bool inside = false;
    bool tangent = false;  // never set: a touching line counts as missing
    bool intersects = false;
    std::optional<runtime::Point> enter;
    std::optional<runtime::Point> exit;
    bool hit = false;
  };

  // --- static operations ---
  static Vector2& sub(const Vector2& a, const Vector2& b, Vector2& out);
  static Vector2& add(const Vector2& a, const Vector2& b, Vector2& out);
  template <class... V>
  static Vector2& adds(Vector2& a, const V&... vectors) {
    ((a.x += vectors.x, a.y += vectors.y), ...);
    return a;
  }
  static Vector2& scale(const Vector2& a, double k, Vector2& out);
  static Vector2& divide(const Vector2& a, double k, Vector2& out);
  static Vector2& multiply(const Vector2& a, const Vector2& b, Vector2& out);
  // out = (a.y, −a.x): a turned a quarter clockwise in y-up axes.
  static Vector2& cross(const Vector2& a, Vector2& out);
  static double dot(const Vector2& a, const Vector2& b);
  static Vector2& abs(const Vector2& a, Vector2& out);
  static Vector2& negate(const Vector2& a, Vector2& out);
  static Vector2& mirror(const Vector2& v, const Vector2& n, Vector2& out);
  static double distance(const Vector2& a, const Vector2& b);
  static double distance2(const Vector2& a, const Vector2& b);
  static void pow(Vector2& v, int p);
  // A new vector (draw, draw) normalised: both components 0 or more. (The instance `random`
  // fills a vector from ranges; this is the unit-vector draw.)
  static Vector2 randomUnit();
  static bool equal(const Vector2& a, const Vector2& b);

  // The crossing of line p1–p2 with line p3–p4; nothing for parallel lines and, with
  // segmentsOnly, for a crossing outside either segment. Points are anything with x and y.
  template <class P>
  static std::optional<runtime::Point> intersection(const P& p1, const P& p2, const P& p3,
                                                    const P& p4, bool segmentsOnly = true) {
    return intersectionOf(p1.x, p1.y, p2.x, p2.y, p3.x, p3.y, p4.x, p4.y, segmentsOnly);
  }
  template <class P>
  static CircleIntersection lineIntersectCircle(const P& a, const P& b, const P& centre,
                                                double r = 1) {
    return circleOf(a.x, a.y, b.x, b.y, centre.x, centre.y, r);
  }

  // --- instance operations ---
  void set(double ax = 0, double ay = 0);
  void zero();
  void sub(const Vector2& v);
  void add(const Vector2& v);
  void multiply(const Vector2& v);
  void scalar(double k);
  void divide(double k);
  void negate();
  void abs();
  double dot(const Vector2& v) const;
  double length() const;
  double length2() const;
  void normalize();
  Vector2 clone() const;
  void fmax(const Vector2& v);
  void fmin(const Vector2& v);
  bool equal(const Vector2& v) const;
  void copy(const Vector2& v);
  void transform(const Matrix4& m);
  void transform3(const Matrix4& m);
  std::string toString() const;
  // x = random(minX, maxX) and y = random(minY, maxY) of MathUtil.
  void random(double minX = 0, double maxX = 0, double minY = 0, double maxY = 0);
  // Fills this vector's own Vector3 with (x, y, 0) and returns it: the same object every call.
  Vector3& toVector3();

 private:
  static std::optional<runtime::Point> intersectionOf(double x1, double y1, double x2, double y2,
                                                      double x3, double y3, double x4, double y4,
                                                      bool segmentsOnly);
  static CircleIntersection circleOf(double ax, double ay, double bx, double by, double cx,
                                     double cy, double r);

  Vector3 v3_;
};

}  // namespace plox
