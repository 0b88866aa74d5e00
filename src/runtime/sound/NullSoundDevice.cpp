/*
 * Simulates playback by arithmetic on the program clock: starting a sound claims a voice slot and
 * computes its end time, and nothing advances in between. Slots free up only when they are stopped
 * or when finished() is asked after that time, so the caller has to poll it.
 */
#include "runtime/sound/NullSoundDevice.hpp"

#include <algorithm>

#include "runtime/core/Clock.hpp"

namespace runtime {

std::shared_ptr<SoundBuffer> NullSoundDevice::prepare(std::span<const std::uint8_t>,
                                                      double probedLengthMs) {
  // Without a decoder the headers are all there is to go by.
  if (probedLengthMs <= 0) return nullptr;
  return std::make_shared<SoundBuffer>(probedLengthMs);
}

std::shared_ptr<SoundBuffer> NullSoundDevice::prepareStream(
    const std::filesystem::path&, std::shared_ptr<const std::vector<std::uint8_t>>,
    double probedLengthMs) {
  if (probedLengthMs <= 0) return nullptr;
  return std::make_shared<SoundBuffer>(probedLengthMs, true);
}

int NullSoundDevice::start(const std::shared_ptr<SoundBuffer>& buffer, double startMs, int plays,
                           double left, double right) {
  if (!buffer) return -1;
  // A stream buffer searches a range of one slot, so a second stream gets -1 while the first is
  // busy.
  const int first = buffer->stream ? kStreamVoice : 0;
  const int last = buffer->stream ? kStreamVoice : kVoices - 1;
  for (int v = first; v <= last; ++v) {
    Voice& voice = voices_[v];
    // A voice that played out stays taken until the mixer has seen it end.
    if (voice.busy) continue;
    // A 1000 ms sound from 400 ms with 2 plays ends 1200 ms from now, as each play starts at the
    // offset; an offset past the end gives a zero span.
    const double span = std::max(0.0, buffer->lengthMs - startMs);
    voice = Voice{true, programClock().nowMs() + span * std::max(1, plays), left, right};
    return v;
  }
  return -1;
}

void NullSoundDevice::setGains(int voice, double left, double right) {
  if (!valid(voice)) return;
  voices_[voice].left = left;
  voices_[voice].right = right;
}

void NullSoundDevice::stop(int voice) {
  if (valid(voice)) voices_[voice].busy = false;
}

bool NullSoundDevice::finished(int voice) {
  // An unknown voice counts as finished.
  if (!valid(voice) || !voices_[voice].busy) return true;
  if (programClock().nowMs() < voices_[voice].endsAtMs) return false;
  voices_[voice].busy = false;
  return true;
}

std::shared_ptr<PcmOutput> NullSoundDevice::openPcm() {
  auto made = std::make_shared<NullPcmOutput>();
  lastPcm_ = made;
  return made;
}

int NullSoundDevice::busyVoices() const {
  return static_cast<int>(
      std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.busy; }));
}

}  // namespace runtime
