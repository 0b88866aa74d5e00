// Vector drawing: hit tests (even-odd holes, invisible fills, strokes), bounds, painting.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "PaintInto.hpp"
#include "runtime/bitmap/BitmapData.hpp"
#include "runtime/display/Graphics.hpp"

using namespace runtime;

TEST(Graphics, EvenOddHolesAndInvisibleFills) {
  Graphics g;
  g.beginFill(0x000000, 0);  // an invisible fill still takes hits
  g.drawRect(0, 0, 100, 100);
  g.drawCircle(50, 50, 20);  // same fill: a hole
  g.endFill();
  // The hole has radius 20 around (50, 50): (50, 35) is 15 away and misses, (50, 25) is 25 away
  // and hits. (150, 50) is outside the rectangle altogether.
  struct Case {
    double x, y;
    bool hit;
  } cases[] = {{5, 5, true},   {50, 50, false}, {50, 35, false}, {65, 50, false},
               {50, 25, true}, {50, 85, true},  {150, 50, false}};
  for (const auto& c : cases) EXPECT_EQ(g.hitTest(c.x, c.y), c.hit) << c.x << "," << c.y;
}

TEST(Graphics, SeparateFillsDoNotCutEachOther) {
  Graphics g;
  g.beginFill(0xFF0000);
  g.drawRect(0, 0, 100, 100);
  // No endFill comes before this; starting a fill is enough to separate it from the one before, so
  // the even-odd rule does not pair the two shapes.
  g.beginFill(0x00FF00);  // a new fill: drawn over, not a hole
  g.drawCircle(50, 50, 20);
  g.endFill();
  EXPECT_TRUE(g.hitTest(50, 50));
}

TEST(Graphics, PathsCurvesAndStrokes) {
  Graphics g;
  g.beginFill(0x123456);
  g.moveTo(0, 0);
  g.lineTo(100, 0);
  // The curve runs from (100, 0) to (0, 100) with (100, 100) as its control point. The implied
  // closing edge lies on x = 0, so (-5, 50) is outside.
  g.curveTo(100, 100, 0, 100);  // open path: closed implicitly by the fill
  g.endFill();
  EXPECT_TRUE(g.hitTest(50, 30));
  EXPECT_FALSE(g.hitTest(-5, 50));

  Graphics line;
  line.lineStyle(10, 0xFF0000);
  line.moveTo(0, 0);
  line.lineTo(100, 0);
  EXPECT_TRUE(line.hitTest(50, 4));
  EXPECT_FALSE(line.hitTest(50, 8));
  // With true the stroke's width counts, so a flat line has bounds from -5 to 5.
  Rectangle b = line.bounds(true);
  EXPECT_NEAR(b.y, -5, 1e-6);
  EXPECT_NEAR(b.height, 10, 1e-6);
  line.lineStyleNone();
  line.lineTo(200, 0);  // no line: nothing added
  EXPECT_FALSE(line.hitTest(150, 0));
}

TEST(Graphics, BoundsOfShapesAndClear) {
  Graphics g;
  EXPECT_TRUE(g.bounds().isEmpty());
  g.beginFill(0);
  // The first two numbers are the top left of the ellipse's box, not its centre, so the bounds
  // start at exactly (10, 20).
  g.drawEllipse(10, 20, 30, 40);
  g.drawRoundRect(100, 100, 20, 10, 8);
  g.endFill();
  Rectangle b = g.bounds();
  EXPECT_NEAR(b.x, 10, 1e-6);
  EXPECT_NEAR(b.y, 20, 1e-6);
  // The round rectangle sets the far edges: 100 + 20 to the right and 100 + 10 at the bottom, both
  // beyond the ellipse.
  EXPECT_NEAR(b.right(), 120, 1e-6);
  EXPECT_NEAR(b.bottom(), 110, 1e-6);
  // clear must raise the revision, not reset it, or a painter holding the old number would take
  // the drawing for unchanged.
  auto rev = g.revision();
  g.clear();
  EXPECT_GT(g.revision(), rev);
  EXPECT_TRUE(g.bounds().isEmpty());
  EXPECT_FALSE(g.hitTest(20, 30));
}

TEST(Graphics, NonFiniteInputIsIgnoredAndDrawingGoesOn) {
  Graphics g;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  g.beginFill(0xFF0000);
  // The bad rectangle and the infinite line come inside an open fill. Both have to be dropped
  // whole, since one NaN left in the path would spoil its bounds and hit tests.
  g.drawRect(nan, 0, 10, 10);
  g.lineTo(std::numeric_limits<double>::infinity(), 5);
  g.drawRect(0, 0, 10, 10);
  g.endFill();
  EXPECT_TRUE(g.hitTest(5, 5));
  EXPECT_FALSE(g.hitTest(nan, 5));

  auto bmp = BitmapData::create(20, 20, true, 0);
  ASSERT_NE(bmp, nullptr);
  testing_support::paintInto(*bmp, [&](PaintContext& ctx) { g.paint(ctx); });
  EXPECT_EQ(bmp->getPixel32(5, 5), 0xFFFF0000u);
  // Outside the good rectangle the bitmap stays fully transparent, so nothing of the rejected
  // shapes was painted.
  EXPECT_EQ(bmp->getPixel32(15, 15), 0u);
}

TEST(Graphics, BitmapFillTilesThroughItsMatrix) {
  auto tile = BitmapData::create(2, 2, true, 0xFF0000FF);
  // One green pixel in a blue tile makes the tile's position visible in the result.
  tile->setPixel32(0, 0, 0xFF00FF00);
  Graphics g;
  g.beginBitmapFill(tile, Matrix(1, 0, 0, 1, 0, 0), true, false);
  g.drawRect(0, 0, 8, 8);
  g.endFill();
  auto out = BitmapData::create(8, 8, true, 0);
  testing_support::paintInto(*out, [&](PaintContext& ctx) { g.paint(ctx); });
  EXPECT_EQ(out->getPixel32(0, 0), 0xFF00FF00u);
  // Two pixels along and two down is one whole tile further, so the green corner shows again.
  EXPECT_EQ(out->getPixel32(2, 2), 0xFF00FF00u);  // repeated
  EXPECT_EQ(out->getPixel32(1, 0), 0xFF0000FFu);
}

TEST(Graphics, BitmapFillsWithoutPixelsOrWithASingularMatrixDrawNothing) {
  auto gone = BitmapData::create(2, 2, true, 0xFF0000FF);
  // The bitmap object still exists but has given up its pixels before the fill starts.
  gone->dispose();
  auto tile = BitmapData::create(2, 2, true, 0xFF0000FF);
  Graphics g;
  g.beginBitmapFill(gone);
  g.drawRect(0, 0, 4, 4);
  g.endFill();
  // An all-zero matrix has no inverse, so no drawn point can be traced back to a tile pixel.
  g.beginBitmapFill(tile, Matrix(0, 0, 0, 0, 0, 0));
  g.drawRect(4, 0, 4, 4);
  g.endFill();
  // Comes after both unusable fills and covers the lower half, to show that they do not stop the
  // painting.
  g.beginFill(0x00FF00);
  g.drawRect(0, 4, 8, 4);
  g.endFill();
  auto out = BitmapData::create(8, 8, true, 0);
  testing_support::paintInto(*out, [&](PaintContext& ctx) { g.paint(ctx); });
  EXPECT_EQ(out->getPixel32(1, 1), 0u);
  EXPECT_EQ(out->getPixel32(5, 1), 0u);
  EXPECT_EQ(out->getPixel32(1, 5), 0xFF00FF00u) << "later fills still draw";
}
