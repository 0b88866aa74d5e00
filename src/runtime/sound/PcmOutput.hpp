#pragma once
// A voice fed with samples as they are made (a video's soundtrack): interleaved signed 16-bit
// stereo frames at the device's rate, queued by the owner and heard in the order written.
// Gains are the speaker gains (mixer and stream volume and pan already multiplied in). Its
// calls come from the main thread; a device may hear it on its own audio thread.
#include <cstddef>
#include <cstdint>
#include <span>

namespace runtime {

class PcmOutput {
 public:
  static constexpr int kChannels = 2;

  virtual ~PcmOutput() = default;
  // Frames a second.
  virtual int rate() const = 0;
  // Queues whole frames (kChannels samples each); returns the frames taken, fewer when the
  // queue is full.
  [[nodiscard]] virtual std::size_t write(std::span<const std::int16_t> samples) = 0;
  virtual void setGains(double left, double right) = 0;
  // Drops what is queued and not yet heard (pause, seek).
  virtual void clear() = 0;
};

}  // namespace runtime
