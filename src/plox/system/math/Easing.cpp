/*
 * Gives the value of a tween at time t, for a start value b, a total change c and a duration d.
 * The functions keep no state between calls. Each curve rescales its own copy of t, and the in-out
 * forms split at half the duration. The plain elastic forms forward to their shaped ones, and the
 * other bounces are built from easeOutBounce.
 */
#include "plox/system/math/Easing.hpp"

#include <cmath>
#include <numbers>

namespace plox {

namespace {

constexpr double TWO_PI = 2 * std::numbers::pi;

bool absent(double v) { return std::isnan(v) || v == 0; }

// Amplitude and phase shift of the elastic curves.
void elasticShape(double c, double p, double& a, double& s) {
  // An amplitude below the change would put c / a outside the arcsine's range, so it becomes c
  // with a quarter-period shift. Otherwise the shift makes the sine term equal c at the joint: c
  // 100 and a 200 give asin(0.5), so s = p / 12.
  if (absent(a) || a < std::fabs(c)) {
    a = c;
    s = p / 4;
  } else {
    s = p / TWO_PI * std::asin(c / a);
  }
}

}  // namespace

double Easing::linear(double t, double b, double c, double d) { return c * t / d + b; }

double Easing::easeIn(double t, double b, double c, double d) {
  t /= d;
  return c * t * t + b;
}

double Easing::easeOut(double t, double b, double c, double d) {
  t /= d;
  return -c * t * (t - 2) + b;
}

double Easing::easeInOut(double t, double b, double c, double d) {
  // t now runs from 0 to 2, with the halves meeting at 1. For b 0, c 100, d 10, time 7.5 becomes
  // 1.5, then 0.5, and yields 87.5.
  t /= d / 2;
  if (t < 1) return c / 2 * t * t + b;
  t -= 1;
  return -c / 2 * (t * (t - 2) - 1) + b;
}

double Easing::easeInCirc(double t, double b, double c, double d) {
  t /= d;
  // Needs t within the duration: beyond d the root's argument is negative and the result is not a
  // number.
  return -c * (std::sqrt(1 - t * t) - 1) + b;
}

double Easing::easeOutCirc(double t, double b, double c, double d) {
  t = t / d - 1;
  return c * std::sqrt(1 - t * t) + b;
}

double Easing::easeInOutCirc(double t, double b, double c, double d) {
  t /= d / 2;
  if (t < 1) return -c / 2 * (std::sqrt(1 - t * t) - 1) + b;
  t -= 2;
  return c / 2 * (std::sqrt(1 - t * t) + 1) + b;
}

double Easing::easeInElastic(double t, double b, double c, double d) {
  return easeInElasticShaped(t, b, c, d, NONE, NONE);
}

double Easing::easeInElasticShaped(double t, double b, double c, double d, double a, double p) {
  // The power is still 1/1024 at the start, so the formula alone would not land exactly on b.
  if (t == 0) return b;
  t /= d;
  if (t == 1) return b + c;
  if (absent(p)) p = d * 0.3;
  double s;
  elasticShape(c, p, a, s);
  t -= 1;
  return -(a * std::pow(2, 10 * t) * std::sin((t * d - s) * TWO_PI / p)) + b;
}

double Easing::easeOutElastic(double t, double b, double c, double d) {
  return easeOutElasticShaped(t, b, c, d, NONE, NONE);
}

double Easing::easeOutElasticShaped(double t, double b, double c, double d, double a, double p) {
  if (t == 0) return b;
  t /= d;
  if (t == 1) return b + c;
  if (absent(p)) p = d * 0.3;
  double s;
  elasticShape(c, p, a, s);
  return a * std::pow(2, -10 * t) * std::sin((t * d - s) * TWO_PI / p) + c + b;
}

double Easing::easeInOutElastic(double t, double b, double c, double d) {
  return easeInOutElasticShaped(t, b, c, d, NONE, NONE);
}

double Easing::easeInOutElasticShaped(double t, double b, double c, double d, double a, double p) {
  if (t == 0) return b;
  t /= d / 2;
  // Time was divided by half the duration, so the end is at 2 here.
  if (t == 2) return b + c;
  if (absent(p)) p = d * (0.3 * 1.5);
  double s;
  elasticShape(c, p, a, s);
  t -= 1;
  if (t < 0) return -0.5 * (a * std::pow(2, 10 * t) * std::sin((t * d - s) * TWO_PI / p)) + b;
  return a * std::pow(2, -10 * t) * std::sin((t * d - s) * TWO_PI / p) * 0.5 + c + b;
}

double Easing::easeOutBounce(double t, double b, double c, double d) {
  t /= d;
  // Four parabolas of equal curvature; 7.5625 is 2.75 squared, so the first reaches c at t = 1 /
  // 2.75. With c 100 the later ones dip to 75, 93.75 and 98.4375.
  if (t < 1 / 2.75) return c * (7.5625 * t * t) + b;
  if (t < 2 / 2.75) {
    t -= 1.5 / 2.75;
    return c * (7.5625 * t * t + 0.75) + b;
  }
  if (t < 2.5 / 2.75) {
    t -= 2.25 / 2.75;
    return c * (7.5625 * t * t + 0.9375) + b;
  }
  t -= 2.625 / 2.75;
  return c * (7.5625 * t * t + 0.984375) + b;
}

double Easing::easeInBounce(double t, double b, double c, double d) {
  // The out curve mirrored in both time and value; b is added once, outside.
  return c - easeOutBounce(d - t, 0, c, d) + b;
}

double Easing::easeInOutBounce(double t, double b, double c, double d) {
  // Each half plays a whole bounce at double speed and half height.
  if (t < d / 2) return easeInBounce(t * 2, 0, c, d) * 0.5 + b;
  return easeOutBounce(t * 2 - d, 0, c, d) * 0.5 + c * 0.5 + b;
}

}  // namespace plox
