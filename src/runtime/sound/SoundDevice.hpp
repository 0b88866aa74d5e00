#pragma once
// Where sounds are heard. The mixer plays through one device at a time: the SDL_mixer device
// of the program, or the null device of tests and headless runs. Voices are small numbers
// below kVoices; a device hands out a voice only while it is free.
#include <cstdint>
#include <memory>
#include <span>

#include "runtime/sound/SoundBuffer.hpp"

namespace runtime {

class SoundDevice {
 public:
  static constexpr int kVoices = 32;

  virtual ~SoundDevice() = default;
  virtual const char* name() const = 0;

  // Prepares compressed bytes (WAV, OGG, MP3) whose headers gave `probedLengthMs` (0 when they
  // gave nothing); null when this device cannot play them.
  virtual std::shared_ptr<SoundBuffer> prepare(std::span<const std::uint8_t> bytes, double probedLengthMs) = 0;
  // Plays `buffer` from `startMs`, `plays` times in a row (each from startMs), with the speaker
  // gains given. Returns the voice, or -1 when no voice is free.
  virtual int start(const std::shared_ptr<SoundBuffer>& buffer, double startMs, int plays, double left,
                    double right) = 0;
  virtual void setGains(int voice, double left, double right) = 0;
  virtual void stop(int voice) = 0;
  // True once the voice has played out (it is then free again).
  virtual bool finished(int voice) = 0;
};

}  // namespace runtime
