/*
 * Shows the pixels of a shared BitmapData. Changing the data, smoothing or snapping marks the
 * content as changed.
 */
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
  // An unknown mode is dropped and the current one kept; a known one invalidates even when
  // unchanged.
  if (mode != "never" && mode != "always" && mode != "auto") return;
  pixelSnapping_ = std::move(mode);
  invalidate(true);
}

Rectangle Bitmap::contentBounds(bool) const {
  // Without live pixels the bounds, and with them the hit area, are empty.
  if (!data_ || data_->disposed()) return {};
  return data_->rect();
}

bool Bitmap::hitTestContent(double lx, double ly) const {
  return contentBounds(false).contains(lx, ly);
}

void Bitmap::paintContent(PaintContext& ctx) const {
  if (data_) ctx.drawImage(*data_, smoothing_);
}

}  // namespace runtime
