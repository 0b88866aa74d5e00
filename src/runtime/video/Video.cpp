/*
 * Shows a stream's current picture as a bitmap. Each refresh first reports the drawn scale to the
 * stream, then takes its picture and stretches it to the video's own size.
 */
#include "runtime/video/Video.hpp"

#include <cmath>
#include <utility>

namespace runtime {

Video::Video() : Bitmap(nullptr, "auto", true) {}

void Video::attachNetStream(std::shared_ptr<NetStream> stream) {
  stream_ = std::move(stream);
  clear();
  tellScale();
}

void Video::tellScale() {
  if (!stream_) return;
  // The stage surface is the output, one pixel a stage unit.
  const Matrix m = concatenatedMatrix();
  // Each length is that of a transformed unit axis, so rotation does not matter: half size turned
  // by 90 degrees has a = 0, b = 0.5 and still gives 0.5.
  stream_->setDrawnScale(std::hypot(m.a, m.b), std::hypot(m.c, m.d));
}

void Video::refresh() {
  if (!stream_) {
    clear();
    return;
  }
  tellScale();
  auto picture = stream_->frame();
  if (picture) {
    ownWidth_ = stream_->videoWidth() > 0 ? stream_->videoWidth() : picture->width();
    ownHeight_ = stream_->videoHeight() > 0 ? stream_->videoHeight() : picture->height();
    // A 960-pixel picture of a 1920-pixel video gets a scale of 2.
    setPixelScale(static_cast<double>(ownWidth_) / picture->width(),
                  static_cast<double>(ownHeight_) / picture->height());
  } else {
    ownWidth_ = ownHeight_ = 0;
  }
  // An unchanged picture is not set again.
  if (picture != bitmapData()) setBitmapData(std::move(picture));
}

void Video::clear() {
  ownWidth_ = ownHeight_ = 0;
  setBitmapData(nullptr);
}

int Video::videoWidth() const {
  if (!bitmapData()) return 0;
  return ownWidth_ > 0 ? ownWidth_ : bitmapData()->width();
}
int Video::videoHeight() const {
  if (!bitmapData()) return 0;
  return ownHeight_ > 0 ? ownHeight_ : bitmapData()->height();
}

}  // namespace runtime
