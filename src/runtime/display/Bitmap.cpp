#include "runtime/display/Bitmap.hpp"

namespace runtime {

Bitmap::Bitmap(std::shared_ptr<BitmapData> data, std::string pixelSnapping, bool smoothing)
    : data_(std::move(data)), pixelSnapping_(std::move(pixelSnapping)), smoothing_(smoothing) {}

void Bitmap::setBitmapData(std::shared_ptr<BitmapData> data) {
  if (data == data_) return;
  data_ = std::move(data);
  invalidate(true);
}

void Bitmap::setSmoothing(bool on) {
  if (on == smoothing_) return;
  smoothing_ = on;
  invalidate(true);
}

void Bitmap::setPixelSnapping(std::string mode) {
  if (mode != "never" && mode != "always" && mode != "auto") return;
  pixelSnapping_ = std::move(mode);
  invalidate(true);
}

Rectangle Bitmap::contentBounds(bool) const {
  if (!data_ || data_->disposed()) return {};
  return data_->rect();
}

bool Bitmap::hitTestContent(double lx, double ly) const {
  return contentBounds(false).contains(lx, ly);
}

void Bitmap::paintContent(cairo_t* cr) const {
  if (!data_ || !data_->surface()) return;
  cairo_surface_flush(data_->surface());
  cairo_save(cr);
  cairo_set_source_surface(cr, data_->surface(), 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr),
                           smoothing_ ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST);
  cairo_rectangle(cr, 0, 0, data_->width(), data_->height());
  cairo_fill(cr);
  cairo_restore(cr);
}

}  // namespace runtime
