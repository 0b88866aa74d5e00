/*
 * Shows the attached stream's current picture by handing it to the bitmap base.
 */
#include "runtime/video/Video.hpp"

#include <utility>

namespace runtime {

Video::Video() : Bitmap(nullptr, "auto", true) {}

void Video::attachNetStream(std::shared_ptr<NetStream> stream) {
  stream_ = std::move(stream);
  clear();
}

void Video::refresh() {
  auto picture = stream_ ? stream_->frame() : nullptr;
  // Compares pointers, so the same picture is not set twice; a missing stream or picture empties
  // the display.
  if (picture != bitmapData()) setBitmapData(std::move(picture));
}

void Video::clear() { setBitmapData(nullptr); }

int Video::videoWidth() const { return bitmapData() ? bitmapData()->width() : 0; }
int Video::videoHeight() const { return bitmapData() ? bitmapData()->height() : 0; }

}  // namespace runtime
