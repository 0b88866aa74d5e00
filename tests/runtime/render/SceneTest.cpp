// Reference-image scenes: each builds a small stage, renders it and compares with ref/NAME.png.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>

#include "RefImage.hpp"
#include "StarArt.hpp"
#include "runtime/bitmap/BitmapData.hpp"
#include "runtime/display/Art.hpp"
#include "runtime/display/ArtSource.hpp"
#include "runtime/display/Bitmap.hpp"
#include "runtime/display/Shape.hpp"
#include "runtime/display/Sprite.hpp"
#include "runtime/display/Stage.hpp"
#include "runtime/display/TextField.hpp"
#include "runtime/render/Renderer.hpp"

using namespace runtime;
using rendertest::StarArt;

namespace {

// The coordinates go into the drawing, not into the object's position, which stays at the origin.
// Later rotation or scaling therefore turns about local (0, 0), not about the corner of the
// rectangle.
std::shared_ptr<Shape> rect(double x, double y, double w, double h, std::uint32_t rgb,
                            double alpha = 1) {
  auto s = std::make_shared<Shape>();
  s->graphics().beginFill(rgb, alpha);
  s->graphics().drawRect(x, y, w, h);
  s->graphics().endFill();
  return s;
}

std::shared_ptr<Shape> circle(double cx, double cy, double r, std::uint32_t rgb, double alpha = 1) {
  auto s = std::make_shared<Shape>();
  s->graphics().beginFill(rgb, alpha);
  s->graphics().drawCircle(cx, cy, r);
  s->graphics().endFill();
  return s;
}

// A new Renderer for each call means that no raster or kept frame from an earlier scene can affect
// the picture. The snapshot is used after the renderer is gone.
std::shared_ptr<BitmapData> render(const Stage& stage) {
  Renderer r;
  r.renderStage(stage);
  return r.snapshot();
}

}  // namespace

TEST(Scene, ShapesAndTransforms) {
  Stage stage(160, 120);
  stage.setColor(0xE0E8F0);
  stage.addChild(rect(10, 10, 50, 30, 0xCC2222));
  auto c = circle(100, 30, 20, 0x22AA44);
  // The fill has already ended, so this second circle adds just an outline, 3 wide, along the edge
  // of the filled one.
  c->graphics().lineStyle(3, 0x2244CC);
  c->graphics().drawCircle(100, 30, 20);
  stage.addChild(c);
  // A rotated, scaled square inside a moved sprite: transforms compose parent over child.
  auto holder = std::make_shared<Sprite>();
  holder->setX(50);
  holder->setY(85);
  // Centred on its own origin, so it turns about its middle and stays centred on (50, 85), the
  // position of the holder.
  auto sq = rect(-10, -10, 20, 20, 0x8844CC);
  sq->setRotation(45);
  sq->setScaleX(1.5);
  holder->addChild(sq);
  stage.addChild(holder);
  // Hidden and fully transparent objects draw nothing.
  auto hidden = rect(110, 70, 40, 40, 0x000000);
  hidden->setVisible(false);
  stage.addChild(hidden);
  auto clear = rect(110, 70, 40, 40, 0x000000);
  clear->setAlpha(0);
  stage.addChild(clear);
  // Smaller than the two black squares and inside them: if either were drawn, a black frame 10
  // wide would show around the orange.
  stage.addChild(rect(120, 80, 20, 20, 0xFF8800));
  EXPECT_TRUE(reftest::matchesReference(*render(stage), "shapes"));
}

TEST(Scene, AlphaAndBlendModes) {
  Stage stage(200, 100);
  stage.setColor(0xFFFFFF);
  // A half-transparent group: its overlapping children do not show through each other.
  auto group = std::make_shared<Sprite>();
  // The children overlap from (30, 30) to (50, 50). With the alpha applied to the finished group,
  // that area is blue mixed with white; applied to each child, it would also hold some red.
  group->addChild(rect(10, 10, 40, 40, 0xCC0000));
  group->addChild(rect(30, 30, 40, 40, 0x0000CC));
  group->setAlpha(0.5);
  stage.addChild(group);
  // Multiply over a stripe.
  stage.addChild(rect(80, 0, 40, 100, 0x33CC33));
  // Spans x 75 to 125, wider than the stripe at 80 to 120, so the picture shows multiply over
  // green and, at both sides, over white. Over white the circle keeps its colour; over the stripe
  // it gives about (41, 163, 0).
  auto mul = circle(100, 50, 25, 0xCCCC00);
  mul->setBlendMode(BlendMode::MULTIPLY);
  stage.addChild(mul);
  // Erase within a layer cuts a hole through the layer only.
  auto layer = std::make_shared<Sprite>();
  layer->setBlendMode(BlendMode::LAYER);
  layer->addChild(rect(130, 10, 60, 80, 0x222288));
  // Only the coverage of this circle matters for erasing; its white fill is not painted. The hole
  // lies wholly inside the rectangle, and the stage colour shows through it.
  auto hole = circle(160, 50, 20, 0xFFFFFF);
  hole->setBlendMode(BlendMode::ERASE);
  layer->addChild(hole);
  stage.addChild(layer);
  EXPECT_TRUE(reftest::matchesReference(*render(stage), "blend"));
}

TEST(Scene, Filters) {
  Stage stage(240, 80);
  stage.setColor(0xFFFFFF);
  auto blurred = rect(10, 20, 40, 40, 0x2255CC);
  blurred->setFilters({BlurFilter{8, 8, 2}});
  stage.addChild(blurred);
  auto glow = rect(70, 20, 40, 40, 0x2255CC);
  glow->setFilters({GlowFilter{0xFF8800, 1, 10, 10, 2, 2, false, false}});
  stage.addChild(glow);
  auto shadow = rect(130, 15, 40, 40, 0x2255CC);
  // Fields not set here keep the defaults of the struct, so changing those defaults can change
  // this reference image.
  DropShadowFilter ds;
  ds.distance = 6;
  ds.blurX = ds.blurY = 6;
  ds.alpha = 0.6;
  shadow->setFilters({ds});
  stage.addChild(shadow);
  // The filter sits on the parent, so both children pass through it as one picture.
  auto grey = std::make_shared<Sprite>();
  grey->addChild(rect(190, 20, 20, 40, 0xDD2222));
  grey->addChild(rect(210, 20, 20, 40, 0x22DD22));
  // The weights add up to 1, so white stays white. Red, green and blue each get the same weighted
  // sum, which makes grey, and the last row keeps alpha. The red child comes out near 74 and the
  // green one near 168.
  const double rw = 0.212671, gw = 0.71516, bw = 0.072169;
  grey->setFilters(
      {ColorMatrixFilter{{rw, gw, bw, 0, 0, rw, gw, bw, 0, 0, rw, gw, bw, 0, 0, 0, 0, 0, 1, 0}}});
  stage.addChild(grey);
  EXPECT_TRUE(reftest::matchesReference(*render(stage), "filters"));
}

TEST(Scene, MaskAndBitmaps) {
  Stage stage(200, 100);
  stage.setColor(0x404040);
  // A 4 x 4 checker shown 10x: hard edges without smoothing, soft with it.
  auto checker = std::make_shared<BitmapData>(4, 4, true, 0);
  // Cells with an even x + y are orange, so the top left one is orange. Both bitmaps share these
  // pixels and differ in smoothing and position.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) checker->setPixel32(x, y, (x + y) % 2 ? 0xFFFFFFFF : 0xFFFF4400);
  auto hard = std::make_shared<Bitmap>(checker);
  hard->setX(10);
  hard->setY(10);
  hard->setScaleX(10);
  hard->setScaleY(10);
  stage.addChild(hard);
  auto soft = std::make_shared<Bitmap>(checker, "auto", true);
  soft->setX(60);
  soft->setY(10);
  soft->setScaleX(10);
  soft->setScaleY(10);
  stage.addChild(soft);
  // Stripes seen through a circular mask.
  auto stripes = std::make_shared<Sprite>();
  // The stripes run from x 110 to 185 while the mask covers 115 to 185, so the first stripe must
  // vanish completely. The mask is placed by its own position, not by that of the stripes.
  for (int i = 0; i < 8; ++i) stripes->addChild(rect(110 + i * 10, 0, 5, 100, 0x66CCFF));
  auto m = circle(150, 50, 35, 0xFFFFFF);
  stage.addChild(m);
  stripes->setMask(m);
  stage.addChild(stripes);
  EXPECT_TRUE(reftest::matchesReference(*render(stage), "mask_bitmap"));
}

TEST(Scene, ArtAtSeveralScales) {
  Stage stage(160, 80);
  stage.setColor(0x203040);
  // One source serves all four objects, so rasters made for one scale must not turn up at another.
  auto star = std::make_shared<StarArt>();
  double x = 5;
  for (double s : {0.5, 1.0, 1.5}) {
    auto a = std::make_shared<Art>(star);
    a->setX(x);
    a->setY(10);
    a->setScaleX(s);
    a->setScaleY(s);
    stage.addChild(a);
    // Moves on by 40 units times the scale plus a gap of 5, which places the three at x 5, 30 and
    // 75.
    x += 40 * s + 5;
  }
  auto turned = std::make_shared<Art>(star);
  turned->setX(140);
  turned->setY(40);
  turned->setRotation(30);
  turned->setAlpha(0.5);
  stage.addChild(turned);
  EXPECT_TRUE(reftest::matchesReference(*render(stage), "art"));
}

TEST(Scene, TextFields) {
  Stage stage(200, 90);
  stage.setColor(0xFFFFFF);
  auto plain = std::make_shared<TextField>();
  TextFormat fmt;
  fmt.font = "DejaVu Sans";
  fmt.size = 16;
  fmt.color = 0x222222;
  plain->setDefaultTextFormat(fmt);
  plain->setWidth(180);
  plain->setHeight(26);
  plain->setBackground(true);
  plain->setBackgroundColor(0xFFEEAA);
  plain->setBorder(true);
  plain->setText("Score 1234");
  plain->setX(10);
  plain->setY(8);
  stage.addChild(plain);
  auto html = std::make_shared<TextField>();
  html->setDefaultTextFormat(fmt);
  html->setWidth(180);
  html->setHeight(40);
  // The font tag overrides the default colour for the number only; "Level" keeps the dark grey of
  // fmt.
  html->setHtmlText("<p align=\"center\"><b>Level</b> <font color=\"#CC0000\">24</font></p>");
  html->setX(10);
  html->setY(44);
  // Scaled, the field is 216 wide and runs from x 10 to 226, past the stage edge at 200. The
  // centre of its text line falls near x 118, so the words remain in view.
  html->setScaleX(1.2);  // drawn from a raster made at this scale
  stage.addChild(html);
  // Text may move by a pixel with other font builds: allow a few differing pixels.
  EXPECT_TRUE(reftest::matchesReference(*render(stage), "text", {24, 0.02}));
}

// Feeds the comparison a picture known to be wrong. The stage has the size and colour of the
// shapes scene but no objects, so the size check passes and the pixel loop is what fails.
TEST(RefImage, ReportsAndWritesDifferences) {
  Stage stage(160, 120);
  stage.setColor(0xE0E8F0);
  auto img = render(stage);
  // Must come before the comparison: without a reference, PLOX_UPDATE_REFS=1 would save this empty
  // background as the shapes reference.
  if (!std::filesystem::exists(std::string(PLOX_SOURCE_DIR) +
                               "/tests/runtime/render/ref/shapes.png"))
    GTEST_SKIP() << "no shapes reference yet";
  const std::string diffPath =
      std::string(PLOX_BINARY_DIR) + "/test_runtime_render/mismatch.diff.png";
  // Removes the result of an earlier run, so that decoding the file below proves this run wrote
  // it.
  std::filesystem::remove(diffPath);
  testing::AssertionResult r = reftest::matchesReference(*img, "shapes", {}, "mismatch");
  ASSERT_FALSE(r);  // the plain background is not the shapes scene
  std::string msg = r.message();
  EXPECT_NE(msg.find("mismatch.actual.png"), std::string::npos) << msg;
  EXPECT_NE(msg.find("mismatch.diff.png"), std::string::npos) << msg;
  // The message names the path even if writing failed, so the file itself has to be read back.
  auto diff = BitmapData::decodePNG(diffPath);
  ASSERT_TRUE(diff);
  EXPECT_EQ(diff->width(), 160);
  // A wide tolerance accepts it.
  EXPECT_TRUE(reftest::matchesReference(*img, "shapes", {255, 0}, "mismatch"));
}
