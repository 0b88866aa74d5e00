#pragma once
// A device that plays nothing but keeps time: a voice lasts as long as its sound would, on the
// program clock, so positions and end events behave as on real hardware (tests, --headless).
// Its stream voice is one more such voice, taken by stream buffers only. Its sample voices keep
// what they were given (NullPcmOutput).
#include <array>

#include "runtime/sound/NullPcmOutput.hpp"
#include "runtime/sound/SoundDevice.hpp"

namespace runtime {

class NullSoundDevice : public SoundDevice {
 public:
  const char* name() const override { return "null"; }
  std::shared_ptr<SoundBuffer> prepare(std::span<const std::uint8_t> bytes,
                                       double probedLengthMs) override;
  std::shared_ptr<SoundBuffer> prepareStream(const std::filesystem::path& file,
                                             std::shared_ptr<const std::vector<std::uint8_t>> bytes,
                                             double probedLengthMs) override;
  int start(const std::shared_ptr<SoundBuffer>& buffer, double startMs, int plays, double left,
            double right) override;
  void setGains(int voice, double left, double right) override;
  void stop(int voice) override;
  bool finished(int voice) override;
  std::shared_ptr<PcmOutput> openPcm() override;

  // What a listener would hear from a voice (tests).
  double leftGain(int voice) const { return valid(voice) ? voices_[voice].left : 0; }
  double rightGain(int voice) const { return valid(voice) ? voices_[voice].right : 0; }
  // Busy voices, the stream voice included.
  int busyVoices() const;
  bool streaming() const { return voices_[kStreamVoice].busy; }
  // The sample voice opened last, while someone holds it (tests).
  std::shared_ptr<NullPcmOutput> lastPcm() const { return lastPcm_.lock(); }

 private:
  struct Voice {
    bool busy = false;
    double endsAtMs = 0;
    double left = 0, right = 0;
  };
  static bool valid(int voice) { return voice >= 0 && voice <= kStreamVoice; }
  std::array<Voice, kVoices + 1> voices_{};
  std::weak_ptr<NullPcmOutput> lastPcm_;
};

}  // namespace runtime
