/*
 * Checks the easing curves, which take time, start value, change and duration and return the value
 * at that time. One table drives the check of both ends for the listed curves, and a second one
 * pins known points between them. The remaining tests cover scaling, use through std::function,
 * and the elastic variants that take an amplitude and a period.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "plox/system/math/Easing.hpp"

using plox::Easing;

namespace {

struct Curve {
  const char* name;
  Easing::Function fn;
};

// The end-point test covers only the curves listed here, so a new curve needs its own row.
const Curve kCurves[] = {
    {"linear", &Easing::linear},
    {"easeIn", &Easing::easeIn},
    {"easeOut", &Easing::easeOut},
    {"easeInOut", &Easing::easeInOut},
    {"easeInCirc", &Easing::easeInCirc},
    {"easeOutCirc", &Easing::easeOutCirc},
    {"easeInOutCirc", &Easing::easeInOutCirc},
    {"easeInElastic", &Easing::easeInElastic},
    {"easeOutElastic", &Easing::easeOutElastic},
    {"easeInOutElastic", &Easing::easeInOutElastic},
    {"easeInBounce", &Easing::easeInBounce},
    {"easeOutBounce", &Easing::easeOutBounce},
    {"easeInOutBounce", &Easing::easeInOutBounce},
};

TEST(Easing, EveryCurveStartsAtBAndEndsAtBPlusC) {
  for (const auto& c : kCurves) {
    // Both rising and falling changes are tried. The duration is 2 rather than 1 so that a curve
    // that fails to divide by it shows: linear would end at 110 instead of 60.
    for (double change : {50.0, -30.0}) {
      EXPECT_NEAR(c.fn(0, 10, change, 2), 10, 1e-9) << c.name;
      EXPECT_NEAR(c.fn(2, 10, change, 2), 10 + change, 1e-9) << c.name;
    }
  }
}

TEST(Easing, MidpointsOfTheCurves) {
  struct Case {
    const char* name;
    Easing::Function fn;
    double t, expected;
  };
  // b = 0, c = 1, d = 1.
  const Case cases[] = {
      {"linear", &Easing::linear, 0.25, 0.25},
      {"easeIn", &Easing::easeIn, 0.5, 0.25},
      {"easeOut", &Easing::easeOut, 0.5, 0.75},
      {"easeInOut", &Easing::easeInOut, 0.25, 0.125},
      {"easeInOut", &Easing::easeInOut, 0.75, 0.875},
      {"easeInCirc", &Easing::easeInCirc, 0.6, 0.2},
      {"easeOutCirc", &Easing::easeOutCirc, 0.4, 0.8},
      {"easeInOutCirc", &Easing::easeInOutCirc, 0.5, 0.5},
      {"easeOutBounce", &Easing::easeOutBounce, 1 / 2.75, 1},
      {"easeOutBounce", &Easing::easeOutBounce, 1.5 / 2.75, 0.75},
      {"easeOutBounce", &Easing::easeOutBounce, 2 / 2.75, 1},
      {"easeOutBounce", &Easing::easeOutBounce, 2.25 / 2.75, 0.9375},
      {"easeOutBounce", &Easing::easeOutBounce, 2.625 / 2.75, 0.984375},
      {"easeInBounce", &Easing::easeInBounce, 1 - 1.5 / 2.75, 0.25},
      {"easeInOutBounce", &Easing::easeInOutBounce, 0.5, 0.5},
      {"easeOutElastic", &Easing::easeOutElastic, 0.15, 1 + 0.353553390593273730},
  };
  // Two rows worked out: easeInCirc at 0.6 is 1 - sqrt(1 - 0.36) = 0.2, and easeInBounce mirrors
  // easeOutBounce, so it gives 1 - 0.75 = 0.25.
  for (const auto& c : cases)
    EXPECT_NEAR(c.fn(c.t, 0, 1, 1), c.expected, 1e-9) << c.name << " " << c.t;
}

TEST(Easing, BounceScalesWithStartChangeAndDuration) {
  // Time 4 / 2.75 over a duration of 4 is the fraction 1 / 2.75, the first touch, where the value
  // is the full 5 + 20. The next line is the low point of the first rebound, at 0.75 of the
  // change.
  EXPECT_NEAR(Easing::easeOutBounce(4 / 2.75, 5, 20, 4), 25, 1e-9);
  EXPECT_NEAR(Easing::easeOutBounce(6 / 2.75, 5, 20, 4), 5 + 0.75 * 20, 1e-9);
}

TEST(Easing, CurvesServeAsStdFunctionEases) {
  std::function<double(double, double, double, double)> ease = Easing::easeInOutElastic;
  EXPECT_NEAR(ease(1, 0, 1, 1), 1, 1e-12);
}

TEST(Easing, ElasticAmplitudeAndPeriod) {
  // An amplitude above the change shifts the phase by arcsine(c / a).
  const double a = 2, p = 0.5, c = 1, t = 0.2;
  // Here arcsine(0.5) is a twelfth of a turn, so s = 0.5 / 12. The shift makes the curve start at
  // b: at t = 0 the sine is -0.5, and 2 × -0.5 + 1 = 0.
  const double s = p / (2 * M_PI) * std::asin(c / a);
  const double expected = a * std::pow(2, -10 * t) * std::sin((t - s) * 2 * M_PI / p) + c;
  EXPECT_NEAR(Easing::easeOutElasticShaped(t, 0, c, 1, a, p), expected, 1e-12);
  // An amplitude below the change falls back to the change, and p = 0 to the default period.
  EXPECT_NEAR(Easing::easeOutElasticShaped(t, 0, c, 1, 0.5, 0), Easing::easeOutElastic(t, 0, c, 1),
              1e-12);
  // NONE for both shape arguments must give the same curve as the four-argument form.
  EXPECT_NEAR(Easing::easeInElasticShaped(t, 0, c, 1, Easing::NONE, Easing::NONE),
              Easing::easeInElastic(t, 0, c, 1), 1e-12);
  // The in-out curve's default period is 0.45 × d.
  EXPECT_NEAR(Easing::easeInOutElastic(0.3, 0, 1, 1),
              Easing::easeInOutElasticShaped(0.3, 0, 1, 1, 0, 0.45), 1e-12);
  // A period of 0.3 must give another value, which guards the in-out default against being merged
  // with the 0.3 that fits the easeOutElastic row above.
  EXPECT_NE(Easing::easeInOutElastic(0.3, 0, 1, 1),
            Easing::easeInOutElasticShaped(0.3, 0, 1, 1, 0, 0.3));
}

}  // namespace
