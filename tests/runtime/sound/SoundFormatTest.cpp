/*
 * Runs SoundFormat::probe over WAV and MP3 bytes built in memory and a real OGG file. Well-formed
 * data must give the right format, rate, channel count and length, while broken or foreign data
 * must give an empty optional. The last test drops exact answers and tries cuts and altered bytes
 * for reads out of bounds. The tests share no state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "runtime/sound/SoundFormat.hpp"
#include "support/WavWriter.hpp"

namespace runtime {
namespace {
using testing_support::makeWav;
using testing_support::WavSpec;

TEST(SoundFormatTest, ReadsTheLengthOfWavFiles) {
  struct Case {
    const char* what;
    WavSpec spec;
    double lengthMs;
  };
  // The expected length is frames over rate: 33075 / 22050 is 1500 ms. In the last case the header
  // claims 1 << 30 bytes, over 18 hours of sound, but only 1600 bytes follow, so the length must
  // come from what is there: 800 frames, 100 ms.
  const std::vector<Case> cases = {
      {"8 kHz mono 16-bit", {8000, 1, 16, 8000}, 1000},
      {"44.1 kHz stereo 16-bit", {44100, 2, 16, 22050}, 500},
      {"22.05 kHz mono 8-bit", {22050, 1, 8, 33075}, 1500},
      {"LIST chunk with padding first", {8000, 1, 16, 4000, true}, 500},
      {"extensible header", {48000, 2, 24, 4800, false, true}, 100},
      {"data size claims more than the file holds", {8000, 1, 16, 800, false, false, 1 << 30}, 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto bytes = makeWav(c.spec);
    auto info = SoundFormat::probe(bytes);
    // Must be an ASSERT, since the lines below dereference the optional.
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->format, "wav");
    EXPECT_DOUBLE_EQ(info->lengthMs, c.lengthMs);
    EXPECT_EQ(info->sampleRate, c.spec.rate);
    EXPECT_EQ(info->channels, c.spec.channels);
  }
}

TEST(SoundFormatTest, RefusesBrokenOrForeignData) {
  auto wav = makeWav({});
  std::vector<std::vector<std::uint8_t>> bad = {
      {},
      {'R', 'I', 'F', 'F'},
      std::vector<std::uint8_t>(wav.begin(), wav.begin() + 36),  // header cut before "data"
      std::vector<std::uint8_t>(4096, 0xAB),
      {'O', 'g', 'g', 'S', 0, 2},
      {0xFF, 0xFB, 0x90, 0x00},  // one lone frame header
  };
  auto zeroRate = wav;
  // Bytes 24 to 27 hold the sample rate in a plain WAV header. With a rate of 0 there is no length
  // to compute, so the file must be refused.
  zeroRate[24] = zeroRate[25] = zeroRate[26] = zeroRate[27] = 0;
  bad.push_back(zeroRate);
  for (std::size_t i = 0; i < bad.size(); ++i)
    EXPECT_FALSE(SoundFormat::probe(bad[i]).has_value()) << i;
}

TEST(SoundFormatTest, ReadsTheLengthOfAnOggVorbisFile) {
  std::ifstream in(std::string(PLOX_SOURCE_DIR) + "/tests/runtime/sound/fixtures/tone-1500ms.ogg",
                   std::ios::binary);
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
  // Tells a missing fixture apart from a probe that fails.
  ASSERT_FALSE(bytes.empty());
  auto info = SoundFormat::probe(bytes);
  ASSERT_TRUE(info.has_value());
  EXPECT_EQ(info->format, "ogg");
  EXPECT_EQ(info->sampleRate, 22050);
  EXPECT_EQ(info->channels, 1);
  EXPECT_NEAR(info->lengthMs, 1500, 0.5);
  // Cut in the middle: the last complete page still gives a length, never more than the whole.
  std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<long>(bytes.size() / 2));
  auto partial = SoundFormat::probe(cut);
  // Refusing the cut file is also accepted; only a length that is given gets checked.
  if (partial) {
    EXPECT_LT(partial->lengthMs, 1500);
  }
}

TEST(SoundFormatTest, CountsMp3Frames) {
  // MPEG-1 layer III, 128 kbit/s, 44.1 kHz: 417-byte frames of 1152 samples.
  std::vector<std::uint8_t> frame(417, 0);
  // The frame size follows from the header: 144 * 128000 / 44100 is 417 rounded down. A wrong size
  // would make the next header be looked for in the wrong place.
  frame[0] = 0xFF;
  frame[1] = 0xFB;
  frame[2] = 0x90;
  frame[3] = 0x00;
  // The last four bytes of the ten-byte ID3 header give the tag size, here 5, so the first frame
  // starts at byte 15.
  std::vector<std::uint8_t> mp3 = {'I', 'D', '3', 4, 0, 0, 0, 0,
                                   0,   5,   1,   2, 3, 4, 5};  // 5-byte tag
  for (int i = 0; i < 10; ++i) mp3.insert(mp3.end(), frame.begin(), frame.end());
  auto info = SoundFormat::probe(mp3);
  ASSERT_TRUE(info.has_value());
  EXPECT_EQ(info->format, "mp3");
  EXPECT_EQ(info->sampleRate, 44100);
  // Ten frames of 1152 samples are 11520 samples, about 261.2 ms; the tag must add nothing.
  EXPECT_NEAR(info->lengthMs, 11520 * 1000.0 / 44100, 1e-9);
}

TEST(SoundFormatTest, CutAndDamagedDataNeverReadsPastTheEnd) {
  // Under AddressSanitizer a read past the buffer fails the test; a length, when given, must be
  // sane.
  std::ifstream in(std::string(PLOX_SOURCE_DIR) + "/tests/runtime/sound/fixtures/tone-1500ms.ogg",
                   std::ios::binary);
  std::vector<std::uint8_t> ogg((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
  std::vector<std::uint8_t> mp3 = {'I', 'D', '3', 4, 0, 0, 0, 0, 0, 0};
  for (int i = 0; i < 3; ++i) {
    std::vector<std::uint8_t> frame(24, 0);  // MPEG-2 layer III, 8 kbit/s, 24 kHz: 24-byte frames
    frame[0] = 0xFF;
    frame[1] = 0xF3;
    frame[2] = 0x14;
    mp3.insert(mp3.end(), frame.begin(), frame.end());
  }
  // The WAV has both the LIST chunk and the extensible header, so the cuts fall inside those
  // chunks too.
  const std::vector<std::vector<std::uint8_t>> inputs = {makeWav({8000, 2, 16, 100, true, true}),
                                                         ogg, mp3};
  for (const auto& whole : inputs) {
    // Runs from the empty input up to and including the whole file.
    for (std::size_t n = 0; n <= whole.size(); ++n) {
      // A copy of exactly n bytes puts the end of the allocation at the cut; a view into `whole`
      // would hide a read beyond it.
      std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + static_cast<long>(n));
      if (auto info = SoundFormat::probe(cut)) {
        EXPECT_GE(info->lengthMs, 0);
        EXPECT_LT(info->lengthMs, 1e7);
      }
    }
    // Only the first 200 bytes are altered, which covers the headers and keeps the work to 600
    // probes per input.
    for (std::size_t at = 0; at < std::min<std::size_t>(whole.size(), 200); ++at) {
      for (std::uint8_t v : {std::uint8_t{0}, std::uint8_t{0xFF}, std::uint8_t{0x80}}) {
        std::vector<std::uint8_t> damaged = whole;
        damaged[at] = v;
        (void)SoundFormat::probe(damaged);  // any answer, as long as it stays in bounds
      }
    }
  }
}

}  // namespace
}  // namespace runtime
