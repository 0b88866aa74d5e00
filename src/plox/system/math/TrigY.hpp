#pragma once
// Measures the way from one point to another: the differences, the length, the direction
// cosines, the slope and a screen bearing in degrees whose 0 points up and which grows
// clockwise (y grows downward). Results stay in class-wide fields until the next measurement;
// the measuring operations return a TrigY so a caller reads a result straight from the call:
// `TrigY::hipotenusa(a, b).h`. A measurement allocates nothing.
//
// A point is anything with numeric x and y (fields or accessors, see PointXY.hpp).
#include <cmath>
#include <cstdint>
#include <numbers>
#include <optional>
#include <vector>

#include "plox/system/math/PointXY.hpp"
#include "plox/system/math/Vector3.hpp"

namespace plox {

class TrigY {
 public:
  static constexpr double DEGREE_2RADIAN = std::numbers::pi / 180;
  static constexpr double RADIAN_2DEGREE = 180 / std::numbers::pi;
  static constexpr std::int32_t SIN_CACHE_SIZE = 134;

  static inline double dx = 0;
  static inline double dy = 0;
  static inline double h = 0;
  static inline double cos = 0;
  static inline double sin = 0;
  // dy / dx: a slope (±infinity when dx is 0), not an angle.
  static inline double atan = 0;
  // The principal arctangent of the slope (−π/2..π/2): it does not tell the half-plane.
  static inline double radians = 0;
  // The bearing from a to b: 0 up, clockwise, in [0, 360); not a number for one place.
  static inline double angle = 0;
  // (sine, 0, cosine) of 0.05, 0.10, ... radians, built on first use.
  static inline std::vector<Vector3> sinCache;

  // Every result field but the cache.
  static TrigY getAll(double ax, double ay, double bx, double by);
  template <class A, class B>
  static TrigY getAll(const A& a, const B& b) {
    return getAll(pointxy::x(a), pointxy::y(a), pointxy::x(b), pointxy::y(b));
  }
  // dx, dy, h, cos, sin.
  static TrigY getSinCos(double ax, double ay, double bx, double by);
  template <class A, class B>
  static TrigY getSinCos(const A& a, const B& b) {
    return getSinCos(pointxy::x(a), pointxy::y(a), pointxy::x(b), pointxy::y(b));
  }
  // dx, dy, h.
  static TrigY hipotenusa(double ax, double ay, double bx, double by);
  template <class A, class B>
  static TrigY hipotenusa(const A& a, const B& b) {
    return hipotenusa(pointxy::x(a), pointxy::y(a), pointxy::x(b), pointxy::y(b));
  }

  // q − p.
  static double distance(double p, double q) { return q - p; }
  // angle = r in degrees + 90, a half turn more when dx < 0; returns it.
  static double radiansToAngle(double r, double dxSign = 0);
  // A display rotation of −180..180 as 0..360.
  static double rotation2Degrees(double r) { return r < 0 ? 360 + r : r; }
  // Entry i of the sine cache; nothing outside 0..133.
  static std::optional<Vector3> getSinCache(std::int32_t i);
  // cos, sin of the angle in degrees; dx, dy = r × (cos, sin); radians = atan2(dy, dx);
  // angle = radians in degrees + 90 (no half turn).
  static TrigY aroundRadius(double degrees, double r);
  // b's position pushed away from a: up to reach / 4 at h = reach / 2, nothing at h >= reach.
  // The result is in dx and dy.
  static TrigY tsunami(double ax, double ay, double bx, double by, std::int32_t reach = 200);
  template <class A, class B>
  static TrigY tsunami(const A& a, const B& b, std::int32_t reach = 200) {
    return tsunami(pointxy::x(a), pointxy::y(a), pointxy::x(b), pointxy::y(b), reach);
  }
  // The middle of p and q (not a number: 0).
  static double midPoint(double p = 0, double q = 0);
};

}  // namespace plox
