/*
 * Tests bitmaps for solid pixels, renders display objects into new bitmaps and runs grey and blur
 * filters from one bitmap into another. The captures get their storage from one helper that
 * refuses sizes under a pixel, so callers must expect nullptr. Cropping builds on the plain
 * capture and reads the bounds it reports. Hit tests and filters share the static zero point, so
 * changing it would shift their results.
 */
#include "plox/system/util/BitmapUtil.hpp"

#include <cmath>

#include "plox/Plox.hpp"
#include "plox/system/Cursor.hpp"
#include "plox/system/util/Depth.hpp"
#include "runtime/display/Matrix.hpp"

namespace plox {

namespace {

BitmapUtil::BitmapDataPtr blank(double w, double h, bool transparent, std::uint32_t fill) {
  w = std::ceil(w);
  h = std::ceil(h);
  // Negated comparisons also reject NaN, which would pass a plain "less than 1" test and reach the
  // integer casts.
  if (!(w >= 1) || !(h >= 1)) return nullptr;
  return runtime::BitmapData::create(static_cast<int>(w), static_cast<int>(h), transparent, fill);
}

}  // namespace

bool BitmapUtil::hitTestPoint(const runtime::Bitmap& bitmapDisplay,
                              const std::optional<runtime::Point>& point) {
  const BitmapDataPtr& bitmap = bitmapDisplay.bitmapData();
  if (!bitmap) return false;
  runtime::Point p;
  if (point) {
    p = *point;
  } else {
    // The pointer is held in the root's coordinates, so it is converted to stage coordinates like
    // a point given by the caller.
    p = runtime::Point(Cursor::x, Cursor::y);
    if (Plox::root) p = Plox::root->localToGlobal(p);
  }
  const runtime::Point local = bitmapDisplay.globalToLocal(p);
  return bitmap->hitTest(zeroPoint, 1, local);
}

bool BitmapUtil::hitTestSprite(const runtime::Bitmap& bitmapDisplay,
                               const runtime::DisplayObject& object) {
  return hitTestPoint(bitmapDisplay, runtime::Point(object.x(), object.y()));
}

bool BitmapUtil::hitTestBitmap(const runtime::Bitmap& a, const runtime::Bitmap& b) {
  const BitmapDataPtr& first = a.bitmapData();
  const BitmapDataPtr& second = b.bitmapData();
  if (!first || !second) return false;
  // Both positions must be in one space: a's x and y already are in its parent's, so b's origin is
  // converted to that.
  const runtime::Point at = Depth::localToLocal(b, a.parent());
  return first->hitTest(runtime::Point(a.x(), a.y()), 1, *second, at, 1);
}

BitmapUtil::BitmapDataPtr BitmapUtil::draw(const runtime::DisplayObject& object) {
  // Flooring first makes a width of 0.9 give nullptr, whereas the helper alone would round it up
  // to 1.
  BitmapDataPtr bitmap = blank(std::floor(object.width()), std::floor(object.height()), true, 0);
  if (bitmap) bitmap->draw(object);
  return bitmap;
}

BitmapUtil::BitmapDataPtr BitmapUtil::fromClip(const runtime::DisplayObject& clip, bool transparent,
                                               std::uint32_t fill, runtime::Rectangle* outRect) {
  const runtime::Rectangle r = clip.getBounds(&clip);
  // Written before the size check, so the caller gets the bounds even when nullptr is returned.
  if (outRect) *outRect = r;
  BitmapDataPtr bitmap = blank(r.width, r.height, transparent, fill);
  if (!bitmap) return nullptr;
  runtime::Matrix m;
  m.translate(-r.x, -r.y);
  bitmap->draw(clip, &m);
  return bitmap;
}

BitmapUtil::BitmapDataPtr BitmapUtil::fromCroppedClip(const runtime::DisplayObject& clip,
                                                      bool transparent, std::uint32_t fill,
                                                      runtime::Rectangle& outRect,
                                                      std::uint32_t colour) {
  runtime::Rectangle r;
  // Captured over transparent 0, so untouched pixels match the default colour; the caller's
  // transparency and fill apply only to the cropped result.
  BitmapDataPtr capture = fromClip(clip, true, 0, &r);
  if (!capture) {
    outRect = runtime::Rectangle(r.x, r.y, 0, 0);
    return nullptr;
  }
  const runtime::Rectangle c = capture->getColorBoundsRect(0xFFFFFFFF, colour, false);
  // Bitmap pixels start at r's corner: with r.x = -10 and c.x = 3, the crop lies at x = -7 in the
  // clip.
  outRect = runtime::Rectangle(c.x + r.x, c.y + r.y, c.width, c.height);
  BitmapDataPtr cropped = blank(c.width, c.height, transparent, fill);
  if (cropped) {
    runtime::Matrix m;
    m.translate(-c.x, -c.y);
    cropped->draw(*capture, &m);
  }
  capture->dispose();
  return cropped;
}

void BitmapUtil::gray(const runtime::BitmapData& source, runtime::BitmapData& target, double amount,
                      double rw, double gw, double bw, double ro, double go, double bo) {
  // Amount 0 gives the identity plus no offset; amount 1 gives three equal rows of rw, gw, bw.
  const double a = 1 - amount * (1 - rw);
  const double b = 1 - amount * (1 - gw);
  const double c = 1 - amount * (1 - bw);
  colorMatrix.matrix = {a,          b * amount, c * amount, 0, ro * amount,  //
                        a * amount, b,          c * amount, 0, go * amount,  //
                        a * amount, b * amount, c,          0, bo * amount,  //
                        0,          0,          0,          1, 0};
  target.applyFilter(source, source.rect(), zeroPoint, colorMatrix);
}

void BitmapUtil::blur(const runtime::BitmapData& source, runtime::BitmapData& target, double blurX,
                      double blurY, std::int32_t quality) {
  blurFilter.blurX = blurX;
  blurFilter.blurY = blurY;
  blurFilter.quality = quality;
  target.applyFilter(source, source.rect(), zeroPoint, blurFilter);
}

void BitmapUtil::reset() {
  zeroPoint = runtime::Point{0, 0};
  colorMatrix = runtime::ColorMatrixFilter();
  blurFilter = runtime::BlurFilter();
}

}  // namespace plox
