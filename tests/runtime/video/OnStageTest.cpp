// A Video on a stage shows the stream's pictures as they change (each a bitmap of its own, made
// at the size the video is drawn at), and the renderer draws each new picture once.
#include <utility>

#include "VideoFixture.hpp"
#include "runtime/display/Stage.hpp"
#include "runtime/render/Renderer.hpp"
#include "runtime/video/Video.hpp"

namespace videotest {
namespace {

int renderedBar(const runtime::PixelView& frame) {
  const std::uint32_t* row = frame.row(60);
  for (int x = 0; x < frame.width; ++x) {
    const std::uint32_t p = row[x];
    if (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 120) return x;
  }
  return -1;
}

// The clip playing in a Video at its own size on a stage of that size.
class OnStageTest : public VideoTest {
 protected:
  void start() {
    video->attachNetStream(stream);
    stage.addChild(video);
    stream->play("clip.mp4");
    ASSERT_TRUE(tickUntilStatus());
    video->refresh();
  }

  runtime::Stage stage{320, 240};
  std::shared_ptr<runtime::Video> video = std::make_shared<runtime::Video>();
  runtime::Renderer renderer;
};

TEST_F(OnStageTest, AVideoOnTheStageShowsEachNewPicture) {
  start();
  EXPECT_EQ(video->videoWidth(), 320);
  EXPECT_EQ(renderedBar(renderer.renderStage(stage)), 0);
  tick(30);
  video->refresh();
  EXPECT_EQ(renderedBar(renderer.renderStage(stage)), 120);
}

TEST_F(OnStageTest, PicturesAreMadeAtTheSizeTheVideoIsDrawnAt) {
  video->setScaleX(0.5);
  video->setScaleY(0.5);
  video->setX(10);
  video->setY(20);
  start();
  const auto step = [&] {
    tick();
    video->refresh();
  };
  const auto pictureWidth = [&] { return video->bitmapData() ? video->bitmapData()->width() : 0; };
  // Told when attached, so even the first picture is made small.
  ASSERT_EQ(pictureWidth(), 160);
  EXPECT_EQ(video->bitmapData()->height(), 120);
  // Layout still sees the video's own size.
  EXPECT_EQ(video->videoWidth(), 320);
  EXPECT_EQ(video->videoHeight(), 240);
  EXPECT_EQ(stream->videoWidth(), 320);
  EXPECT_DOUBLE_EQ(video->width(), 160);
  EXPECT_DOUBLE_EQ(video->height(), 120);
  // Drawn 1:1 where the video stands.
  const runtime::PixelView frame = renderer.renderStage(stage);
  for (const auto& [x, y] : {std::pair(0, 0), std::pair(37, 45), std::pair(159, 119)})
    EXPECT_EQ(frame.row(20 + y)[10 + x], video->bitmapData()->getPixel32(x, y)) << x << "," << y;
  EXPECT_EQ(renderedBar(frame), 10 + barAt(stream->time()) / 2);

  // Smaller again: from the pictures made after the change (the queue holds a second).
  video->setScaleX(0.25);
  video->setScaleY(0.25);
  for (int i = 0; i < 90 && pictureWidth() != 80; ++i) step();
  EXPECT_EQ(pictureWidth(), 80);
  EXPECT_DOUBLE_EQ(video->width(), 80);
  // Drawn larger than the video: never made larger than it.
  video->setScaleX(2);
  video->setScaleY(2);
  for (int i = 0; i < 90 && pictureWidth() != 320; ++i) step();
  EXPECT_EQ(pictureWidth(), 320);
  EXPECT_DOUBLE_EQ(video->width(), 640);
}

TEST_F(OnStageTest, EachPictureIsABitmapOfItsOwnAndOneHeldIsNotRewritten) {
  start();
  const auto held = stream->frame();
  ASSERT_NE(held, nullptr);
  const std::uint64_t before = checksum(*held);
  renderer.renderStage(stage);
  renderer.renderStage(stage);
  EXPECT_FALSE(renderer.frameChanged()) << "the same picture is not drawn again";
  for (int t = 1; t <= 60; ++t) {
    tick();
    video->refresh();
    renderer.renderStage(stage);
    // A new picture every other tick (30 a second at 60 ticks a second).
    EXPECT_EQ(renderer.frameChanged(), t % 2 == 0) << "tick " << t;
  }
  EXPECT_NE(stream->frame(), held);
  EXPECT_EQ(barLeft(*stream->frame()), barAt(1));
  EXPECT_EQ(checksum(*held), before) << "a picture still held is never written into";
  EXPECT_EQ(barLeft(*held), 0);
}

}  // namespace
}  // namespace videotest
