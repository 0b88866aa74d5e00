/*
 * Keeps prescaled copies of large, upright bitmaps, so one shown the same way again need not be
 * filtered again. find is the way in: it checks the placement, looks up the entry by the bitmap's
 * address and returns a finished surface, or nullptr. make builds that surface through paint and
 * stores the source pixels; update compares the bitmap with that copy and has paint redraw just
 * the changed area. evict discards entries by the frame number that find last stamped on them.
 */
#include "runtime/render/ResampledBitmaps.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "runtime/bitmap/CairoSupport.hpp"

namespace runtime {

namespace {

// Larger results are not kept (as for the renderer's rasters).
constexpr double kMaxPixels = 4096.0 * 4096.0;

}  // namespace

ResampledBitmaps::~ResampledBitmaps() { clear(); }

// Leaves unsteady and the seen fields alone, since find still needs that history. The surface is a
// raw cairo reference, so this must run before an entry is erased or overwritten, or it leaks.
void ResampledBitmaps::drop(Entry& e) {
  if (e.shown.surface) cairo_surface_destroy(e.shown.surface);
  e.shown = {};
  e.made = false;
  e.copy.clear();
}

void ResampledBitmaps::clear() {
  for (auto& [data, e] : entries_) drop(e);
  entries_.clear();
}

// Entries being watched without a surface are not counted.
std::size_t ResampledBitmaps::size() const {
  std::size_t n = 0;
  for (const auto& [data, e] : entries_) n += e.made;
  return n;
}

void ResampledBitmaps::evict(std::uint64_t keepAfter) {
  for (auto it = entries_.begin(); it != entries_.end();) {
    // An entry last used exactly at keepAfter stays.
    if (it->second.lastUsed < keepAfter || it->second.source.expired()) {
      drop(it->second);
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
}

// The result points into the entry: its surface is gone once evict, clear or a later find drops
// it.
const ResampledBitmaps::Shown* ResampledBitmaps::find(const std::shared_ptr<BitmapData>& data,
                                                      const Matrix& placed, cairo_filter_t filter,
                                                      bool pad, std::uint64_t frame) {
  // Refuses rotation, skew and mirroring; the negated comparisons also catch NaN scales.
  if (!data || !data->surface() || placed.b != 0 || placed.c != 0 || !(placed.a > 0) ||
      !(placed.d > 0) || !std::isfinite(placed.tx) || !std::isfinite(placed.ty))
    return nullptr;
  const int w = data->width(), h = data->height();
  if (double(w) * h < MIN_PIXELS) return nullptr;
  // Bounds the surface make would allocate: per axis, 4 pixels of margin and up to 2 of rounding.
  const double out = (w * placed.a + 6) * (h * placed.d + 6);
  if (!(out <= kMaxPixels)) return nullptr;
  // Whole-pixel moves keep the raster, as only the fraction counts: tx 10.25 and -3.75 both give
  // 0.25.
  const Key key{
      placed.a, placed.d, placed.tx - std::floor(placed.tx), placed.ty - std::floor(placed.ty),
      filter,   pad};
  Entry& e = entries_[data.get()];
  // A new entry has an empty source and takes this branch too.
  if (e.source.lock() != data || e.w != w || e.h != h) {
    // Another bitmap at a freed one's address, or a new size: nothing of it holds.
    drop(e);
    e = Entry{};
    e.source = data;
    e.w = w;
    e.h = h;
  }
  e.lastUsed = frame;
  // A first sighting is rasterised at once. After a miss the entry stays unsteady, and two
  // successive calls must agree in key and revision before make runs again.
  if (e.made) {
    if (e.key == key && (e.revision == data->revision() || update(e, *data))) return &e.shown;
    // Moved by a fraction of a pixel, scaled, or mostly new pixels (a video's next picture):
    // from now on kept only once it holds still, and drawn as it is meanwhile.
    drop(e);
    e.unsteady = true;
  } else if (!e.unsteady || (e.seen && e.seenKey == key && e.seenRevision == data->revision())) {
    if (make(e, *data, key)) return &e.shown;
  }
  e.seen = true;
  e.seenKey = key;
  e.seenRevision = data->revision();
  return nullptr;
}

bool ResampledBitmaps::make(Entry& e, const BitmapData& data, const Key& key) {
  drop(e);
  const Rectangle foot =
      Matrix(key.a, 0, 0, key.d, key.fx, key.fy).transformRect({0, 0, double(e.w), double(e.h)});
  // A padded bitmap is cut to its rectangle; otherwise the filter may reach past it.
  const int margin = key.pad ? 0 : 2;
  // With a = 1.5, fx = 0.25, a width of 100 and no padding, the footprint 0.25 to 150.25 becomes
  // -2 to 153.
  const int x0 = int(std::floor(foot.x)) - margin, y0 = int(std::floor(foot.y)) - margin;
  const int x1 = int(std::ceil(foot.right())) + margin, y1 = int(std::ceil(foot.bottom())) + margin;
  cairo_surface_t* s = newImageSurface(x1 - x0, y1 - y0);
  if (!s) return false;
  e.shown.surface = s;
  e.shown.x = x0;
  e.shown.y = y0;
  // An edge off the pixel grid is only partly covered, so even an opaque bitmap would be
  // translucent there.
  e.shown.opaque = key.pad && data.fullyOpaque() && foot.x == std::floor(foot.x) &&
                   foot.y == std::floor(foot.y) && foot.right() == std::floor(foot.right()) &&
                   foot.bottom() == std::floor(foot.bottom());
  e.key = key;
  e.made = true;
  // paint reads the key and the surface from the entry, so both are set before this.
  paint(e, data, 0, 0, x1 - x0, y1 - y0);
  cairo_surface_t* src = data.surface();
  cairo_surface_flush(src);
  const auto* px = cairo_image_surface_get_data(src);
  const int stride = cairo_image_surface_get_stride(src);
  e.copy.resize(std::size_t(e.w) * std::size_t(e.h));
  // Copied by row because the source stride may exceed the packed width.
  for (int y = 0; y < e.h; ++y)
    std::memcpy(&e.copy[std::size_t(y) * std::size_t(e.w)], px + std::size_t(y) * stride,
                std::size_t(e.w) * 4);
  e.revision = data.revision();
  return true;
}

// Returns false when too much changed; the copy is already refreshed by then but the surface is
// stale, so the caller must drop the entry.
bool ResampledBitmaps::update(Entry& e, const BitmapData& data) {
  cairo_surface_t* src = data.surface();
  cairo_surface_flush(src);
  const auto* px = cairo_image_surface_get_data(src);
  const int stride = cairo_image_surface_get_stride(src);
  const std::size_t rowBytes = std::size_t(e.w) * 4;
  int bx0 = e.w, by0 = e.h, bx1 = -1, by1 = -1;
  for (int y = 0; y < e.h; ++y) {
    const auto* now = reinterpret_cast<const std::uint32_t*>(px + std::size_t(y) * stride);
    std::uint32_t* was = &e.copy[std::size_t(y) * std::size_t(e.w)];
    if (std::memcmp(now, was, rowBytes) == 0) continue;
    // The rows differ, so both scans stop at a changed pixel without a bounds check.
    int first = 0, last = e.w - 1;
    while (now[first] == was[first]) ++first;
    while (now[last] == was[last]) --last;
    bx0 = std::min(bx0, first);
    bx1 = std::max(bx1, last);
    by0 = std::min(by0, y);
    by1 = y;
    std::memcpy(was, now, rowBytes);
  }
  e.revision = data.revision();
  if (bx1 < 0) return true;
  // The bounding box counts, not the changed pixels: in a 100 x 100 bitmap, an 80 x 70 box (5600)
  // is over half.
  if (double(bx1 - bx0 + 1) * (by1 - by0 + 1) * 2 > double(e.w) * e.h) return false;
  // Output pixels whose filter reaches a changed pixel: the filter spans about a pixel of the
  // output, so more of the bitmap's pixels when it is drawn smaller.
  const Key& k = e.key;
  // At scale 0.25 this gives 2 + 4 = 6 bitmap pixels, at scale 2 it gives 3.
  const int reach = 2 + int(std::ceil(1 / std::min(k.a, k.d)));
  const Rectangle changed{double(bx0 - reach), double(by0 - reach),
                          double(bx1 - bx0 + 1 + 2 * reach), double(by1 - by0 + 1 + 2 * reach)};
  const Rectangle dev = Matrix(k.a, 0, 0, k.d, k.fx, k.fy).transformRect(changed);
  const int w = cairo_image_surface_get_width(e.shown.surface);
  const int h = cairo_image_surface_get_height(e.shown.surface);
  paint(e, data, std::max(0, int(std::floor(dev.x)) - e.shown.x),
        std::max(0, int(std::floor(dev.y)) - e.shown.y),
        std::min(w, int(std::ceil(dev.right())) - e.shown.x),
        std::min(h, int(std::ceil(dev.bottom())) - e.shown.y));
  return true;
}

void ResampledBitmaps::paint(const Entry& e, const BitmapData& data, int x0, int y0, int x1,
                             int y1) {
  if (x1 <= x0 || y1 <= y0) return;
  cairo_surface_t* src = data.surface();
  cairo_surface_flush(src);
  cairo_t* cr = cairo_create(e.shown.surface);
  // Set before the matrix, so the clip is in whole surface pixels and leaves no soft seam around a
  // partial repaint.
  cairo_rectangle(cr, x0, y0, x1 - x0, y1 - y0);
  cairo_clip(cr);
  // Without clearing, translucent pixels would build up over the old ones.
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  cairo_paint(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  const Key& k = e.key;
  cairo_matrix_t m{k.a, 0, 0, k.d, k.fx - e.shown.x, k.fy - e.shown.y};
  cairo_set_matrix(cr, &m);
  if (k.pad) {
    cairo_rectangle(cr, 0, 0, e.w, e.h);
    cairo_clip(cr);
  }
  cairo_set_source_surface(cr, src, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), k.filter);
  // Padding repeats the edge pixels, so the filter does not blend the border with transparency.
  cairo_pattern_set_extend(cairo_get_source(cr), k.pad ? CAIRO_EXTEND_PAD : CAIRO_EXTEND_NONE);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(e.shown.surface);
}

}  // namespace runtime
