/*
 * Applies each filter to a small bitmap and reads single pixels back, so the expected values can
 * be worked out by hand. Pixels are 32-bit ARGB with alpha in the top byte. Most cases pass the
 * same bitmap as source and target, so they also depend on filtering in place giving the right
 * answer. For blur and shadow, the reported margin is checked against the distance the pixels
 * really spread. The last test turns to blend modes, their names and one Cairo operator.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "runtime/bitmap/BitmapData.hpp"
#include "runtime/bitmap/BitmapFilter.hpp"
#include "runtime/bitmap/BlendMode.hpp"

using runtime::BitmapData;
using runtime::BlurFilter;
using runtime::ColorMatrixFilter;
using runtime::DropShadowFilter;
using runtime::GlowFilter;
using runtime::Point;
using runtime::Rectangle;

namespace {

std::uint32_t alphaAt(const BitmapData& b, int x, int y) { return b.getPixel32(x, y) >> 24; }

// The grey matrix of the framework's bitmap helpers at amount 1.
ColorMatrixFilter grey() {
  // Each row holds four channel multipliers and an offset. Three equal rows give red, green and
  // blue the same sum, which is grey; the last row passes alpha through.
  const double rw = 0.212671, gw = 0.71516, bw = 0.072169;
  return {{rw, gw, bw, 0, 0, rw, gw, bw, 0, 0, rw, gw, bw, 0, 0, 0, 0, 0, 1, 0}};
}

}  // namespace

TEST(BitmapFilter, ColorMatrix) {
  BitmapData b(3, 1, true, 0);
  b.setPixel32(0, 0, 0xFFFF0000);
  b.setPixel32(1, 0, 0x80FFFFFF);
  b.setPixel32(2, 0, 0xFF00FF00);
  b.applyFilter(b, b.rect(), Point(0, 0), grey());
  EXPECT_EQ(b.getPixel32(0, 0), 0xFF363636u);  // 0.212671 * 255 = 54.2
  EXPECT_EQ(b.getPixel32(1, 0), 0x80FFFFFFu);  // weights sum to 1; alpha untouched
  EXPECT_EQ(b.getPixel32(2, 0), 0xFFB6B6B6u);  // 0.71516 * 255 = 182.4

  // Offsets are in channel units and results clamp; the alpha row can use the colour.
  ColorMatrixFilter m{{0, 0, 0, 0,   300,  //
                       1, 0, 0, 0,   -10,  //
                       0, 0, 0, 0,   7,    //
                       0, 0, 0, 0.5, 0}};
  // Input is red 32, green 64, blue 96. Red becomes 300 and clamps to 255; green is 32 - 10 = 22
  // (0x16), taken from the incoming red and not the new one; alpha is 0.5 * 255, rounded to 0x80.
  BitmapData c(1, 1, true, 0xFF204060);
  c.applyFilter(c, c.rect(), Point(0, 0), m);
  std::uint32_t got = c.getPixel32(0, 0);
  EXPECT_EQ(got >> 8, 0x80FF16u);
  EXPECT_NEAR(int(got & 0xFF), 7, 1);  // half alpha stores blue with less precision
}

TEST(BitmapFilter, BlurSpreadsByRadiusAndPasses) {
  struct Case {
    BlurFilter f;
    // Each pass spreads by half the blur size, so size 4 with 2 passes reaches 4 / 2 * 2 = 4.
    // Sizes 0 and 1 leave their axis unchanged, even over three passes.
    int reachX, reachY;  // farthest non-zero distance from the dot
  } cases[] = {
      {{4, 4, 1}, 2, 2}, {{4, 4, 2}, 4, 4}, {{8, 0, 1}, 4, 0}, {{0, 6, 1}, 0, 3}, {{1, 1, 3}, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.f.blurX << "x" << c.f.blurY << " q" << c.f.quality);
    BitmapData b(21, 21, true, 0);
    b.setPixel32(10, 10, 0xFFFFFFFF);
    b.applyFilter(b, b.rect(), Point(0, 0), c.f);
    EXPECT_GT(alphaAt(b, 10 + c.reachX, 10), 0u);
    // Together with the check above this pins the reach exactly: the last touched pixel is
    // non-zero and its neighbour is clear. For a reach of 0 the first probe is the dot itself.
    EXPECT_EQ(alphaAt(b, 10 + c.reachX + 1, 10), 0u);
    EXPECT_GT(alphaAt(b, 10, 10 - c.reachY), 0u);
    EXPECT_EQ(alphaAt(b, 10, 10 - c.reachY - 1), 0u);
    if (c.reachX + c.reachY > 0) {
      EXPECT_LT(alphaAt(b, 10, 10), 255u);
    }
    // Colour stays white where anything is left.
    EXPECT_EQ(b.getPixel32(10 + c.reachX, 10) & 0xFFFFFF, 0xFFFFFFu);
    auto m = runtime::filterMargin(c.f);
    EXPECT_EQ(m.left, c.reachX);
    EXPECT_EQ(m.bottom, c.reachY);
  }
}

TEST(BitmapFilter, BlurOfOpaqueBitmapKeepsItOpaque) {
  BitmapData b(10, 10, false, 0xFF000000);
  // White fills x 0 to 4 and black the rest. With a reach of 2, x = 4 mixes both colours while x =
  // 0 sees white alone.
  b.fillRect(Rectangle(0, 0, 5, 10), 0xFFFFFFFF);
  b.applyFilter(b, b.rect(), Point(0, 0), BlurFilter{4, 4, 1});
  EXPECT_EQ(b.countOpaque(255), 100);
  EXPECT_EQ(b.getPixel(0, 0), 0xFFFFFFu);  // edge clamped, not darkened by outside pixels
  std::uint32_t mid = b.getPixel(4, 5) & 0xFF;
  EXPECT_GT(mid, 0u);
  EXPECT_LT(mid, 255u);
}

TEST(BitmapFilter, ApplyFilterWritesAtDestPoint) {
  BitmapData src(4, 4, true, 0xFFFF0000);
  BitmapData dst(10, 10, true, 0);
  dst.applyFilter(src, Rectangle(0, 0, 2, 2), Point(7, 8), grey());
  EXPECT_EQ(dst.countOpaque(), 4);
  EXPECT_EQ(dst.getPixel32(7, 8), 0xFF363636u);
  EXPECT_EQ(dst.getPixel32(8, 9), 0xFF363636u);
  EXPECT_EQ(src.getPixel32(0, 0), 0xFFFF0000u);  // source untouched
}

TEST(BitmapFilter, GlowAndShadow) {
  // The object covers 10 to 19 on both axes, leaving 10 clear pixels on each side for the effect.
  // Every block takes a new square because the filter overwrites it.
  auto square = [] {
    auto b = std::make_shared<BitmapData>(30, 30, true, 0);
    b->fillRect(Rectangle(10, 10, 10, 10), 0xFF0000FF);
    return b;
  };
  {
    auto b = square();
    // Blur 6 in one pass reaches 3 pixels from the edge at x = 10, so x = 8 is tinted and x = 5
    // stays clear.
    b->applyFilter(*b, b->rect(), Point(0, 0), GlowFilter{0x00FF00, 1, 6, 6, 2, 1, false, false});
    EXPECT_EQ(b->getPixel32(15, 15), 0xFF0000FFu);  // object on top
    EXPECT_GT(alphaAt(*b, 8, 15), 0u);              // glow around it
    EXPECT_EQ(b->getPixel(8, 15), 0x00FF00u);
    EXPECT_EQ(alphaAt(*b, 5, 15), 0u);
  }
  {
    auto b = square();
    b->applyFilter(*b, b->rect(), Point(0, 0), GlowFilter{0x00FF00, 1, 6, 6, 2, 1, false, true});
    EXPECT_EQ(alphaAt(*b, 15, 15), 0u);  // knockout: the object is cut out
    EXPECT_GT(alphaAt(*b, 9, 15), 0u);
  }
  {
    auto b = square();
    b->applyFilter(*b, b->rect(), Point(0, 0), GlowFilter{0xFFFFFF, 1, 4, 4, 1, 1, true, false});
    EXPECT_EQ(alphaAt(*b, 8, 15), 0u);  // inner: nothing outside
    EXPECT_EQ(b->getPixel32(15, 15), 0xFF0000FFu);
    // White mixed into blue shows up as a non-zero red channel. The centre is 5 pixels inside,
    // beyond the reach of 2, and keeps its pure blue.
    std::uint32_t edge = b->getPixel32(10, 15);
    EXPECT_EQ(edge >> 24, 0xFFu);
    EXPECT_GT((edge >> 16) & 0xFF, 0u);  // whitened at the edge
  }
  {
    DropShadowFilter f;
    f.distance = 5;
    f.angle = 0;  // to the right
    // Without blur the shadow is a hard-edged copy at x 15 to 24, visible from 20 on, so exact
    // colours can be compared. Its solid black comes from the defaults of the fields not set here.
    f.blurX = f.blurY = 0;
    auto b = square();
    b->applyFilter(*b, b->rect(), Point(0, 0), f);
    EXPECT_EQ(b->getPixel32(22, 15), 0xFF000000u);  // solid shadow right of the object
    EXPECT_EQ(alphaAt(*b, 8, 15), 0u);
    EXPECT_EQ(b->getPixel32(15, 15), 0xFF0000FFu);
    auto m = runtime::filterMargin(f);
    EXPECT_EQ(m.right, 5);
    EXPECT_EQ(m.left, 0);
    f.hideObject = true;
    auto h = square();
    h->applyFilter(*h, h->rect(), Point(0, 0), f);
    EXPECT_EQ(h->getPixel32(12, 15), 0u);  // object hidden; shadow starts at x = 15
    EXPECT_EQ(h->getPixel32(16, 15), 0xFF000000u);
  }
}

TEST(BlendMode, NamesRoundTrip) {
  // Casts each number from 0 through HARDLIGHT to a mode, so the values in between must all have
  // names, and a mode numbered above HARDLIGHT would not be tested.
  for (int i = 0; i <= int(runtime::BlendMode::HARDLIGHT); ++i) {
    auto mode = runtime::BlendMode(i);
    EXPECT_EQ(runtime::blendModeFromName(runtime::blendModeName(mode)), mode);
  }
  EXPECT_FALSE(runtime::blendModeFromName("Erase"));
  // DEST_OUT scales what is already drawn by one minus the source alpha and paints none of the
  // source colour.
  EXPECT_EQ(runtime::cairoOperator(runtime::BlendMode::ERASE), CAIRO_OPERATOR_DEST_OUT);
}
