/*
 * Scales each whole stereo frame by the current gains and appends it to a bounded history, so
 * later gain changes leave kept samples untouched.
 */
#include "runtime/sound/NullPcmOutput.hpp"

#include <algorithm>
#include <cmath>

namespace runtime {

std::size_t NullPcmOutput::write(std::span<const std::int16_t> samples) {
  const std::size_t frames = samples.size() / kChannels;
  for (std::size_t i = 0; i < frames * kChannels; ++i) {
    const double gain = i % 2 == 0 ? left_ : right_;
    heard_.push_back(
        static_cast<std::int16_t>(std::clamp(std::lround(samples[i] * gain), -32768L, 32767L)));
  }
  // 44100 * 30 * 2 = 2,646,000 samples; past that the oldest go first.
  constexpr std::size_t kept = std::size_t{kRate} * kKeptSeconds * kChannels;
  if (heard_.size() > kept) heard_.erase(heard_.begin(), heard_.end() - kept);
  written_ += frames;
  return frames;
}

void NullPcmOutput::setGains(double left, double right) {
  left_ = std::clamp(left, 0.0, 1.0);
  right_ = std::clamp(right, 0.0, 1.0);
}

}  // namespace runtime
