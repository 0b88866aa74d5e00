// The output limiter on synthetic mixes: what it must keep and what it must never let through.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <vector>

#include "runtime/sound/Limiter.hpp"

namespace runtime {
namespace {

constexpr int kRate = 44100;

// Interleaved stereo: a sine of `peak` (of full scale) at `hz`, the same on both sides.
std::vector<std::int16_t> sine(double hz, double peak, int frames) {
  std::vector<std::int16_t> out;
  for (int i = 0; i < frames; ++i) {
    const auto v = static_cast<std::int16_t>(
        std::lround(peak * 32767 * std::sin(2 * std::numbers::pi * hz * i / kRate)));
    out.push_back(v);
    out.push_back(v);
  }
  return out;
}

int peakOf(const std::vector<std::int16_t>& s, std::size_t fromFrame = 0) {
  int p = 0;
  for (std::size_t i = fromFrame * 2; i < s.size(); ++i) p = std::max(p, std::abs(int{s[i]}));
  return p;
}

// Feeds the signal in device-sized buffers, as the audio thread does.
std::vector<std::int16_t> limited(Limiter& l, std::vector<std::int16_t> s) {
  for (std::size_t at = 0; at < s.size(); at += 2048)
    l.process(s.data() + at, std::min<std::size_t>(1024, (s.size() - at) / 2));
  return s;
}

TEST(Limiter, AMixBelowTheCeilingComesBackAtItsOwnLevelOnlyLate) {
  Limiter l(kRate, 2);
  // Mixed at a quarter: a sound at 80% of full scale arrives as 20%.
  const auto in = sine(440, 0.2, 4410);
  const auto out = limited(l, in);
  const std::size_t late = l.latencyFrames();
  ASSERT_GT(late, 0u);
  for (std::size_t f = late; f < 4410; ++f)
    ASSERT_NEAR(out[f * 2], in[(f - late) * 2] * 4, 1) << "frame " << f;
  EXPECT_DOUBLE_EQ(l.gain(), 4);
}

TEST(Limiter, OverlappingLoudSoundsNeverPassTheCeiling) {
  struct Case {
    const char* what;
    double hz;
    double mixedPeak;  // the summed mix as it reaches the limiter
  };
  const Case cases[] = {
      {"two sounds at full scale", 440, 0.5},
      {"four sounds at full scale", 440, 1.0},
      {"a low boom", 60, 0.9},
      {"a high click", 5000, 0.7},
  };
  const int ceiling = static_cast<int>(0.891 * 32767) + 1;
  for (const auto& c : cases) {
    Limiter l(kRate, 2);
    const auto out = limited(l, sine(c.hz, c.mixedPeak, kRate / 2));
    EXPECT_LE(peakOf(out), ceiling) << c.what;
    // Limited, not silenced: the sound is still close to the ceiling.
    EXPECT_GT(peakOf(out, kRate / 4), ceiling * 0.8) << c.what;
  }
}

TEST(Limiter, ASuddenPeakIsMetByAGainThatSlidesDownBeforeItAndRisesSlowlyAfter) {
  Limiter l(kRate, 2);
  auto in = sine(440, 0.1, 2 * kRate);
  // A tenth of a second of a loud burst in the middle of a quiet tone, from a zero crossing.
  const auto burst = sine(440, 1.0, kRate / 10);
  std::copy(burst.begin(), burst.end(), in.begin() + kRate);  // from frame kRate / 2
  auto out = in;
  std::vector<double> gains;
  for (std::size_t f = 0; f < out.size() / 2; ++f) {
    l.process(out.data() + f * 2, 1);
    gains.push_back(l.gain());
  }
  const int ceiling = static_cast<int>(0.891 * 32767) + 1;
  EXPECT_LE(peakOf(out), ceiling);

  // No step in the gain: it slides down across the look-ahead (a step would be a click).
  const double window = static_cast<double>(l.latencyFrames() + 1);
  double fastestFall = 0;
  for (std::size_t f = 1; f < gains.size(); ++f)
    fastestFall = std::max(fastestFall, gains[f - 1] - gains[f]);
  EXPECT_GT(fastestFall, 0);
  EXPECT_LE(fastestFall, 4 / window + 1e-9);

  // 30 ms after the burst the quiet tone is still held down; 400 ms later it is back.
  const auto peakAfterBurst = [&](int ms) {
    const auto from =
        static_cast<std::ptrdiff_t>(l.latencyFrames()) + kRate / 2 + kRate / 10 + kRate * ms / 1000;
    return peakOf(
        std::vector<std::int16_t>(out.begin() + from * 2, out.begin() + (from + 441) * 2));
  };
  const double quietLevel = 0.1 * 4 * 32767;
  EXPECT_LT(peakAfterBurst(30), quietLevel * 0.8);
  EXPECT_NEAR(peakAfterBurst(400), quietLevel, quietLevel * 0.03);
}

}  // namespace
}  // namespace runtime
