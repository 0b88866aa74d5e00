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
  rsvg_handle_set_dpi(handle_->h, 96);
  gdouble w = 0, h = 0;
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
  if (!(w > 0 && h > 0 && std::isfinite(w) && std::isfinite(h)))
    throw std::runtime_error("SVG has no size: give it width and height or a viewBox");
  intrinsicW_ = w;
  intrinsicH_ = h;
  width_ = w;
  height_ = h;
  if (w > MAX_SIDE || h > MAX_SIDE)
    throw std::runtime_error("SVG is larger than " + std::to_string(int(MAX_SIDE)) +
                             " pixels on a side");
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

SvgArt::~SvgArt() {
  for (auto& [k, s] : rasters_) cairo_surface_destroy(s);
}

Rectangle SvgArt::bounds() const { return {0, 0, width_, height_}; }

void SvgArt::renderVector(cairo_t* cr) const {
  RsvgRectangle viewport{0, 0, width_, height_};
  GError* err = nullptr;
  // A document that fails to render simply shows nothing; it was parsed fine at load.
  if (!rsvg_handle_render_document(handle_->h, cr, &viewport, &err) && err) g_error_free(err);
}

void SvgArt::paint(cairo_t* cr) const {
  if (width_ <= 0 || height_ <= 0) return;
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  double s = std::max(std::hypot(m.xx, m.yx), std::hypot(m.xy, m.yy));
  long key = std::lround(s * 64);
  double rs = key / 64.0;
  double rw = std::ceil(width_ * rs), rh = std::ceil(height_ * rs);
  // Tiny or huge draws go straight to the vectors.
  if (key <= 0 || rw > 4096 || rh > 4096 || rw < 1 || rh < 1) {
    renderVector(cr);
    return;
  }
  auto it = rasters_.find(key);
  if (it == rasters_.end()) {
    cairo_surface_t* surf = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(rw), int(rh));
    if (cairo_surface_status(surf) != CAIRO_STATUS_SUCCESS) {
      cairo_surface_destroy(surf);
      renderVector(cr);
      return;
    }
    cairo_t* rc = cairo_create(surf);
    cairo_scale(rc, rs, rs);
    renderVector(rc);
    cairo_destroy(rc);
    cairo_surface_flush(surf);
    if (rasters_.size() >= MAX_RASTERS) {
      cairo_surface_destroy(rasters_.begin()->second);
      rasters_.erase(rasters_.begin());
    }
    it = rasters_.emplace(key, surf).first;
  }
  cairo_save(cr);
  cairo_scale(cr, 1 / rs, 1 / rs);
  cairo_set_source_surface(cr, it->second, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  cairo_paint(cr);
  cairo_restore(cr);
}

}  // namespace runtime
