#pragma once
// Comparing pictures of different sizes: one resampled to the other's size, and the share of
// pixels that differ beyond a tolerance.
#include <cairo.h>

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "runtime/bitmap/BitmapData.hpp"

namespace testsupport {

// `picture` resampled smoothly to w x h (its edge pixels extended, so the borders stay opaque).
inline std::shared_ptr<runtime::BitmapData> resized(const runtime::BitmapData& picture, int w,
                                                    int h) {
  auto out = runtime::BitmapData::create(w, h, true, 0);
  cairo_t* cr = cairo_create(out->surface());
  cairo_scale(cr, double(w) / picture.width(), double(h) / picture.height());
  cairo_set_source_surface(cr, picture.surface(), 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
  cairo_paint(cr);
  cairo_destroy(cr);
  out->markDirty();
  return out;
}

// The share of pixels where some channel differs by more than `tolerance`; 1 for pictures of
// different sizes.
inline double differing(const runtime::BitmapData& a, const runtime::BitmapData& b, int tolerance) {
  if (a.width() != b.width() || a.height() != b.height()) return 1;
  long bad = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      std::uint32_t p = a.getPixel32(x, y), q = b.getPixel32(x, y);
      for (int sh = 0; sh < 32; sh += 8)
        if (std::abs(int((p >> sh) & 255) - int((q >> sh) & 255)) > tolerance) {
          ++bad;
          break;
        }
    }
  return double(bad) / (double(a.width()) * a.height());
}

}  // namespace testsupport
