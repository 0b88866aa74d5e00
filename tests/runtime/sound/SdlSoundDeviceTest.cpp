// The SDL_mixer device, run on SDL's "dummy" audio driver: real decoding and mixing, no sound
// card. Waits are bounded; the sounds are a tenth of a second.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <numbers>
#include <thread>

#include "runtime/core/Trace.hpp"
#include "runtime/sound/NullSoundDevice.hpp"
#include "runtime/sound/Sound.hpp"
#include "runtime/sound/SoundMixer.hpp"
#include "runtime/sound/sdl/SdlSoundDevice.hpp"
#include "support/WavWriter.hpp"

namespace runtime {
namespace {

// A file that cannot be opened gives an empty vector, not an error, so a wrong PLOX_SOURCE_DIR
// shows up only where the bytes are used.
std::vector<std::uint8_t> fixture(const char* name) {
  std::ifstream in(std::string(PLOX_SOURCE_DIR) + "/tests/runtime/sound/fixtures/" + name,
                   std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(SdlSoundDeviceTest, DecodesPlaysAndEndsOnTheDummyDriver) {
  // SDL picks its driver when audio is opened, so the variable has to be set before open(); the 1
  // overwrites a value left by the environment or another test.
  SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
  std::string error;
  auto device = SdlSoundDevice::open(&error);
  if (!device) GTEST_SKIP() << "no dummy audio driver: " << error;
  // This second open must be refused while `device` still holds the output.
  EXPECT_EQ(SdlSoundDevice::open(), nullptr) << "one output at a time";
  SoundMixer::useDevice(device);

  // 2205 frames at 22050 Hz last 100 ms.
  auto wav = Sound::fromBytes(testing_support::makeWav({22050, 1, 16, 2205}));
  auto ogg = Sound::fromBytes(fixture("tone-1500ms.ogg"));
  ASSERT_NE(wav, nullptr);
  ASSERT_NE(ogg, nullptr);
  auto a = wav->play();
  auto b = ogg->play(1400, 1, {0.5, 0.5});  // the last tenth of a second
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr) << "the OGG data decodes";
  int ends = 0;
  for (auto* c : {a.get(), b.get()})
    c->addEventListener(Event::SOUND_COMPLETE, [&](Event&) { ++ends; });
  // The deadline turns a completion that never comes into a failed count below instead of a hang.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (ends < 2 && std::chrono::steady_clock::now() < deadline) {
    SoundMixer::poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(ends, 2);
  EXPECT_EQ(SoundMixer::playingChannels(), 0u);

  // A stopped voice is free again at once.
  auto looping = wav->play(0, 1000);
  // A thousand rounds of 100 ms would take 100 s, so the voice cannot have ended by itself before
  // stop().
  ASSERT_NE(looping, nullptr);
  looping->stop();
  EXPECT_FALSE(looping->playing());
  // The mixer outlives the test, so it is reset here to let the next test open and install its own
  // device.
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
  auto a = fromFile->play(1400, 2);  // the last tenth of a second, twice
  ASSERT_NE(a, nullptr);
  // SDL_mixer has a single music stream, and this shows that the first voice really took it
  // instead of being decoded up front.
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
  // Completion has to free the music stream as well, or no later sound could stream.
  EXPECT_EQ(Mix_PlayingMusic(), 0);

  auto fromBytes = Sound::fromBytes(fixture("tone-1500ms.ogg"));
  ASSERT_TRUE(fromBytes->setStream(true));
  // Started from the beginning with a thousand rounds, the music is sure to be still playing when
  // its volume is read.
  auto c = fromBytes->play(0, 1000);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(Mix_PlayingMusic(), 1);
  c->setSoundTransform({0.5, 1});
  // Passing -1 reads the music volume without changing it. There is one volume for both sides: 0.5
  // for the louder side times the quarter is 1/8, so 16 of 128.
  EXPECT_EQ(Mix_VolumeMusic(-1), MIX_MAX_VOLUME / 8)
      << "the louder side's gain, at a quarter for the mix's headroom";
  c->stop();
  EXPECT_EQ(Mix_PlayingMusic(), 0);
  SoundMixer::reset();
}

// A mono WAV of a sine at `peak` of full scale.
std::vector<std::uint8_t> loudWav(int rate, int frames, double hz, double peak) {
  auto wav = testing_support::makeWav({rate, 1, 16, frames});
  // Finds the samples by counting back from the end, which relies on makeWav putting the data
  // last: 8820 mono frames take the final 17640 bytes.
  std::uint8_t* data = wav.data() + wav.size() - static_cast<std::size_t>(frames) * 2;
  for (int i = 0; i < frames; ++i) {
    const auto v = static_cast<std::int16_t>(
        std::lround(peak * 32767 * std::sin(2 * std::numbers::pi * hz * i / rate)));
    // WAV samples are little-endian, low byte first: -2 is stored as FE FF.
    data[i * 2] = static_cast<std::uint8_t>(v & 0xFF);
    data[i * 2 + 1] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
  }
  return wav;
}

// What the device really put out, read back from SDL's disk driver: four loud sounds at once
// come out limited, never clipped, and a lone one at its own level.
TEST(SdlSoundDeviceTest, OverlappingSoundsAreLimitedNotClipped) {
  const std::string out = testing::TempDir() + "sdl-disk-audio.raw";
  SDL_setenv("SDL_AUDIODRIVER", "disk", 1);
  // The disk driver reads the file name when it opens, so this too must come before open().
  SDL_setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
  std::string error;
  auto device = SdlSoundDevice::open(&error);
  if (!device) {
    // The environment belongs to the whole process, so the skip path must put the dummy driver
    // back for the tests that follow.
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    GTEST_SKIP() << "no disk audio driver: " << error;
  }
  SoundMixer::useDevice(device);
  // 8820 frames at 44100 Hz last 200 ms.
  auto loud = Sound::fromBytes(loudWav(44100, 8820, 220, 0.8));
  ASSERT_NE(loud, nullptr);
  // Takes the channels by value, which keeps them alive until they end, and returns false if any
  // is still unfinished after five seconds.
  const auto playOut = [](std::vector<std::shared_ptr<SoundChannel>> channels) {
    int ends = 0;
    for (auto& c : channels) c->addEventListener(Event::SOUND_COMPLETE, [&](Event&) { ++ends; });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (ends < static_cast<int>(channels.size()) &&
           std::chrono::steady_clock::now() < deadline) {
      SoundMixer::poll();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return ends == static_cast<int>(channels.size());
  };
  ASSERT_TRUE(playOut({loud->play()}));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // a gap of silence in the file
  ASSERT_TRUE(playOut({loud->play(), loud->play(), loud->play(), loud->play()}));
  // The mixer has to let go of the device first; otherwise dropping the local pointer would not
  // close the output.
  SoundMixer::reset();
  device.reset();  // closes the output, so the file is whole
  SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);

  std::ifstream in(out, std::ios::binary);
  const std::vector<char> bytes{std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>()};
  std::vector<int> peaks;  // per run of sound, split by silence
  int current = 0, quiet = 0;
  // Writing the bound as i + 1 keeps an empty file from wrapping around and skips an odd last
  // byte.
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    // The casts to unsigned stop a negative char from spreading its sign over the high byte, and
    // widening to int lets abs take -32768.
    const int v = std::abs(int{static_cast<std::int16_t>(
        static_cast<std::uint8_t>(bytes[i]) | (static_cast<std::uint8_t>(bytes[i + 1]) << 8))});
    // A sine's zero crossings do not split a run, since the next non-zero sample restarts the
    // count. It takes more than 4410 zero samples in a row, 50 ms of 44.1 kHz stereo, well under
    // the 300 ms pause.
    if (v > 0) {
      current = std::max(current, v);
      quiet = 0;
    } else if (++quiet > 4410 && current > 0) {
      peaks.push_back(current);
      current = 0;
    }
  }
  // The last run may reach the end of the file without enough silence after it to be pushed in the
  // loop.
  if (current > 0) peaks.push_back(current);
  ASSERT_EQ(peaks.size(), 2u) << "the lone sound, then the four together";
  EXPECT_NEAR(peaks[0], 0.8 * 32767, 0.02 * 32767) << "a lone sound keeps its level";
  // Four voices at 0.8, each mixed at a quarter, sum to 0.8 at the limiter; its resting gain of 4
  // would make that 3.2 times full scale. The ceiling is about 29195, so clipped samples at 32767
  // would fail here.
  EXPECT_LE(peaks[1], 0.891 * 32767 + 1) << "limited below full scale";
  EXPECT_GT(peaks[1], 0.85 * 32767) << "and still loud";
  std::remove(out.c_str());
}

TEST(SdlSoundDeviceTest, ASampleVoiceIsHeardAtItsGainsWithTheVoicesHeadroom) {
  const std::string out = testing::TempDir() + "sdl-disk-pcm.raw";
  SDL_setenv("SDL_AUDIODRIVER", "disk", 1);
  SDL_setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
  std::string error;
  auto device = SdlSoundDevice::open(&error);
  // Restored right after open(), before the skip, so both paths leave the dummy driver set; the
  // device already open is not affected.
  SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
  if (!device) GTEST_SKIP() << "no disk audio driver: " << error;
  auto voice = device->openPcm();
  ASSERT_NE(voice, nullptr);
  ASSERT_EQ(voice->rate(), 44100);
  voice->setGains(1, 0);                              // left only
  std::vector<std::int16_t> tone(2 * 44100 * 3 / 2);  // 1.5 s of 440 Hz at half scale
  for (std::size_t i = 0; i < tone.size() / 2; ++i) {
    // Both sides carry the tone, so silence on the right can only come from its gain of 0.
    tone[2 * i] = tone[2 * i + 1] =
        static_cast<std::int16_t>(std::lround(16384 * std::sin(2 * M_PI * 440 * i / 44100.0)));
  }
  // write() takes what fits and returns frames, not samples: of 66150 frames the first call
  // accepts 44100 and leaves 22050.
  std::size_t written = voice->write(tone);
  EXPECT_EQ(written, 44100u) << "a second is queued at most";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (written < tone.size() / 2 && std::chrono::steady_clock::now() < deadline) {
    // Two samples make a frame, hence the doubled offset.
    written += voice->write(std::span(tone).subspan(written * 2));
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_EQ(written, tone.size() / 2) << "the queue is heard and frees room";
  // Up to a second can still be queued after the last write, so the wait is a little longer than
  // that.
  std::this_thread::sleep_for(std::chrono::milliseconds(1200));  // the rest played out
  voice.reset();
  device.reset();

  std::ifstream in(out, std::ios::binary);
  const std::vector<char> bytes{std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>()};
  int left = 0, right = 0;
  // Each stereo frame is four bytes, with left at i and right at i + 2.
  for (std::size_t i = 0; i + 3 < bytes.size(); i += 4) {
    auto sample = [&](std::size_t at) {
      return std::abs(int{static_cast<std::int16_t>(
          static_cast<std::uint8_t>(bytes[at]) | (static_cast<std::uint8_t>(bytes[at + 1]) << 8))});
    };
    left = std::max(left, sample(i));
    right = std::max(right, sample(i + 2));
  }
  EXPECT_NEAR(left, 16384, 0.03 * 16384) << "its own level through the headroom and limiter";
  EXPECT_EQ(right, 0);
  std::remove(out.c_str());
}

TEST(SdlSoundDeviceTest, WithoutAnOutputTheMixerFallsBackToTheNullDevice) {
  SDL_setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  // The capture must exist before the device is opened, or the fallback's trace line would be
  // missed.
  TraceCapture capture;
  SoundMixer::useDevice(SdlSoundDevice::openOutput());
  // Casting the address gives null for another device type, where casting the reference would
  // throw.
  EXPECT_NE(dynamic_cast<NullSoundDevice*>(&SoundMixer::device()), nullptr);
  ASSERT_EQ(capture.lines().size(), 1u);
  EXPECT_TRUE(capture.lines()[0].starts_with("[SoundMixer] no audio output ("))
      << capture.lines()[0];
  auto sound = Sound::fromBytes(testing_support::makeWav({}));
  EXPECT_NE(sound->play(), nullptr) << "sounds still play, silently";
  SoundMixer::reset();
  SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
}

}  // namespace
}  // namespace runtime
