/*
 * Checks the random helpers by replacing their shared source with scripted draws, so that ranges,
 * exclusions and picks have exact results. Calls consume the script in order and start it over at
 * its end, and taken() shows how many draws were used. The seeded generator is tested apart from
 * this: it keeps its own shared seed, which has to be set before a known sequence is read.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "plox/system/util/Random.hpp"

using plox::Random;

namespace {

TEST(Random, RangeScalesFromTheFirstBoundTowardTheSecond) {
  Random::ScriptedDraws draws({0.0, 0.5, 0.0, 0.999});
  EXPECT_EQ(Random::range(100), 100);  // from 100 toward 0: 100 is included, 0 is not
  EXPECT_EQ(Random::range(100), 50);
  EXPECT_DOUBLE_EQ(Random::range(0.8, 0.2), 0.8);
  double v = Random::range(0.8, 0.2);
  EXPECT_GT(v, 0.2);
  EXPECT_LE(v, 0.8);
}

TEST(Random, RoundedRangeGivesTheEndsHalfAsOften) {
  std::vector<double> grid;
  // 400 evenly spaced draws stand in for chance. 1 + 2 * d rounds to 1 below d = 0.25, to 2 up to
  // 0.75 and to 3 from there, hence counts of 100, 200 and 100.
  for (int i = 0; i < 400; ++i) grid.push_back(i / 400.0);
  Random::ScriptedDraws draws(grid);
  std::map<double, int> counts;
  for (int i = 0; i < 400; ++i) ++counts[Random::range(1, 3, true)];
  EXPECT_EQ(counts.size(), 3u);
  EXPECT_EQ(counts[1], 100);
  EXPECT_EQ(counts[2], 200);
  EXPECT_EQ(counts[3], 100);
}

TEST(Random, RangeDrawsAgainWhileTheValueIsExcluded) {
  Random::ScriptedDraws draws({0.1, 0.1, 0.6});  // 1, 1, then 2 of the frames 1..3
  EXPECT_EQ(Random::range(1, 3, true, 1.0), 2);
  EXPECT_EQ(draws.taken(), 3u);
}

TEST(Random, RangeWithOnlyTheExcludedValuePossibleReturnsIt) {
  Random::ScriptedDraws draws({0.3});
  EXPECT_EQ(Random::range(1, 1, true, 1.0), 1);  // a clip of one frame
  EXPECT_EQ(Random::range(4, 4, false, 4.0), 4);
  EXPECT_EQ(Random::range(0.6, 1.4, true, 1.0), 1);  // every draw rounds to 1
  EXPECT_EQ(draws.taken(), 3u);                      // no redraws once nothing else is possible
}

TEST(Random, ExcludedTextCountsAsItsNumber) {
  Random::ScriptedDraws draws({0.1, 0.6});
  EXPECT_EQ(Random::range(1, 3, true, "1"), 2);
  EXPECT_EQ(draws.taken(), 2u);
  // The two-value script starts over at 0.1, and 1 + 0.1 * 2 rounds to 1, which null does not
  // exclude.
  EXPECT_EQ(Random::range(1, 3, true, nullptr), 1);  // null equals no number
}

TEST(Random, RangeStopsRedrawingAfterABoundedNumberOfDraws) {
  // 1 (included) to 1.5 (excluded) always rounds to 1, though the rounded bounds differ.
  Random::ScriptedDraws draws({0.2, 0.9});
  // The draws give 1.1 and 1.45, which both round to the excluded 1. After the first draw and
  // MAX_REDRAWS more, the excluded value is returned instead of looping on.
  EXPECT_EQ(Random::range(1, 1.5, true, 1.0), 1);
  EXPECT_EQ(draws.taken(), 1u + Random::MAX_REDRAWS);
}

TEST(Random, SpectrumAndChance) {
  Random::ScriptedDraws draws({0.0, 0.99999, 0.3, 0.3});
  EXPECT_EQ(Random::spectrum(3), -3);
  EXPECT_LT(Random::spectrum(3), 3);
  EXPECT_TRUE(Random::chance(0.5));
  EXPECT_FALSE(Random::chance(0.3));  // below p, not at it
}

TEST(Random, SeededGeneratorFollowsItsSequence) {
  Random::setSeed(0);
  EXPECT_DOUBLE_EQ(Random::fake(), 49297.0 / 233280);
  EXPECT_DOUBLE_EQ(Random::fake(), 165494.0 / 233280);
  EXPECT_DOUBLE_EQ(Random::fake(), 127551.0 / 233280);
  // The seed holds the numerator of the last value, so the state can be read back and the sequence
  // continued.
  EXPECT_EQ(Random::seed(), 127551);
  Random::setSeed(0);
  // Values below one half give true.
  EXPECT_TRUE(Random::fakeBoolean());   // 0.2113...
  EXPECT_FALSE(Random::fakeBoolean());  // 0.7094...
  Random::setSeed(0);
  EXPECT_EQ(Random::fakeRange(0, 10, true), 2);
  EXPECT_DOUBLE_EQ(Random::fakeRange(10, 0), 10 - 1654940.0 / 233280);
  // The seed is shared by the whole program, so it is put back to 0 for whatever runs next.
  Random::setSeed(0);
}

TEST(Random, ScriptedDrawsRestoreThePreviousSource) {
  {
    Random::ScriptedDraws outer({0.25});
    {
      Random::ScriptedDraws inner({0.75});
      EXPECT_EQ(Random::draw(), 0.75);
    }
    // The end of the inner scope brings back the outer script, not the real source.
    EXPECT_EQ(Random::draw(), 0.25);
  }
  // With both scripts gone the draws are unpredictable, so just their range, 0 included and 1
  // excluded, is checked.
  for (int i = 0; i < 100; ++i) {
    double d = Random::draw();
    EXPECT_GE(d, 0);
    EXPECT_LT(d, 1);
  }
}

TEST(Random, IntegersListsAndSwitches) {
  Random::ScriptedDraws draws({0.5, 0.34, 0.0, 0.99});
  // Both ends count, so 0 to 9 is ten values and 0.5 * 10 gives 5. The switch below picks index 1,
  // from 0.34 * 3 = 1.02.
  EXPECT_EQ(Random::ranggeInt(0, 9), 5);
  EXPECT_EQ(Random::switcher(10, 20, 30), 20);
  EXPECT_EQ(Random::arraySlot(std::vector<std::string>{"a", "b"}), "a");
  EXPECT_EQ(Random::randomOr(1, 2), 2);
}

}  // namespace
