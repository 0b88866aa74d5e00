#pragma once
// Where sounds are heard. The mixer plays through one device at a time: the SDL_mixer device
// of the program, or the null device of tests and headless runs. Voices are small numbers
// below kVoices for sounds decoded whole, and kStreamVoice for the one music stream (decoded
// as it plays); a device hands out a voice only while it is free. Besides, sample voices
// (PcmOutput) carry samples made as they play, such as a video's soundtrack.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <vector>

#include "runtime/sound/PcmOutput.hpp"
#include "runtime/sound/SoundBuffer.hpp"

namespace runtime {

class SoundDevice {
 public:
  static constexpr int kVoices = 32;
  static constexpr int kStreamVoice = kVoices;

  virtual ~SoundDevice() = default;
  virtual const char* name() const = 0;

  // Prepares compressed bytes (WAV, OGG, MP3) whose headers gave `probedLengthMs` (0 when they
  // gave nothing); null when this device cannot play them.
  virtual std::shared_ptr<SoundBuffer> prepare(std::span<const std::uint8_t> bytes,
                                               double probedLengthMs) = 0;
  // Prepares a sound for the stream voice: read from `file` while it plays when a file is
  // given, else from `bytes` (which the buffer keeps). Null when this device cannot stream it.
  virtual std::shared_ptr<SoundBuffer> prepareStream(
      const std::filesystem::path& file, std::shared_ptr<const std::vector<std::uint8_t>> bytes,
      double probedLengthMs) = 0;
  // Plays `buffer` from `startMs`, `plays` times in a row (each from startMs), with the speaker
  // gains given: a stream buffer on kStreamVoice, any other on a free voice below kVoices.
  // Returns the voice, or -1 when that voice is taken (or the device cannot start it there).
  virtual int start(const std::shared_ptr<SoundBuffer>& buffer, double startMs, int plays,
                    double left, double right) = 0;
  virtual void setGains(int voice, double left, double right) = 0;
  virtual void stop(int voice) = 0;
  // True once the voice has played out (it is then free again).
  virtual bool finished(int voice) = 0;

  // A new sample voice, heard until the last reference to it goes; null when this device has
  // none. Its rate is the device's.
  virtual std::shared_ptr<PcmOutput> openPcm() = 0;
};

}  // namespace runtime
