// Playing the test clips on the real decoder: the first picture, the length, pacing on the
// stepped clock, seek and pause, the end and looping, appended bytes, and buffering.
#include <chrono>
#include <thread>

#include "VideoFixture.hpp"
#include "support/PacedClock.hpp"

namespace videotest {
namespace {

using runtime::NetStream;

// Quadrant colours after lossy coding: each channel within a tolerance of 230 or 0.
void expectColour(const runtime::BitmapData& picture, int x, int y, std::uint32_t rgb) {
  const std::uint32_t p = picture.getPixel(x, y);
  for (int shift : {16, 8, 0}) {
    const int got = static_cast<int>((p >> shift) & 0xFF);
    const int want = static_cast<int>((rgb >> shift) & 0xFF);
    EXPECT_NEAR(got, want, 24) << "at " << x << "," << y << " channel " << shift;
  }
}

TEST_F(VideoTest, TheFirstPictureShowsTheQuadrantsWithTheBarAtTheLeft) {
  stream->play("clip.mp4");
  ASSERT_TRUE(tickUntilStatus());
  EXPECT_EQ(codes, std::vector<std::string>{NetStream::PLAY_START});
  auto picture = stream->frame();
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->width(), 320);
  EXPECT_EQ(picture->height(), 240);
  expectColour(*picture, 100, 60, 0xE60000);   // red, top left
  expectColour(*picture, 240, 60, 0x00E600);   // green, top right
  expectColour(*picture, 100, 180, 0x0000E6);  // blue, bottom left
  expectColour(*picture, 240, 180, 0xE6E6E6);  // white, bottom right
  expectColour(*picture, 8, 60, 0x000000);     // the bar
  EXPECT_EQ(barLeft(*picture), 0);
  EXPECT_EQ(stream->time(), 0);
  ASSERT_EQ(lengths.size(), 1u);  // the container's length, with the start
  EXPECT_NEAR(lengths[0], 3, 0.05);
  tick();
  EXPECT_EQ(lengths.size(), 1u);
}

TEST_F(VideoTest, EveryTickShowsThePictureDueAtTheProgramClock) {
  stream->play("clip.mp4");
  ASSERT_TRUE(tickUntilStatus());
  for (int t = 1; t <= 100; ++t) {
    tick();
    ASSERT_NEAR(stream->time(), t / 60.0, 1e-9);
    ASSERT_EQ(barLeft(*stream->frame()), barAt(t / 60.0)) << "tick " << t;
  }
}

TEST_F(VideoTest, SeekingShowsThePictureThereAndPauseHoldsIt) {
  stream->play("clip.mp4");
  ASSERT_TRUE(tickUntilStatus());
  tick(10);
  stream->seek(1);
  stream->pause();
  tick();
  EXPECT_DOUBLE_EQ(stream->time(), 1);
  EXPECT_EQ(barLeft(*stream->frame()), 240);
  tick(20);
  EXPECT_DOUBLE_EQ(stream->time(), 1);
  EXPECT_EQ(barLeft(*stream->frame()), 240);
  // Back to a picture already passed, paused, then on from there.
  stream->seek(0.5);
  tick();
  EXPECT_EQ(barLeft(*stream->frame()), 120);
  stream->resume();
  tick(6);
  EXPECT_NEAR(stream->time(), 0.6, 1e-9);
  EXPECT_EQ(barLeft(*stream->frame()), barAt(0.6));
}

TEST_F(VideoTest, APauseBetweenTicksShowsThePictureWhereItStopped) {
  stream->play("clip.mp4");
  ASSERT_TRUE(tickUntilStatus());
  tick(9);
  EXPECT_EQ(barLeft(*stream->frame()), barAt(9 / 60.0));
  clock->advance(kTickMs);  // a pointer press early in the next tick, before any poll
  stream->pause();
  EXPECT_NEAR(stream->time(), 10 / 60.0, 1e-9);
  EXPECT_EQ(barLeft(*stream->frame()), barAt(10 / 60.0));
  tick(5);
  EXPECT_EQ(barLeft(*stream->frame()), barAt(10 / 60.0));
}

TEST_F(VideoTest, PlaysToItsEndAndStartsOverFromASeekToZero) {
  stream->play("clip.mp4");
  ASSERT_TRUE(tickUntilStatus());
  tick(200);  // past the 3 s
  ASSERT_EQ(lengths.size(), 1u);
  EXPECT_DOUBLE_EQ(stream->time(), lengths[0]);
  EXPECT_EQ(barLeft(*stream->frame()), barAt(89 / 30.0));  // the last picture stays
  stream->seek(0);
  tick();
  EXPECT_NEAR(stream->time(), 1 / 60.0, 1e-9);
  EXPECT_EQ(barLeft(*stream->frame()), 0);
  tick(30);
  EXPECT_EQ(barLeft(*stream->frame()), barAt(31 / 60.0));
  EXPECT_EQ(codes, std::vector<std::string>{NetStream::PLAY_START});
}

TEST_F(VideoTest, AppendedBytesPlayLikeTheFile) {
  playBytes(media("clip.mp4"));
  ASSERT_TRUE(tickUntilStatus());
  EXPECT_EQ(codes, std::vector<std::string>{NetStream::PLAY_START});
  ASSERT_NE(stream->frame(), nullptr);
  EXPECT_EQ(barLeft(*stream->frame()), 0);
  tick(45);
  EXPECT_EQ(barLeft(*stream->frame()), barAt(45 / 60.0));
  EXPECT_EQ(stream->bytesLoaded(), static_cast<double>(media("clip.mp4").size()));

  // A reset starts a new stream on the bytes that follow.
  stream->resetBytes();
  stream->appendBytes(media("clip-silent.mkv"));
  stream->endBytes();
  tick();
  EXPECT_EQ(codes.size(), 2u);
  EXPECT_EQ(stream->time(), 0);
  ASSERT_EQ(lengths.size(), 2u);
  EXPECT_NEAR(lengths[1], 2, 0.05);
  EXPECT_EQ(barLeft(*stream->frame()), 0);
}

TEST_F(VideoTest, PlaybackWaitsForItsBufferOrTheWholeStream) {
  stream->bufferTime = 9;
  const auto bytes = media("clip.mp4");
  stream->playBytes();
  stream->resetBytes();
  stream->appendBytes(std::span(bytes).first(bytes.size() * 2 / 3));
  ASSERT_TRUE(tickUntilStatus());
  EXPECT_EQ(codes, std::vector<std::string>{NetStream::PLAY_START});
  tick(30);
  EXPECT_EQ(stream->time(), 0) << "two seconds are in, not nine";
  ASSERT_NE(stream->frame(), nullptr);
  EXPECT_EQ(barLeft(*stream->frame()), 0);
  stream->appendBytes(std::span(bytes).subspan(bytes.size() * 2 / 3));
  tick(30);
  EXPECT_EQ(stream->time(), 0);
  stream->endBytes();  // the whole stream is in: the clock starts at the next tick
  tick(31);
  EXPECT_NEAR(stream->time(), 0.5, 1e-9);
  EXPECT_EQ(barLeft(*stream->frame()), 120);
}

TEST_F(VideoTest, ASteppedRunShowsTheSamePicturesEachTime) {
  auto run = [&] {
    std::vector<std::uint64_t> seen;
    stream->play("clip-720p.mp4");
    codes.clear();
    EXPECT_TRUE(tickUntilStatus());
    for (int t = 0; t < 40; ++t) {
      tick();
      seen.push_back(checksum(*stream->frame()));
      if (t == 20) stream->seek(0.5);
    }
    return seen;
  };
  const auto first = run();
  EXPECT_EQ(run(), first);
  EXPECT_NE(first.front(), first.back());
}

// The worker runs ahead of the playhead, so pictures at the old size wait in its queue when the
// drawn size changes; a stepped run must not show them, or its pixels would depend on timing.
TEST_F(VideoTest, ASteppedRunShowsPicturesAtANewDrawnSizeFromTheNextTick) {
  stream->play("clip.mp4");
  ASSERT_TRUE(tickUntilStatus());
  tick(10);
  stream->setDrawnScale(0.5, 0.5);
  for (int t = 11; t <= 70; ++t) {
    tick();
    auto picture = stream->frame();
    ASSERT_EQ(picture->width(), 160) << "tick " << t;
    ASSERT_EQ(picture->height(), 120) << "tick " << t;
    ASSERT_NEAR(barLeft(*picture), barAt(t / 60.0) / 2.0, 1) << "tick " << t;
  }
}

TEST_F(VideoTest, PlaybackHoldsWhenTheBytesRunOutAndGoesOnWhenMoreCome) {
  stream->bufferTime = 0.5;
  const auto bytes = media("clip.mp4");
  const std::size_t part = bytes.size() / 2;  // about a second and a half
  stream->playBytes();
  stream->resetBytes();
  stream->appendBytes(std::span(bytes).first(part));
  ASSERT_TRUE(tickUntilStatus());
  tick(180);
  const double held = stream->time();
  EXPECT_GT(held, 0.5) << "more than the buffer was in, so it played";
  EXPECT_LT(held, 1.6) << "and held where the bytes ran out";
  tick(30);
  EXPECT_EQ(stream->time(), held);
  stream->appendBytes(std::span(bytes).subspan(part));
  stream->endBytes();
  tick(31);
  EXPECT_NEAR(stream->time(), held + 0.5, 1e-9);
  EXPECT_EQ(codes, std::vector<std::string>{NetStream::PLAY_START});
}

TEST_F(VideoTest, OnARealClockPicturesGoOnAfterASeekWhilePlaying) {
  auto real = std::make_shared<testsupport::PacedClock>();
  runtime::setProgramClock(real);  // TearDown puts the fixture's own back
  const auto pace = [&] {
    real->tick();
    runtime::Network::poll();
    stream->poll();
  };
  // Without sound, nothing but the pictures taken wakes a worker that waits for room.
  stream->play("clip-silent.mkv");
  for (int i = 0; i < 600 && codes.empty(); ++i) pace();
  ASSERT_EQ(codes, std::vector<std::string>{NetStream::PLAY_START});
  for (int i = 0; i < 30; ++i) pace();
  // The worker fills its queue ahead of the playhead (a second of pictures, short of the
  // clip's end), then the seek comes and the worker has done it before the next poll, as at a
  // window's pace.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  stream->seek(0);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  // From the start again the picture due is shown tick after tick (the one held from before
  // the seek matches for three ticks at most). The container keeps whole milliseconds, so a
  // picture due on a tick may come a millisecond after it.
  int inStep = 0;
  while (inStep < 12 && stream->time() < 1.8) {
    pace();
    const int bar = barLeft(*stream->frame());
    const bool due = bar == barAt(stream->time()) || bar == barAt(stream->time() - 0.001);
    inStep = due ? inStep + 1 : 0;
  }
  EXPECT_EQ(inStep, 12) << "at " << stream->time() << " s the bar is at "
                        << barLeft(*stream->frame());
}

}  // namespace
}  // namespace videotest
