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

  // Amplitude a and period p: NaN or 0 means absent (p: 0.3 × d, 0.45 × d for in-out;
  // a: the change).
  static constexpr double NONE = std::numeric_limits<double>::quiet_NaN();
  static double easeInElastic(double t, double b, double c, double d);
  static double easeInElastic(double t, double b, double c, double d, double a, double p);
  static double easeOutElastic(double t, double b, double c, double d);
  static double easeOutElastic(double t, double b, double c, double d, double a, double p);
  static double easeInOutElastic(double t, double b, double c, double d);
  static double easeInOutElastic(double t, double b, double c, double d, double a, double p);

  static double easeInBounce(double t, double b, double c, double d);
  static double easeOutBounce(double t, double b, double c, double d);
  static double easeInOutBounce(double t, double b, double c, double d);
};

}  // namespace plox
