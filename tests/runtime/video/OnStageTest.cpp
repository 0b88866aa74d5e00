// A Video on a stage shows the stream's pictures as they change: the stream rewrites one bitmap,
// and the renderer must not keep drawing the first picture.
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

TEST_F(VideoTest, AVideoOnTheStageShowsEachNewPicture) {
  runtime::Stage stage(320, 240);
  auto video = std::make_shared<runtime::Video>();
  video->attachNetStream(stream);
  stage.addChild(video);
  runtime::Renderer renderer;
  stream->play("clip.mp4");
  ASSERT_TRUE(tickUntilStatus());
  video->refresh();
  EXPECT_EQ(video->videoWidth(), 320);
  EXPECT_EQ(renderedBar(renderer.renderStage(stage)), 0);
  tick(30);
  video->refresh();
  EXPECT_EQ(renderedBar(renderer.renderStage(stage)), 120);
}

}  // namespace
}  // namespace videotest
