#pragma once
// SVG vector art rendered with librsvg. The document is parsed once; rasters are cached per
// drawing scale (a few at most, each made at that very scale, so it lands 1:1 on the device), so a
// clip drawn every frame at the same size costs one blit.
// Whatever renders the display list draws those rasters as bitmaps.
#include <cairo.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "runtime/bitmap/BitmapData.hpp"
#include "runtime/display/ArtSource.hpp"

namespace runtime {

class SvgArt : public ArtSource {
 public:
  // Parses the SVG text. `width`/`height` stretch the art to that size (one given: the other
  // follows the aspect ratio). Throws std::runtime_error with librsvg's message on bad input, and
  // on art that drawing could not be bounded for: more than MAX_INSTANCES elements with what its
  // references repeat, more than MAX_DASHES dashes, a reference loop, a style sheet referring to
  // more than gradients, filter effects, embedded pictures, or entities that hold markup.
  SvgArt(const std::string& svg, std::optional<double> width = std::nullopt,
         std::optional<double> height = std::nullopt);
  ~SvgArt() override;
  SvgArt(const SvgArt&) = delete;
  SvgArt& operator=(const SvgArt&) = delete;

  Rectangle bounds() const override;
  void paint(PaintContext& ctx) const override;

  // The art's own size (from its width/height or viewBox).
  double intrinsicWidth() const { return intrinsicW_; }
  double intrinsicHeight() const { return intrinsicH_; }
  // Number of cached rasters (tests).
  std::size_t cachedRasters() const { return rasters_.size(); }

 private:
  // Draws the vectors at (0, 0, width_, height_) in the current space.
  void renderVector(cairo_t* cr) const;
  // The largest raster scale, in 1/64 steps (the dash bound is taken at it).
  long largestRasterKey() const;

  struct Handle;
  std::unique_ptr<Handle> handle_;
  double intrinsicW_ = 0, intrinsicH_ = 0;
  double width_ = 0, height_ = 0;
  static constexpr std::size_t MAX_RASTERS = 4;
  static constexpr double kMaxRaster = 4096;

 public:
  // Largest side accepted, as for bitmaps.
  static constexpr double MAX_SIDE = 16384;
  // Most elements that drawing the art may come to, every element a reference repeats counted
  // again (art that asks for more is refused as bad SVG).
  static constexpr std::uint64_t MAX_INSTANCES = 100000;
  // Most dashes the art's dashed strokes may come to at the largest raster, each counted once
  // per pixel of the widest stroke (at least one): each stroke's length (bounded from above),
  // grown by its transforms and the raster scale, over its dash period, times what references
  // repeat it, times the widest stroke-width.
  static constexpr std::uint64_t MAX_DASHES = 200000;

 private:
  struct Raster {
    double scale;  // what it was made at
    std::shared_ptr<BitmapData> pixels;
  };
  mutable std::map<long, Raster> rasters_;  // by scale in 1/65536 steps
};

}  // namespace runtime
