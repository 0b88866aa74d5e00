#pragma once

namespace runtime {

// A sound prepared for one device (decoded samples, or only the length).
class SoundBuffer {
 public:
  explicit SoundBuffer(double length) : lengthMs(length) {}
  virtual ~SoundBuffer() = default;
  SoundBuffer(const SoundBuffer&) = delete;
  SoundBuffer& operator=(const SoundBuffer&) = delete;
  double lengthMs;
};

}  // namespace runtime
