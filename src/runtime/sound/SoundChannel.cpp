/*
 * Derives a play's position from the program clock rather than from the device, and involves the
 * mixer only while the channel is playing.
 */
#include "runtime/sound/SoundChannel.hpp"

#include <cmath>

#include "runtime/core/Clock.hpp"
#include "runtime/sound/SoundMixer.hpp"

namespace runtime {

SoundChannel::SoundChannel(Key, double startMs, double spanMs, int plays,
                           const SoundTransform& transform)
    : startMs_(startMs),
      spanMs_(spanMs),
      plays_(plays),
      finalPosition_(startMs),
      transform_(transform) {}

SoundChannel::~SoundChannel() = default;

double SoundChannel::position() const {
  if (state_ == State::WAITING) return startMs_;
  if (state_ == State::DONE) return finalPosition_;
  if (spanMs_ <= 0) return startMs_;
  const double elapsed = programClock().nowMs() - startedAtMs_;
  // Holds the end until the mixer notices that the play is over: with a span of 2000 and 2 plays,
  // 4100 ms elapsed would otherwise wrap to 100.
  if (elapsed >= spanMs_ * plays_) return startMs_ + spanMs_;
  return startMs_ + std::fmod(elapsed, spanMs_);
}

void SoundChannel::stop() {
  if (state_ == State::DONE) return;
  if (state_ == State::PLAYING) {
    // Must come before the state change, since position() in DONE returns finalPosition_ itself.
    finalPosition_ = position();
    SoundMixer::release(*this);
  }
  state_ = State::DONE;
}

void SoundChannel::setSoundTransform(const SoundTransform& t) {
  // Callers set the transform every tick; only a change reaches the device.
  if (t == transform_) return;
  transform_ = t;
  if (state_ == State::PLAYING) SoundMixer::applyGains(*this);
}

}  // namespace runtime
