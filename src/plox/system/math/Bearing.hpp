#pragma once
// The measuring core that TrigY and Trigonometry share: the way from one point to another (the
// differences, the length, the direction cosines, the slope) and a bearing in degrees,
// `radians` in degrees plus OFFSET. Each calculator `Self` has its own class-wide results,
// which stay until its next measurement; the measuring operations return a Self so a caller
// reads a result straight from the call: `TrigY::hipotenusa(ax, ay, bx, by).h`.
#include <cmath>
#include <cstdint>
#include <numbers>

namespace plox {

template <class Self, int OFFSET>
class Bearing {
 public:
  static constexpr double DEGREE_2RADIAN = std::numbers::pi / 180;
  static constexpr double RADIAN_2DEGREE = 180 / std::numbers::pi;

  static inline double dx = 0;
  static inline double dy = 0;
  static inline double h = 0;
  static inline double cos = 0;
  static inline double sin = 0;
  // dy / dx: a slope (±infinity when dx is 0), not an angle.
  static inline double atan = 0;
  // The principal arctangent of the slope (−π/2..π/2): it does not tell the half-plane.
  static inline double radians = 0;
  // Not a number for one place.
  static inline double angle = 0;

  // dx, dy, h.
  static Self hipotenusa(double ax, double ay, double bx, double by) {
    dx = bx - ax;
    dy = by - ay;
    h = std::sqrt(dx * dx + dy * dy);
    return {};
  }
  // hipotenusa, then cos and sin (0 where not a number).
  static Self getSinCos(double ax, double ay, double bx, double by) {
    hipotenusa(ax, ay, bx, by);
    cos = orZero(dx / h);
    sin = orZero(dy / h);
    return {};
  }
  // getSinCos, then atan, radians and angle.
  static Self getAll(double ax, double ay, double bx, double by) {
    getSinCos(ax, ay, bx, by);
    atan = dy / dx;
    radians = std::atan(atan);
    radiansToAngle(radians, dx);
    return {};
  }

  // angle = r in degrees + OFFSET, a half turn more when dxSign < 0; returns it.
  static double radiansToAngle(double r, double dxSign = 0) {
    angle = r * RADIAN_2DEGREE + OFFSET;
    if (dxSign < 0) angle += 180;
    return angle;
  }
  // q − p.
  static double distance(double p, double q) { return q - p; }
  // A display rotation of −180..180 as 0..360.
  static double rotation2Degrees(double r) { return r < 0 ? 360 + r : r; }
  // cos, sin of the angle in degrees; dx, dy = r × (cos, sin); radians = atan2(dy, dx);
  // angle = radians in degrees + OFFSET (no half turn).
  static Self aroundRadius(double degrees, double r) {
    const double rad = degrees * DEGREE_2RADIAN;
    cos = std::cos(rad);
    sin = std::sin(rad);
    dx = r * cos;
    dy = r * sin;
    radians = std::atan2(dy, dx);
    angle = radians * RADIAN_2DEGREE + OFFSET;
    return {};
  }
  // b's position pushed away from a: up to reach / 4 at h = reach / 2, nothing at h >= reach.
  // The result is in dx and dy.
  static Self tsunami(double ax, double ay, double bx, double by, std::int32_t reach = 200) {
    getSinCos(ax, ay, bx, by);
    dx = bx;
    dy = by;
    if (h > reach) return {};
    const double push = h < reach / 2.0 ? h / 2 : (reach - h) / 2;
    dx += cos * push;
    dy += sin * push;
    return {};
  }
  // The middle of p and q (not a number: 0).
  static double midPoint(double p = 0, double q = 0) { return orZero(p + (q - p) / 2); }

 protected:
  static double orZero(double v) { return std::isnan(v) ? 0 : v; }
  static void resetResults() { dx = dy = h = cos = sin = atan = radians = angle = 0; }
};

}  // namespace plox
