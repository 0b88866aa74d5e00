#pragma once
// Pictures from outside (the network, a user's file): PNG, JPEG or GIF bytes, known by their
// signature, decoded by gdk-pixbuf's loader of that format, never by hand; other formats the
// library knows (SVG, TIFF, ICO, ...) are not read. Pictures more than MAX_SIDE pixels on a side
// are refused before their pixels are allocated: a few dozen bytes of GIF can state a screen of
// gigabytes.
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "runtime/bitmap/BitmapData.hpp"

namespace runtime {

class ImageDecoder {
 public:
  // As for the asset pack's bitmaps.
  static constexpr int MAX_SIDE = 4096;

  // The picture as a transparent bitmap (opaque pictures keep alpha 0xFF); nullptr, and `error`
  // when given, for empty bytes, bytes that are no picture, or a picture that is too large.
  [[nodiscard]] static std::shared_ptr<BitmapData> decode(std::span<const std::uint8_t> bytes,
                                                          std::string* error = nullptr);
};

}  // namespace runtime
