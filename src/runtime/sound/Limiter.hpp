#pragma once
// A look-ahead peak limiter for the mixed output. The mixer adds voices at a reduced level (so
// their sum has headroom before it is clamped to 16 bits); the limiter brings the mix back up by
// the make-up gain, and wherever that would pass the ceiling it lowers the gain smoothly a moment
// before the peak, then lets it rise again over the release time. So overlapping sounds are never
// clipped and a lone sound plays at its own level. Not thread-safe: one audio thread owns it.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace runtime {

class Limiter {
 public:
  struct Settings {
    double makeUpGain = 4;   // undoes the headroom the voices were mixed with
    double ceiling = 0.891;  // -1 dBFS
    double lookAheadMs = 1.5;
    double releaseMs = 80;
  };

  Limiter(int sampleRate, int channels, Settings settings);
  Limiter(int sampleRate, int channels) : Limiter(sampleRate, channels, Settings{}) {}

  // Limits interleaved 16-bit frames in place. The output is late by latencyFrames().
  void process(std::int16_t* samples, std::size_t frames);
  std::size_t latencyFrames() const { return window_ - 1; }
  int channels() const { return channels_; }
  // The gain applied to the last frame put out (make-up gain included).
  double gain() const { return gain_; }

 private:
  int channels_;
  Settings settings_;
  std::size_t window_;                 // look-ahead, in frames
  double releaseStep_;                 // share of the way to the target gain covered per frame
  std::vector<double> needed_;         // per frame: the most gain it can take (ring of window_)
  std::vector<double> held_;           // per frame: the least needed gain over the window before it
  std::vector<std::int16_t> delayed_;  // the input, window_ - 1 frames late (ring)
  std::size_t at_ = 0;                 // this frame's slot in needed_ and held_
  std::size_t delayAt_ = 0;            // its slot in delayed_
  double gain_;
};

}  // namespace runtime
