/*
 * Pins the results of the number helpers against tables of inputs and expected values: rounding,
 * bounding, conversion between text and numbers, wrapping, number theory and random picks. The
 * tests that involve chance first build a Random::ScriptedDraws, which replaces the random source
 * with a fixed list of draws while it is in scope. The calls after it use up that list in order,
 * so moving, adding or removing a call shifts the draws of those that follow. Expected values
 * there are worked out from the draw at that position.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "plox/system/util/MathUtil.hpp"

using plox::MathUtil;
using plox::Random;

namespace {

// NaN compares unequal even to itself, so results are tested with std::isnan and not with
// EXPECT_EQ.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// Halves go toward positive infinity, so -2.5 rounds to -2 and not -3. The value just below one
// half guards against floor(v + 0.5), where the sum itself rounds to 1. Cutting drops the fraction
// toward zero and then wraps modulo 2^32: 4294967298 is 2^32 + 2, which leaves 2.
TEST(MathUtil, RoundsHalvesUpAndCutsIntoInt32) {
  struct Case {
    double v, rounded;
    std::int32_t cut;
  };
  const Case cases[] = {{2.5, 3, 2},
                        {-2.5, -2, -2},
                        {2.9, 3, 2},
                        {-2.9, -3, -2},
                        {0.49999999999999994, 0, 0},
                        {-0.5, 0, 0},
                        {4294967298.0, 4294967298.0, 2}};
  for (const auto& c : cases) {
    EXPECT_EQ(MathUtil::round(c.v), c.rounded) << c.v;
    EXPECT_EQ(MathUtil::toInt32(c.v), c.cut) << c.v;
  }
  // 2^31 is one more than the largest int32 and wraps to the smallest; a bare cast of such a
  // double is undefined in C++.
  EXPECT_EQ(MathUtil::toInt32(2147483648.0), std::numeric_limits<std::int32_t>::min());
}

TEST(MathUtil, ConstrainBoundsAndIgnoresAMaxNotAboveTheMin) {
  EXPECT_EQ(MathUtil::constrain(120, 0.0, 100.0), 100);
  EXPECT_EQ(MathUtil::constrain(-5, 0.0, 100.0), 0);
  // The bounds are crossed here: the min lifts 50 to 80, and the max of 20 is ignored because it
  // is not above the min.
  EXPECT_EQ(MathUtil::constrain(50, 80.0, 20.0), 80);
  EXPECT_EQ(MathUtil::constrain(7, std::nullopt, 5.0), 5);
  // With no min, a max of 5 bounds the 7 above while a max of -5 does not, as if the absent min
  // compared as 0.
  EXPECT_EQ(MathUtil::constrain(7, std::nullopt, -5.0), 7);
  // A false last argument asks for a whole number, rounded by the same halves-up rule: 2.5 gives 3
  // and -2.5 gives -2.
  EXPECT_EQ(MathUtil::constrain(2.5, 0.0, 10.0, false), 3);
  EXPECT_EQ(MathUtil::constrain(-2.5, -10.0, 10.0, false), -2);
  EXPECT_EQ(MathUtil::constrain(2.25, 0.0, 10.0), 2.25);
  EXPECT_TRUE(std::isnan(MathUtil::constrain(NaN, 0.0, 10.0)));
}

TEST(MathUtil, ClampLetsTheMinimumWin) {
  EXPECT_EQ(MathUtil::clamp(5, 0, 3), 3);
  EXPECT_EQ(MathUtil::clamp(-1, 0, 3), 0);
  // Crossed bounds show the order: limiting 5 to 3 and then raising it to 8 gives 8, while the
  // opposite order would end at 3.
  EXPECT_EQ(MathUtil::clamp(5, 8, 3), 8);
}

TEST(MathUtil, TextsConvertToNumbersByTheFrameworkRules) {
  struct Case {
    const char* text;
    double value;
  };  // NaN: not a number
  // Blank text counts as 0 and outer whitespace is ignored, but the rest must be a number as a
  // whole, so "12px" fails instead of giving 12. Hex takes no sign, "Infinity" is case-sensitive,
  // and a decimal too large for a double becomes infinity, which still counts as a number.
  const Case cases[] = {{"   ", 0},
                        {"", 0},
                        {"0x1A", 26},
                        {"0X1a", 26},
                        {"12px", NaN},
                        {" 42 ", 42},
                        {"\t-3.5e2\n", -350},
                        {".5", 0.5},
                        {"5.", 5},
                        {"+7", 7},
                        {"1e", NaN},
                        {".", NaN},
                        {"-Infinity", -INFINITY},
                        {"Infinity", INFINITY},
                        {"infinity", NaN},
                        {"-0x10", NaN},
                        {"1,000", NaN},
                        {"1e400", INFINITY},
                        {"0x", NaN},
                        {"e5", NaN}};
  for (const auto& c : cases) {
    double v = MathUtil::toNumber(c.text);
    // A NaN row needs its own branch because EXPECT_EQ can't match it; forceNumber turns such text
    // into 0.
    if (std::isnan(c.value)) {
      EXPECT_TRUE(std::isnan(v)) << c.text;
      EXPECT_FALSE(MathUtil::isNumber(c.text)) << c.text;
      EXPECT_EQ(MathUtil::forceNumber(c.text), 0) << c.text;
    } else {
      EXPECT_EQ(v, c.value) << c.text;
      EXPECT_TRUE(MathUtil::isNumber(c.text)) << c.text;
      EXPECT_EQ(MathUtil::forceNumber(c.text), c.value) << c.text;
    }
  }
  EXPECT_FALSE(MathUtil::isNumber(NaN));
  EXPECT_EQ(MathUtil::forceNumber(NaN), 0);
}

TEST(MathUtil, ValuesConvertThroughTheirKind) {
  using runtime::Value;
  // Null converts to 0 and so counts as a number, while a default Value does not.
  EXPECT_TRUE(MathUtil::isNumber(Value(nullptr)));
  EXPECT_EQ(MathUtil::forceNumber(Value(nullptr)), 0);
  EXPECT_FALSE(MathUtil::isNumber(Value()));
  EXPECT_EQ(MathUtil::forceNumber(Value(true)), 1);
  EXPECT_EQ(MathUtil::forceNumber(Value("0x1A")), 26);
  EXPECT_EQ(MathUtil::forceNumber(Value("12px")), 0);
  EXPECT_EQ(MathUtil::forceNumber(std::string(" 3 ")), 3);
  EXPECT_FALSE(MathUtil::isNumber(Value::record({{"a", 1}})));  // "[object Object]"
  EXPECT_EQ(MathUtil::forceNumber(Value::list({7})), 7);        // a one-entry list reads "7"
}

TEST(MathUtil, RandomArraySlotOfANode) {
  // The script starts over once its list is used up, so this single 0.5 serves both picks: 0.5 * 4
  // is slot 2, "c", and 0.5 * 2 is slot 1, "b".
  Random::ScriptedDraws draws({0.5});
  EXPECT_EQ(MathUtil::randomArraySlot(runtime::Value::list({"a", "b", "c", "d"})),
            runtime::Value("c"));
  EXPECT_TRUE(MathUtil::randomArraySlot(runtime::Value::node()).isUndefined());
  EXPECT_EQ(Random::arraySlot(runtime::Value::list({"a", "b"})),
            runtime::Value("b"));  // draw 0.5 again
}

// The text is the shortest that reads back as the same double, and negative zero loses its sign.
// The rows sit on both sides of the switch to exponent form: 1e21 and 1e-7 use it, while
// 123456789012345680000 and 0.000001 are written out.
TEST(MathUtil, NumbersWriteTheirShortestText) {
  struct Case {
    double v;
    const char* text;
  };
  const Case cases[] = {{0, "0"},
                        {-0.0, "0"},
                        {5, "5"},
                        {-1234.5, "-1234.5"},
                        {0.1, "0.1"},
                        {1e21, "1e+21"},
                        {123456789012345680000.0, "123456789012345680000"},
                        {0.000001, "0.000001"},
                        {1e-7, "1e-7"},
                        {1.5e-7, "1.5e-7"},
                        {NaN, "NaN"},
                        {-INFINITY, "-Infinity"},
                        {0.30000000000000004, "0.30000000000000004"}};
  for (const auto& c : cases) EXPECT_EQ(MathUtil::toText(c.v), c.text) << c.text;
}

TEST(MathUtil, MotorWrapsAroundBothEndsOrClamps) {
  EXPECT_EQ(MathUtil::motor(5, 0, 5), 0);
  EXPECT_EQ(MathUtil::motor(0, 0, 5, -1), 5);
  EXPECT_EQ(MathUtil::motor(5, 0, 5, 1, false), 5);
  // Both ends belong to the cycle, so 0 to 5 is six values long: 2 + 13 is 15, less two cycles of
  // 6 is 3. Going down, 0 - 13 plus three cycles is 5.
  EXPECT_EQ(MathUtil::motor(2, 0, 5, 13), 3);  // several spans at once
  EXPECT_EQ(MathUtil::motor(0, 0, 5, -13), 5);
  EXPECT_EQ(MathUtil::motor(3, 0, 5), 4);
  // An empty span has no wrapped value: held in the bounds, no endless loop.
  EXPECT_EQ(MathUtil::motor(9, 5, 2), 5);
}

TEST(MathUtil, GetPercentMapsAndBoundsByScale) {
  EXPECT_EQ(MathUtil::getPercent(50), 50);
  EXPECT_EQ(MathUtil::getPercent(150), 100);
  EXPECT_EQ(MathUtil::getPercent(5, 10, 20), 10);
  // The margin is taken off the value once and off the total twice: (15 - 5) / (50 - 10) is a
  // quarter, or 25 on a scale of 100.
  EXPECT_EQ(MathUtil::getPercent(15, 50, 100, 0.0, 5), 25);  // margin both sides
  // The false argument rounds the result: 33.3 of 100 on a scale of 10 is 3.33, which becomes 3.
  EXPECT_EQ(MathUtil::getPercent(33.3, 100, 10, 0.0, 0, false), 3);
  EXPECT_EQ(MathUtil::getPercent(-20, 100, 100, std::nullopt), -20);  // absent min: no bound
}

TEST(MathUtil, SmallNumberHelpers) {
  EXPECT_EQ(MathUtil::positive(-3), 3);
  EXPECT_EQ(MathUtil::negative(3), -3);
  EXPECT_EQ(MathUtil::negative(-3), -3);
  // Zero falls on the negative side in the sign helpers: -1 here and from signNumber, false from
  // sign.
  EXPECT_EQ(MathUtil::sgn(0), -1);
  EXPECT_EQ(MathUtil::sgn(2), 1);
  EXPECT_TRUE(MathUtil::sign(2));
  EXPECT_FALSE(MathUtil::sign(0));
  EXPECT_EQ(MathUtil::signNumber(0), -1);
  // With a second argument the result is a runtime value: true asks for a number, false for a
  // boolean.
  EXPECT_EQ(MathUtil::sign(3, true), runtime::Value(1));
  EXPECT_EQ(MathUtil::sign(-3, false), runtime::Value(false));
  // This pins the argument order: x differs by 3 and y by 4, whereas reading the arguments as x1,
  // y1, x2, y2 would give 1.
  EXPECT_DOUBLE_EQ(MathUtil::distance(0, 3, 0, 4), 5);
  EXPECT_DOUBLE_EQ(MathUtil::distance(1, 4, 5, 1), 5);  // x1, x2, y1, y2
  EXPECT_DOUBLE_EQ(MathUtil::deg2rad(180), M_PI);
  EXPECT_DOUBLE_EQ(MathUtil::rad2deg(M_PI / 2), 90);
  // The lowest byte is written first unless the second argument is true.
  EXPECT_EQ(MathUtil::toHex(0x12345678), "78563412");
  EXPECT_EQ(MathUtil::toHex(0x12345678, true), "12345678");
  EXPECT_EQ(MathUtil::toHex(-1), "ffffffff");
  EXPECT_DOUBLE_EQ(MathUtil::logA(2, 8), 3);
  // A cube root of a negative number stays real here, where std::pow would give NaN. The next line
  // expects 0 for zero to a negative power, where std::pow gives infinity.
  EXPECT_NEAR(MathUtil::pow2(-8, 1.0 / 3), -2, 1e-12);
  EXPECT_EQ(MathUtil::pow2(0, -1), 0);
  EXPECT_NEAR(MathUtil::nRoot(27, 3), 3, 1e-12);
  // The second argument is the power of the terms: 1 + 4 + 9 is 14. Below, 3.5 admits the terms 1,
  // 2 and 3, which sum to 6.
  EXPECT_EQ(MathUtil::summation(3, 2), 14);
  EXPECT_EQ(MathUtil::summation(3.5, 1), 6);
  // Without an end: a diverging sum is infinite, a converging one reaches its limit.
  EXPECT_EQ(MathUtil::summation(INFINITY, 1), INFINITY);
  // The sum of 1/i diverges so slowly that adding terms in doubles would stall at a finite value,
  // so infinity can't come from plain looping.
  EXPECT_EQ(MathUtil::summation(INFINITY, -1), INFINITY);
  EXPECT_NEAR(MathUtil::summation(INFINITY, -3), 1.2020569031595942, 1e-9);
  EXPECT_EQ(MathUtil::inverse(4), 0.25);
  EXPECT_EQ(MathUtil::square(-3), 9);
}

TEST(MathUtil, NumberTheory) {
  EXPECT_EQ(MathUtil::factorial(0), 1);
  EXPECT_EQ(MathUtil::factorial(5), 120);
  EXPECT_TRUE(std::isnan(MathUtil::factorial(-1)));
  EXPECT_TRUE(std::isnan(MathUtil::factorial(2.5)));
  EXPECT_EQ(MathUtil::factorialApprox(5), 120);
  // The exact factorial is 3628800; the test pins the approximate result, so a more accurate
  // formula would fail it.
  EXPECT_EQ(MathUtil::factorialApprox(10), 3628561);  // an approximation
  const double fib[] = {0, 1, 1, 2, 3, 5, 8, 13, 21, 34, 55};
  for (int n = 0; n <= 10; ++n) EXPECT_EQ(MathUtil::fibonacci(n), fib[n]) << n;
  for (int n : {2, 3, 5, 7, 11, 13, 97, 7919}) EXPECT_TRUE(MathUtil::isPrime(n)) << n;
  // 9, 25 and 49 are squares of primes and catch a divisor loop that stops just short of the
  // square root; 7917 is 3 * 7 * 13 * 29.
  for (int n : {-7, 0, 1, 4, 9, 15, 25, 49, 7917}) EXPECT_FALSE(MathUtil::isPrime(n)) << n;
  EXPECT_TRUE(MathUtil::isPrime(7.9));  // cut to 7
  // The search runs downward and includes both ends, as the 7 to 7 case shows; with a lower end of
  // 0 it finishes at 2.
  EXPECT_EQ(MathUtil::findPrimeFrom(30, 10), (std::vector<std::int32_t>{29, 23, 19, 17, 13, 11}));
  EXPECT_EQ(MathUtil::findPrimeFrom(7, 7), (std::vector<std::int32_t>{7}));
  EXPECT_EQ(MathUtil::findPrimeFrom(10, 0), (std::vector<std::int32_t>{7, 5, 3, 2}));
  EXPECT_EQ(MathUtil::productFactors(2), 1);
  // The factors are the primes up to 10, not the prime factors of 10, whose product would be 10.
  EXPECT_EQ(MathUtil::productFactors(10), 2 * 3 * 5 * 7);
  EXPECT_EQ(MathUtil::totient(10), 4);
  EXPECT_EQ(MathUtil::totient(2), 1);
  // Infinity has to come straight back, since a loop up to it would not end.
  EXPECT_EQ(MathUtil::totient(INFINITY), INFINITY);
  EXPECT_EQ(MathUtil::productFactors(INFINITY), INFINITY);
  EXPECT_TRUE(MathUtil::isPair(12));
  EXPECT_FALSE(MathUtil::isPair(13));
  EXPECT_FALSE(MathUtil::isPair(2.5));  // "2.5" ends in 5
  // Evenness is judged by the last character of the number's text, so "0.2" passes because it ends
  // in 2.
  EXPECT_TRUE(MathUtil::isPair(0.2));
}

TEST(MathUtil, RandomHelpersUseTheDraw) {
  Random::ScriptedDraws draws({0.5, 0.25, 0.999, 0.0});
  EXPECT_EQ(MathUtil::random(10, 20), 15);
  EXPECT_EQ(MathUtil::random(8), 6);       // from 8 toward 0
  EXPECT_EQ(MathUtil::randomMax(10), 10);  // 9.99 rounds up
  // The second argument is the lower end, which a draw of 0.0 returns.
  EXPECT_EQ(MathUtil::randomMax(10, 2), 2);
  EXPECT_EQ(draws.taken(), 4u);
}

TEST(MathUtil, RandomChanceHasTheOppositeSenseOfChance) {
  {
    Random::ScriptedDraws draws({0.0});
    // randomChance succeeds when the draw is above p and Random::chance when it is below, so a
    // draw of 0.0 fails here even for p = 0.
    EXPECT_FALSE(MathUtil::randomChance(0));  // only an exact 0 fails
    EXPECT_FALSE(MathUtil::randomChance(1));
    EXPECT_FALSE(Random::chance(0));
    EXPECT_TRUE(Random::chance(1));
  }
  Random::ScriptedDraws draws({0.7});
  EXPECT_TRUE(MathUtil::randomChance(0.5));
  EXPECT_FALSE(Random::chance(0.5));
  EXPECT_TRUE(MathUtil::randomChance(0));
  EXPECT_FALSE(MathUtil::randomChance(1));
  // The two sign helpers are opposed as well: the same draw of 0.7 keeps the sign in one and flips
  // it in the other.
  EXPECT_EQ(MathUtil::randomSign(3), 3);
  EXPECT_EQ(Random::sign(3), -3);
}

TEST(MathUtil, RandomIntCoversBothEndsAndPicksFromLists) {
  Random::ScriptedDraws draws({0.0, 0.999999, 0.5, 0.999999, 0.4, 0.6, 0.0, 0.999});
  EXPECT_EQ(MathUtil::randomInt(1, 6), 1);
  // A range of 1 to 6 holds six values: 1 + 0.999999 * 6 is just under 7 and is cut to 6, so the
  // upper end can be drawn.
  EXPECT_EQ(MathUtil::randomInt(1, 6), 6);
  EXPECT_EQ(MathUtil::randomInt(-3, 3), 0);  // -3 + 3.5 cut toward zero
  EXPECT_EQ(MathUtil::randomSwitch(1, 2, 3), 3);
  EXPECT_EQ(MathUtil::randomOr('a', 'b'), 'a');
  EXPECT_EQ(MathUtil::randomOr('a', 'b'), 'b');
  EXPECT_EQ(MathUtil::randomArraySlot(std::vector<int>{4, 5, 6}), 4);
  EXPECT_EQ(MathUtil::randomArraySlot(std::vector<int>{4, 5, 6}), 6);
  EXPECT_EQ(MathUtil::randomArraySlot(std::vector<int>{}), std::nullopt);
  EXPECT_EQ(draws.taken(), 8u);  // an empty list takes no draw
}

TEST(MathUtil, PicksOfMixedNumbersKeepTheirFractions) {
  Random::ScriptedDraws draws({0.9, 0.9, 0.9, 0.9});
  // The pick has a type that holds both arguments, so 2.5 is not cut to 2 by the int beside it.
  EXPECT_EQ(MathUtil::randomSwitch(1, 2.5), 2.5);
  EXPECT_EQ(Random::switcher(1, 2, 0.5), 0.5);
  EXPECT_EQ(MathUtil::randomOr(1, 0.25), 0.25);
  EXPECT_EQ(Random::randomOr(std::string("a"), "b"), "b");
}

TEST(MathUtil, SpectrumSpansBothSides) {
  Random::ScriptedDraws draws({0.0, 0.75});
  EXPECT_EQ(MathUtil::randomSpectrum(3), -3);
  // The draw covers twice the radius, starting at its negative: -2 + 0.75 * 4 is 1.
  EXPECT_EQ(MathUtil::randomSpectrum(2), 1);
}

}  // namespace
