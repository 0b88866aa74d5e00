// The game's sound files as a listener meets them: effects that overlap stay under full scale and
// the often heard ones share a loudness, the explosion dies away in time for the next one, and the
// music loops run long before they repeat.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "runtime/assets/AssetLibrary.hpp"
#include "runtime/sound/SoundFormat.hpp"

using namespace runtime;

namespace {

// A 16-bit PCM WAV file's samples (all channels interleaved) as fractions of full scale.
struct Pcm {
  int rate = 0;
  int channels = 0;
  std::vector<double> samples;
  double seconds() const { return static_cast<double>(samples.size()) / (rate * channels); }
};

std::uint32_t le(const std::string& b, std::size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
  return v;
}

// Walks the RIFF chunks for "fmt " and "data"; nullopt for anything but 16-bit PCM.
std::optional<Pcm> readWav(const std::string& b) {
  if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0)
    return std::nullopt;
  Pcm pcm;
  int bits = 0;
  bool pcmFormat = false;
  for (std::size_t at = 12; at + 8 <= b.size();) {
    const std::string id = b.substr(at, 4);
    const std::size_t size = le(b, at + 4, 4);
    const std::size_t body = at + 8;
    if (size > b.size() - body) return std::nullopt;
    if (id == "fmt " && size >= 16) {
      const auto format = le(b, body, 2);
      // WAVE_FORMAT_EXTENSIBLE carries the real format in its sub-format's first two bytes.
      pcmFormat = format == 1 || (format == 0xFFFE && size >= 26 && le(b, body + 24, 2) == 1);
      pcm.channels = static_cast<int>(le(b, body + 2, 2));
      pcm.rate = static_cast<int>(le(b, body + 4, 4));
      bits = static_cast<int>(le(b, body + 14, 2));
    } else if (id == "data") {
      if (!pcmFormat || bits != 16 || pcm.channels < 1 || pcm.rate < 1) return std::nullopt;
      for (std::size_t i = body; i + 2 <= body + size; i += 2)
        pcm.samples.push_back(static_cast<std::int16_t>(le(b, i, 2)) / 32768.0);
      return pcm;
    }
    at = body + size + (size & 1);
  }
  return std::nullopt;
}

double dbfs(double level) { return 20 * std::log10(std::max(level, 1e-9)); }

double peakDb(std::span<const double> s) {
  double p = 0;
  for (double v : s) p = std::max(p, std::abs(v));
  return dbfs(p);
}

double rmsDb(std::span<const double> s) {
  double sum = 0;
  for (double v : s) sum += v * v;
  return dbfs(s.empty() ? 0 : std::sqrt(sum / static_cast<double>(s.size())));
}

const char* const EFFECTS[] = {"Sound_Intro",    "Sound_Screen", "Sound_Press",   "Sound_Resume",
                               "Sound_Launch",   "Sound_Reload", "Sound_Explode", "Sound_Bounce",
                               "Sound_Attach",   "Sound_Cloud",  "Sound_Split",   "Sound_Pickup",
                               "Sound_GetReady", "Sound_Time",   "Sound_Win",     "Sound_Lose"};

struct SoundFiles : testing::Test {
  static void SetUpTestSuite() {
    lib = AssetLibrary::openFolder(PLOX_SOURCE_DIR "/assets", nullptr, false);
  }
  static void TearDownTestSuite() { lib.reset(); }

  static Pcm effect(const std::string& name) {
    const auto bytes = lib->soundBytes(name);
    if (!bytes) {
      ADD_FAILURE() << name << " has no file";
      return {};
    }
    auto pcm = readWav(*bytes);
    if (!pcm) ADD_FAILURE() << name << " is no 16-bit PCM WAV";
    return pcm.value_or(Pcm{});
  }

  static inline std::shared_ptr<AssetLibrary> lib;
};

TEST(SoundFilesReader, ReadsTheSamplesOfA16BitWavAndRefusesOtherFormats) {
  // Two stereo frames, after a chunk of odd size that is padded to an even one.
  std::string wav = "RIFF____WAVE";
  auto put = [&](std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) wav.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  };
  wav += "fmt ";
  put(16, 4);
  put(1, 2);
  put(2, 2);
  put(44100, 4);
  put(44100 * 4, 4);
  put(4, 2);
  put(16, 2);
  wav += "LIST";
  put(3, 4);
  wav += "abc";
  wav.push_back('\0');
  wav += "data";
  put(8, 4);
  for (std::int16_t v :
       {std::int16_t(16384), std::int16_t(-32768), std::int16_t(0), std::int16_t(32767)})
    put(static_cast<std::uint16_t>(v), 2);

  const auto pcm = readWav(wav);
  ASSERT_TRUE(pcm);
  EXPECT_EQ(pcm->channels, 2);
  EXPECT_EQ(pcm->rate, 44100);
  ASSERT_EQ(pcm->samples.size(), 4u);
  EXPECT_DOUBLE_EQ(pcm->samples[0], 0.5);
  EXPECT_DOUBLE_EQ(pcm->samples[1], -1.0);
  EXPECT_NEAR(peakDb(pcm->samples), 0.0, 1e-9);

  std::string eightBit = wav;
  eightBit[12 + 8 + 14] = 8;
  EXPECT_FALSE(readWav(eightBit));
  std::string cut = wav.substr(0, wav.size() - 3);
  EXPECT_FALSE(readWav(cut)) << "a data chunk longer than the file";
}

TEST_F(SoundFiles, EveryEffectPeaksAFewDecibelsUnderFullScale) {
  // Room for two effects to meet before the output limiter has to act.
  for (const char* name : EFFECTS) {
    const Pcm pcm = effect(name);
    SCOPED_TRACE(name);
    ASSERT_FALSE(pcm.samples.empty());
    EXPECT_LE(peakDb(pcm.samples), -2.5);
    EXPECT_GE(peakDb(pcm.samples), -12.0) << "too quiet to be heard over the music";
  }
}

TEST_F(SoundFiles, EveryEffectWaitsOutTheMutedFirstBufferAndThenSounds) {
  // A started effect is silent until the next tick gives its channel a volume; the device mixes
  // 1024 frames at a time, so whatever lies in them may never be heard. Right after them the
  // effect is under way (over -40 dBFS within 50 ms of the start), or it would feel late.
  for (const char* name : EFFECTS) {
    const Pcm pcm = effect(name);
    SCOPED_TRACE(name);
    ASSERT_GT(pcm.rate, 0);
    const auto at = std::find_if(pcm.samples.begin(), pcm.samples.end(),
                                 [](double v) { return std::abs(v) > 0.01; });
    ASSERT_NE(at, pcm.samples.end());
    const double ms =
        static_cast<double>(at - pcm.samples.begin()) / pcm.channels * 1000 / pcm.rate;
    EXPECT_GE(ms, 1024 * 1000.0 / 44100);
    EXPECT_LE(ms, 50.0);
  }
}

TEST_F(SoundFiles, TheOftenHeardEffectsShareOneLoudness) {
  double quietest = 0, loudest = -200;
  std::string quiet, loud;
  for (const char* name :
       {"Sound_Bounce", "Sound_Explode", "Sound_Launch", "Sound_Press", "Sound_Pickup"}) {
    const double rms = rmsDb(effect(name).samples);
    if (rms < quietest) quietest = rms, quiet = name;
    if (rms > loudest) loudest = rms, loud = name;
  }
  EXPECT_LE(loudest - quietest, 3.0)
      << loud << " " << loudest << " dBFS against " << quiet << " " << quietest << " dBFS";
}

TEST_F(SoundFiles, TheExplosionIsShortAndDiesAway) {
  // Played several at once in a chain: a long or sustained blast would pile up into a roar.
  const Pcm pcm = effect("Sound_Explode");
  ASSERT_FALSE(pcm.samples.empty());
  EXPECT_LE(pcm.seconds(), 1.5);
  const std::span<const double> all(pcm.samples);
  const std::size_t tenth = all.size() / 10;
  double loudest = -200;
  for (std::size_t i = 0; i + tenth <= all.size(); i += tenth)
    loudest = std::max(loudest, rmsDb(all.subspan(i, tenth)));
  EXPECT_GE(loudest - rmsDb(all.last(tenth)), 30.0) << "the tail still rings at the end";
}

TEST_F(SoundFiles, TheMusicLoopsRunTwoMinutesBeforeRepeating) {
  std::size_t bytes = 0;
  for (const char* name : {"Music_GUI", "Music_Game"}) {
    SCOPED_TRACE(name);
    const auto data = lib->soundBytes(name);
    ASSERT_TRUE(data);
    bytes += data->size();
    const auto info = SoundFormat::probe(
        std::span(reinterpret_cast<const std::uint8_t*>(data->data()), data->size()));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->format, "ogg");
    EXPECT_GE(info->lengthMs, 120000.0);
  }
  // The pair is downloaded with the game.
  EXPECT_LE(bytes, 4u << 20);
}

}  // namespace
