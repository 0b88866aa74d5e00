#include "plox/system/math/TrigY.hpp"

namespace plox {

namespace {
double orZero(double v) { return std::isnan(v) ? 0 : v; }
}  // namespace

TrigY TrigY::hipotenusa(double ax, double ay, double bx, double by) {
  dx = bx - ax;
  dy = by - ay;
  h = std::sqrt(dx * dx + dy * dy);
  return {};
}

TrigY TrigY::getSinCos(double ax, double ay, double bx, double by) {
  hipotenusa(ax, ay, bx, by);
  cos = orZero(dx / h);
  sin = orZero(dy / h);
  return {};
}

TrigY TrigY::getAll(double ax, double ay, double bx, double by) {
  getSinCos(ax, ay, bx, by);
  atan = dy / dx;
  radians = std::atan(atan);
  radiansToAngle(radians, dx);
  return {};
}

double TrigY::radiansToAngle(double r, double dxSign) {
  angle = r * RADIAN_2DEGREE + 90;
  if (dxSign < 0) angle += 180;
  return angle;
}

std::optional<Vector3> TrigY::getSinCache(std::int32_t i) {
  if (sinCache.empty()) {
    // Summed step by step, as the table has always been built.
    double value = 0;
    sinCache.reserve(SIN_CACHE_SIZE);
    for (std::int32_t k = 0; k < SIN_CACHE_SIZE; ++k) {
      value += 0.05;
      sinCache.emplace_back(std::sin(value), 0, std::cos(value));
    }
  }
  if (i < 0 || i >= SIN_CACHE_SIZE) return std::nullopt;
  return sinCache[static_cast<std::size_t>(i)];
}

TrigY TrigY::aroundRadius(double degrees, double r) {
  const double rad = degrees * DEGREE_2RADIAN;
  cos = std::cos(rad);
  sin = std::sin(rad);
  dx = r * cos;
  dy = r * sin;
  radians = std::atan2(dy, dx);
  angle = radians * RADIAN_2DEGREE + 90;
  return {};
}

TrigY TrigY::tsunami(double ax, double ay, double bx, double by, std::int32_t reach) {
  getSinCos(ax, ay, bx, by);
  dx = bx;
  dy = by;
  if (h > reach) return {};
  const double push = h < reach / 2.0 ? h / 2 : (reach - h) / 2;
  dx += cos * push;
  dy += sin * push;
  return {};
}

double TrigY::midPoint(double p, double q) { return orZero(p + (q - p) / 2); }

}  // namespace plox
