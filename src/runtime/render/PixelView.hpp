#pragma once
// A read-only view of a rendered frame: premultiplied ARGB32 pixels, one native-endian 32-bit
// word per pixel (what SDL calls ARGB8888), rows `stride` bytes apart. Valid until the next
// render or the renderer's end.
#include <cstddef>
#include <cstdint>

namespace runtime {

struct PixelView {
  int width = 0;
  int height = 0;
  int stride = 0;
  const std::uint8_t* data = nullptr;

  explicit operator bool() const { return data != nullptr; }
  const std::uint32_t* row(int y) const {
    return reinterpret_cast<const std::uint32_t*>(data + std::size_t(y) * std::size_t(stride));
  }
};

}  // namespace runtime
