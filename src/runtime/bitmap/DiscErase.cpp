#include "runtime/bitmap/DiscErase.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace runtime {

namespace {

// Past this radius the rim is taken from a circle of this radius touching it where it passes the
// bitmap: across a bitmap of the largest side the two rims stay within 3e-4 pixel of each other,
// while the squares of larger radii would lose the rim's place in rounding (or overflow).
constexpr double MAX_RADIUS = 1e12;

// The disc, centred on the origin. Coordinates below are relative to its centre.
struct Disc {
  double r;

  // Half the chord at distance t from the centre (the arc's height above t); 0 past the rim.
  double halfChord(double t) const {
    const double s = (r - t) * (r + t);
    return s > 0 ? std::sqrt(s) : 0;
  }

  // The area between a chord of length c and the shorter arc over it: r^2 (asin s - s sqrt(1-s^2))
  // with s = c / 2r. Pixel-sized chords of all but the smallest discs have a small s, where the
  // two terms nearly cancel; the series of the difference keeps its digits there.
  double segment(double c) const {
    const double s = std::min(1.0, c / (2 * r));
    const double s2 = s * s;
    if (s < 0.3) {
      const double series =
          2.0 / 3 +
          s2 * (1.0 / 5 + s2 * (3.0 / 28 + s2 * (5.0 / 72 + s2 * (35.0 / 704 + s2 * 63.0 / 1664))));
      return r * r * s * s2 * series;
    }
    return r * r * (std::asin(s) - s * std::sqrt(1 - s2));
  }
};

// A band of the disc between heights y0 < y1, both on one side of the centre and folded onto
// it (0 <= y0): the arc crosses y1 at x = top (no crossing, -1, when y1 is past the rim) and y0
// at x = bottom.
struct Band {
  double y0, y1, top, bottom;
};

Band bandOf(const Disc& d, double y0, double y1) {
  return {y0, y1, y1 < d.r ? d.halfChord(y1) : -1.0, d.halfChord(y0)};
}

// The area of the disc inside [x0, x1] x band, for 0 <= x0 <= x1 (one side of the centre).
// Left of `top` the band is full; from `top` to `bottom` the arc runs inside it, where the area
// under the arc is the trapezoid under its chord plus the segment over that chord.
double quarterArea(const Disc& d, double x0, double x1, const Band& b) {
  if (x0 >= b.bottom) return 0;
  double area = 0;
  if (x0 < b.top) area = (b.y1 - b.y0) * (std::min(x1, b.top) - x0);
  const double p = std::max(x0, b.top), q = std::min(x1, b.bottom);
  if (q > p) {
    const double hp = p == b.top ? b.y1 : d.halfChord(p);
    const double hq = q == b.bottom ? b.y0 : d.halfChord(q);
    const double dx = q - p, dy = hp - hq;
    area += dx * (hp + hq - 2 * b.y0) / 2 + d.segment(std::sqrt(dx * dx + dy * dy));
  }
  return area;
}

// The row's bands: one, or two when the row holds the centre's height.
struct RowBands {
  Band band[2];
  int count;
};

RowBands rowBands(const Disc& d, double y0, double y1) {
  if (y0 >= 0) return {{bandOf(d, y0, y1), {}}, 1};
  if (y1 <= 0) return {{bandOf(d, -y1, -y0), {}}, 1};
  return {{bandOf(d, 0, -y0), bandOf(d, 0, y1)}, 2};
}

// The part of the disc in the pixel [x0, x0 + 1] of a row.
double pixelCoverage(const Disc& d, double x0, const RowBands& row) {
  const double x1 = x0 + 1;
  double area = 0;
  for (int i = 0; i < row.count; ++i) {
    const Band& b = row.band[i];
    if (x0 >= 0)
      area += quarterArea(d, x0, x1, b);
    else if (x1 <= 0)
      area += quarterArea(d, -x1, -x0, b);
    else
      area += quarterArea(d, 0, -x0, b) + quarterArea(d, 0, x1, b);
  }
  return area;
}

// floor / ceil of v kept within [lo, hi], for any v but NaN (infinities too).
int floorIn(double v, int lo, int hi) {
  return static_cast<int>(
      std::clamp(std::floor(v), static_cast<double>(lo), static_cast<double>(hi)));
}
int ceilIn(double v, int lo, int hi) {
  return static_cast<int>(
      std::clamp(std::ceil(v), static_cast<double>(lo), static_cast<double>(hi)));
}

// c x f / 255 rounded to nearest, for 8-bit c and f.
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
  double r = diameter / 2;
  const int w = bitmap.width(), h = bitmap.height();
  // The disc's pixel box, cut to the bitmap.
  const int bx0 = floorIn(cx - r, 0, w), bx1 = ceilIn(cx + r, 0, w);
  const int by0 = floorIn(cy - r, 0, h), by1 = ceilIn(cy + r, 0, h);
  if (bx0 >= bx1 || by0 >= by1) return 0;

  if (r > MAX_RADIUS) {
    // Measured from the bitmap's middle: a disc that holds the whole bitmap clears it, one that
    // misses it leaves it; otherwise its rim passes within half a diagonal of the middle.
    const double mx = w / 2.0, my = h / 2.0, reach = std::hypot(mx, my);
    const double dist = std::hypot(mx - cx, my - cy);
    if (dist - reach >= r) return 0;
    if (dist + reach > r) {
      const double ux = (mx - cx) / dist, uy = (my - cy) / dist;
      const double back = r - dist - MAX_RADIUS;
      cx = mx + ux * back;
      cy = my + uy * back;
      r = MAX_RADIUS;
    }
  }
  const Disc disc{r};

  cairo_surface_flush(surface);
  auto* data = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(surface));
  const auto stride = static_cast<std::size_t>(cairo_image_surface_get_stride(surface) / 4);

  std::int64_t cleared = 0;
  for (int y = by0; y < by1; ++y) {
    const double y0 = y - cy, y1 = y0 + 1;
    const double near = y0 >= 0 ? y0 : y1 <= 0 ? -y1 : 0;
    const double far = std::max(std::abs(y0), std::abs(y1));
    if (near >= r) continue;
    std::uint32_t* row = data + static_cast<std::size_t>(y) * stride;
    // Rows lie a stride apart, beyond the hardware's sequential prefetch: ask for the row
    // after next while this one is worked on.
    if (y + 2 < by1) {
      const std::uint32_t* ahead = row + 2 * stride;
      for (int x = bx0; x < bx1; x += 16) __builtin_prefetch(ahead + x, 1);
    }
    // Pixels the disc touches in this row, and the run it covers whole.
    const double touched = disc.halfChord(near);
    const int t0 = floorIn(cx - touched, bx0, bx1), t1 = ceilIn(cx + touched, bx0, bx1);
    int f0 = t0, f1 = t0;
    if (far < r) {
      const double full = disc.halfChord(far);
      f0 = ceilIn(cx - full, t0, t1);
      f1 = floorIn(cx + full, t0, t1);
      if (f1 <= f0) f0 = f1 = t0;
    }

    std::uint32_t run = 0;
    for (int x = f0; x < f1; ++x) run += (row[x] >> 24) != 0 ? 1u : 0u;
    cleared += run;
    if (f1 > f0) std::memset(row + f0, 0, static_cast<std::size_t>(f1 - f0) * sizeof *row);

    const RowBands bands = rowBands(disc, y0, y1);
    auto rim = [&](int from, int to) {
      for (int x = from; x < to; ++x) {
        const std::uint32_t p = row[x];
        if (p == 0) continue;
        const double cover = pixelCoverage(disc, x - cx, bands);
        const auto a = static_cast<std::uint32_t>(std::clamp(cover * 255 + 0.5, 0.0, 255.0));
        if (a == 0) continue;
        // The erase keeps every premultiplied channel times 1 - coverage.
        const std::uint32_t keep = 255 - a;
        const std::uint32_t q = mulUn8(p >> 24, keep) << 24 | mulUn8((p >> 16) & 255, keep) << 16 |
                                mulUn8((p >> 8) & 255, keep) << 8 | mulUn8(p & 255, keep);
        if ((p >> 24) != 0 && (q >> 24) == 0) ++cleared;
        row[x] = q;
      }
    };
    rim(t0, f0);
    rim(f1, t1);
  }
  bitmap.markDirty();
  return cleared;
}

}  // namespace runtime
