/*
 * Shows a shared pixel buffer through a per-axis pixel scale; bounds, hits and drawing are worked
 * out from the current fields on each call, and a setter that accepts a change calls
 * invalidate(true) to mark the content as changed.
 */
#include "runtime/display/Bitmap.hpp"

#include <cmath>

namespace runtime {

Bitmap::Bitmap(std::shared_ptr<BitmapData> data, std::string pixelSnapping, bool smoothing)
    : data_(std::move(data)), pixelSnapping_(std::move(pixelSnapping)), smoothing_(smoothing) {}

void Bitmap::setBitmapData(std::shared_ptr<BitmapData> data) {
  // Compares pointers, not pixels: passing the buffer already held marks nothing as changed.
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

void Bitmap::setPixelScale(double sx, double sy) {
  // Written as a negated test so that NaN is refused too.
  if (!(std::isfinite(sx) && std::isfinite(sy) && sx > 0 && sy > 0)) return;
  if (sx == pixelScaleX_ && sy == pixelScaleY_) return;
  pixelScaleX_ = sx;
  pixelScaleY_ = sy;
  invalidate(true);
}

Rectangle Bitmap::contentBounds(bool) const {
  if (!data_ || data_->disposed()) return {};
  const Rectangle r = data_->rect();
  // A 100 x 50 buffer at pixel scales 2 and 3 covers 200 x 150 local units.
  return {0, 0, r.width * pixelScaleX_, r.height * pixelScaleY_};
}

bool Bitmap::hitTestContent(double lx, double ly) const {
  return contentBounds(false).contains(lx, ly);
}

void Bitmap::paintContent(PaintContext& ctx) const {
  if (!data_) return;
  const bool scaled = pixelScaleX_ != 1 || pixelScaleY_ != 1;
  if (scaled) {
    // Keeps the pixel scale from leaking into later drawing on this context.
    ctx.save();
    ctx.scale(pixelScaleX_, pixelScaleY_);
  }
  ctx.drawImage(*data_, smoothing_);
  if (scaled) ctx.restore();
}

}  // namespace runtime
