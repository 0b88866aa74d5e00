// Number <-> text, 32-bit wrapping and half-up rounding.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "runtime/core/Value.hpp"

using namespace runtime;

namespace {
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Plain == would call 0 and -0 equal and NaN unequal to itself. This tells the zeros apart by sign
// and accepts any two NaNs as the same.
bool sameDouble(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return a == b && std::signbit(a) == std::signbit(b);
}
}  // namespace

TEST(NumberRules, NumberToText) {
  struct Case {
    double d;
    const char* text;
  };
  // Digits are the fewest that read back to the same double, hence 17 of them for 0.1 + 0.2. Plain
  // notation runs from 1e-6 up to just below 1e21: 1e20 is written out in full, while 1e21 and
  // 1e-7 take an exponent. Negative zero loses its sign.
  const Case cases[] = {
      {0, "0"},
      {-0.0, "0"},
      {60, "60"},
      {-3, "-3"},
      {20.5, "20.5"},
      {0.1, "0.1"},
      {0.1 + 0.2, "0.30000000000000004"},
      {1.0 / 3, "0.3333333333333333"},
      {100, "100"},
      {1e20, "100000000000000000000"},
      {123456789012345680000.0, "123456789012345680000"},
      {9007199254740992.0, "9007199254740992"},
      {1e21, "1e+21"},
      {1.5e21, "1.5e+21"},
      {-2e22, "-2e+22"},
      {1.7976931348623157e308, "1.7976931348623157e+308"},
      {1e-6, "0.000001"},
      {1.234e-6, "0.000001234"},
      {1e-7, "1e-7"},
      {-1.5e-7, "-1.5e-7"},
      {1.23e-18, "1.23e-18"},
      {5e-324, "5e-324"},
      {kNaN, "NaN"},
      {kInf, "Infinity"},
      {-kInf, "-Infinity"},
  };
  for (const auto& c : cases) EXPECT_EQ(numberToString(c.d), c.text) << c.text;
}

TEST(NumberRules, NumberTextRoundTrips) {
  // The fixed seed gives the same sequence on each run, so a failure can be repeated.
  std::mt19937_64 gen(12345);
  for (int i = 0; i < 20000; ++i) {
    std::uint64_t bits = gen();
    double d;
    // Random bits, unlike random values from a range, spread over all exponents and so reach very
    // large and very small numbers alike.
    std::memcpy(&d, &bits, sizeof d);
    if (std::isnan(d)) continue;
    std::string text = numberToString(d);
    double back = stringToNumber(text);
    // -0 prints as "0".
    if (d == 0) {
      EXPECT_EQ(back, 0.0);
    } else {
      ASSERT_TRUE(sameDouble(back, d)) << text;
    }
  }
}

TEST(NumberRules, TextToNumber) {
  struct Case {
    const char* text;
    double d;
  };
  // Blank text is 0, and surrounding whitespace is ignored. Too large an exponent gives infinity
  // and too small a one gives 0, but a zero mantissa stays 0 whatever its exponent. Hex takes
  // whole digits without a sign; its 80-bit case rounds to the nearest double. Spellings that
  // strtod would take, such as "inf", "nan" and "0x1.8p1", must give NaN.
  const Case cases[] = {
      {"", 0},
      {"   ", 0},
      {"007", 7},
      {" 12 ", 12},
      {"\t\n3\r", 3},
      {"1e3", 1000},
      {"1E+3", 1000},
      {"-.5e-2", -0.005},
      {".5", 0.5},
      {"5.", 5},
      {"+5", 5},
      {"-5", -5},
      {"0.1", 0.1},
      {"-0", -0.0},
      {"0x10", 16},
      {"0X1a", 26},
      {"0xFFFFFFFFFFFFFFFFFFFF", 1208925819614629174706175.0},
      {"Infinity", kInf},
      {"+Infinity", kInf},
      {"-Infinity", -kInf},
      {"1e400", kInf},
      {"-1e400", -kInf},
      {"1e-400", 0},
      {"0.0000e99999999999", 0},
      {"1e-320", 1e-320},
      {"1,5", kNaN},
      {"12px", kNaN},
      {"NaN", kNaN},
      {"nan", kNaN},
      {"inf", kNaN},
      {"infinity", kNaN},
      {".", kNaN},
      {"-", kNaN},
      {"1e", kNaN},
      {"1e+", kNaN},
      {"e5", kNaN},
      {"--1", kNaN},
      {"1 2", kNaN},
      {"0x", kNaN},
      {"-0x10", kNaN},
      {"0x1g", kNaN},
      {"0x1.8p1", kNaN},
      {"00x10", kNaN},
      {"0b101", kNaN},
      {"1_000", kNaN},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(sameDouble(stringToNumber(c.text), c.d))
        << '"' << c.text << "\" gave " << stringToNumber(c.text);
    // A string counts as numeric exactly when it converts to something other than NaN, so
    // "Infinity" qualifies and the text "NaN" does not.
    EXPECT_EQ(isNumericString(c.text), !std::isnan(c.d)) << c.text;
  }
}

TEST(NumberRules, ValueFromString) {
  EXPECT_EQ(valueFromString("007"), Value(7));
  EXPECT_EQ(valueFromString(""), Value(0));
  EXPECT_EQ(valueFromString(" 12 "), Value(12));
  EXPECT_EQ(valueFromString("0x10"), Value(16));
  EXPECT_EQ(valueFromString("true"), Value(true));
  EXPECT_EQ(valueFromString("false"), Value(false));
  // Only the exact words are booleans.
  EXPECT_EQ(valueFromString("True"), Value("True"));
  // Text that is neither a number nor a boolean comes back unchanged, including its leading space,
  // although spaces around a number are dropped.
  EXPECT_EQ(valueFromString(" true"), Value(" true"));
  EXPECT_EQ(valueFromString("NaN"), Value("NaN"));
  EXPECT_EQ(valueFromString("12px"), Value("12px"));
}

TEST(NumberRules, Int32AndUint32Wrap) {
  struct Case {
    double d;
    std::int32_t i32;
    std::uint32_t u32;
  };
  // The fraction is cut toward zero, then the value wraps modulo 2^32: 3e9 as signed is 3000000000
  // - 4294967296 = -1294967296. 1e300 is a multiple of 2^32 and so gives 0, as do NaN and the
  // infinities. The lowest int is written as -2147483647 - 1 because 2147483648 does not fit in an
  // int.
  const Case cases[] = {
      {0, 0, 0},
      {-0.0, 0, 0},
      {1.9, 1, 1},
      {-1.9, -1, 4294967295u},
      {2147483647, 2147483647, 2147483647u},
      {2147483648.0, -2147483647 - 1, 2147483648u},
      {-2147483648.0, -2147483647 - 1, 2147483648u},
      {-2147483649.0, 2147483647, 2147483647u},
      {4294967295.0, -1, 4294967295u},
      {4294967296.0, 0, 0},
      {4294967296.5, 0, 0},
      {4294967297.5, 1, 1},
      {-4294967295.0, 1, 1},
      {9007199254740994.0, 2, 2},
      {3e9, -1294967296, 3000000000u},
      {1e300, 0, 0},
      {-1e300, 0, 0},
      {5e-324, 0, 0},
      {kNaN, 0, 0},
      {kInf, 0, 0},
      {-kInf, 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(toInt32(c.d), c.i32) << c.d;
    EXPECT_EQ(toUint32(c.d), c.u32) << c.d;
  }
  // Through values: text converts first.
  EXPECT_EQ(Value("4294967297").toInt32(), 1);
  // Text that is not a number becomes NaN, which then converts to 0.
  EXPECT_EQ(Value("x").toUint32(), 0u);
}

TEST(NumberRules, RoundHalfUp) {
  struct Case {
    double d;
    double r;
  };
  // Ties go toward positive infinity, so -2.5 gives -2, and -0.5 gives a zero that keeps its sign.
  // A simple floor(d + 0.5) would fail on 0.49999999999999994, where the sum rounds up to 1, and
  // on 4503599627370497, where it rounds to the next even number.
  const Case cases[] = {
      {2.5, 3},
      {-2.5, -2},
      {0.5, 1},
      {-0.5, -0.0},
      {1.5, 2},
      {-1.5, -1},
      {2.4, 2},
      {-1.6, -2},
      {0.49999999999999994, 0},
      {-0.49999999999999994, -0.0},
      {4503599627370497.0, 4503599627370497.0},
      {-4503599627370497.0, -4503599627370497.0},
      {9007199254740993.0, 9007199254740993.0},
      {1e300, 1e300},
      {kInf, kInf},
      {-kInf, -kInf},
      {kNaN, kNaN},
  };
  for (const auto& c : cases)
    EXPECT_TRUE(sameDouble(roundHalfUp(c.d), c.r)) << c.d << " -> " << roundHalfUp(c.d);
}
