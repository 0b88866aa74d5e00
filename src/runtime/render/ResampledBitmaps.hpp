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
  // too small or too large, or unsteady: a bitmap is kept when first drawn, let go when it moves,
  // scales or changes most of its pixels, and from then on kept again only once it was drawn
  // twice running with the same placement and pixels.
  const Shown* find(const std::shared_ptr<BitmapData>& data, const Matrix& placed,
                    cairo_filter_t filter, bool pad, std::uint64_t frame);
  // Drops what was not used since frame `keepAfter`, and what belongs to bitmaps that are gone.
  void evict(std::uint64_t keepAfter);
  void clear();
  // How many are kept.
  std::size_t size() const;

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
    // It moved or changed all over while kept; and how it was drawn last while not kept, to keep
    // it again once it holds still.
    bool unsteady = false;
    bool seen = false;
    Key seenKey;
    std::uint64_t seenRevision = 0;
    Shown shown;
    std::uint64_t lastUsed = 0;
  };
  static bool make(Entry& e, const BitmapData& data, const Key& key);
  // False when most of it changed: then it is no longer kept.
  static bool update(Entry& e, const BitmapData& data);
  // Resamples the surface's pixels in [x0, x1) x [y0, y1) again from the bitmap.
  static void paint(const Entry& e, const BitmapData& data, int x0, int y0, int x1, int y1);
  static void drop(Entry& e);

  std::unordered_map<const BitmapData*, Entry> entries_;
};

}  // namespace runtime
