#include "plox/system/util/MathUtil.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace plox {

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// Length in bytes of a white-space character at s[i] (UTF-8), or 0.
std::size_t spaceAt(std::string_view s, std::size_t i) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  if (c == ' ' || (c >= 0x09 && c <= 0x0D)) return 1;
  auto rest = s.substr(i);
  if (rest.starts_with("\xC2\xA0")) return 2;                                 // no-break space
  if (rest.starts_with("\xEF\xBB\xBF")) return 3;                             // byte-order mark
  if (rest.starts_with("\xE1\x9A\x80")) return 3;                             // U+1680
  if (rest.starts_with("\xE3\x80\x80")) return 3;                             // U+3000
  if (rest.size() >= 3 && c == 0xE2) {
    unsigned char c1 = static_cast<unsigned char>(rest[1]);
    unsigned char c2 = static_cast<unsigned char>(rest[2]);
    if (c1 == 0x80 && (c2 <= 0x8A || c2 == 0xA8 || c2 == 0xA9 || c2 == 0xAF)) return 3;
    if (c1 == 0x81 && c2 == 0x9F) return 3;                                   // U+205F
  }
  return 0;
}

std::string_view trimSpaces(std::string_view s) {
  std::size_t start = 0;
  while (start < s.size()) {
    std::size_t n = spaceAt(s, start);
    if (!n) break;
    start += n;
  }
  s = s.substr(start);
  // Trailing: walk back over whole characters by testing each possible start.
  for (bool more = true; more && !s.empty();) {
    more = false;
    for (std::size_t len = 1; len <= 3 && len <= s.size(); ++len) {
      std::size_t at = s.size() - len;
      if (spaceAt(s, at) == len) {
        s = s.substr(0, at);
        more = true;
        break;
      }
    }
  }
  return s;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

double MathUtil::round(double v) {
  if (!std::isfinite(v)) return v;
  double f = std::floor(v);
  return (v - f >= 0.5) ? f + 1 : f;
}

std::int32_t MathUtil::toInt32(double v) {
  if (!std::isfinite(v)) return 0;
  double t = std::trunc(v);
  double m = std::fmod(t, 4294967296.0);
  if (m < 0) m += 4294967296.0;
  auto u = static_cast<std::uint32_t>(m);
  return static_cast<std::int32_t>(u);
}

double MathUtil::constrain(double v, std::optional<double> min, std::optional<double> max,
                           bool keepFraction) {
  if (v != v) return v;
  if (min && v < *min) v = *min;
  if (max && *max > min.value_or(0) && v > *max) v = *max;
  return keepFraction ? v : round(v);
}

double MathUtil::clamp(double v, double min, double max) {
  if (v > max) v = max;
  if (v < min) v = min;
  return v;
}

double MathUtil::toNumber(std::string_view text) {
  std::string_view s = trimSpaces(text);
  if (s.empty()) return 0;
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    double v = 0;
    for (std::size_t i = 2; i < s.size(); ++i) {
      int d = hexDigit(s[i]);
      if (d < 0) return NaN;
      v = v * 16 + d;
    }
    return v;
  }
  bool negative = false;
  std::string_view body = s;
  if (body[0] == '+' || body[0] == '-') {
    negative = body[0] == '-';
    body.remove_prefix(1);
  }
  if (body == "Infinity") return negative ? -INFINITY : INFINITY;
  // Validate the decimal numeral before converting it.
  std::size_t i = 0, intDigits = 0, fracDigits = 0;
  while (i < body.size() && isDigit(body[i])) ++i, ++intDigits;
  if (i < body.size() && body[i] == '.') {
    ++i;
    while (i < body.size() && isDigit(body[i])) ++i, ++fracDigits;
  }
  if (intDigits + fracDigits == 0) return NaN;
  if (i < body.size() && (body[i] == 'e' || body[i] == 'E')) {
    ++i;
    if (i < body.size() && (body[i] == '+' || body[i] == '-')) ++i;
    std::size_t expDigits = 0;
    while (i < body.size() && isDigit(body[i])) ++i, ++expDigits;
    if (!expDigits) return NaN;
  }
  if (i != body.size()) return NaN;
  double v = 0;
  auto [ptr, ec] = std::from_chars(body.data(), body.data() + body.size(), v);
  if (ec == std::errc::result_out_of_range) {
    // Overflow reads as infinity, underflow as zero.
    v = std::strtod(std::string(body).c_str(), nullptr);
  } else if (ec != std::errc() || ptr != body.data() + body.size()) {
    return NaN;
  }
  return negative ? -v : v;
}

std::string MathUtil::toText(double v) {
  if (v != v) return "NaN";
  if (v == 0) return "0";
  if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
  std::string sign = v < 0 ? "-" : "";
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific);
  std::string sci(buf, res.ptr);
  std::size_t e = sci.find('e');
  std::string digits;
  for (std::size_t i = 0; i < e; ++i)
    if (sci[i] != '.') digits += sci[i];
  int n = std::atoi(sci.c_str() + e + 1) + 1;  // value = 0.digits × 10^n
  int k = static_cast<int>(digits.size());
  if (k <= n && n <= 21) return sign + digits + std::string(static_cast<std::size_t>(n - k), '0');
  if (0 < n && n <= 21) return sign + digits.substr(0, n) + "." + digits.substr(n);
  if (-6 < n && n <= 0) return sign + "0." + std::string(static_cast<std::size_t>(-n), '0') + digits;
  std::string exp = (n - 1 >= 0 ? "+" : "-") + std::to_string(std::abs(n - 1));
  std::string mant = digits.substr(0, 1);
  if (k > 1) mant += "." + digits.substr(1);
  return sign + mant + "e" + exp;
}

bool MathUtil::isNumber(std::string_view text) { return !std::isnan(toNumber(text)); }

double MathUtil::forceNumber(std::string_view text) {
  double v = toNumber(text);
  return std::isnan(v) ? 0 : v;
}

double MathUtil::getPercent(double v, double total, std::optional<double> scale,
                            std::optional<double> min, double margin, bool keepFraction) {
  double s = scale.value_or(0);
  return constrain((v - margin) * s / (total - 2 * margin), min, scale, keepFraction);
}

double MathUtil::motor(double value, std::int32_t min, std::int32_t max, double step, bool wrap) {
  value += step;
  double lo = min, hi = max;
  if (!wrap) return clamp(value, lo, hi);
  double span = hi - lo + 1;
  // No wrapped value exists for an empty span; hold the value in the bounds instead.
  if (span <= 0 || !std::isfinite(value)) return clamp(value, lo, hi);
  if (value > hi) value -= span * std::ceil((value - hi) / span);
  if (value < lo) value += span * std::ceil((lo - value) / span);
  return value;
}

double MathUtil::random(double a, double b) { return Random::draw() * (b - a) + a; }

double MathUtil::randomMax(double max, double min) {
  return round(Random::draw() * (max - min) + min);
}

bool MathUtil::randomChance(double p) { return Random::draw() > p; }

std::int32_t MathUtil::randomInt(std::int32_t a, std::int32_t b) {
  return toInt32(Random::draw() * (static_cast<double>(b) - a + 1) + a);
}

double MathUtil::randomSpectrum(double k) { return Random::draw() * 2 * k - k; }

double MathUtil::distance(double x1, double x2, double y1, double y2) {
  double dx = x1 - x2, dy = y1 - y2;
  return std::sqrt(dx * dx + dy * dy);
}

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

double MathUtil::pow2(double x, double p) {
  if (x == 0) return 0;
  if (x > 0) return std::pow(x, p);
  return -std::pow(-x, p);
}

double MathUtil::summation(double n, double p) {
  double sum = 0;
  for (double i = 1; i <= n; ++i) sum += std::pow(i, p);
  return sum;
}

double MathUtil::factorial(double n) {
  if (!(n >= 0) || n != std::floor(n)) return NaN;
  double r = 1;
  // Beyond 170 the product is infinite anyway.
  if (n > 170) return INFINITY;
  for (double i = 2; i <= n; ++i) r *= i;
  return r;
}

double MathUtil::gammaApprox(double x) {
  double m = x - 1;
  return std::sqrt((2 * m + 1.0 / 3.0) * std::numbers::pi) * std::pow(m, m) * std::exp(-m);
}

double MathUtil::factorialApprox(double n) { return round(gammaApprox(n + 1)); }

double MathUtil::fibonacci(double n) {
  const double s5 = std::sqrt(5.0);
  const double phi = (1 + s5) / 2, psi = (1 - s5) / 2;
  return round((std::pow(phi, n) - std::pow(psi, n)) / s5);
}

bool MathUtil::isPrime(double value) {
  std::int64_t n = toInt32(value);
  if (n < 2) return false;
  if (n == 2 || n == 3) return true;
  if (n % 2 == 0) return false;
  auto limit = static_cast<std::int64_t>(std::sqrt(static_cast<double>(n)));
  for (std::int64_t d = 3; d <= limit; d += 2)
    if (n % d == 0) return false;
  return true;
}

std::vector<std::int32_t> MathUtil::findPrimeFrom(double nValue, double fromValue) {
  std::int32_t n = toInt32(nValue), from = toInt32(fromValue);
  std::vector<std::int32_t> out;
  if (n < 2) return out;
  if (from < 2) from = 2;
  std::vector<bool> composite(static_cast<std::size_t>(n) + 1, false);
  for (std::int64_t i = 2; i * i <= n; ++i)
    if (!composite[static_cast<std::size_t>(i)])
      for (std::int64_t j = i * i; j <= n; j += i) composite[static_cast<std::size_t>(j)] = true;
  for (std::int32_t i = n; i >= from; --i)
    if (!composite[static_cast<std::size_t>(i)]) out.push_back(i);
  return out;
}

double MathUtil::productFactors(double n) {
  if (n <= 2) return 1;
  double product = 2;
  for (double i = 3; i <= n; i += 2)
    if (isPrime(i)) product *= i;
  return product;
}

double MathUtil::totient(double n) {
  double count = 1;
  for (double i = 3; i <= n; i += 2)
    if (isPrime(i)) ++count;
  return count;
}

bool MathUtil::isPair(double v) { return isPair(std::string_view(toText(v))); }

bool MathUtil::isPair(std::string_view text) {
  if (text.empty()) return false;
  char c = text.back();
  return c == '0' || c == '2' || c == '4' || c == '6' || c == '8';
}

}  // namespace plox
