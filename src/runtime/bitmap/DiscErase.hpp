#pragma once
// A fast erase of a filled disc, the hot path of every explosion: the same pixels as drawing a
// cairo_arc circle of that diameter with the erase blend (each pixel's premultiplied channels
// times 1 − the disc's coverage), without the general draw's recording, offscreen group and
// compositing: cairo rasterises the disc's coverage into a reused mask of the disc's box, and
// one pass over that box applies it. It tells how many pixels it made fully transparent, so a
// caller can keep an opaque-pixel count current without recounting the bitmap.
#include <cstdint>

#include "runtime/bitmap/BitmapData.hpp"

namespace runtime {

// Erases the disc centred on (cx, cy) in pixel coordinates; nothing for a diameter not above 0
// (or not a number) or a disc off the bitmap. Returns the number of pixels whose alpha went from
// non-zero to 0.
std::int64_t eraseDisc(BitmapData& bitmap, double cx, double cy, double diameter);

}  // namespace runtime
