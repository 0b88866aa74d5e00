#pragma once
// Plain 2D value types shared by bitmaps and the display list (display code uses these too, so
// there is one Point and one Rectangle in the runtime).
#include <algorithm>
#include <cmath>

namespace runtime {

struct Point {
  double x = 0;
  double y = 0;

  Point() = default;
  Point(double px, double py) : x(px), y(py) {}
  double length() const { return std::hypot(x, y); }
  Point add(const Point& o) const { return {x + o.x, y + o.y}; }
  Point subtract(const Point& o) const { return {x - o.x, y - o.y}; }
  static double distance(const Point& a, const Point& b) {
    return std::hypot(a.x - b.x, a.y - b.y);
  }
  bool operator==(const Point&) const = default;
};

// x, y is the top-left corner; width and height may be negative (then the rectangle is empty).
struct Rectangle {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;

  Rectangle() = default;
  Rectangle(double rx, double ry, double w, double h) : x(rx), y(ry), width(w), height(h) {}

  double left() const { return x; }
  double top() const { return y; }
  double right() const { return x + width; }
  double bottom() const { return y + height; }
  bool isEmpty() const { return !(width > 0) || !(height > 0); }

  // Half-open: the right and bottom edges are outside.
  bool contains(double px, double py) const {
    return px >= x && px < x + width && py >= y && py < y + height;
  }
  bool intersects(const Rectangle& o) const { return !intersection(o).isEmpty(); }

  // The common part, or an empty rectangle (0, 0, 0, 0) when there is none.
  Rectangle intersection(const Rectangle& o) const {
    if (isEmpty() || o.isEmpty()) return {};
    double l = std::max(x, o.x), t = std::max(y, o.y);
    double r = std::min(right(), o.right()), b = std::min(bottom(), o.bottom());
    if (r <= l || b <= t) return {};
    return {l, t, r - l, b - t};
  }
  // The smallest rectangle holding both; an empty operand is ignored.
  Rectangle unionWith(const Rectangle& o) const {
    if (isEmpty()) return o;
    if (o.isEmpty()) return *this;
    double l = std::min(x, o.x), t = std::min(y, o.y);
    double r = std::max(right(), o.right()), b = std::max(bottom(), o.bottom());
    return {l, t, r - l, b - t};
  }
  bool operator==(const Rectangle&) const = default;
};

}  // namespace runtime
