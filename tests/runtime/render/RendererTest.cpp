#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>

#include "runtime/bitmap/BitmapData.hpp"
#include "runtime/display/Art.hpp"
#include "runtime/display/ArtSource.hpp"
#include "runtime/display/Bitmap.hpp"
#include "runtime/display/Shape.hpp"
#include "runtime/display/Sprite.hpp"
#include "runtime/display/Stage.hpp"
#include "runtime/render/Renderer.hpp"

using namespace runtime;

namespace {

std::shared_ptr<Shape> disc(double cx, double cy, double diameter, std::uint32_t rgb = 0xFFFFFF) {
  auto s = std::make_shared<Shape>();
  s->graphics().beginFill(rgb, 1);
  s->graphics().drawCircle(cx, cy, diameter / 2);
  s->graphics().endFill();
  return s;
}

std::shared_ptr<Shape> box(double x, double y, double w, double h, std::uint32_t rgb) {
  auto s = std::make_shared<Shape>();
  s->graphics().beginFill(rgb, 1);
  s->graphics().drawRect(x, y, w, h);
  s->graphics().endFill();
  return s;
}

std::uint32_t pixelAt(const PixelView& p, int x, int y) { return p.row(y)[x]; }

class CountingArt : public ArtSource {
 public:
  mutable int paints = 0;
  Rectangle bounds() const override { return {0, 0, 10, 10}; }
  void paint(PaintContext& ctx) const override {
    ++paints;
    ctx.fill({rectOp(0, 0, 10, 10)}, Rgba{1, 0, 0, 1});
  }
};

}  // namespace

TEST(BitmapDataDraw, EraseDiscWithShape) {
  // The destructible picture's erase: a white disc drawn with the erase blend mode.
  for (bool transparent : {false, true}) {
    SCOPED_TRACE(transparent ? "transparent" : "opaque");
    BitmapData pic(100, 100, transparent, 0xFF884422);
    auto rev = pic.revision();
    auto d = disc(50, 50, 100);
    pic.draw(*d, nullptr, nullptr, BlendMode::ERASE, nullptr, true);
    EXPECT_NE(pic.revision(), rev);
    EXPECT_EQ(pic.getPixel32(50, 50) >> 24, 0u);
    for (auto [x, y] : {std::pair{0, 0}, {99, 0}, {0, 99}, {99, 99}})
      EXPECT_EQ(pic.getPixel32(x, y), 0xFF884422u) << x << "," << y;
    const double outside = 10000 - M_PI * 2500;
    EXPECT_NEAR(double(pic.countOpaque()), outside + M_PI * 50, M_PI * 50);
  }
}

TEST(BitmapDataDraw, SourceTransformIgnoredChildrenKept) {
  // The source's own position is not applied; its children's are, then the given matrix.
  auto holder = std::make_shared<Sprite>();
  holder->setX(500);
  holder->setAlpha(0.1);
  auto child = box(0, 0, 10, 10, 0x00FF00);
  child->setX(5);
  holder->addChild(child);
  BitmapData b(40, 20, true, 0);
  Matrix m(1, 0, 0, 1, 10, 2);
  b.draw(*holder, &m);
  EXPECT_EQ(b.getPixel32(14, 5), 0u);
  EXPECT_EQ(b.getPixel32(15, 5), 0xFF00FF00u);
  EXPECT_EQ(b.getPixel32(24, 11), 0xFF00FF00u);
  EXPECT_EQ(b.getPixel32(25, 5), 0u);
  EXPECT_EQ(b.countOpaque(), 100);

  // A hidden child stays hidden; a clip rectangle cuts.
  BitmapData c(40, 20, true, 0);
  Rectangle clip(0, 0, 20, 20);
  b.fillRect(b.rect(), 0);
  b.draw(*holder, &m, nullptr, BlendMode::NORMAL, &clip);
  EXPECT_EQ(b.countOpaque(), 50);
  child->setVisible(false);
  c.draw(*holder, &m);
  EXPECT_EQ(c.countOpaque(), 0);
}

TEST(BitmapDataDraw, ArtworkLeftOfOriginIsCut) {
  // Drawn at its own origin into an opaque bitmap: solid blue where nothing covers it.
  auto s = box(-10, 0, 30, 10, 0xFF0000);
  BitmapData b(20, 10, false, 0);
  b.fillRect(b.rect(), 0xFF);
  b.draw(*s, nullptr, nullptr, BlendMode::NORMAL, nullptr, true);
  EXPECT_EQ(b.getPixel32(0, 0), 0xFFFF0000u);
  EXPECT_EQ(b.getPixel32(19, 9), 0xFFFF0000u);
  BitmapData wide(40, 12, false, 0xFF);
  wide.draw(*s);
  EXPECT_EQ(wide.getPixel32(25, 5), 0xFF0000FFu);
  EXPECT_EQ(wide.getPixel32(5, 11), 0xFF0000FFu);
}

TEST(BitmapDataDraw, BitmapSourceAndSelf) {
  BitmapData src(2, 2, true, 0xFF112233);
  BitmapData dst(10, 10, true, 0);
  Matrix m(2, 0, 0, 2, 3, 3);
  dst.draw(src, &m);
  EXPECT_EQ(dst.countOpaque(), 16);
  EXPECT_EQ(dst.getPixel32(3, 3), 0xFF112233u);
  // Into itself, moved right by 4: reads the pixels as they were before the call.
  Matrix shift(1, 0, 0, 1, 4, 0);
  dst.draw(dst, &shift);
  EXPECT_EQ(dst.countOpaque(), 7 * 4);
  EXPECT_EQ(dst.getPixel32(9, 6), 0xFF112233u);
}

TEST(BitmapDataDraw, BitmapObjectShowingTheTarget) {
  // A bitmap display drawn into the very pixels it shows reads them as they were.
  auto pixels = std::make_shared<BitmapData>(10, 1, true, 0);
  pixels->setPixel32(0, 0, 0xFFFF0000);
  Bitmap view(pixels);
  Matrix right(1, 0, 0, 1, 1, 0);
  pixels->draw(view, &right);
  EXPECT_EQ(pixels->countOpaque(), 2);
  EXPECT_EQ(pixels->getPixel32(1, 0), 0xFFFF0000u);
}

TEST(Renderer, BitmapsSnapToWholePixels) {
  auto px = std::make_shared<BitmapData>(1, 1, true, 0xFF0000FF);
  Stage stage(4, 1);
  auto snapped = std::make_shared<Bitmap>(px, "auto", true);
  snapped->setX(0.6);  // lands on pixel 1
  auto loose = std::make_shared<Bitmap>(px, "never", true);
  loose->setX(2.5);  // spread over pixels 2 and 3
  stage.addChild(snapped);
  stage.addChild(loose);
  Renderer r;
  r.renderStage(stage);
  EXPECT_EQ(pixelAt(r.pixels(), 0, 0), 0xFFFFFFFFu);
  EXPECT_EQ(pixelAt(r.pixels(), 1, 0), 0xFF0000FFu);
  EXPECT_NE(pixelAt(r.pixels(), 2, 0), 0xFF0000FFu);
  EXPECT_NE(pixelAt(r.pixels(), 2, 0), 0xFFFFFFFFu);
}

TEST(Renderer, ABitmapScaledByLessThanHalfAPixelIsShownOneToOne) {
  // A picture made at the size it is drawn at: its pixel scale and the object's scale cancel
  // but for rounding, and every pixel lands on its own device pixel, unsmoothed.
  auto px = std::make_shared<BitmapData>(40, 10, false, 0xFF000000);
  for (int x = 0; x < 40; x += 2) px->fillRect({double(x), 0, 1, 10}, 0xFFFFFFFF);
  struct Case {
    double pixelScale, scale, x;
    bool exact;
  };
  for (const Case c : {Case{2, 0.5, 3, true}, Case{1.6, 0.62, 3.3, true}, Case{1, 1.0124, 3, true},
                       Case{1, 1.03, 3, false}, Case{1, 0.97, 3, false}}) {
    Stage stage(50, 10);
    stage.setColor(0x00FF00);
    auto shown = std::make_shared<Bitmap>(px, "auto", true);
    shown->setPixelScale(c.pixelScale, c.pixelScale);
    shown->setScaleX(c.scale);
    shown->setScaleY(c.scale);
    shown->setX(c.x);
    stage.addChild(shown);
    Renderer r;
    r.renderStage(stage);
    bool same = true;
    for (int x = 0; x < 40; ++x)
      same = same && pixelAt(r.pixels(), 3 + x, 0) == px->getPixel32(x, 0);
    EXPECT_EQ(same, c.exact) << c.pixelScale << " x " << c.scale;
  }
}

TEST(Renderer, ABitmapsPixelScaleSetsItsSize) {
  auto px = std::make_shared<BitmapData>(10, 5, false, 0xFF0000FF);
  auto shown = std::make_shared<Bitmap>(px);
  shown->setPixelScale(4, 2);
  EXPECT_DOUBLE_EQ(shown->width(), 40);
  EXPECT_DOUBLE_EQ(shown->height(), 10);
  shown->setPixelScale(0, 2);  // refused
  EXPECT_DOUBLE_EQ(shown->width(), 40);
  Stage stage(50, 12);
  stage.addChild(shown);
  Renderer r;
  r.renderStage(stage);
  EXPECT_EQ(pixelAt(r.pixels(), 39, 9), 0xFF0000FFu);
  EXPECT_EQ(pixelAt(r.pixels(), 41, 9), 0xFFFFFFFFu);
  EXPECT_EQ(pixelAt(r.pixels(), 39, 11), 0xFFFFFFFFu);
}

TEST(Renderer, OpaquePictureWithErasedHoles) {
  // The full-stage picture: copied while fully opaque, blended once discs were erased from it.
  Stage stage(20, 20);
  stage.setColor(0x00FF00);
  auto pic = std::make_shared<BitmapData>(20, 20, false, 0xFF0000FF);
  stage.addChild(std::make_shared<Bitmap>(pic));
  auto front = box(15, 15, 5, 5, 0xFF0000);
  stage.addChild(front);
  Renderer r;
  r.renderStage(stage);
  EXPECT_EQ(pixelAt(r.pixels(), 2, 2), 0xFF0000FFu);
  EXPECT_EQ(pixelAt(r.pixels(), 17, 17), 0xFFFF0000u);
  auto d = disc(5, 5, 8);
  pic->draw(*d, nullptr, nullptr, BlendMode::ERASE, nullptr, true);
  EXPECT_FALSE(pic->fullyOpaque());
  r.renderStage(stage);
  EXPECT_EQ(pixelAt(r.pixels(), 5, 5), 0xFF00FF00u);  // the stage shows through the hole
  EXPECT_EQ(pixelAt(r.pixels(), 15, 5), 0xFF0000FFu);
  EXPECT_EQ(pixelAt(r.pixels(), 17, 17), 0xFFFF0000u);
}

TEST(Renderer, CachesVectorContentPerObjectAndScale) {
  Stage stage(100, 100);
  std::vector<std::shared_ptr<Shape>> shapes;
  for (int i = 0; i < 5; ++i) {
    shapes.push_back(disc(10, 10, 16, 0x3366CC));
    shapes.back()->setX(i * 18);
    stage.addChild(shapes.back());
  }
  Renderer r;
  r.setSkipUnchanged(false);  // unchanged frames must be drawn here, to exercise the cache
  r.renderStage(stage);
  EXPECT_EQ(r.stats().rasterised, 5);
  // Moving keeps the rasters.
  for (auto& s : shapes) s->setY(s->y() + 3.0);
  r.renderStage(stage);
  EXPECT_EQ(r.stats().rasterised, 0);
  EXPECT_EQ(r.stats().reused, 5);
  // New drawing or a new scale: drawn directly once (it may be animating), rasterised again
  // once it holds still for a frame.
  shapes[0]->graphics().drawCircle(0, 0, 2);
  shapes[1]->setScaleX(2);
  r.renderStage(stage);
  EXPECT_EQ(r.stats().rasterised, 0);
  EXPECT_EQ(r.stats().direct, 2);
  r.renderStage(stage);
  EXPECT_EQ(r.stats().rasterised, 2);
  EXPECT_EQ(r.stats().reused, 3);
  r.renderStage(stage);
  EXPECT_EQ(r.stats().reused, 5);
  // A scale that changes every frame is drawn directly, not rasterised each time.
  for (int f = 0; f < 4; ++f) {
    shapes[2]->setScaleY(1 + 0.1 * (f + 1));
    r.renderStage(stage);
    EXPECT_EQ(r.stats().rasterised, 0) << f;
  }
  EXPECT_LE(r.cachedRasters(), 5u);
  // Removed objects' rasters are dropped after a while.
  stage.removeChildren();
  for (int f = 0; f < 40; ++f) r.renderStage(stage);
  EXPECT_EQ(r.cachedRasters(), 0u);
}

TEST(Renderer, ArtRasterisedOncePerSourceAndScale) {
  Stage stage(200, 50);
  auto art = std::make_shared<CountingArt>();
  for (int i = 0; i < 6; ++i) {
    auto a = std::make_shared<Art>(art);
    a->setX(i * 30);
    if (i >= 4) {
      a->setScaleX(2);
      a->setScaleY(2);
    }
    stage.addChild(a);
  }
  Renderer r;
  r.renderStage(stage);
  EXPECT_EQ(art->paints, 2);  // scale 1 and scale 2
  r.renderStage(stage);
  EXPECT_EQ(art->paints, 2);
  EXPECT_EQ(pixelAt(r.pixels(), 125, 5), 0xFFFF0000u);
  EXPECT_EQ(pixelAt(r.pixels(), 5, 5), 0xFFFF0000u);
}

TEST(Renderer, ArtScaleAnimationStretchesTheRasterItHas) {
  Stage stage(100, 100);
  auto art = std::make_shared<CountingArt>();
  auto a = std::make_shared<Art>(art);
  stage.addChild(a);
  Renderer r;
  r.renderStage(stage);
  EXPECT_EQ(art->paints, 1);
  // Growing every frame: the art is not painted again, its raster is shown scaled.
  for (int f = 1; f <= 5; ++f) {
    a->setScaleX(1 + f * 0.5);
    a->setScaleY(1 + f * 0.5);
    r.renderStage(stage);
    EXPECT_EQ(r.stats().stretched, 1) << f;
  }
  EXPECT_EQ(art->paints, 1);
  EXPECT_EQ(pixelAt(r.pixels(), 30, 30), 0xFFFF0000u);  // 10 x 10 art at scale 3.5
  EXPECT_EQ(pixelAt(r.pixels(), 40, 5), 0xFFFFFFFFu);
  // Holding still: painted once more, sharp at the new scale (this frame is drawn although
  // nothing changed), and then kept.
  r.renderStage(stage);
  EXPECT_TRUE(r.frameChanged());
  EXPECT_EQ(art->paints, 2);
  r.renderStage(stage);
  EXPECT_FALSE(r.frameChanged());
  EXPECT_EQ(art->paints, 2);
}

TEST(Renderer, SkipsInvisibleAndTransparentSubtrees) {
  Stage stage(50, 50);
  auto hiddenGroup = std::make_shared<Sprite>();
  hiddenGroup->setVisible(false);
  auto clearGroup = std::make_shared<Sprite>();
  clearGroup->setAlpha(0);
  for (int i = 0; i < 3; ++i) {
    hiddenGroup->addChild(box(0, 0, 10, 10, 0));
    clearGroup->addChild(box(0, 0, 10, 10, 0));
  }
  stage.addChild(hiddenGroup);
  stage.addChild(clearGroup);
  stage.addChild(box(100, 100, 10, 10, 0));  // off the stage: culled
  stage.addChild(box(0, 0, 10, 10, 0x00FF00));
  Renderer r;
  r.renderStage(stage);
  EXPECT_EQ(r.stats().objects, 1);
  EXPECT_EQ(r.stats().groups, 0);
  EXPECT_EQ(pixelAt(r.pixels(), 5, 5), 0xFF00FF00u);
  EXPECT_EQ(pixelAt(r.pixels(), 20, 20), 0xFFFFFFFFu);  // the stage colour
}

TEST(Renderer, MasksArePlacedByTheirOwnPosition) {
  // The mask sits in another, moved container; only where it lies does the object show.
  Stage stage(40, 20);
  auto content = box(0, 0, 40, 20, 0xFF0000);
  auto maskHolder = std::make_shared<Sprite>();
  maskHolder->setX(20);
  auto m = box(0, 0, 10, 10, 0x000000);
  maskHolder->addChild(m);
  stage.addChild(maskHolder);
  stage.addChild(content);
  content->setMask(m);
  Renderer r;
  r.renderStage(stage);
  EXPECT_EQ(pixelAt(r.pixels(), 25, 5), 0xFFFF0000u);
  EXPECT_EQ(pixelAt(r.pixels(), 15, 5), 0xFFFFFFFFu);  // outside the mask
  EXPECT_EQ(pixelAt(r.pixels(), 25, 15), 0xFFFFFFFFu);
  // The same tree drawn into a bitmap through a matrix: the mask moves with it.
  auto root = std::make_shared<Sprite>();
  stage.removeChild(maskHolder.get());
  stage.removeChild(content.get());
  root->addChild(maskHolder);
  root->addChild(content);
  root->setX(100);  // ignored as the draw source
  BitmapData b(60, 20, true, 0);
  Matrix shift(1, 0, 0, 1, 10, 0);
  b.draw(*root, &shift);
  EXPECT_EQ(b.countOpaque(), 100);
  EXPECT_EQ(b.getPixel32(35, 5), 0xFFFF0000u);
}

TEST(Renderer, EraseWithoutLayerShowsStageColour) {
  Stage stage(20, 10);
  stage.setColor(0x336699);
  stage.addChild(box(0, 0, 20, 10, 0xFF0000));
  auto eraser = box(0, 0, 10, 10, 0xFFFFFF);
  eraser->setBlendMode(BlendMode::ERASE);
  stage.addChild(eraser);
  Renderer r;
  r.renderStage(stage);
  EXPECT_EQ(pixelAt(r.pixels(), 5, 5), 0xFF336699u);  // opaque stage colour, not a hole
  EXPECT_EQ(pixelAt(r.pixels(), 15, 5), 0xFFFF0000u);
}

TEST(Renderer, ReusedLayersStartClear) {
  // A half-transparent group whose bounds keep their size while its content moves: the layer
  // of the previous frame must not show through.
  Stage stage(30, 10);
  auto group = std::make_shared<Sprite>();
  auto frame = box(0, 0, 30, 10, 0xFFFFFF);
  frame->setAlpha(0);  // keeps the group's bounds
  group->addChild(frame);
  auto dot = box(0, 0, 10, 10, 0x000000);
  group->addChild(dot);
  group->setAlpha(0.5);
  stage.addChild(group);
  Renderer r;
  r.renderStage(stage);
  std::uint32_t grey = pixelAt(r.pixels(), 5, 5);
  EXPECT_NE(grey, 0xFFFFFFFFu);
  EXPECT_EQ(r.stats().groups, 1);
  dot->setX(20);
  r.renderStage(stage);
  EXPECT_EQ(pixelAt(r.pixels(), 5, 5), 0xFFFFFFFFu);
  EXPECT_EQ(pixelAt(r.pixels(), 25, 5), grey);
}

TEST(Renderer, KeepsUnchangedFrames) {
  Stage stage(20, 20);
  auto pixels = std::make_shared<BitmapData>(5, 5, true, 0xFF00FF00);
  auto shown = std::make_shared<Bitmap>(pixels);
  stage.addChild(shown);
  auto shape = box(10, 10, 5, 5, 0xFF0000);
  stage.addChild(shape);
  Renderer r;
  r.renderStage(stage);
  EXPECT_TRUE(r.frameChanged());
  r.renderStage(stage);
  EXPECT_FALSE(r.frameChanged());
  EXPECT_TRUE(r.stats().skipped);
  // Pixels of a shown bitmap changed: drawn again.
  pixels->setPixel32(0, 0, 0xFF0000FF);
  r.renderStage(stage);
  EXPECT_TRUE(r.frameChanged());
  EXPECT_EQ(pixelAt(r.pixels(), 0, 0), 0xFF0000FFu);
  // A tree change: drawn again.
  shape->setX(2);
  r.renderStage(stage);
  EXPECT_TRUE(r.frameChanged());
  EXPECT_EQ(pixelAt(r.pixels(), 12, 12), 0xFFFF0000u);
  r.renderStage(stage);
  EXPECT_FALSE(r.frameChanged());
  // Another stage is never taken for the same one.
  Stage other(20, 20);
  r.renderStage(other);
  EXPECT_TRUE(r.frameChanged());
  EXPECT_EQ(pixelAt(r.pixels(), 12, 12), 0xFFFFFFFFu);
  // Switched off, every frame is drawn.
  r.setSkipUnchanged(false);
  r.renderStage(other);
  EXPECT_TRUE(r.frameChanged());
}

TEST(Renderer, StageFrameFollowsStageSizeAndIsWrittenAsPNG) {
  Stage stage(30, 20);
  stage.setColor(0x123456);
  Renderer r;
  EXPECT_FALSE(r.pixels());
  std::string error;
  EXPECT_FALSE(r.writePNG(testing::TempDir() + "/nothing-yet.png", &error));
  EXPECT_FALSE(error.empty());
  PixelView s = r.renderStage(stage);
  ASSERT_TRUE(s);
  EXPECT_EQ(s.width, 30);
  EXPECT_EQ(s.height, 20);
  EXPECT_GE(s.stride, 30 * 4);
  EXPECT_EQ(pixelAt(s, 29, 19), 0xFF123456u);
  stage.setStageSize(40, 25);
  s = r.renderStage(stage);
  EXPECT_EQ(s.height, 25);
  auto shot = r.snapshot();
  ASSERT_TRUE(shot);
  EXPECT_EQ(shot->getPixel32(39, 24), 0xFF123456u);

  const std::string file = testing::TempDir() + "/stage-frame.png";
  ASSERT_TRUE(r.writePNG(file, &error)) << error;
  auto back = BitmapData::decodePNG(file);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->width(), 40);
  EXPECT_EQ(back->getPixel32(39, 24), 0xFF123456u);
  std::filesystem::remove(file);
  error.clear();
  EXPECT_FALSE(r.writePNG(testing::TempDir() + "/no-such-folder/frame.png", &error));
  EXPECT_FALSE(error.empty());
}

TEST(Renderer, RenderToPNG) {
  Stage stage(20, 10);
  stage.addChild(box(0, 0, 10, 10, 0xFF0000));
  auto dir = std::filesystem::path(PLOX_BINARY_DIR) / "test_runtime_render";
  std::filesystem::create_directories(dir);
  std::string path = (dir / "stage.png").string(), error;
  ASSERT_TRUE(renderToPNG(stage, path, &error)) << error;
  auto back = BitmapData::decodePNG(path);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->getPixel32(5, 5), 0xFFFF0000u);
  EXPECT_EQ(back->getPixel32(15, 5), 0xFFFFFFFFu);
  EXPECT_FALSE(renderToPNG(stage, (dir / "missing" / "dir" / "x.png").string(), &error));
  EXPECT_NE(error.find("missing"), std::string::npos) << error;
}
