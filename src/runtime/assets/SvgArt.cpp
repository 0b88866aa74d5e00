/*
 * Parses an SVG once, settles its size, and paints it through cached bitmaps. The constructor
 * throws unless it ends with a document and a usable size, so the other methods need not check the
 * handle. paint() rounds the current drawing scale to a cache key, renders the vectors into a
 * bitmap when that key is new, and draws the bitmap scaled back to art units. It is const but
 * changes the cache, so calls on one object must not overlap between threads.
 */
#include "runtime/assets/SvgArt.hpp"

#include <librsvg/rsvg.h>

#include <cmath>
#include <stdexcept>

namespace runtime {

struct SvgArt::Handle {
  RsvgHandle* h = nullptr;
  ~Handle() {
    if (h) g_object_unref(h);
  }
};

SvgArt::SvgArt(const std::string& svg, std::optional<double> width, std::optional<double> height)
    : handle_(std::make_unique<Handle>()) {
  GError* err = nullptr;
  // From memory and without a base file, so the document cannot pull in other files.
  handle_->h =
      rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &err);
  if (!handle_->h) {
    std::string msg = err ? err->message : "unreadable SVG";
    if (err) g_error_free(err);
    throw std::runtime_error("bad SVG: " + msg);
  }
  // Must be set before the size is asked for: at 96 dpi a width of 1in becomes 96 pixels.
  rsvg_handle_set_dpi(handle_->h, 96);
  gdouble w = 0, h = 0;
  // This fails when width or height cannot be turned into pixels, such as percentages; the viewBox
  // then gives the size.
  if (!rsvg_handle_get_intrinsic_size_in_pixels(handle_->h, &w, &h)) {
    gboolean hasW = FALSE, hasH = FALSE, hasBox = FALSE;
    RsvgLength lw{}, lh{};
    RsvgRectangle box{};
    rsvg_handle_get_intrinsic_dimensions(handle_->h, &hasW, &lw, &hasH, &lh, &hasBox, &box);
    if (hasBox) {
      w = box.width;
      h = box.height;
    }
  }
  // Written as a negation so that NaN, for which each comparison is false, is refused too.
  if (!(w > 0 && h > 0 && std::isfinite(w) && std::isfinite(h)))
    throw std::runtime_error("SVG has no size: give it width and height or a viewBox");
  intrinsicW_ = w;
  intrinsicH_ = h;
  width_ = w;
  height_ = h;
  if (w > MAX_SIDE || h > MAX_SIDE)
    throw std::runtime_error("SVG is larger than " + std::to_string(int(MAX_SIDE)) +
                             " pixels on a side");
  // One given side scales the other: art of 200 x 100 with width 50 becomes 50 x 25.
  if (width && height) {
    width_ = *width;
    height_ = *height;
  } else if (width) {
    width_ = *width;
    height_ = h * (*width / w);
  } else if (height) {
    height_ = *height;
    width_ = w * (*height / h);
  }
  if (width_ > MAX_SIDE || height_ > MAX_SIDE)
    throw std::runtime_error("art is larger than " + std::to_string(int(MAX_SIDE)) +
                             " pixels on a side");
}

SvgArt::~SvgArt() = default;

Rectangle SvgArt::bounds() const { return {0, 0, width_, height_}; }

void SvgArt::renderVector(cairo_t* cr) const {
  RsvgRectangle viewport{0, 0, width_, height_};
  GError* err = nullptr;
  // A document that fails to render simply shows nothing; it was parsed fine at load.
  if (!rsvg_handle_render_document(handle_->h, cr, &viewport, &err) && err) g_error_free(err);
}

void SvgArt::paint(PaintContext& ctx) const {
  if (width_ <= 0 || height_ <= 0) return;
  Matrix m = ctx.transform();
  // The longer of the two transformed unit axes decides, so uneven scaling stays sharp in its
  // larger direction.
  double s = std::max(std::hypot(m.a, m.b), std::hypot(m.c, m.d));
  if (!(s > 0) || !std::isfinite(s)) return;
  // Rasters are made at the drawing scale in 1/64 steps, at most 4096 pixels on a side; beyond
  // that the largest one is shown stretched.
  const long largest =
      std::max(1L, std::lround(std::floor(kMaxRaster * 64 / std::max(width_, height_))));
  // A scale of 0.5 gives key 32. For art 1000 wide and no higher, `largest` is 262, so the raster
  // stops at about 4094 pixels.
  long key = std::clamp(std::lround(s * 64), 1L, largest);
  double rs = double(key) / 64.0;
  auto it = rasters_.find(key);
  if (it == rasters_.end()) {
    auto raster =
        BitmapData::create(int(std::ceil(width_ * rs)), int(std::ceil(height_ * rs)), true, 0);
    if (!raster) return;
    cairo_t* rc = cairo_create(raster->surface());
    cairo_scale(rc, rs, rs);
    renderVector(rc);
    cairo_destroy(rc);
    raster->markDirty();
    // The map is ordered by key, so this drops the smallest scale, not the oldest raster.
    if (rasters_.size() >= MAX_RASTERS) rasters_.erase(rasters_.begin());
    it = rasters_.emplace(key, std::move(raster)).first;
  }
  ctx.save();
  // The raster is rs times too large in art units; this cancels it, leaving only the caller's
  // transform.
  ctx.scale(1 / rs, 1 / rs);
  ctx.drawImage(*it->second, true);
  ctx.restore();
}

}  // namespace runtime
