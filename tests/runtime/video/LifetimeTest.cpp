// Closing streams in every state the worker can be in (decoding, waiting for bytes, waiting
// for room, paused), from a status listener too, and playing on the real clock.
#include <chrono>
#include <thread>

#include "VideoFixture.hpp"

namespace videotest {
namespace {

using runtime::NetStream;

TEST_F(VideoTest, ClosingStopsTheWorkerInAnyState) {
  const auto big = media("clip-720p.mp4");
  const auto clip = media("clip.mp4");
  // Decoding the large clip.
  playBytes(big);
  tick();
  stream->close();
  EXPECT_FALSE(stream->isOpen());
  EXPECT_EQ(stream->frame(), nullptr);
  // Waiting for bytes that never come.
  stream->playBytes();
  stream->appendBytes(std::span(clip).first(clip.size() / 3));
  tick(5);
  stream->close();
  // Paused with its queue full.
  stream->play("clip.mp4");
  ASSERT_TRUE(tickUntilStatus());
  stream->pause();
  tick(5);
  stream->close();
  // Open when the stream goes (the fixture's own stream is dropped in TearDown).
  auto other = std::make_shared<NetStream>();
  other->play("clip-720p.mp4");
  other->poll();
}

TEST_F(VideoTest, AListenerMayCloseOrReplaceTheStreamFromItsStart) {
  int starts = 0;
  stream->onStatus = [&](const std::string& code) {
    codes.push_back(code);
    if (code == NetStream::PLAY_START && ++starts == 1)
      stream->play("clip-silent.mkv");
    else if (code == NetStream::PLAY_START)
      stream->close();
  };
  stream->play("clip.mp4");
  tick(30);
  EXPECT_EQ(codes, (std::vector<std::string>{NetStream::PLAY_START, NetStream::PLAY_START}));
  EXPECT_FALSE(stream->isOpen());
}

TEST_F(VideoTest, OnARealClockTheNewestPictureDueShows) {
  runtime::setProgramClock(std::make_shared<runtime::SystemClock>());
  stream->play("clip.mp4");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (stream->time() < 0.5 && std::chrono::steady_clock::now() < deadline) {
    runtime::Network::poll();
    stream->poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(codes, std::vector<std::string>{NetStream::PLAY_START});
  ASSERT_GE(stream->time(), 0.5);
  ASSERT_NE(stream->frame(), nullptr);
  // Never ahead of the playhead, and not far behind it.
  const int bar = barLeft(*stream->frame());
  EXPECT_LE(bar, barAt(stream->time()));
  EXPECT_GE(bar, barAt(stream->time()) - 8 * 15);
  // The sound is written a little ahead of the playhead, never more.
  auto voice = sound->lastPcm();
  ASSERT_NE(voice, nullptr);
  EXPECT_GT(voice->framesWritten(), 0u);
  EXPECT_LE(static_cast<double>(voice->framesWritten()),
            (stream->time() + runtime::AvVideoDecoder::kSoundLeadSeconds) * voice->rate() + 2);
}

}  // namespace
}  // namespace videotest
