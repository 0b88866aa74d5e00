#pragma once
// Pixel hit tests (a point, an object's position or a second bitmap against a bitmap; a pixel
// is solid when its alpha is at least 1), captures of clips into bitmaps, and grey and blur
// filters. The zero point and the two filters are shared by every call: a call changes their
// settings for the next one.
#include <cstdint>
#include <memory>
#include <optional>

#include "runtime/bitmap/BitmapData.hpp"
#include "runtime/bitmap/BlurFilter.hpp"
#include "runtime/bitmap/ColorMatrixFilter.hpp"
#include "runtime/bitmap/Geometry.hpp"
#include "runtime/display/Bitmap.hpp"
#include "runtime/display/DisplayObject.hpp"

namespace plox {

class BitmapUtil {
 public:
  using BitmapDataPtr = std::shared_ptr<runtime::BitmapData>;

  static inline runtime::Point zeroPoint{0, 0};
  static inline runtime::ColorMatrixFilter colorMatrix;
  static inline runtime::BlurFilter blurFilter;
  // The shared point and filters back to their first values (tests).
  static void reset();

  // The point in stage coordinates (the pointer by default) over a solid pixel of the display's
  // bitmap (its top-left corner at the display's origin).
  static bool hitTestPoint(const runtime::Bitmap& bitmapDisplay,
                           const std::optional<runtime::Point>& point = std::nullopt);
  // hitTestPoint at the object's x and y (its position in its parent, taken as stage
  // coordinates).
  static bool hitTestSprite(const runtime::Bitmap& bitmapDisplay,
                            const runtime::DisplayObject& object);
  // Some position solid in both bitmaps: a's at a's x and y, b's at b's origin in the
  // coordinates of a's parent; neither scaled nor turned.
  static bool hitTestBitmap(const runtime::Bitmap& a, const runtime::Bitmap& b);

  // A new transparent bitmap of the object's size with the object drawn at its origin (no fill,
  // no smoothing); nullptr for an object under one pixel.
  static BitmapDataPtr draw(const runtime::DisplayObject& object);
  // The clip's bounds r in its own coordinates; a bitmap of r's size with that transparency and
  // fill, the clip drawn shifted by (-r.x, -r.y). r into outRect when given.
  static BitmapDataPtr fromClip(const runtime::DisplayObject& clip, bool transparent = false,
                                std::uint32_t fill = 0, runtime::Rectangle* outRect = nullptr);
  // A capture of the clip cut to the smallest rectangle of pixels whose value differs from
  // colour; outRect receives its place in the clip's coordinates and its size.
  static BitmapDataPtr fromCroppedClip(const runtime::DisplayObject& clip, bool transparent,
                                       std::uint32_t fill, runtime::Rectangle& outRect,
                                       std::uint32_t colour = 0);
  // A grey colour matrix from the whole of source into target at (0, 0).
  static void gray(const runtime::BitmapData& source, runtime::BitmapData& target,
                   double amount = 1, double rw = 0.212671, double gw = 0.71516,
                   double bw = 0.072169, double ro = 0, double go = 0, double bo = 0);
  static void blur(const runtime::BitmapData& source, runtime::BitmapData& target, double blurX = 4,
                   double blurY = 4, std::int32_t quality = 1);
};

}  // namespace plox
