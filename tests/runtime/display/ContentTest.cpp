// Bitmaps and art as display content: bounds, hits, painting, revisions.
#include <gtest/gtest.h>

#include "PaintInto.hpp"
#include "runtime/display/Art.hpp"
#include "runtime/display/Bitmap.hpp"
#include "runtime/display/Sprite.hpp"
#include "runtime/display/Stage.hpp"

using namespace runtime;

namespace {
// A triangle: its bounds are a box, but only the triangle takes hits.
class Triangle : public ArtSource {
 public:
  Rectangle bounds() const override { return {0, 0, 10, 10}; }
  void paint(PaintContext& ctx) const override {
    ctx.fill({{PathOp::MOVE, {0, 0}},
              {PathOp::LINE, {10, 0}},
              {PathOp::LINE, {0, 10}},
              {PathOp::CLOSE, {}}},
             Rgba{0, 1, 0, 1});
  }
  // Narrower than the bounds: (2, 2) sums to 4 and hits, while (8, 8) sums to 16 and misses
  // although it lies in the box.
  bool hitTest(double x, double y) const override { return x >= 0 && y >= 0 && x + y <= 10; }
};
}  // namespace

TEST(DisplayContent, BitmapBoundsHitsAndPaint) {
  // The top byte is alpha, so these pixels are half-transparent red.
  auto pixels = BitmapData::create(4, 3, true, 0x80FF0000);
  auto bmp = std::make_shared<Bitmap>(pixels);
  bmp->setScaleX(2);
  // Scaling doubles the width from 4 to 8 and leaves the height at 3. The hit test follows: 7.5
  // maps back to 3.75, inside the 4 pixels, and 8.5 to 4.25, outside.
  EXPECT_DOUBLE_EQ(bmp->width(), 8);
  EXPECT_DOUBLE_EQ(bmp->height(), 3);
  EXPECT_TRUE(bmp->hitTestPoint(7.5, 2.5, true));  // the whole rectangle, transparent or not
  EXPECT_FALSE(bmp->hitTestPoint(8.5, 1, true));

  auto out = BitmapData::create(4, 3, true, 0);
  testing_support::paintInto(*out, [&](PaintContext& ctx) { bmp->paintContent(ctx); });
  // Looks at the last pixel and shifts the colour away, so alpha alone is compared.
  EXPECT_EQ(out->getPixel32(3, 2) >> 24, 0x80u);

  auto rev = bmp->contentRevision();
  bmp->setBitmapData(nullptr);
  // Dropping the pixels changes what is shown, so the revision has to rise for anyone who compares
  // it with an earlier one.
  EXPECT_GT(bmp->contentRevision(), rev);
  EXPECT_TRUE(bmp->getBounds(bmp.get()).isEmpty());
  EXPECT_FALSE(bmp->hitTestPoint(1, 1, true));
  bmp->setPixelSnapping("sometimes");
  // An unknown mode name must not be stored; "auto" is in force afterwards.
  EXPECT_EQ(bmp->pixelSnapping(), "auto");
}

TEST(DisplayContent, ArtUsesItsSourceForBoundsAndHitsAndGivesHitsToItsContainer) {
  auto stage = std::make_shared<Stage>(100, 100);
  auto holder = std::make_shared<Sprite>();
  holder->setName("holder");
  auto art = std::make_shared<Art>(std::make_shared<Triangle>());
  holder->addChild(art);
  stage->addChild(holder);
  EXPECT_EQ(holder->getBounds(stage.get()), Rectangle(0, 0, 10, 10));
  // The art lies under the point, but the sprite that holds it is reported as the target.
  EXPECT_EQ(stage->hitTarget(2, 2), holder.get());
  EXPECT_EQ(stage->hitTarget(8, 8), stage.get());  // inside the box, outside the triangle
  // The last argument chooses between the bounding box (false) and the real shape (true).
  EXPECT_TRUE(art->hitTestPoint(8, 8, false));
  EXPECT_FALSE(art->hitTestPoint(8, 8, true));
}
