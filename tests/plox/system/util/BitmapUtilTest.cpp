/*
 * Checks the pixel work of BitmapDataUtil and BitmapUtil: drawing display objects into bitmaps,
 * erasing discs, counting opaque pixels and testing hits by alpha. Pictures are built in code by
 * small helpers and read back pixel by pixel. Two results have a separate yardstick: getPixelCount
 * is compared with a full countOpaque, and the disc erase with a cairo disc drawn on a clone of
 * the same picture.
 */
#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <numbers>

#include "plox/system/util/BitmapDataUtil.hpp"
#include "plox/system/util/BitmapUtil.hpp"
#include "runtime/bitmap/BitmapData.hpp"
#include "runtime/bitmap/DiscErase.hpp"
#include "runtime/display/Bitmap.hpp"
#include "runtime/display/Sprite.hpp"

namespace {

using plox::BitmapDataUtil;
using plox::BitmapUtil;
using runtime::BitmapData;
using runtime::Point;

// The rectangle is placed in the sprite's own space, so a negative x or y puts art left of or
// above the origin, which the drawing and capture tests rely on.
std::shared_ptr<runtime::Sprite> box(double x, double y, double w, double h,
                                     std::uint32_t colour = 0xFF0000) {
  auto s = std::make_shared<runtime::Sprite>();
  s->graphics().beginFill(colour);
  s->graphics().drawRect(x, y, w, h);
  s->graphics().endFill();
  return s;
}

// The test keeps its own pointer to the same pixels, so what an erase does through the display
// object can be read from the data directly.
std::shared_ptr<runtime::Bitmap> displayOf(std::shared_ptr<BitmapData> data) {
  return std::make_shared<runtime::Bitmap>(std::move(data));
}

// The reference erase: a cairo_arc disc drawn with the erase blend.
void cairoErase(BitmapData& bitmap, double cx, double cy, double size) {
  bitmap.drawWith(
      [&](cairo_t* cr) {
        // Under the erase blend only the source's alpha counts. Full alpha empties a pixel the
        // disc covers completely and thins a rim pixel by its covered share.
        cairo_set_source_rgba(cr, 1, 1, 1, 1);
        cairo_arc(cr, cx, cy, size / 2, 0, 2 * std::numbers::pi);
        cairo_fill(cr);
      },
      runtime::BlendMode::ERASE);
}

// A picture with texture: colour and alpha vary, some pixels are already transparent.
std::shared_ptr<BitmapData> picture(int w, int h) {
  auto b = std::make_shared<BitmapData>(w, h, true, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Blocks of 7 x 5 pixels take turns, and every ninth step is fully transparent; elsewhere
      // alpha stays within 128..255. Pixel (0, 0) gets 0, while (7, 0) gets 128 + 21 = 149.
      const std::uint32_t a = (x / 7 + y / 5) % 9 == 0 ? 0 : 128 + (x * 3 + y) % 128;
      b->setPixel32(x, y,
                    a << 24 | static_cast<std::uint32_t>((x * 5) % 256) << 16 |
                        static_cast<std::uint32_t>((y * 3) % 256) << 8 | 0x40);
    }
  return b;
}

// Both bitmaps must have the same size, since b is read at the coordinates of a. Colour is ignored
// because erasing is judged by alpha.
int maxAlphaDifference(const BitmapData& a, const BitmapData& b) {
  int worst = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const int d = std::abs(static_cast<int>(a.getPixel32(x, y) >> 24) -
                             static_cast<int>(b.getPixel32(x, y) >> 24));
      worst = std::max(worst, d);
    }
  return worst;
}

TEST(BitmapDataUtil, DrawCutsWhatLiesLeftOfTheOrigin) {
  auto s = box(-10, 0, 40, 20);  // 40 wide, a quarter of it left of the origin
  auto b = BitmapDataUtil::draw(*s);
  ASSERT_TRUE(b);
  // The bitmap has the full width of the art, but drawing starts at the origin. The art spans
  // -10..30, so columns 0..29 are filled and 30..39 stay empty.
  EXPECT_EQ(b->width(), 40);
  EXPECT_EQ(b->height(), 20);
  EXPECT_EQ(b->getPixel32(0, 5), 0xFFFF0000u);
  EXPECT_EQ(b->getPixel32(29, 5), 0xFFFF0000u);
  EXPECT_EQ(b->getPixel32(30, 5) >> 24, 0u);
  EXPECT_EQ(BitmapDataUtil::getPixelCount(*b), 30 * 20);

  // The target starts out green, so the blue found at (45, 5) shows that it is refilled before the
  // drawing, not merely drawn over.
  auto opaque = std::make_shared<BitmapData>(60, 30, false, 0xFF00FF00);
  BitmapDataUtil::draw(*s, opaque);
  EXPECT_EQ(opaque->getPixel32(5, 5), 0xFFFF0000u);
  EXPECT_EQ(opaque->getPixel32(45, 5), 0xFF0000FFu);  // solid blue where nothing was drawn
  // An empty sprite has no size to make a bitmap from, so callers have to expect null.
  EXPECT_EQ(BitmapDataUtil::draw(runtime::Sprite()), nullptr);
}

TEST(BitmapDataUtil, EraseClearsADiscTouchingTheSides) {
  auto data = std::make_shared<BitmapData>(100, 100, false, 0xFF336699);
  auto display = displayOf(data);
  EXPECT_EQ(BitmapDataUtil::getPixelCount(*data), 10000);
  BitmapDataUtil::erase(*display, Point(50, 50), 100);
  EXPECT_EQ(data->getPixel32(50, 50) >> 24, 0u);
  // The disc of radius 50 touches each side near its middle, where the pixels must lose more than
  // half their alpha. The corner pixels lie about 70 from the centre and must stay whole.
  for (const Point& p : {Point(50, 0), Point(49, 99), Point(0, 50), Point(99, 49)})
    EXPECT_LT(data->getPixel32(static_cast<int>(p.x), static_cast<int>(p.y)) >> 24, 0x80u);
  for (const Point& p : {Point(0, 0), Point(99, 0), Point(0, 99), Point(99, 99)})
    EXPECT_EQ(data->getPixel32(static_cast<int>(p.x), static_cast<int>(p.y)) >> 24, 0xFFu);
  // The bitmap was created opaque, so the erase also has to turn it into one that carries alpha.
  EXPECT_FALSE(data->fullyOpaque());
  EXPECT_EQ(BitmapDataUtil::getPixelCount(*data), data->countOpaque(1));
}

// The kit's erase takes the disc's exact area (tested with the erase itself); cairo's rasteriser
// samples the rim more coarsely and leaves rim pixels up to an eighth of a pixel less covered,
// so the two pictures agree to within that.
TEST(BitmapDataUtil, FastEraseFollowsCairosDiscAndKeepsTheCountExact) {
  struct Case {
    double x, y;
    int size;
  };
  // Whole and half pixels, odd sizes, discs over the edges and one off the picture.
  const Case cases[] = {{400, 510, 100},     {123.5, 77.25, 100}, {10, 10, 100},   {799, 300, 61},
                        {400.3, 1019.9, 35}, {250.75, 600.1, 2},  {-80, 500, 100}, {630, 40, 170}};
  auto fast = picture(800, 1020);
  auto reference = fast->clone();
  auto display = displayOf(fast);
  // Counting once before the loop means that every erase below meets a count already taken. Pixels
  // that were transparent beforehand must not be taken off it again.
  EXPECT_EQ(BitmapDataUtil::getPixelCount(*fast), fast->countOpaque(1));
  for (const Case& c : cases) {
    BitmapDataUtil::erase(*display, Point(c.x, c.y), c.size);
    cairoErase(*reference, c.x, c.y, c.size);
    // The limit of 32 is an eighth of 256. No two of these discs overlap, so a rim pixel is erased
    // at most once and the difference cannot add up from case to case.
    EXPECT_LE(maxAlphaDifference(*fast, *reference), 32) << c.x << "," << c.y << " " << c.size;
    EXPECT_EQ(BitmapDataUtil::getPixelCount(*fast), fast->countOpaque(1));
  }
  // Any other change is noticed: the next count is a full one.
  fast->fillRect(runtime::Rectangle(0, 0, 50, 50), 0);
  EXPECT_EQ(BitmapDataUtil::getPixelCount(*fast), fast->countOpaque(1));
  // Erasing the same disc twice clears nothing more inside it.
  BitmapDataUtil::erase(*display, Point(400, 510), 100);
  // Rim pixels do fade further on the second pass, for example from 128 to about 64, so the count
  // is compared afresh and not expected to stand still.
  EXPECT_EQ(BitmapDataUtil::getPixelCount(*fast), fast->countOpaque(1));
}

TEST(BitmapDataUtil, EraseSpriteUsesTheObjectsOriginInTheParent) {
  auto parent = std::make_shared<runtime::Sprite>();
  auto data = std::make_shared<BitmapData>(200, 200, true, 0xFFFFFFFF);
  auto display = displayOf(data);
  parent->addChild(display);
  auto holder = std::make_shared<runtime::Sprite>();
  holder->setX(100);
  parent->addChild(holder);
  auto bomb = std::make_shared<runtime::Sprite>();
  bomb->setX(20);
  bomb->setY(60);
  holder->addChild(bomb);
  // The bomb's origin in the parent is holder plus bomb, 100 + 20 = 120. Using its own x alone
  // would clear (20, 60), which the next checks rule out.
  BitmapDataUtil::eraseSprite(*display, bomb.get(), 20);
  EXPECT_EQ(data->getPixel32(120, 60) >> 24, 0u);
  EXPECT_EQ(data->getPixel32(20, 60) >> 24, 0xFFu);
  // A null object is accepted, and the count must still be right after the call.
  BitmapDataUtil::eraseSprite(*display, nullptr, 20);
  EXPECT_EQ(BitmapDataUtil::getPixelCount(*data), data->countOpaque(1));
  EXPECT_EQ(BitmapDataUtil::getPixelCount(BitmapData(5, 5, true, 0)), 0);
}

TEST(BitmapDataUtil, GetPngEncodesTheDrawing) {
  auto s = box(0, 0, 8, 4);
  auto png = BitmapDataUtil::getPng(*s);
  // A PNG starts with an 8-byte signature, so a longer result holds more than that.
  ASSERT_GT(png.size(), 8u);
  auto back = BitmapData::decodePNGFromBytes(png);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->width(), 8);
  EXPECT_EQ(back->getPixel32(3, 2), 0xFFFF0000u);
}

TEST(BitmapUtil, PointHitsNeedAlphaOfAtLeastOne) {
  auto data = std::make_shared<BitmapData>(10, 10, true, 0);
  data->setPixel32(3, 4, 0x01FFFFFF);
  auto display = displayOf(data);
  display->setX(100);
  display->setY(100);
  // The display's position is taken off first: (103.5, 104.5) becomes (3.5, 4.5), which lies in
  // pixel (3, 4), the only one with alpha. The same numbers without the offset, (3.5, 4.5), must
  // miss.
  EXPECT_TRUE(BitmapUtil::hitTestPoint(*display, Point(103.5, 104.5)));
  EXPECT_FALSE(BitmapUtil::hitTestPoint(*display, Point(104.5, 104.5)));
  EXPECT_FALSE(BitmapUtil::hitTestPoint(*display, Point(3.5, 4.5)));
  EXPECT_FALSE(BitmapUtil::hitTestPoint(*display, Point(200, 200)));
  auto probe = std::make_shared<runtime::Sprite>();
  probe->setX(103);
  probe->setY(104);
  EXPECT_TRUE(BitmapUtil::hitTestSprite(*display, *probe));
}

TEST(BitmapUtil, BitmapsHitOnlyWhereBothAreSolid) {
  auto parent = std::make_shared<runtime::Sprite>();
  // Left half solid in a, right half solid in b: the rectangles overlap, the pixels do not.
  auto a = std::make_shared<BitmapData>(20, 10, true, 0);
  a->fillRect(runtime::Rectangle(0, 0, 10, 10), 0xFF000000);
  auto b = std::make_shared<BitmapData>(20, 10, true, 0);
  b->fillRect(runtime::Rectangle(10, 0, 10, 10), 0xFF000000);
  auto da = displayOf(a);
  auto db = displayOf(b);
  parent->addChild(da);
  parent->addChild(db);
  EXPECT_FALSE(BitmapUtil::hitTestBitmap(*da, *db));
  // A shift of one brings b's first solid column, 10, onto a's last one, 9. That single shared
  // column is enough for a hit.
  db->setX(-1);
  EXPECT_TRUE(BitmapUtil::hitTestBitmap(*da, *db));
  // Now the rectangles themselves are apart: a ends at 20 and b begins at 40.
  db->setX(40);
  EXPECT_FALSE(BitmapUtil::hitTestBitmap(*da, *db));
}

TEST(BitmapUtil, CapturesAndFilters) {
  auto s = box(-5, -5, 10, 10, 0x00FF00);
  runtime::Rectangle r;
  // The rectangle receives the bounds of the art. Unlike BitmapDataUtil::draw, the capture is
  // shifted by them, so art starting at -5 lands on pixel (0, 0) and nothing is cut.
  auto whole = BitmapUtil::fromClip(*s, true, 0, &r);
  ASSERT_TRUE(whole);
  EXPECT_EQ(r, runtime::Rectangle(-5, -5, 10, 10));
  EXPECT_EQ(whole->getPixel32(0, 0), 0xFF00FF00u);

  auto frame = std::make_shared<runtime::Sprite>();
  frame->addChild(box(0, 0, 40, 40, 0x000000));
  auto dot = box(12, 20, 4, 3, 0xFFFFFF);
  frame->addChild(dot);
  runtime::Rectangle c;
  // The last argument is the colour to trim away, the black of the frame. What remains is the
  // white dot, and the rectangle reports where it sat in the frame.
  auto cropped = BitmapUtil::fromCroppedClip(*frame, true, 0, c, 0xFF000000);
  ASSERT_TRUE(cropped);
  EXPECT_EQ(c, runtime::Rectangle(12, 20, 4, 3));
  EXPECT_EQ(cropped->getPixel32(0, 0), 0xFFFFFFFFu);

  auto drawn = BitmapUtil::draw(*box(0, 0, 6, 6));
  ASSERT_TRUE(drawn);
  EXPECT_EQ(drawn->width(), 6);

  BitmapData red(4, 4, true, 0xFFFF0000), grey(4, 4, true, 0);
  BitmapUtil::gray(red, grey);
  const std::uint32_t g = grey.getPixel32(1, 1);
  EXPECT_EQ(g >> 16 & 255, g >> 8 & 255);
  EXPECT_EQ(g & 255, g >> 8 & 255);
  // Red contributes its luminance weight, 255 * 0.212671, or about 54; the tolerance allows for
  // rounding.
  EXPECT_NEAR(static_cast<double>(g >> 16 & 255), 255 * 0.212671, 1.5);
  // A strength of 0 passes the source through unchanged.
  BitmapUtil::gray(red, grey, 0);
  EXPECT_EQ(grey.getPixel32(1, 1), 0xFFFF0000u);

  BitmapData spot(9, 9, true, 0), soft(9, 9, true, 0);
  spot.setPixel32(4, 4, 0xFFFFFFFF);
  // The spot sits in the middle with room to spread: the neighbour gains alpha and the centre
  // loses some.
  BitmapUtil::blur(spot, soft, 3, 3, 1);
  EXPECT_GT(soft.getPixel32(3, 4) >> 24, 0u);
  EXPECT_LT(soft.getPixel32(4, 4) >> 24, 0xFFu);
}

}  // namespace
