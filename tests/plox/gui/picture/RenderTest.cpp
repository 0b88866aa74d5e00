// A media view drawn headless: the picture cut to its area, the arrow and the controls on it.
#include "PictureFixture.hpp"
#include "runtime/render/Renderer.hpp"

namespace picturetest {
namespace {

TEST_F(PictureTest, RenderedViewShowsThePictureCutToItsAreaWithArrowAndControls) {
  stage->setColor(0xF4EEE0);
  auto clip = viewClip();
  auto view = plox::Picture::getInstance(clip);
  view->noFade = true;
  view->fill(runtime::Value::record({{"audio", "Sound_Story"}, {"thumbnail", "wide.png"}}));
  ASSERT_TRUE(waitFor([&] { return view->bitmapData() != nullptr; }));
  step(30);  // the arrow's and the controls' fades
  view->controls->goTo(35);
  view->controls->setPercentLoaded(80);

  runtime::Renderer renderer;
  renderer.renderStage(*stage);
  const std::string path = std::string(PLOX_BINARY_DIR) + "/tests/media-view.png";
  ASSERT_TRUE(renderer.writePNG(path));
  auto shot = renderer.snapshot();
  // The 300-wide picture is cropped to the 200 x 150 area at (100, 100).
  EXPECT_EQ(shot->getPixel(60, 110), 0xF4EEE0u);
  EXPECT_EQ(shot->getPixel(330, 110), 0xF4EEE0u);
  EXPECT_EQ(shot->getPixel(120, 104), 0x7EC8F0u);  // sky inside the area
  EXPECT_EQ(shot->getPixel(200, 175), 0xFFFFFFu);  // the arrow's triangle at the centre
}

}  // namespace
}  // namespace picturetest
