#pragma once
// A fast erase of a filled disc, the hot path of every explosion: each pixel's premultiplied
// channels times 1 - the disc's coverage, where the coverage is the exact area of the pixel's
// square inside the circle (rounded to 1/255). Rows are erased as spans: the run the disc
// covers whole is cleared at once and only the pixels the rim crosses are computed. It tells
// how many pixels it made fully transparent, so a caller can keep an opaque-pixel count current
// without recounting the bitmap.
#include <cstdint>

#include "runtime/bitmap/BitmapData.hpp"

namespace runtime {

// Erases the disc centred on (cx, cy) in pixel coordinates (pixel (x, y) is the square from
// (x, y) to (x + 1, y + 1)); nothing for a diameter not above 0, any input that is not a finite
// number, or a disc off the bitmap. Returns the number of pixels whose alpha went from
// non-zero to 0.
std::int64_t eraseDisc(BitmapData& bitmap, double cx, double cy, double diameter);

}  // namespace runtime
