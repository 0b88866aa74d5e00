#pragma once
// Display objects into bitmaps, discs erased from bitmaps, and the count of a bitmap's
// non-transparent pixels: what the destructible picture is made of. An erase keeps the count of
// its bitmap current, so counting after an explosion reads no more than the disc's pixels; any
// other change makes the next count a full one.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "runtime/bitmap/BitmapData.hpp"
#include "runtime/bitmap/Geometry.hpp"
#include "runtime/display/Bitmap.hpp"
#include "runtime/display/DisplayObject.hpp"

namespace plox {

class BitmapDataUtil {
 public:
  using BitmapDataPtr = std::shared_ptr<runtime::BitmapData>;

  // The target, or a new transparent bitmap of the object's whole-pixel width and height, filled
  // with 0x000000FF (transparent; solid blue in an opaque target), then the object drawn at its
  // own origin with smoothing. nullptr without a target for an object under one pixel in size.
  static BitmapDataPtr draw(const runtime::DisplayObject& object,
                            const BitmapDataPtr& target = nullptr);
  // Erases a disc of diameter `size` centred on the point (the pointer by default), given in
  // the coordinates of the display's parent and used as pixel coordinates: the display sits at
  // its parent's origin, unscaled and unturned.
  static void erase(const runtime::Bitmap& bitmapDisplay,
                    const std::optional<runtime::Point>& centre = std::nullopt,
                    std::int32_t size = 100);
  // erase at the object's origin in the coordinates of the display's parent; nothing without an
  // object.
  static void eraseSprite(const runtime::Bitmap& bitmapDisplay,
                          const runtime::DisplayObject* object, std::int32_t size = 100);
  // Pixels whose alpha is not 0.
  static std::int32_t getPixelCount(const runtime::BitmapData& bitmap);
  // draw, encoded as a PNG file (empty when it could not be made).
  static std::vector<std::uint8_t> getPng(const runtime::DisplayObject& object,
                                          const BitmapDataPtr& target = nullptr);
};

}  // namespace plox
