#pragma once
// The null device's sample voice: nothing is played, but what a listener would have heard (the
// samples times the gains at the time they were written) is kept, the last kKeptSeconds of it,
// so tests can check a soundtrack was heard, in step, at the rate, silent when muted.
#include <cstdint>
#include <deque>
#include <vector>

#include "runtime/sound/PcmOutput.hpp"

namespace runtime {

class NullPcmOutput final : public PcmOutput {
 public:
  static constexpr int kRate = 44100;
  static constexpr int kKeptSeconds = 30;

  int rate() const override { return kRate; }
  std::size_t write(std::span<const std::int16_t> samples) override;
  void setGains(double left, double right) override;
  void clear() override {}

  // Every frame written since the voice was made.
  std::uint64_t framesWritten() const { return written_; }
  // The kept samples (interleaved stereo), the gains applied.
  std::vector<std::int16_t> heard() const { return {heard_.begin(), heard_.end()}; }
  double leftGain() const { return left_; }
  double rightGain() const { return right_; }

 private:
  std::deque<std::int16_t> heard_;
  std::uint64_t written_ = 0;
  double left_ = 1, right_ = 1;
};

}  // namespace runtime
