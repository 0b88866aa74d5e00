// The SDL_mixer device, run on SDL's "dummy" audio driver: real decoding and mixing, no sound
// card. Waits are bounded; the sounds are a tenth of a second.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include "runtime/core/Trace.hpp"
#include "runtime/sound/NullSoundDevice.hpp"
#include "runtime/sound/SdlSoundDevice.hpp"
#include "runtime/sound/Sound.hpp"
#include "runtime/sound/SoundMixer.hpp"
#include "support/WavWriter.hpp"

namespace runtime {
namespace {

// Reads the whole file as raw bytes. A file that cannot be opened gives an empty vector, not an
// error.
std::vector<std::uint8_t> fixture(const char* name) {
  std::ifstream in(std::string(PLOX_SOURCE_DIR) + "/tests/runtime/sound/fixtures/" + name,
                   std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(SdlSoundDeviceTest, DecodesPlaysAndEndsOnTheDummyDriver) {
  // SDL chooses its driver when audio is opened, so this has to come before open().
  SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
  std::string error;
  auto device = SdlSoundDevice::open(&error);
  if (!device) GTEST_SKIP() << "no dummy audio driver: " << error;
  EXPECT_EQ(SdlSoundDevice::open(), nullptr) << "one output at a time";
  SoundMixer::useDevice(device);

  // 2205 frames at 22050 Hz last a tenth of a second.
  auto wav = Sound::fromBytes(testing_support::makeWav({22050, 1, 16, 2205}));
  auto ogg = Sound::fromBytes(fixture("tone-1500ms.ogg"));
  ASSERT_NE(wav, nullptr);
  ASSERT_NE(ogg, nullptr);
  auto a = wav->play();
  auto b = ogg->play(1400, 1, {0.5, 0.5});  // the last tenth of a second
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr) << "the OGG data decodes";
  // A plain int without a lock: this relies on the listeners running on this thread, inside
  // poll(), and not on SDL's audio thread.
  int ends = 0;
  for (auto* c : {a.get(), b.get()})
    c->addEventListener(Event::SOUND_COMPLETE, [&](Event&) { ++ends; });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // If an end never arrives, the loop gives up after five seconds and the check below fails
  // instead of the test hanging.
  while (ends < 2 && std::chrono::steady_clock::now() < deadline) {
    SoundMixer::poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(ends, 2);
  EXPECT_EQ(SoundMixer::playingChannels(), 0u);

  // A stopped voice is free again at once.
  auto looping = wav->play(0, 1000);
  ASSERT_NE(looping, nullptr);
  // A thousand rounds would take about 100 seconds, so the voice can only have ended through
  // stop().
  looping->stop();
  EXPECT_FALSE(looping->playing());
  // Makes the mixer let go of the device; only one output may be open, and the next test opens its
  // own.
  SoundMixer::reset();
}

TEST(SdlSoundDeviceTest, MusicStreamsFromItsFileOrBytes) {
  SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
  std::string error;
  auto device = SdlSoundDevice::open(&error);
  if (!device) GTEST_SKIP() << "no dummy audio driver: " << error;
  SoundMixer::useDevice(device);

  auto fromFile = Sound::fromFile(
      std::string(PLOX_SOURCE_DIR) + "/tests/runtime/sound/fixtures/tone-1500ms.ogg", true);
  ASSERT_NE(fromFile, nullptr);
  // Each round starts again at 1400 ms, so both together take about 0.2 seconds.
  auto a = fromFile->play(1400, 2);  // the last tenth of a second, twice
  ASSERT_NE(a, nullptr);
  // SDL_mixer has a single music stream, and asking it directly shows that the sound really uses
  // it. That is also why the next play() needs an ordinary voice.
  EXPECT_EQ(Mix_PlayingMusic(), 1);
  auto b = fromFile->play(1450);  // the stream is taken: a decoded voice
  ASSERT_NE(b, nullptr);
  int ends = 0;
  for (auto* c : {a.get(), b.get()})
    c->addEventListener(Event::SOUND_COMPLETE, [&](Event&) { ++ends; });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (ends < 2 && std::chrono::steady_clock::now() < deadline) {
    SoundMixer::poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(ends, 2);
  EXPECT_EQ(Mix_PlayingMusic(), 0);

  auto fromBytes = Sound::fromBytes(fixture("tone-1500ms.ogg"));
  ASSERT_TRUE(fromBytes->setStream(true));
  // Long enough to be still playing at the checks below, so that only stop() can end it.
  auto c = fromBytes->play(0, 1000);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(Mix_PlayingMusic(), 1);
  c->setSoundTransform({0.5, 1});
  // Passing -1 reads the volume without changing it. Music has one volume for both sides, here 0.5
  // * 128 = 64.
  EXPECT_EQ(Mix_VolumeMusic(-1), MIX_MAX_VOLUME / 2) << "the louder side's gain";
  c->stop();
  EXPECT_EQ(Mix_PlayingMusic(), 0);
  SoundMixer::reset();
}

TEST(SdlSoundDeviceTest, WithoutAnOutputTheMixerFallsBackToTheNullDevice) {
  SDL_setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  // Must exist before openOutput() to catch the line about the failure.
  TraceCapture capture;
  SoundMixer::useDevice(SdlSoundDevice::openOutput());
  EXPECT_NE(dynamic_cast<NullSoundDevice*>(&SoundMixer::device()), nullptr);
  ASSERT_EQ(capture.lines().size(), 1u);
  // Only the start is compared, because the reason in the brackets depends on SDL.
  EXPECT_TRUE(capture.lines()[0].starts_with("[SoundMixer] no audio output ("))
      << capture.lines()[0];
  auto sound = Sound::fromBytes(testing_support::makeWav({}));
  EXPECT_NE(sound->play(), nullptr) << "sounds still play, silently";
  SoundMixer::reset();
  // The variable outlives the test, so the driver is set back for whatever runs next in this
  // process.
  SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
}

}  // namespace
}  // namespace runtime
