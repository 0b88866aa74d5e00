/*
 * Checks a pixel bitmap: its ARGB reads and writes, fills, drawing through cairo, opacity counts,
 * hit tests, copies and PNG coding. The erase tests build on one another's ideas: a disc is cut
 * out with an erasing draw, then counts of the remaining opaque pixels are compared, over the
 * whole bitmap or a box around the disc. A revision number runs through many tests and must move
 * when pixels change and stay put when a call changes nothing. Bad sizes, bad data and disposed
 * bitmaps must give empty results or an error text, apart from the constructor, which throws.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <stdexcept>

#include "runtime/bitmap/BitmapData.hpp"

using runtime::BitmapData;
using runtime::BlendMode;
using runtime::Point;
using runtime::Rectangle;

namespace {

// Pixels are 0xAARRGGBB, so the top byte is the alpha. Outside the bitmap this gives 0, the same
// as for a fully clear pixel.
std::uint32_t alphaAt(const BitmapData& b, int x, int y) { return b.getPixel32(x, y) >> 24; }

// Erases a disc of the given diameter centred on (cx, cy), as the game's explosions do.
void eraseDisc(BitmapData& b, double cx, double cy, double diameter) {
  // In ERASE mode the drawn alpha is what gets removed from the bitmap and the drawn colour plays
  // no part. Alpha 1 clears a pixel; at the smoothed rim of the disc a pixel loses just a part.
  b.drawWith(
      [&](cairo_t* cr) {
        cairo_set_source_rgba(cr, 1, 1, 1, 1);
        cairo_arc(cr, cx, cy, diameter / 2, 0, 2 * M_PI);
        cairo_fill(cr);
      },
      BlendMode::ERASE);
}

}  // namespace

TEST(BitmapData, RefusesBadSizes) {
  struct Case {
    int w, h;
  } cases[] = {
      {0, 10}, {10, 0}, {-1, 5}, {BitmapData::MAX_SIDE + 1, 1}, {1, BitmapData::MAX_SIDE + 1}};
  for (const auto& c : cases) {
    // The same sizes go through both ways of making a bitmap: the constructor throws, while create
    // returns null.
    EXPECT_THROW(BitmapData(c.w, c.h), std::invalid_argument) << c.w << "x" << c.h;
    EXPECT_EQ(BitmapData::create(c.w, c.h), nullptr) << c.w << "x" << c.h;
  }
  EXPECT_NE(BitmapData::create(1, 1), nullptr);
}

TEST(BitmapData, FillColourAndOpacity) {
  BitmapData t(4, 3, true, 0x80FF8040);
  EXPECT_EQ(t.width(), 4);
  EXPECT_EQ(t.height(), 3);
  // (3, 2) is the last pixel of a 4 x 3 bitmap, so this also shows that the fill reaches the far
  // corner.
  EXPECT_EQ(t.getPixel32(3, 2), 0x80FF8040u);
  EXPECT_EQ(t.getPixel(0, 0), 0xFF8040u);
  // An opaque bitmap has no alpha: the fill 255 (alpha 0, blue 255) becomes solid blue.
  BitmapData o(4, 3, false, 0x000000FF);
  EXPECT_EQ(o.getPixel32(1, 1), 0xFF0000FFu);
  o.setPixel32(0, 0, 0x10203040);
  // The alpha 0x10 is replaced by 0xFF and the colour is stored as given, not darkened by the lost
  // alpha.
  EXPECT_EQ(o.getPixel32(0, 0), 0xFF203040u);
  BitmapData clear(2, 2, true, 0x000000FF);
  // With alpha 0 no colour survives: the blue 255 reads back as 0.
  EXPECT_EQ(clear.getPixel32(0, 0), 0u);
}

TEST(BitmapData, PixelReadsAndWrites) {
  BitmapData b(8, 8, true, 0);
  const std::uint32_t colours[] = {0xFFFFFFFF, 0xFF000000, 0xFF123456,
                                   0x80FF8040, 0x01FFFFFF, 0x00000000};
  for (std::uint32_t c : colours) {
    b.setPixel32(2, 3, c);
    std::uint32_t got = b.getPixel32(2, 3);
    EXPECT_EQ(got >> 24, c >> 24) << std::hex << c;
    // Cairo keeps colour multiplied by alpha, so a low alpha leaves few colour steps: at alpha 1 a
    // channel can be just 0 or 1. Exact colour is therefore expected from 0x80 upwards, exact
    // alpha in each case.
    if ((c >> 24) >= 0x80) {
      EXPECT_EQ(got, c) << std::hex << c;
    }
  }
  b.setPixel32(1, 1, 0x80102030);
  b.setPixel(1, 1, 0xFFFFFF);  // colour only: alpha kept
  EXPECT_EQ(b.getPixel32(1, 1), 0x80FFFFFFu);

  // Outside the bitmap: reads 0, writes change nothing (not even the revision).
  auto rev = b.revision();
  // One point just past each side of the 8 x 8 bitmap. The first pair is spelled out so that the
  // compiler can deduce the type of the list.
  for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {8, 0}, {0, 8}}) {
    EXPECT_EQ(b.getPixel32(x, y), 0u);
    b.setPixel32(x, y, 0xFFFFFFFF);
  }
  EXPECT_EQ(b.revision(), rev);
  b.setPixel32(0, 0, 0xFFFFFFFF);
  EXPECT_NE(b.revision(), rev);
}

TEST(BitmapData, FillRectIsCutToTheBitmap) {
  BitmapData b(10, 10, true, 0);
  // The rectangle covers x -5 to 2 and y 8 to 17. Inside the bitmap that leaves columns 0 to 2 and
  // rows 8 and 9, which is 6 pixels.
  b.fillRect(Rectangle(-5, 8, 8, 10), 0xFF00FF00);
  EXPECT_EQ(b.countOpaque(), 3 * 2);
  EXPECT_EQ(b.getPixel32(0, 9), 0xFF00FF00u);
  EXPECT_EQ(b.getPixel32(3, 9), 0u);
  auto rev = b.revision();
  // A rectangle wholly outside and one with a negative width both cover no pixels; the second is
  // not flipped to the left.
  b.fillRect(Rectangle(20, 20, 5, 5), 0xFFFFFFFF);
  b.fillRect(Rectangle(2, 2, -3, 4), 0xFFFFFFFF);
  EXPECT_EQ(b.revision(), rev);
  EXPECT_EQ(b.countOpaque(), 6);
}

TEST(BitmapData, EraseDiscFromOpaquePicture) {
  // Both kinds of picture the game may hold: an opaque bitmap and a transparent one filled solid.
  for (bool transparent : {false, true}) {
    SCOPED_TRACE(transparent ? "transparent" : "opaque");
    BitmapData b(100, 100, transparent, 0xFF336699);
    ASSERT_EQ(b.countOpaque(), 10000);
    const Rectangle box(0, 0, 100, 100);
    // The box covers the whole bitmap, so the count by box can be checked against the full count
    // at the end.
    std::int64_t boxBefore = b.countOpaque(box);
    auto rev = b.revision();

    eraseDisc(b, 50, 50, 100);

    EXPECT_NE(b.revision(), rev);
    EXPECT_EQ(alphaAt(b, 50, 50), 0u);
    // 40 pixels from the centre, well within the radius of 50, whereas the corners are about 70
    // away.
    EXPECT_EQ(alphaAt(b, 10, 50), 0u);
    for (auto [x, y] : {std::pair{0, 0}, {99, 0}, {0, 99}, {99, 99}})
      EXPECT_EQ(alphaAt(b, x, y), 255u) << x << "," << y;
    // The disc touches all four sides: the middle of each edge is (partly) erased.
    for (auto [x, y] : {std::pair{50, 0}, {0, 50}, {99, 50}, {50, 99}})
      EXPECT_LT(alphaAt(b, x, y), 255u) << x << "," << y;
    // Untouched colour stays.
    EXPECT_EQ(b.getPixel32(1, 1), 0xFF336699u);

    // Fully opaque pixels left: the square minus the disc, less the rim.
    const double outside = 10000 - M_PI * 50 * 50;  // ~2146
    // solid leaves out the partly erased rim pixels and any includes them, so the true area of
    // about 2146 lies between the two. The rim is allowed about one pixel per unit of
    // circumference, 314, which gives 1832 to 2146 for solid and 2146 to 2460 for any. The last
    // check also needs a count without a threshold to agree with threshold 1.
    std::int64_t solid = b.countOpaque(255), any = b.countOpaque(1);
    EXPECT_LT(solid, outside);
    EXPECT_GT(solid, outside - 2 * M_PI * 50);
    EXPECT_GT(any, outside);
    EXPECT_LT(any, outside + 2 * M_PI * 50);
    // Recounting only the disc's box gives the same change as a full recount.
    EXPECT_EQ(boxBefore - b.countOpaque(box), 10000 - any);
  }
}

TEST(BitmapData, FullyOpaqueUntilErased) {
  BitmapData t(10, 10, true, 0xFFFFFFFF);
  EXPECT_FALSE(t.fullyOpaque());  // transparent bitmaps are never taken as opaque
  BitmapData o(10, 10, false, 0xFF000000);
  EXPECT_TRUE(o.fullyOpaque());
  o.setPixel32(1, 1, 0x00FFFFFF);  // alpha is ignored on an opaque bitmap
  // Normal drawing can only cover an opaque bitmap, not lower its alpha, so it stays fully opaque.
  o.drawWith([](cairo_t* cr) {
    cairo_rectangle(cr, 0, 0, 5, 5);
    cairo_fill(cr);
  });
  EXPECT_TRUE(o.fullyOpaque());
  // The painter's own operators act within its drawing, not on the bitmap below.
  o.drawWith([](cairo_t* cr) {
    cairo_set_operator(cr, CAIRO_OPERATOR_DEST_OUT);
    cairo_rectangle(cr, 8, 8, 1, 1);
    cairo_fill(cr);
  });
  EXPECT_EQ(o.getPixel32(8, 8), 0xFF000000u);
  EXPECT_TRUE(o.fullyOpaque());
  // The blend mode, unlike an operator set by the painter, does reach the bitmap. It can cut holes
  // even into a bitmap created as opaque, so the answer has to follow the drawing and not the
  // constructor's flag.
  o.drawWith(
      [](cairo_t* cr) {
        cairo_rectangle(cr, 8, 8, 1, 1);
        cairo_fill(cr);
      },
      BlendMode::ERASE);
  EXPECT_FALSE(o.fullyOpaque());
  BitmapData d(4, 4, false, 0xFF000000);
  // The pixels are in fact still solid here, but after a write the class did not see, it must no
  // longer promise that.
  d.markDirty();  // written from outside: unknown
  EXPECT_FALSE(d.fullyOpaque());
  d.dispose();
  EXPECT_FALSE(d.fullyOpaque());
}

TEST(BitmapData, LocalRecountMatchesFullRecount) {
  BitmapData b(300, 200, true, 0xFFFFFFFF);
  std::int64_t total = b.countOpaque();
  // One disc over the top left corner, one in the middle, one over the bottom right corner, one
  // that overlaps the second, and one half off the left side. The overlap matters because pixels
  // already erased must not be subtracted twice.
  const struct {
    double cx, cy, d;
  } discs[] = {{10, 10, 40}, {150, 100, 100}, {299, 199, 31}, {160, 90, 100}, {-20, 50, 60}};
  for (const auto& d : discs) {
    // The disc's bounds with one extra pixel on each side, so no touched pixel falls outside. For
    // the first disc that is x from -11 to 31 around a disc from -10 to 30; the part off the
    // bitmap counts as nothing.
    Rectangle box(d.cx - d.d / 2 - 1, d.cy - d.d / 2 - 1, d.d + 2, d.d + 2);
    // Must be counted before the erase, since the running total is corrected by the difference.
    std::int64_t before = b.countOpaque(box);
    eraseDisc(b, d.cx, d.cy, d.d);
    total += b.countOpaque(box) - before;
    EXPECT_EQ(total, b.countOpaque()) << d.cx << "," << d.cy;
  }
}

TEST(BitmapData, CountThresholds) {
  // The four pixels end up with alpha 0x01, 0x80, 0xFF and 0. The threshold is inclusive, so 0
  // counts all four and each higher step drops one.
  BitmapData b(4, 1, true, 0);
  b.setPixel32(0, 0, 0x01000000);
  b.setPixel32(1, 0, 0x80000000);
  b.setPixel32(2, 0, 0xFF000000);
  EXPECT_EQ(b.countOpaque(0), 4);
  EXPECT_EQ(b.countOpaque(1), 3);
  EXPECT_EQ(b.countOpaque(0x80), 2);
  EXPECT_EQ(b.countOpaque(0xFF), 1);
  EXPECT_EQ(b.countOpaque(Rectangle(0.5, 0, 1, 1)), 2);  // widened to whole pixels 0 and 1
  EXPECT_EQ(b.countOpaque(Rectangle(-10, -10, 5, 5)), 0);
}

TEST(BitmapData, HitTestPointAndRect) {
  BitmapData b(10, 10, true, 0);
  b.setPixel32(3, 4, 0x01FFFFFF);
  b.setPixel32(6, 6, 0x80FFFFFF);
  const Point at(100, 200);  // the bitmap's top-left corner
  // The point is given in the same space as the bitmap's corner: (103, 204) minus (100, 200) is
  // pixel (3, 4), which has alpha 1. Fractions are cut off, so 103.9 is still column 3. Threshold
  // 0 accepts even a clear pixel, as at (100, 200), but not a point beside the bitmap, as at x =
  // 99 or 110.
  struct Case {
    Point p;
    std::uint32_t threshold;
    bool hit;
  } cases[] = {
      {{103, 204}, 1, true},  {{103.9, 204.9}, 1, true}, {{103, 204}, 2, false},
      {{104, 204}, 1, false}, {{106, 206}, 0x80, true},  {{106, 206}, 0x81, false},
      {{99, 204}, 0, false},  {{110, 204}, 0, false},    {{100, 200}, 0, true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(b.hitTest(at, c.threshold, c.p), c.hit)
        << c.p.x << "," << c.p.y << " t" << c.threshold;

  // Covers local columns 2 and 3 and rows 3 and 4, so it takes in the pixel at (3, 4). The next
  // rectangle ends at column 2 and misses it.
  EXPECT_TRUE(b.hitTest(at, 1, Rectangle(102, 203, 2, 2)));
  EXPECT_FALSE(b.hitTest(at, 1, Rectangle(100, 200, 3, 10)));
  EXPECT_FALSE(b.hitTest(at, 0x81, Rectangle(100, 200, 10, 10)));
  EXPECT_TRUE(b.hitTest(at, 0x80, Rectangle(100, 200, 10, 10)));
  EXPECT_FALSE(b.hitTest(at, 1, Rectangle(200, 200, 10, 10)));
}

TEST(BitmapData, HitTestBitmap) {
  // a: left half solid; b: right half solid. Side by side without a shared solid position.
  BitmapData a(10, 10, true, 0), b(10, 10, true, 0);
  a.fillRect(Rectangle(0, 0, 5, 10), 0xFF000000);
  // b's solid half has alpha 0x40, so it passes thresholds up to 0x40 and fails at 0x41.
  b.fillRect(Rectangle(5, 0, 5, 10), 0x40000000);
  // A hit needs one position where both bitmaps reach their thresholds. At (-5, 3) b's columns 5
  // to 9 fall on a's 0 to 4. At (-10, 0) and (0, 10) the bitmaps merely touch, so not even
  // threshold 0 gives a hit. At (3, -9) b's last row lies on a's first, and a's solid columns 3
  // and 4 are enough.
  struct Case {
    Point bAt;
    std::uint32_t t2;
    bool hit;
  } cases[] = {
      {{0, 0}, 1, false},      // rectangles overlap fully, solid halves do not
      {{-1, 0}, 1, true},      // b's solid column 5 lands on a's column 4
      {{-1, 0}, 0x41, false},  // ... but is not solid enough
      {{-5, 3}, 1, true},     {{-10, 0}, 1, false},
      {{0, 10}, 0, false},    {{3, -9}, 0, true},  // one row overlaps; every pixel of b counts
  };
  for (const auto& c : cases)
    EXPECT_EQ(a.hitTest(Point(0, 0), 1, b, c.bAt, c.t2), c.hit) << c.bAt.x << "," << c.bAt.y;
  // firstPoint moves a: the same relation holds when both move together.
  EXPECT_TRUE(a.hitTest(Point(50, 50), 1, b, Point(49, 50)));
  BitmapData disposed(2, 2);
  disposed.dispose();
  // Without pixels there is nothing to hit, even though threshold 0 would accept any pixel.
  EXPECT_FALSE(a.hitTest(Point(0, 0), 0, disposed, Point(0, 0), 0));
}

TEST(BitmapData, ColorBoundsRect) {
  BitmapData b(20, 10, true, 0xFFFFFFFF);
  b.setPixel32(3, 2, 0xFFFF0000);
  b.setPixel32(7, 6, 0xFFFF0000);
  b.setPixel32(5, 4, 0x00000000);
  // The two red pixels span columns 3 to 7 and rows 2 to 6, hence 5 x 5. The width counts both end
  // columns.
  EXPECT_EQ(b.getColorBoundsRect(0xFFFFFFFF, 0xFFFF0000, true), Rectangle(3, 2, 5, 5));
  // The mask looks at alpha alone, so this finds the single clear pixel whatever its colour.
  EXPECT_EQ(b.getColorBoundsRect(0xFF000000, 0x00000000, true), Rectangle(5, 4, 1, 1));
  // Everything that is not white.
  EXPECT_EQ(b.getColorBoundsRect(0xFFFFFFFF, 0xFFFFFFFF, false), Rectangle(3, 2, 5, 5));
  EXPECT_EQ(b.getColorBoundsRect(0xFFFFFFFF, 0xFF00FF00, true), Rectangle());
  // With mask 0 each pixel compares as 0 == 0, so the whole bitmap matches.
  EXPECT_EQ(b.getColorBoundsRect(0, 0, true), Rectangle(0, 0, 20, 10));
}

TEST(BitmapData, CopyPixels) {
  BitmapData src(4, 4, true, 0);
  // Gives each pixel its own number, y * 4 + x, so that a copied pixel tells where it came from.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) src.setPixel32(x, y, 0xFF000000u | std::uint32_t(y * 4 + x));
  BitmapData dst(4, 4, true, 0x80FFFFFF);
  // The source square holds 5, 6, 9 and 10. Its left column would land at x = -1 and is dropped,
  // so 6 and 10 arrive in column 0, rows 2 and 3.
  dst.copyPixels(src, Rectangle(1, 1, 2, 2), Point(-1, 2));  // cut at the left edge
  EXPECT_EQ(dst.getPixel32(0, 2), 0xFF000000u | 6);
  EXPECT_EQ(dst.getPixel32(0, 3), 0xFF000000u | 10);
  EXPECT_EQ(dst.getPixel32(1, 2), 0x80FFFFFFu);

  // Overlapping copy within one bitmap reads the pixels as they were.
  src.copyPixels(src, Rectangle(0, 0, 3, 1), Point(1, 0));
  // Row 0 goes from 0 1 2 3 to 0 0 1 2. A copy from left to right that read its own output would
  // give 0 0 0 0.
  EXPECT_EQ(src.getPixel32(1, 0), 0xFF000000u | 0);
  EXPECT_EQ(src.getPixel32(2, 0), 0xFF000000u | 1);
  EXPECT_EQ(src.getPixel32(3, 0), 0xFF000000u | 2);

  // Without mergeAlpha the source's alpha replaces; with it, it is composited.
  BitmapData half(1, 1, true, 0x80FF0000);
  BitmapData a(1, 1, true, 0xFF0000FF), b(1, 1, true, 0xFF0000FF);
  a.copyPixels(half, half.rect(), Point(0, 0), false);
  b.copyPixels(half, half.rect(), Point(0, 0), true);
  EXPECT_EQ(a.getPixel32(0, 0), 0x80FF0000u);
  EXPECT_EQ(b.getPixel32(0, 0) >> 24, 0xFFu);
  // Alpha 0x80 is 128/255, so red comes to about 128 and the blue below keeps about 127. The
  // tolerance leaves room for rounding.
  EXPECT_NEAR(int((b.getPixel32(0, 0) >> 16) & 0xFF), 128, 2);
  EXPECT_NEAR(int(b.getPixel32(0, 0) & 0xFF), 127, 2);
  // Into an opaque bitmap the alpha is dropped.
  BitmapData o(1, 1, false, 0xFF000000);
  o.copyPixels(half, half.rect(), Point(0, 0));
  // The red stays at full strength: the alpha is discarded, not used to darken the colour.
  EXPECT_EQ(o.getPixel32(0, 0), 0xFFFF0000u);
}

TEST(BitmapData, ColorTransformAndVectors) {
  BitmapData b(2, 1, true, 0xFF204080);
  // Four factors for red, green, blue and alpha, then four offsets. Red is 32 * 2 + 10 = 74
  // (0x4A), green 64 * 0.5 = 32 (0x20), blue 128 + 300 = 428, cut to 255.
  b.colorTransform(b.rect(), runtime::ColorTransform(2, 0.5, 1, 0.5, 10, 0, 300, 0));
  EXPECT_EQ(b.getPixel32(0, 0), 0x804A20FFu);  // alpha 127.5 rounds up; blue clamps
  std::vector<std::uint32_t> px = {0xFF010203, 0x7F040506, 0xFFFFFFFF};
  b.setVector(b.rect(), px);  // the extra value is ignored
  auto got = b.getVector(b.rect());
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0], 0xFF010203u);
  // Just the alpha is compared, since a colour at about half alpha need not come back exactly.
  EXPECT_EQ(got[1] >> 24, 0x7Fu);
}

TEST(BitmapData, CloneAndDispose) {
  BitmapData b(3, 3, false, 0xFF112233);
  b.setPixel32(1, 1, 0xFF445566);
  auto c = b.clone();
  ASSERT_TRUE(c);
  // The copy must keep the opaque kind, not only the pixel values.
  EXPECT_FALSE(c->transparent());
  EXPECT_EQ(c->getPixel32(1, 1), 0xFF445566u);
  c->setPixel32(1, 1, 0xFF000000);
  EXPECT_EQ(b.getPixel32(1, 1), 0xFF445566u);  // independent pixels

  // A disposed bitmap remains a valid object: its size is 0, reads give 0, and fills, writes and
  // drawing do nothing. Calls that return a result report failure instead.
  b.dispose();
  EXPECT_TRUE(b.disposed());
  EXPECT_EQ(b.width(), 0);
  EXPECT_EQ(b.surface(), nullptr);
  EXPECT_EQ(b.getPixel32(0, 0), 0u);
  b.fillRect(Rectangle(0, 0, 3, 3), 0xFFFFFFFF);
  b.setPixel32(0, 0, 0xFFFFFFFF);
  eraseDisc(b, 1, 1, 2);
  EXPECT_EQ(b.countOpaque(), 0);
  EXPECT_FALSE(b.hitTest(Point(0, 0), 0, Point(0, 0)));
  EXPECT_EQ(b.clone(), nullptr);
  std::string error;
  EXPECT_FALSE(b.encodePNGToBytes(&error));
  EXPECT_FALSE(error.empty());
}

TEST(BitmapData, DrawWithBlendModesAndClip) {
  // Makes a painter for one rectangle. It captures by value because the painter is run after this
  // function has returned.
  auto square = [](double x, double y, double w, double h, double r, double g, double bl,
                   double a) {
    return [=](cairo_t* cr) {
      cairo_set_source_rgba(cr, r, g, bl, a);
      cairo_rectangle(cr, x, y, w, h);
      cairo_fill(cr);
    };
  };
  BitmapData b(10, 10, true, 0xFF0000FF);
  // Limits the drawing to columns 0 to 4, so the red stops there and column 5 stays blue.
  Rectangle clip(0, 0, 5, 10);
  b.drawWith(square(0, 0, 10, 10, 1, 0, 0, 1), BlendMode::NORMAL, nullptr, &clip);
  EXPECT_EQ(b.getPixel32(4, 4), 0xFFFF0000u);
  EXPECT_EQ(b.getPixel32(5, 4), 0xFF0000FFu);
  // Erase with half alpha halves the alpha below.
  b.drawWith(square(0, 0, 10, 1, 1, 1, 1, 0.5), BlendMode::ERASE);
  // Pixel (7, 0) lies outside the earlier clip and is still blue: 255 * (1 - 0.5) is 127.5, and
  // its colour must stay as it was.
  EXPECT_NEAR(int(alphaAt(b, 7, 0)), 128, 1);
  EXPECT_EQ(b.getPixel32(7, 0) & 0xFFFFFF, 0x0000FFu);
  // Colour transform applies to the drawn layer.
  runtime::ColorTransform green(0, 0, 0, 1, 0, 255, 0, 0);
  // The transform zeroes the red and adds 255 to green, so a red square arrives as green.
  b.drawWith(square(0, 5, 10, 5, 1, 0, 0, 1), BlendMode::NORMAL, &green);
  EXPECT_EQ(b.getPixel32(2, 7), 0xFF00FF00u);
  // Multiply of white keeps the colour below.
  b.drawWith(square(0, 5, 10, 5, 1, 1, 1, 1), BlendMode::MULTIPLY);
  EXPECT_EQ(b.getPixel32(2, 7), 0xFF00FF00u);
  // Drawing nothing changes nothing.
  auto rev = b.revision();
  // Neither an empty painter nor a square beyond the edge touches a pixel, so neither may count as
  // a change.
  b.drawWith([](cairo_t*) {}, BlendMode::ERASE);
  b.drawWith(square(20, 20, 5, 5, 1, 1, 1, 1), BlendMode::NORMAL);
  EXPECT_EQ(b.revision(), rev);
}

TEST(BitmapData, FromDecodedRows) {
  // Two rows of 2 pixels with 2 bytes of row padding.
  const std::uint8_t rgba[] = {255, 0, 0,   255, 0,  255, 0,  128, 9, 9,  //
                               0,   0, 255, 0,   10, 20,  30, 255, 9, 9};
  // The arguments after the size are the data, the bytes per row and the bytes per pixel. A row is
  // 2 * 4 + 2 = 10 bytes; if the padding were not skipped, the second row would start with the 9s.
  auto b = BitmapData::fromRGBA(2, 2, rgba, 10, 4);
  ASSERT_TRUE(b);
  EXPECT_TRUE(b->transparent());
  EXPECT_EQ(b->getPixel32(0, 0), 0xFFFF0000u);
  EXPECT_EQ(b->getPixel32(1, 0), 0x8000FF00u);
  // This pixel has blue 255 but alpha 0, and so reads as 0.
  EXPECT_EQ(b->getPixel32(0, 1), 0u);
  EXPECT_EQ(b->getPixel32(1, 1), 0xFF0A141Eu);
  const std::uint8_t rgb[] = {1, 2, 3, 4, 5, 6};
  auto o = BitmapData::fromRGBA(2, 1, rgb, 6, 3);
  ASSERT_TRUE(o);
  // Three bytes per pixel carry no alpha, so the result is an opaque bitmap.
  EXPECT_FALSE(o->transparent());
  EXPECT_EQ(o->getPixel32(1, 0), 0xFF040506u);
  // Rows shorter than the width, bad channel counts, sizes and null data are refused.
  EXPECT_EQ(BitmapData::fromRGBA(2, 2, rgba, 7, 4), nullptr);
  EXPECT_EQ(BitmapData::fromRGBA(2, 1, rgb, 6, 2), nullptr);
  EXPECT_EQ(BitmapData::fromRGBA(0, 1, rgb, 6, 3), nullptr);
  EXPECT_EQ(BitmapData::fromRGBA(2, 1, nullptr, 6, 3), nullptr);
}

TEST(BitmapData, PngRoundTrip) {
  BitmapData b(5, 4, true, 0);
  b.setPixel32(0, 0, 0xFFFF0000);
  b.setPixel32(4, 3, 0x80336699);
  b.setPixel32(2, 1, 0xFF00FF00);
  auto bytes = b.encodePNGToBytes();
  ASSERT_TRUE(bytes);
  ASSERT_GT(bytes->size(), 8u);
  // A PNG starts with the byte 0x89 followed by the letters PNG.
  EXPECT_EQ((*bytes)[1], 'P');
  auto back = BitmapData::decodePNGFromBytes(*bytes);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->width(), 5);
  EXPECT_EQ(back->height(), 4);
  // Compares all pixels at once, including the half-clear one, whose colour has to survive the
  // conversion both ways.
  EXPECT_EQ(back->getVector(back->rect()), b.getVector(b.rect()));

  std::filesystem::path dir = std::filesystem::path(PLOX_BINARY_DIR) / "test_runtime_bitmap";
  // The folder has to exist first; a missing one makes the write fail, as the next test shows.
  std::filesystem::create_directories(dir);
  std::string path = (dir / "roundtrip.png").string();
  std::string error;
  ASSERT_TRUE(b.encodePNG(path, &error)) << error;
  auto fromFile = BitmapData::decodePNG(path, &error);
  ASSERT_TRUE(fromFile) << error;
  EXPECT_EQ(fromFile->getVector(fromFile->rect()), b.getVector(b.rect()));
}

TEST(BitmapData, PngFailuresAreReported) {
  BitmapData b(2, 2);
  std::string error;
  std::string bad =
      (std::filesystem::path(PLOX_BINARY_DIR) / "no-such-dir" / "x" / "a.png").string();
  EXPECT_FALSE(b.encodePNG(bad, &error));
  EXPECT_NE(error.find(bad), std::string::npos) << error;
  EXPECT_FALSE(b.encodePNG("", nullptr));

  // Emptied before each new attempt, so that the text checked cannot be left over from the
  // previous one.
  error.clear();
  EXPECT_EQ(BitmapData::decodePNG(bad, &error), nullptr);
  EXPECT_FALSE(error.empty());
  EXPECT_NE(error.find(bad + ": No such file or directory"), std::string::npos) << error;
  EXPECT_EQ(BitmapData::decodePNGFromBytes({}, nullptr), nullptr);

  // Each failure says what is wrong, never a misleading "out of memory".
  auto png = *b.encodePNGToBytes();
  auto header = [&](std::uint32_t w, std::uint32_t h) {
    // 33 bytes are the 8-byte signature and the 25-byte header chunk. Width and height sit at
    // bytes 16 and 20, high byte first: 100000 is written as 00 01 86 A0.
    auto v = std::vector<std::uint8_t>(png.begin(), png.begin() + 33);
    for (int i = 0; i < 4; ++i) {
      v[16 + i] = static_cast<std::uint8_t>(w >> (24 - 8 * i));
      v[20 + i] = static_cast<std::uint8_t>(h >> (24 - 8 * i));
    }
    return v;
  };
  std::vector<std::uint8_t> damaged = png;
  // Leaves the signature and header at the front and the 12-byte end chunk intact, so the fault
  // lies in between. XOR with a non-zero value changes each byte it touches.
  for (std::size_t i = 40; i < damaged.size() - 12; ++i) damaged[i] ^= 0x5A;
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    std::string want;
  } cases[] = {
      {"junk",
       {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0},
       "not a PNG (it does not start with the PNG signature)"},
      {"signature only",
       {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0},
       "damaged PNG: its header is missing or cut short"},
      {"no size", header(0, 5), "damaged PNG: its header gives no size"},
      {"huge", header(100000, 100000),
       "the PNG is 100000 x 100000 pixels, larger than a bitmap may be"},
      {"cut short", std::vector<std::uint8_t>(png.begin(), png.begin() + 40), "damaged PNG"},
      {"damaged data", damaged, "damaged"},
  };
  for (const auto& c : cases) {
    error.clear();
    EXPECT_EQ(BitmapData::decodePNGFromBytes(c.bytes, &error), nullptr) << c.what;
    // rfind from position 0 tests for a prefix: the message must begin with the wanted text and
    // may add details after it.
    EXPECT_EQ(error.rfind(c.want, 0), 0u) << c.what << ": " << error;
    EXPECT_EQ(error.find("memory"), std::string::npos) << c.what << ": " << error;
  }
  auto size = BitmapData::pngSize(png);
  ASSERT_TRUE(size);
  EXPECT_EQ(*size, std::make_pair(2, 2));

  // Writing names the file and the reason.
  std::filesystem::path dir = std::filesystem::path(PLOX_BINARY_DIR) / "test_runtime_bitmap";
  std::filesystem::create_directories(dir);
  error.clear();
  // The target is an existing folder, so the system refuses to open it for writing.
  EXPECT_FALSE(BitmapData::writeSurfacePNG(b.surface(), dir.string(), &error));
  EXPECT_EQ(error, "cannot write " + dir.string() + ": Is a directory");
  error.clear();
  EXPECT_FALSE(BitmapData::writeSurfacePNG(nullptr, "x.png", &error));
  EXPECT_EQ(error, "cannot write x.png: there is no image to write");
  // On Linux this device can be opened but fails each write as if the disk were full, which tests
  // an error that appears after opening. Where it does not exist the check is skipped.
  if (std::filesystem::exists("/dev/full")) {
    error.clear();
    EXPECT_FALSE(BitmapData::writeSurfacePNG(b.surface(), "/dev/full", &error));
    EXPECT_EQ(error, "cannot write /dev/full: No space left on device");
  }
}
