#include "runtime/sound/Limiter.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace runtime {

Limiter::Limiter(int sampleRate, int channels, Settings settings)
    : channels_(std::max(1, channels)),
      settings_(settings),
      window_(std::max<std::size_t>(
          2, static_cast<std::size_t>(std::lround(settings.lookAheadMs * sampleRate / 1000.0)))),
      releaseStep_(1.0 - std::exp(-1.0 / std::max(1.0, settings.releaseMs * sampleRate / 1000.0))),
      needed_(window_, settings.makeUpGain),
      held_(window_, settings.makeUpGain),
      delayed_((window_ - 1) * static_cast<std::size_t>(channels_), 0),
      gain_(settings.makeUpGain) {}

// The gain at a frame is the mean of the held minimum over the look-ahead window: the hold
// covers every frame from the peak back one window, so each frame the mean reaches the peak
// with is already at or below the gain the peak needs, and the gain slides down to it over one
// window instead of jumping. Rises are slowed further by the release.
void Limiter::process(std::int16_t* samples, std::size_t frames) {
  const auto ch = static_cast<std::size_t>(channels_);
  const double ceiling = settings_.ceiling * 32767.0;
  for (std::size_t f = 0; f < frames; ++f) {
    std::int16_t* frame = samples + f * ch;
    int peak = 0;
    for (std::size_t c = 0; c < ch; ++c) peak = std::max(peak, std::abs(int{frame[c]}));
    const double scaled = peak * settings_.makeUpGain;
    needed_[at_] =
        scaled > ceiling ? settings_.makeUpGain * ceiling / scaled : settings_.makeUpGain;
    held_[at_] = *std::min_element(needed_.begin(), needed_.end());
    double sum = 0;
    for (double h : held_) sum += h;
    const double target = sum / static_cast<double>(window_);
    gain_ = target < gain_ ? target : gain_ + (target - gain_) * releaseStep_;

    // Out goes the frame from window_ - 1 frames ago; in its slot goes this one.
    std::int16_t* slot = delayed_.data() + delayAt_ * ch;
    for (std::size_t c = 0; c < ch; ++c) {
      const double y = std::clamp(slot[c] * gain_, -ceiling, ceiling);
      slot[c] = frame[c];
      frame[c] = static_cast<std::int16_t>(std::lround(y));
    }
    delayAt_ = (delayAt_ + 1) % (window_ - 1);
    at_ = (at_ + 1) % window_;
  }
}

}  // namespace runtime
