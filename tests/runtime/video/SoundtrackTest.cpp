// The soundtrack through the null device's sample voice: heard in step with the playhead, at
// the tone's pitch, at the stream's and the mixer's volume, and not at all for a silent clip.
#include <algorithm>

#include "VideoFixture.hpp"

namespace videotest {
namespace {

// Rising zero crossings a second of the left channel of interleaved stereo samples.
double pitch(const std::vector<std::int16_t>& samples, int rate) {
  int crossings = 0;
  for (std::size_t i = 2; i + 1 < samples.size(); i += 2)
    if (samples[i - 2] < 0 && samples[i] >= 0) ++crossings;
  return crossings * static_cast<double>(rate) / (static_cast<double>(samples.size()) / 2);
}

int peak(const std::vector<std::int16_t>& samples) {
  int p = 0;
  for (auto s : samples) p = std::max(p, std::abs(int{s}));
  return p;
}

// The last `seconds` of what was heard.
std::vector<std::int16_t> last(const runtime::NullPcmOutput& voice, double seconds) {
  auto heard = voice.heard();
  const auto n = std::min(heard.size(), static_cast<std::size_t>(seconds * voice.rate()) * 2);
  return {heard.end() - static_cast<std::ptrdiff_t>(n), heard.end()};
}

TEST_F(VideoTest, TheSoundtrackIsHeardInStepWithThePicture) {
  stream->play("clip.mp4");
  ASSERT_TRUE(tickUntilStatus());
  auto voice = sound->lastPcm();
  ASSERT_NE(voice, nullptr);
  const int rate = voice->rate();
  tick(60);
  // As far as the playhead, one second, give or take one decoded block.
  EXPECT_NEAR(static_cast<double>(voice->framesWritten()), rate, 2048);
  const auto heard = last(*voice, 0.5);
  EXPECT_NEAR(pitch(heard, rate), 440, 10);
  // The clip's tone peaks at 0.047 of full scale (its source's own level, as decoded).
  EXPECT_NEAR(peak(heard), 0.047 * 32767, 0.1 * 0.047 * 32767);

  // Paused: nothing more is heard; resumed: on from there.
  stream->pause();
  const auto atPause = voice->framesWritten();
  tick(30);
  EXPECT_EQ(voice->framesWritten(), atPause);
  stream->resume();
  tick(30);
  EXPECT_NEAR(static_cast<double>(voice->framesWritten()), 1.5 * rate, 2048);
}

TEST_F(VideoTest, TheSoundtrackFollowsTheStreamsAndTheMixersVolume) {
  stream->play("clip.mp4");
  ASSERT_TRUE(tickUntilStatus());
  auto voice = sound->lastPcm();
  ASSERT_NE(voice, nullptr);
  tick(30);
  const int full = peak(last(*voice, 0.25));
  ASSERT_GT(full, 1000);
  stream->setSoundTransform({0.5, 0});
  tick(30);
  EXPECT_NEAR(peak(last(*voice, 0.25)), full / 2.0, 0.05 * full);
  stream->setSoundTransform({1, -1});  // all the way left
  tick(30);
  EXPECT_EQ(voice->rightGain(), 0);
  EXPECT_EQ(voice->leftGain(), 1);

  // The sound switch off: the mixer's volume is 0, the soundtrack goes on silently.
  runtime::SoundMixer::setSoundTransform({0, 0});
  stream->setSoundTransform({});
  tick(30);
  const auto written = voice->framesWritten();
  tick(30);
  EXPECT_GT(voice->framesWritten(), written);
  EXPECT_EQ(peak(last(*voice, 0.4)), 0);
}

TEST_F(VideoTest, AClipWithoutSoundKeepsNoSampleVoice) {
  stream->play("clip-silent.mkv");
  ASSERT_TRUE(tickUntilStatus());
  EXPECT_EQ(codes, std::vector<std::string>{runtime::NetStream::PLAY_START});
  EXPECT_EQ(sound->lastPcm(), nullptr);
  tick(30);
  EXPECT_EQ(barLeft(*stream->frame()), barAt(0.5));
}

}  // namespace
}  // namespace videotest
