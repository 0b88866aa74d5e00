#pragma once
// The whole mix: the output device, the master volume and pan, and the channels that play.
// poll() runs once per tick from the main loop; it finds the channels that played out and
// dispatches their SOUND_COMPLETE. Until a device is chosen the null device is in use; the
// program hands in its output (useDevice), the mixer builds none itself.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "runtime/sound/SoundDevice.hpp"
#include "runtime/sound/SoundTransform.hpp"

namespace runtime {

class SoundChannel;

class SoundMixer {
 public:
  // Stops everything and plays through `device` from now on (null: the null device).
  static void useDevice(std::shared_ptr<SoundDevice> device);
  static SoundDevice& device();
  // Changes whenever the device does (prepared sounds are prepared again).
  static std::uint64_t deviceGeneration();

  static const SoundTransform& soundTransform();
  static void setSoundTransform(const SoundTransform& t);
  // Stops every channel, without SOUND_COMPLETE.
  static void stopAll();
  static void poll();
  static std::size_t playingChannels();

  // The null device, full volume, centre pan, nothing playing (tests).
  static void reset();

 private:
  friend class Sound;
  friend class SoundChannel;
  // Starts the channel on the device; false (channel unchanged) when it gave no voice.
  static bool begin(const std::shared_ptr<SoundChannel>& channel,
                    const std::shared_ptr<SoundBuffer>& buffer);
  static void release(SoundChannel& channel);
  static void applyGains(SoundChannel& channel);
  // Moves channels that played out to the list poll() reports, freeing their voices.
  static void reap();
};

}  // namespace runtime
