#pragma once
// Scalar helpers of the framework: bounding, number tests, percent mapping, the wrap-around
// counter, random helpers over Random's draw, and a few number-theory functions.
#include <cstdint>
#include <limits>
#include <numbers>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "plox/system/util/Random.hpp"
#include "runtime/core/Value.hpp"

namespace plox {

class MathUtil {
 public:
  // Decimal literals kept as the framework always wrote them (not the exact values).
  static constexpr double DEG2RAD = 0.0174532925199433;
  static constexpr double RAD2DEG = 57.2957795130823;
  static constexpr double PHI = 1.61803398874989;
  static constexpr double LAMBDA = 0.57721566490143;
  static constexpr double RAD = std::numbers::pi / 180;
  static constexpr double ANG = 180 / std::numbers::pi;
  static constexpr double PI2 = 2 * std::numbers::pi;

  // Nearest whole number, halves toward +infinity (2.5 -> 3, -2.5 -> -2).
  static double round(double v);
  // Cut toward zero and wrap into a signed 32-bit integer (NaN and infinities give 0).
  static std::int32_t toInt32(double v);

  // v raised to min when below it, then lowered to max when max is above min (an absent min
  // counting as 0 there); rounded when keepFraction is false. NaN passes through.
  static double constrain(double v, std::optional<double> min = std::nullopt,
                          std::optional<double> max = std::nullopt, bool keepFraction = true);
  static double clamp(double v, double min, double max);

  // Text to number by the framework's conversion rules; NaN when the text is no number.
  static double toNumber(std::string_view text);
  static double toNumber(const runtime::Value& v);
  static double toNumber(const std::string& text) { return toNumber(std::string_view(text)); }
  static double toNumber(const char* text) { return toNumber(std::string_view(text)); }
  // Shortest decimal text that reads back as the same number; whole numbers without a point,
  // exponent form from 1e21 and below 1e-6.
  static std::string toText(double v);
  static bool isNumber(const runtime::Value& v);
  static bool isNumber(std::string_view text);
  static bool isNumber(const std::string& text) { return isNumber(std::string_view(text)); }
  static bool isNumber(const char* text) { return isNumber(std::string_view(text)); }
  static bool isNumber(double v) { return v == v; }
  static bool isNumber(bool) { return true; }
  static double forceNumber(const runtime::Value& v);
  static double forceNumber(std::string_view text);
  static double forceNumber(const std::string& text) { return forceNumber(std::string_view(text)); }
  static double forceNumber(const char* text) { return forceNumber(std::string_view(text)); }
  static double forceNumber(double v) { return v == v ? v : 0; }

  static double positive(double v) { return v > 0 ? v : -v; }
  static double negative(double v) { return v < 0 ? v : -v; }
  static double sgn(double v) { return v > 0 ? 1 : -1; }
  // The boolean form of sign; signNumber is the numeric one (sign(v, true)).
  static bool sign(double v) { return v > 0; }
  static double signNumber(double v) { return v > 0 ? 1 : -1; }
  // sign(v, numeric): 1 or −1 when numeric, else true or false.
  static runtime::Value sign(double v, bool numeric) {
    return numeric ? runtime::Value(signNumber(v)) : runtime::Value(sign(v));
  }

  // An absent scale or min counts as 0 in the arithmetic and as no bound.
  static double getPercent(double v, double total = 100, std::optional<double> scale = 100.0,
                           std::optional<double> min = 0.0, double margin = 0,
                           bool keepFraction = true);

  // value + step wrapped into min..max (or clamped without wrap).
  static double motor(double value = 0, std::int32_t min = 0, std::int32_t max = 100,
                      double step = 1, bool wrap = true);

  static double random(double a, double b = 0);
  static double randomMax(double max, double min = 0);
  static bool randomChance(double p = 0.5);
  static std::int32_t randomInt(std::int32_t a, std::int32_t b = 0);
  // The values' common type, so 1 and 2.5 give a real, not a cut whole number.
  template <class... V, class T = std::common_type_t<V...>>
  static T randomSwitch(V... values) {
    const T all[] = {static_cast<T>(values)...};
    const std::size_t count = sizeof...(V);
    std::size_t i = static_cast<std::size_t>(Random::draw() * static_cast<double>(count));
    return all[i < count ? i : count - 1];
  }
  template <class T>
  static std::optional<T> randomArraySlot(const std::vector<T>& list) {
    if (list.empty()) return std::nullopt;
    std::size_t i = static_cast<std::size_t>(Random::draw() * static_cast<double>(list.size()));
    return list[i < list.size() ? i : list.size() - 1];
  }
  // The list part of a node; undefined for an empty list or a non-node.
  static runtime::Value randomArraySlot(const runtime::Value& list);
  template <class A, class B, class T = std::common_type_t<A, B>>
  static T randomOr(A a, B b) {
    return Random::draw() < 0.5 ? static_cast<T>(a) : static_cast<T>(b);
  }
  static double randomSign(double v) { return randomChance() ? v : -v; }
  static double randomSpectrum(double k = 1);

  // The two x come first, then the two y.
  static double distance(double x1, double x2, double y1, double y2);
  static double deg2rad(double d) { return d / 180 * std::numbers::pi; }
  static double rad2deg(double r) { return r / std::numbers::pi * 180; }

  static std::string toHex(std::int32_t v, bool mostSignificantFirst = false);
  static double ln(double x);
  static double logA(double base, double x);
  static double square(double x) { return x * x; }
  static double inverse(double x) { return 1 / x; }
  static double pow2(double x, double p);
  static double nRoot(double x, double n) { return pow2(x, 1 / n); }
  static double summation(double n, double p);
  // NaN for numbers below 0 or not whole.
  static double factorial(double n);
  static double gammaApprox(double x);
  static double factorialApprox(double n);
  static double fibonacci(double n);
  static bool isPrime(double n);
  static std::vector<std::int32_t> findPrimeFrom(double n, double from);
  static double productFactors(double n);
  static double totient(double n);
  static bool isPair(double v);
  static bool isPair(std::string_view text);
};

}  // namespace plox
