#include "runtime/bitmap/DiscErase.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace runtime {

namespace {

// A reusable A8 surface that holds the disc's coverage: cairo rasterises the same arc it would
// draw for the erase, so rims agree with a cairo erase, without the offscreen group, the
// compositing and the allocations of a general draw.
class CoverageMask {
 public:
  ~CoverageMask() {
    if (cr_) cairo_destroy(cr_);
    if (surface_) cairo_surface_destroy(surface_);
  }

  // The coverage of the disc over the box (x0, y0, w, h); nullptr when no mask can be made.
  const std::uint8_t* render(int x0, int y0, int w, int h, double cx, double cy, double radius) {
    if (!ensure(w, h)) return nullptr;
    cairo_surface_flush(surface_);
    std::uint8_t* data = cairo_image_surface_get_data(surface_);
    // All of it: a disc cut by the bitmap's edge may draw past the box this time.
    std::memset(data, 0, static_cast<std::size_t>(stride_) * static_cast<std::size_t>(h_));
    cairo_surface_mark_dirty(surface_);
    cairo_identity_matrix(cr_);
    cairo_translate(cr_, -x0, -y0);
    cairo_new_path(cr_);
    cairo_arc(cr_, cx, cy, radius, 0, 2 * std::numbers::pi);
    cairo_fill(cr_);
    cairo_surface_flush(surface_);
    return data;
  }

  int stride() const { return stride_; }

 private:
  bool ensure(int w, int h) {
    if (surface_ && w <= w_ && h <= h_) return true;
    if (cr_) cairo_destroy(cr_);
    if (surface_) cairo_surface_destroy(surface_);
    w_ = std::max(w, w_);
    h_ = std::max(h, h_);
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_A8, w_, h_);
    cr_ = cairo_create(surface_);
    if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS ||
        cairo_status(cr_) != CAIRO_STATUS_SUCCESS) {
      cairo_destroy(cr_);
      cairo_surface_destroy(surface_);
      cr_ = nullptr;
      surface_ = nullptr;
      w_ = h_ = 0;
      return false;
    }
    cairo_set_source_rgba(cr_, 0, 0, 0, 1);
    stride_ = cairo_image_surface_get_stride(surface_);
    return true;
  }

  cairo_surface_t* surface_ = nullptr;
  cairo_t* cr_ = nullptr;
  int w_ = 0, h_ = 0, stride_ = 0;
};

// c × f / 255 rounded as the compositor rounds.
inline std::uint32_t mulUn8(std::uint32_t c, std::uint32_t f) {
  const std::uint32_t t = c * f + 0x80;
  return ((t >> 8) + t) >> 8;
}

}  // namespace

std::int64_t eraseDisc(BitmapData& bitmap, double cx, double cy, double diameter) {
  cairo_surface_t* surface = bitmap.surface();
  if (!surface || !(diameter > 0) || !std::isfinite(cx) || !std::isfinite(cy) ||
      !std::isfinite(diameter))
    return 0;
  const double r = diameter / 2;
  const int w = bitmap.width(), h = bitmap.height();
  // The disc's pixel box, cut to the bitmap.
  const int x0 = std::max(0, static_cast<int>(std::floor(cx - r)) - 1);
  const int y0 = std::max(0, static_cast<int>(std::floor(cy - r)) - 1);
  const int x1 = std::min(w, static_cast<int>(std::ceil(cx + r)) + 1);
  const int y1 = std::min(h, static_cast<int>(std::ceil(cy + r)) + 1);
  if (x0 >= x1 || y0 >= y1) return 0;

  static CoverageMask mask;
  const std::uint8_t* cover = mask.render(x0, y0, x1 - x0, y1 - y0, cx, cy, r);
  if (!cover) return 0;

  cairo_surface_flush(surface);
  auto* data = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(surface));
  const auto stride = static_cast<std::size_t>(cairo_image_surface_get_stride(surface) / 4);
  const auto maskStride = static_cast<std::size_t>(mask.stride());

  std::int64_t cleared = 0;
  for (int y = y0; y < y1; ++y) {
    std::uint32_t* row = data + static_cast<std::size_t>(y) * stride;
    // Rows lie a stride apart, beyond the hardware's sequential prefetch: ask for the row
    // after next while this one is worked on.
    if (y + 2 < y1) {
      const std::uint32_t* ahead = row + 2 * stride;
      for (int x = x0; x < x1; x += 16) __builtin_prefetch(ahead + x, 1);
    }
    const std::uint8_t* m = cover + static_cast<std::size_t>(y - y0) * maskStride - x0;
    // The run of full coverage in the middle of the row (a disc's coverage rises, holds and
    // falls along a row) is cleared in one tight loop; the rim on either side is blended.
    int in0 = x0, in1 = x1;
    while (in0 < x1 && m[in0] != 255) ++in0;
    while (in1 > in0 && m[in1 - 1] != 255) --in1;
    std::uint32_t run = 0;
    for (int x = in0; x < in1; ++x) {
      run += (row[x] >> 24) != 0 ? 1u : 0u;
      row[x] = 0;
    }
    cleared += run;
    for (int x = x0; x < x1; ++x) {
      if (x == in0 && in1 > in0) x = in1;
      if (x >= x1) break;
      const std::uint32_t a = m[x];
      const std::uint32_t p = row[x];
      if (a == 0 || p == 0) continue;
      // The erase keeps every premultiplied channel times 1 - coverage.
      const std::uint32_t keep = 255 - a;
      const std::uint32_t q = mulUn8(p >> 24, keep) << 24 | mulUn8((p >> 16) & 255, keep) << 16 |
                              mulUn8((p >> 8) & 255, keep) << 8 | mulUn8(p & 255, keep);
      if ((p >> 24) != 0 && (q >> 24) == 0) ++cleared;
      row[x] = q;
    }
  }
  bitmap.markDirty();
  return cleared;
}

}  // namespace runtime
