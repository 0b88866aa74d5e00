/*
 * Does scalar arithmetic on doubles: conversion, bounding, a stepping counter, random picks and
 * small number-theory functions. Conversion between text and numbers is handed to the runtime, and
 * the text and Value forms of isNumber and forceNumber go through toNumber, so a change there
 * reaches them too. The random helpers scale a value from Random::draw, so an installed source
 * decides their results. isPrime serves both productFactors and totient, while findPrimeFrom runs
 * its own sieve.
 */
#include "plox/system/util/MathUtil.hpp"

#include <cmath>

namespace plox {

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

}  // namespace

double MathUtil::round(double v) { return runtime::roundHalfUp(v); }

std::int32_t MathUtil::toInt32(double v) { return runtime::toInt32(v); }

double MathUtil::constrain(double v, std::optional<double> min, std::optional<double> max,
                           bool keepFraction) {
  // NaN is the only value that differs from itself; it leaves here before the bounds and the
  // rounding.
  if (v != v) return v;
  if (min && v < *min) v = *min;
  // With min 10 and max 5 the upper bound is skipped, so 20 stays 20. Rounding comes after the
  // bounds, so a fractional bound can itself be rounded.
  if (max && *max > min.value_or(0) && v > *max) v = *max;
  return keepFraction ? v : round(v);
}

// The lower bound is tested last, so min wins when min is above max. NaN fails both tests and
// comes back unchanged.
double MathUtil::clamp(double v, double min, double max) {
  if (v > max) v = max;
  if (v < min) v = min;
  return v;
}

double MathUtil::toNumber(std::string_view text) { return runtime::stringToNumber(text); }

double MathUtil::toNumber(const runtime::Value& v) {
  // Objects, callables and nodes convert through their text form.
  if (v.isNode() || v.isObject() || v.isCallable()) return toNumber(v.toString());
  return v.toNumber();
}

std::string MathUtil::toText(double v) { return runtime::numberToString(v); }

bool MathUtil::isNumber(const runtime::Value& v) { return !std::isnan(toNumber(v)); }

double MathUtil::forceNumber(const runtime::Value& v) {
  double d = toNumber(v);
  // Only NaN becomes 0; an infinity passes through.
  return std::isnan(d) ? 0 : d;
}

bool MathUtil::isNumber(std::string_view text) { return !std::isnan(toNumber(text)); }

double MathUtil::forceNumber(std::string_view text) {
  double v = toNumber(text);
  return std::isnan(v) ? 0 : v;
}

// The margin is cut from both ends of total before scaling: v 30, total 120, margin 10 and scale
// 100 give 20 * 100 / 100 = 20. The scale is also the upper bound of the result.
double MathUtil::getPercent(double v, double total, std::optional<double> scale,
                            std::optional<double> min, double margin, bool keepFraction) {
  double s = scale.value_or(0);
  return constrain((v - margin) * s / (total - 2 * margin), min, scale, keepFraction);
}

double MathUtil::motor(double value, std::int32_t min, std::int32_t max, double step, bool wrap) {
  value += step;
  double lo = min, hi = max;
  if (!wrap) return clamp(value, lo, hi);
  // Both bounds belong to the cycle, hence the + 1: 0..100 has 101 steps. The subtraction is done
  // in double, so wide int32 bounds can't overflow.
  double span = hi - lo + 1;
  // No wrapped value exists for an empty span; hold the value in the bounds instead.
  if (span <= 0 || !std::isfinite(value)) return clamp(value, lo, hi);
  // Takes off as many whole spans as are needed in one go. In 0..100, 101 becomes 0, and 250 loses
  // ceil(150 / 101) = 2 spans and becomes 48.
  if (value > hi) value -= span * std::ceil((value - hi) / span);
  if (value < lo) value += span * std::ceil((lo - value) / span);
  return value;
}

double MathUtil::random(double a, double b) { return Random::draw() * (b - a) + a; }

// Scales first and rounds afterwards, so max itself can come up. For 0..2, draws below 0.25 give
// 0, those below 0.75 give 1 and the rest give 2.
double MathUtil::randomMax(double max, double min) {
  return round(Random::draw() * (max - min) + min);
}

bool MathUtil::randomChance(double p) { return Random::draw() > p; }

std::int32_t MathUtil::randomInt(std::int32_t a, std::int32_t b) {
  // The + 1 lets b come up: 1..6 maps a draw of 0.99 to 6.94, which is cut to 6. Widening b to
  // double first keeps b - a from overflowing.
  return toInt32(Random::draw() * (static_cast<double>(b) - a + 1) + a);
}

runtime::Value MathUtil::randomArraySlot(const runtime::Value& list) {
  std::size_t n = list.length();
  if (n == 0) return {};
  auto i = static_cast<std::size_t>(Random::draw() * static_cast<double>(n));
  // The built-in generator stays below 1, but an installed source might return 1; the index is
  // then held at the last slot.
  return list[i < n ? i : n - 1];
}

double MathUtil::randomSpectrum(double k) { return Random::draw() * 2 * k - k; }

double MathUtil::distance(double x1, double x2, double y1, double y2) {
  double dx = x1 - x2, dy = y1 - y2;
  return std::sqrt(dx * dx + dy * dy);
}

// Writes eight lowercase digits, two per byte. The flag orders the bytes, not the digits inside a
// byte: 1 gives "01000000" by default and "00000001" with the most significant byte first. The
// unsigned copy keeps the shifts free of sign bits.
std::string MathUtil::toHex(std::int32_t v, bool mostSignificantFirst) {
  static const char* digits = "0123456789abcdef";
  auto u = static_cast<std::uint32_t>(v);
  std::string out;
  for (int i = 0; i < 4; ++i) {
    int byte = mostSignificantFirst ? 3 - i : i;
    unsigned b = (u >> (8 * byte)) & 0xFF;
    out += digits[b >> 4];
    out += digits[b & 0xF];
  }
  return out;
}

double MathUtil::ln(double x) { return std::log(x); }

double MathUtil::logA(double base, double x) { return std::log(x) / std::log(base); }

// Raises the magnitude and puts the sign back, so a negative x with a fractional p gives a number
// where std::pow would give NaN: -8 with p 1/3 gives about -2. It also means -3 with p 2 gives -9.
// Zero gives 0 whatever p is.
double MathUtil::pow2(double x, double p) {
  if (x == 0) return 0;
  if (x > 0) return std::pow(x, p);
  return -std::pow(-x, p);
}

double MathUtil::summation(double n, double p) {
  // Without an end the walk would never stop: a sum that diverges is infinite, one that
  // converges is walked until a further (smaller) term no longer changes it.
  const bool endless = n == INFINITY;
  if (endless && !(p < -1)) return std::isnan(p) ? NaN : INFINITY;
  double sum = 0;
  for (double i = 1; i <= n; ++i) {
    double next = sum + std::pow(i, p);
    // Terms shrink as i grows, so once one is too small to change the double sum, later ones can't
    // change it either.
    if (endless && next == sum) break;
    sum = next;
  }
  return sum;
}

double MathUtil::factorial(double n) {
  if (!(n >= 0) || n != std::floor(n)) return NaN;
  // 0 and 1 skip the loop and keep this 1.
  double r = 1;
  // Beyond 170 the product is infinite anyway.
  if (n > 170) return INFINITY;
  for (double i = 2; i <= n; ++i) r *= i;
  return r;
}

// A Stirling-type formula for the gamma function, with m = x - 1. At x = 6 it gives about 119.97,
// which factorialApprox(5) rounds to 120.
double MathUtil::gammaApprox(double x) {
  double m = x - 1;
  return std::sqrt((2 * m + 1.0 / 3.0) * std::numbers::pi) * std::pow(m, m) * std::exp(-m);
}

double MathUtil::factorialApprox(double n) { return round(gammaApprox(n + 1)); }

// Uses the closed form instead of a loop; rounding removes the floating-point error, so 10 gives
// 55. psi is negative, so a fractional n makes its power NaN.
double MathUtil::fibonacci(double n) {
  const double s5 = std::sqrt(5.0);
  const double phi = (1 + s5) / 2, psi = (1 - s5) / 2;
  return round((std::pow(phi, n) - std::pow(psi, n)) / s5);
}

// The value is first cut to a 32-bit integer, so 7.9 is tested as 7.
bool MathUtil::isPrime(double value) {
  std::int64_t n = toInt32(value);
  if (n < 2) return false;
  if (n == 2 || n == 3) return true;
  if (n % 2 == 0) return false;
  // A composite number has a divisor no larger than its root, so odd divisors up to there are
  // enough. For 49 the limit is 7, and 7 itself must be tried.
  auto limit = static_cast<std::int64_t>(std::sqrt(static_cast<double>(n)));
  for (std::int64_t d = 3; d <= limit; d += 2)
    if (n % d == 0) return false;
  return true;
}

// Lists the primes from n down to from, largest first: 10 and 3 give 7, 5, 3. The sieve needs one
// bit for each number up to n, however high from is.
std::vector<std::int32_t> MathUtil::findPrimeFrom(double nValue, double fromValue) {
  std::int32_t n = toInt32(nValue), from = toInt32(fromValue);
  std::vector<std::int32_t> out;
  if (n < 2) return out;
  if (from < 2) from = 2;
  std::vector<bool> composite(static_cast<std::size_t>(n) + 1, false);
  // Marking starts at i * i because smaller multiples have a smaller prime factor and are already
  // marked. The 64-bit counters keep i * i and j += i from overflowing near the int32 limit.
  for (std::int64_t i = 2; i * i <= n; ++i)
    if (!composite[static_cast<std::size_t>(i)])
      for (std::int64_t j = i * i; j <= n; j += i) composite[static_cast<std::size_t>(j)] = true;
  for (std::int32_t i = n; i >= from; --i)
    if (!composite[static_cast<std::size_t>(i)]) out.push_back(i);
  return out;
}

double MathUtil::productFactors(double n) {
  if (n <= 2) return 1;
  if (n == INFINITY) return INFINITY;  // infinitely many primes; the walk would never end
  // Starts from the prime 2 so the loop can walk odd numbers only. For n = 10 this gives 2 * 3 * 5
  // * 7 = 210.
  double product = 2;
  for (double i = 3; i <= n; i += 2)
    if (isPrime(i)) product *= i;
  return product;
}

double MathUtil::totient(double n) {
  if (n == INFINITY) return INFINITY;  // infinitely many primes; the walk would never end
  // The count starts at 1 for the prime 2, and the loop adds the odd primes up to n: 10 gives 4,
  // for 2, 3, 5 and 7.
  double count = 1;
  for (double i = 3; i <= n; i += 2)
    if (isPrime(i)) ++count;
  return count;
}

bool MathUtil::isPair(double v) { return isPair(std::string_view(toText(v))); }

// Looks at the last character alone, so "12" passes and empty text does not. The numeric form
// comes here through toText.
bool MathUtil::isPair(std::string_view text) {
  if (text.empty()) return false;
  char c = text.back();
  return c == '0' || c == '2' || c == '4' || c == '6' || c == '8';
}

}  // namespace plox
