#pragma once
// Bitmaps resampled by the output's scale, kept at that scale while their placement holds, so a
// frame copies them 1:1 instead of filtering every pixel again (the level's picture at a window's
// size). When a kept bitmap's pixels change, only the part that changed is resampled again: it is
// found by comparing the pixels with a copy of what was resampled last, so an erase costs about
// its own area whoever made it.
#include <cairo.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "runtime/bitmap/BitmapData.hpp"
#include "runtime/display/Matrix.hpp"

namespace runtime {

class ResampledBitmaps {
 public:
  // Smaller bitmaps are resampled as they are drawn.
  static constexpr int MIN_PIXELS = 64 * 64;

  struct Shown {
    cairo_surface_t* surface = nullptr;
    // The surface's top-left corner from the placement's whole-pixel origin.
    int x = 0, y = 0;
    // Every pixel of the surface fully covered by the bitmap (an opaque one on whole pixels).
    bool opaque = false;
  };

  ResampledBitmaps() = default;
  ~ResampledBitmaps();
  ResampledBitmaps(const ResampledBitmaps&) = delete;
  ResampledBitmaps& operator=(const ResampledBitmaps&) = delete;

  // `data` resampled through `placed` (its pixels to the device: an upright scale, no turn) with
  // `filter`; `pad` extends its edge pixels up to its edges (an opaque bitmap cut to its
  // rectangle). Shown at (floor(placed.tx) + x, floor(placed.ty) + y). Null when it is not kept:
  // too small or too large, or placed otherwise than last frame (a placement is kept once it holds
  // for a frame, the first one at once).
  const Shown* find(const std::shared_ptr<BitmapData>& data, const Matrix& placed,
                    cairo_filter_t filter, bool pad, std::uint64_t frame);
  // Drops what was not used since frame `keepAfter`, and what belongs to bitmaps that are gone.
  void evict(std::uint64_t keepAfter);
  void clear();
  std::size_t size() const { return entries_.size(); }

 private:
  struct Key {
    double a = 0, d = 0, fx = 0, fy = 0;  // scale and the fraction of a pixel it is placed at
    cairo_filter_t filter = CAIRO_FILTER_GOOD;
    bool pad = false;
    bool operator==(const Key&) const = default;
  };
  struct Entry {
    std::weak_ptr<const BitmapData> source;
    std::uint64_t revision = 0;
    int w = 0, h = 0;
    std::vector<std::uint32_t> copy;  // the pixels resampled last
    Key key;
    bool made = false;
    Key seen;  // the placement of the last frame that asked for another than `key`
    bool seenOther = false;
    Shown shown;
    std::uint64_t lastUsed = 0;
  };
  static bool make(Entry& e, const BitmapData& data, const Key& key);
  static void update(Entry& e, const BitmapData& data);
  // Resamples the surface's pixels in [x0, x1) x [y0, y1) again from the bitmap.
  static void paint(const Entry& e, const BitmapData& data, int x0, int y0, int x1, int y1);
  static void drop(Entry& e);

  std::unordered_map<const BitmapData*, Entry> entries_;
};

}  // namespace runtime
