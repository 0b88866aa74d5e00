/*
 * Connects channels to the voices of the current device. begin() starts a voice and lists its
 * channel, reap() moves channels that played out to a second list, and poll() sends their events
 * from there. Keeping the two steps apart lets begin() reap without running any event handler.
 * Voice numbers mean something only together with the device generation in which they were given
 * out.
 */
#include "runtime/sound/SoundMixer.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "runtime/core/Clock.hpp"
#include "runtime/core/Trace.hpp"
#include "runtime/sound/NullSoundDevice.hpp"
#include "runtime/sound/SoundChannel.hpp"

namespace runtime {
namespace {
struct Mix {
  std::shared_ptr<SoundDevice> device = std::make_shared<NullSoundDevice>();
  // Starts at 1, so the 0 a channel holds before it is started matches no device.
  std::uint64_t generation = 1;
  SoundTransform master;
  std::vector<std::shared_ptr<SoundChannel>> playing;
  std::vector<std::shared_ptr<SoundChannel>> ended;  // SOUND_COMPLETE still to send
};
// Never destroyed: channels held elsewhere may stop themselves during exit.
Mix& mix() {
  static Mix* m = new Mix;
  return *m;
}
}  // namespace

void SoundMixer::useDevice(std::shared_ptr<SoundDevice> device) {
  // Has to run while the old device and generation are still in place, otherwise release() would
  // skip stopping the voices.
  stopAll();
  Mix& m = mix();
  m.ended.clear();
  m.device = device ? std::move(device) : std::make_shared<NullSoundDevice>();
  ++m.generation;
}

SoundDevice& SoundMixer::device() { return *mix().device; }
std::uint64_t SoundMixer::deviceGeneration() { return mix().generation; }

const SoundTransform& SoundMixer::soundTransform() { return mix().master; }

void SoundMixer::setSoundTransform(const SoundTransform& t) {
  if (t == mix().master) return;
  mix().master = t;
  std::vector<std::shared_ptr<SoundChannel>> playing = mix().playing;
  for (const auto& c : playing) applyGains(*c);
}

void SoundMixer::stopAll() {
  // Works on a copy because each stop() takes its channel out of the live list through release().
  // The copy also keeps the channel alive during the call.
  std::vector<std::shared_ptr<SoundChannel>> playing = mix().playing;
  for (const auto& c : playing) c->stop();
  mix().ended.clear();
}

std::size_t SoundMixer::playingChannels() { return mix().playing.size(); }

void SoundMixer::reset() {
  useDevice(nullptr);
  mix().master = SoundTransform{};
}

bool SoundMixer::begin(const std::shared_ptr<SoundChannel>& channel,
                       const std::shared_ptr<SoundBuffer>& buffer) {
  Mix& m = mix();
  // Frees the places of finished plays first. If an old channel stayed listed under a voice that
  // is given out again, finished() would answer for the new play.
  reap();
  const SoundTransform& t = channel->transform_;
  const int voice =
      m.device->start(buffer, channel->startMs_, channel->plays_,
                      t.leftGain() * m.master.leftGain(), t.rightGain() * m.master.rightGain());
  if (voice < 0) return false;
  channel->voice_ = voice;
  channel->deviceGeneration_ = m.generation;
  channel->startedAtMs_ = programClock().nowMs();
  channel->state_ = SoundChannel::State::PLAYING;
  m.playing.push_back(channel);
  return true;
}

void SoundMixer::release(SoundChannel& channel) {
  Mix& m = mix();
  // After a device change the same number may belong to another play, so only a voice of the
  // current device is stopped.
  if (channel.deviceGeneration_ == m.generation) m.device->stop(channel.voice_);
  std::erase_if(m.playing,
                [&](const std::shared_ptr<SoundChannel>& c) { return c.get() == &channel; });
}

void SoundMixer::applyGains(SoundChannel& channel) {
  Mix& m = mix();
  if (channel.state_ != SoundChannel::State::PLAYING || channel.deviceGeneration_ != m.generation)
    return;
  const SoundTransform& t = channel.transform_;
  m.device->setGains(channel.voice_, t.leftGain() * m.master.leftGain(),
                     t.rightGain() * m.master.rightGain());
}

void SoundMixer::reap() {
  Mix& m = mix();
  std::vector<std::shared_ptr<SoundChannel>> still;
  still.reserve(m.playing.size());
  for (auto& c : m.playing) {
    if (m.device->finished(c->voice_)) {
      // The exact end of the sound, which position() returns from now on.
      c->finalPosition_ = c->startMs_ + c->spanMs_;
      c->state_ = SoundChannel::State::DONE;
      // Leaves a null entry in the old list until it is replaced below, so nothing in this loop
      // may walk that list.
      m.ended.push_back(std::move(c));
    } else {
      still.push_back(std::move(c));
    }
  }
  m.playing = std::move(still);
}

void SoundMixer::poll() {
  reap();
  std::vector<std::shared_ptr<SoundChannel>> ended;
  // Handlers may start or stop channels and so change the shared list. Taking it first keeps this
  // loop steady; plays that end meanwhile are reported by the next poll().
  ended.swap(mix().ended);
  for (const auto& c : ended) {
    Event e(Event::SOUND_COMPLETE);
    c->dispatchEvent(e);
  }
}

}  // namespace runtime
