#pragma once

namespace runtime {

// A sound prepared for one device (decoded samples, a stream, or only the length).
class SoundBuffer {
 public:
  explicit SoundBuffer(double length, bool streamed = false) : lengthMs(length), stream(streamed) {}
  virtual ~SoundBuffer() = default;
  SoundBuffer(const SoundBuffer&) = delete;
  SoundBuffer& operator=(const SoundBuffer&) = delete;
  double lengthMs;
  // Plays on the device's stream voice.
  const bool stream;
};

}  // namespace runtime
