// The soundtrack through the null device's sample voice: heard in step with the playhead, at
// the tone's pitch, at the stream's and the mixer's volume, and not at all for a silent clip.
#include <algorithm>

#include "VideoFixture.hpp"

extern "C" {
#include <libavformat/avformat.h>
}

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

// clip.mp4 in Matroska with its sound stored `late` seconds after its pictures of the same time,
// as some muxers interleave.
std::vector<std::uint8_t> soundStoredLate(double late) {
  AVFormatContext* in = nullptr;
  const std::string path = std::string(PLOX_SOURCE_DIR) + "/tests/media/clip.mp4";
  if (avformat_open_input(&in, path.c_str(), nullptr, nullptr) < 0) return {};
  avformat_find_stream_info(in, nullptr);
  AVFormatContext* out = nullptr;
  avformat_alloc_output_context2(&out, nullptr, "matroska", nullptr);
  for (unsigned i = 0; i < in->nb_streams; ++i) {
    AVStream* s = avformat_new_stream(out, nullptr);
    avcodec_parameters_copy(s->codecpar, in->streams[i]->codecpar);
    s->codecpar->codec_tag = 0;
  }
  if (avio_open_dyn_buf(&out->pb) < 0 || avformat_write_header(out, nullptr) < 0) {
    avformat_free_context(out);
    avformat_close_input(&in);
    return {};
  }
  struct Kept {
    double at;
    AVPacket* packet;
  };
  std::vector<Kept> packets;
  for (;;) {
    AVPacket* p = av_packet_alloc();
    if (av_read_frame(in, p) < 0) {
      av_packet_free(&p);
      break;
    }
    const AVStream* s = in->streams[p->stream_index];
    const bool sound = s->codecpar->codec_type == AVMEDIA_TYPE_AUDIO;
    const double at = static_cast<double>(p->dts) * av_q2d(s->time_base) + (sound ? late : 0);
    av_packet_rescale_ts(p, s->time_base, out->streams[p->stream_index]->time_base);
    packets.push_back({at, p});
  }
  std::stable_sort(packets.begin(), packets.end(),
                   [](const Kept& a, const Kept& b) { return a.at < b.at; });
  for (auto& k : packets) {
    av_write_frame(out, k.packet);
    av_packet_free(&k.packet);
  }
  av_write_trailer(out);
  std::uint8_t* data = nullptr;
  const int size = avio_close_dyn_buf(out->pb, &data);
  std::vector<std::uint8_t> bytes(data, data + std::max(0, size));
  av_free(data);
  avformat_free_context(out);
  avformat_close_input(&in);
  return bytes;
}

TEST_F(VideoTest, SoundStoredBehindItsPicturesIsStillHeardInStep) {
  const auto bytes = soundStoredLate(2);
  ASSERT_FALSE(bytes.empty());
  playBytes(bytes);
  ASSERT_TRUE(tickUntilStatus());
  EXPECT_EQ(codes, std::vector<std::string>{runtime::NetStream::PLAY_START});
  auto voice = sound->lastPcm();
  ASSERT_NE(voice, nullptr);
  tick(60);
  EXPECT_NEAR(static_cast<double>(voice->framesWritten()), voice->rate(), 2048);
  EXPECT_NEAR(pitch(last(*voice, 0.5), voice->rate()), 440, 10);
  // The copy starts with the sound, a little before the first picture.
  EXPECT_NEAR(barLeft(*stream->frame()), barAt(1), 8);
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
