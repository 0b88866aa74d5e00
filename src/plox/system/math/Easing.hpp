#pragma once
// Easing curves (t elapsed, b start, c change, d duration): b at t = 0, b + c at t = d.
#include <limits>

namespace plox {

class Easing {
 public:
  using Function = double (*)(double t, double b, double c, double d);

  static double linear(double t, double b, double c, double d);
  static double easeIn(double t, double b, double c, double d);
  static double easeOut(double t, double b, double c, double d);
  static double easeInOut(double t, double b, double c, double d);
  static double easeInCirc(double t, double b, double c, double d);
  static double easeOutCirc(double t, double b, double c, double d);
  static double easeInOutCirc(double t, double b, double c, double d);

  // The elastic curves with their amplitude a and period p (the *Shaped forms; the plain ones
  // leave both absent): NaN or 0 means absent (p: 0.3 × d, 0.45 × d for in-out; a: the change).
  // Distinct names keep every plain curve assignable to a std::function ease.
  static constexpr double NONE = std::numeric_limits<double>::quiet_NaN();
  static double easeInElastic(double t, double b, double c, double d);
  static double easeInElasticShaped(double t, double b, double c, double d, double a, double p);
  static double easeOutElastic(double t, double b, double c, double d);
  static double easeOutElasticShaped(double t, double b, double c, double d, double a, double p);
  static double easeInOutElastic(double t, double b, double c, double d);
  static double easeInOutElasticShaped(double t, double b, double c, double d, double a, double p);

  static double easeInBounce(double t, double b, double c, double d);
  static double easeOutBounce(double t, double b, double c, double d);
  static double easeInOutBounce(double t, double b, double c, double d);
};

}  // namespace plox
