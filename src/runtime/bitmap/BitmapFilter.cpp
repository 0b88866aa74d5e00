/*
 * Applies blur, glow, drop shadow and colour matrix filters in place to the pixels of a cairo
 * ARGB32 surface, and works out how much room each needs. applyFilterToSurface wraps the surface's
 * memory in an Image and picks the routine by the variant's type. Blur and shadow copy channels
 * into tightly packed 8-bit planes, box-blur those, and write premultiplied pixels back; the
 * colour matrix works pixel by pixel. filterMargin uses the same radius, pass count and offset
 * helpers as the drawing code, so a change to them moves both together.
 */
#include "runtime/bitmap/BitmapFilter.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "runtime/bitmap/Pixel.hpp"

namespace runtime {

namespace {

using Plane = std::vector<std::uint8_t>;

// Box radius of a blur amount: the box is 2r + 1 pixels wide.
int blurRadius(double amount) {
  if (!(amount >= 2)) return 0;  // also NaN
  // Capping before the cast keeps huge or infinite amounts in range: the radius is at most 127. An
  // amount of 4 gives radius 2 and a 5-pixel box; 5 also gives 2, since the half is dropped.
  return static_cast<int>(std::min(amount, 255.0) / 2);
}
// A quality of 0 or less means no pass at all, so blurPlane then leaves its plane unchanged.
int passes(int quality) { return std::clamp(quality, 0, 15); }

// Outside pixels read as `outside`, or as the nearest edge pixel when clamp is set.
struct Edge {
  bool clamp = false;
  std::uint8_t outside = 0;
};

// One box pass along a line of n samples spaced `step` apart.
void boxLine(std::uint8_t* line, int n, std::size_t step, int r, Edge edge,
             std::vector<std::uint32_t>& sums) {
  const int k = 2 * r + 1;
  // sums[i] holds the total of the first i samples of the line padded by r on both sides, hence
  // one more entry than the n + 2r samples.
  sums.assign(static_cast<std::size_t>(n + 2 * r + 1), 0);
  for (int i = 0; i < n + 2 * r; ++i) {
    int src = i - r;
    std::uint32_t v;
    if (src < 0)
      v = edge.clamp ? line[0] : edge.outside;
    else if (src >= n)
      v = edge.clamp ? line[std::size_t(n - 1) * step] : edge.outside;
    else
      v = line[std::size_t(src) * step];
    sums[std::size_t(i) + 1] = sums[std::size_t(i)] + v;
  }
  // The line can be overwritten here because its samples are already summed. In padded positions,
  // i to i + k - 1 is the box centred on sample i, so its total is one subtraction whatever the
  // radius. With r = 1 and samples 0, 90, 0 between zero edges, sums is 0, 0, 0, 90, 90, 90; each
  // box totals 90 and gives (90 + 1) / 3 = 30.
  for (int i = 0; i < n; ++i) {
    std::uint32_t s = sums[std::size_t(i + k)] - sums[std::size_t(i)];
    line[std::size_t(i) * step] = static_cast<std::uint8_t>((s + std::uint32_t(k) / 2) / k);
  }
}

void blurPlane(Plane& p, int w, int h, int rx, int ry, int quality, Edge edge) {
  // Shared by all lines, so the buffer's storage is reused from one boxLine call to the next.
  std::vector<std::uint32_t> sums;
  for (int q = 0; q < passes(quality); ++q) {
    if (rx > 0)
      for (int y = 0; y < h; ++y) boxLine(p.data() + std::size_t(y) * w, w, 1, rx, edge, sums);
    if (ry > 0)
      for (int x = 0; x < w; ++x) boxLine(p.data() + x, h, std::size_t(w), ry, edge, sums);
  }
}

struct Image {
  std::uint32_t* data;
  int w, h, stride;  // stride in pixels
  std::uint32_t& at(int x, int y) { return data[std::size_t(y) * stride + x]; }
};

Image imageOf(cairo_surface_t* s) {
  // Pending cairo drawing has to reach memory before the pixels are accessed directly;
  // applyFilterToSurface marks the surface dirty afterwards.
  cairo_surface_flush(s);
  return {reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(s)),
          cairo_image_surface_get_width(s), cairo_image_surface_get_height(s),
          cairo_image_surface_get_stride(s) / 4};
}

// The plane has no row padding: its row length is w, whereas the image's is stride, so the two
// need different indexes.
Plane channel(Image& img, int shift) {
  Plane p(std::size_t(img.w) * img.h);
  for (int y = 0; y < img.h; ++y)
    for (int x = 0; x < img.w; ++x) p[std::size_t(y) * img.w + x] = (img.at(x, y) >> shift) & 0xFF;
  return p;
}

void blur(Image& img, const BlurFilter& f, bool clamp) {
  int rx = blurRadius(f.blurX), ry = blurRadius(f.blurY);
  if ((rx == 0 && ry == 0) || passes(f.quality) == 0) return;
  Edge edge{clamp, 0};
  Plane planes[4];
  for (int c = 0; c < 4; ++c) {
    // Shifts 0, 8, 16 and 24 select blue, green, red and alpha, which makes planes[3] the alpha
    // used below.
    planes[c] = channel(img, c * 8);
    blurPlane(planes[c], img.w, img.h, rx, ry, f.quality, edge);
  }
  for (int y = 0; y < img.h; ++y)
    for (int x = 0; x < img.w; ++x) {
      std::size_t i = std::size_t(y) * img.w + x;
      std::uint32_t a = planes[3][i];
      // Premultiplied channels stay at most alpha after averaging; rounding may differ by one.
      auto c = [&](int k) { return std::min<std::uint32_t>(planes[k][i], a); };
      img.at(x, y) = (a << 24) | (c(2) << 16) | (c(1) << 8) | c(0);
    }
}

void colorMatrix(Image& img, const ColorMatrixFilter& f) {
  const auto& m = f.matrix;
  for (int y = 0; y < img.h; ++y)
    for (int x = 0; x < img.w; ++x) {
      // The matrix weights straight colour, so premultiplication is undone first and redone after
      // the result is clamped.
      std::uint32_t u = pixel::unpremultiply(img.at(x, y));
      double s[4] = {double((u >> 16) & 0xFF), double((u >> 8) & 0xFF), double(u & 0xFF),
                     double(u >> 24)};
      std::uint32_t out[4];
      for (int row = 0; row < 4; ++row) {
        // Five entries per row: four weights in the order red, green, blue, alpha of s, then the
        // offset.
        const double* k = &m[std::size_t(row) * 5];
        out[row] = pixel::clampByte(k[0] * s[0] + k[1] * s[1] + k[2] * s[2] + k[3] * s[3] + k[4]);
      }
      img.at(x, y) = pixel::premultiply((out[3] << 24) | (out[0] << 16) | (out[1] << 8) | out[2]);
    }
}

// Glow and drop shadow: a blurred, shifted copy of the alpha (or of its inverse, inner) in one
// colour, combined with the object.
void shadow(Image& img, std::uint32_t rgb, double alpha, double blurX, double blurY,
            double strength, int quality, bool inner, bool knockout, bool hideObject, int dx,
            int dy) {
  const int w = img.w, h = img.h;
  Plane src = channel(img, 24);
  // Pixels whose shifted source lies outside the image keep this value. Outside counts as
  // transparent, so its inverse is 255 for an inner shadow; the blur's edge value below follows
  // the same rule.
  Plane mask(src.size(), inner ? 255 : 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Reading from x - dx moves the copy right for a positive dx, and down for a positive dy.
      int sx = x - dx, sy = y - dy;
      if (sx < 0 || sy < 0 || sx >= w || sy >= h) continue;
      std::uint8_t a = src[std::size_t(sy) * w + sx];
      mask[std::size_t(y) * w + x] = inner ? std::uint8_t(255 - a) : a;
    }
  blurPlane(mask, w, h, blurRadius(blurX), blurRadius(blurY), quality,
            Edge{false, std::uint8_t(inner ? 255 : 0)});
  // The gain may exceed 1; coverage is capped per pixel below. A mask value of 64 with strength 2
  // and alpha 1 gives about 0.5, while 128 already reaches full coverage.
  const double gain = std::max(0.0, strength) * std::clamp(alpha, 0.0, 1.0);
  const double cr = (rgb >> 16) & 0xFF, cg = (rgb >> 8) & 0xFF, cb = rgb & 0xFF;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::size_t i = std::size_t(y) * w + x;
      double ga = std::min(1.0, mask[i] / 255.0 * gain);  // glow coverage 0..1
      std::uint32_t p = img.at(x, y);
      double sa = (p >> 24) / 255.0;
      double s[4] = {double((p >> 16) & 0xFF), double((p >> 8) & 0xFF), double(p & 0xFF),
                     double(p >> 24)};
      double g[4] = {cr * ga, cg * ga, cb * ga, 255 * ga};  // premultiplied glow
      double o[4];
      // The alpha at index 3 goes through the same formulas as the colours, which works because s
      // and g are both premultiplied. Knockout is tested before hideObject, so it wins for an
      // outer shadow when both are set.
      for (int k = 0; k < 4; ++k) {
        if (inner) {
          // Glow atop the object: only where the object is.
          o[k] = (knockout || hideObject) ? g[k] * sa : g[k] * sa + s[k] * (1 - ga);
        } else if (knockout) {
          o[k] = g[k] * (1 - sa);  // glow outside the object only
        } else if (hideObject) {
          o[k] = g[k];
        } else {
          o[k] = s[k] + g[k] * (1 - sa);  // object over glow
        }
      }
      auto b = [](double v) { return std::uint32_t(pixel::clampByte(v)); };
      std::uint32_t a = b(o[3]);
      // Each channel is rounded separately, so colours are held to alpha to keep the pixel validly
      // premultiplied.
      img.at(x, y) = (a << 24) | (std::min(b(o[0]), a) << 16) | (std::min(b(o[1]), a) << 8) |
                     std::min(b(o[2]), a);
    }
}

struct Offset {
  int dx, dy;
};
Offset shadowOffset(const DropShadowFilter& f) {
  double rad = f.angle * M_PI / 180.0;
  // The limit keeps the rounded offset well inside int; a distance that is infinite or NaN counts
  // as 0.
  double d = std::isfinite(f.distance) ? std::clamp(f.distance, -4096.0, 4096.0) : 0;
  double c = std::cos(rad), s = std::sin(rad);
  if (!std::isfinite(c) || !std::isfinite(s)) return {0, 0};
  // Distance 4 at 45 degrees is about 2.83 along each axis, which rounds to an offset of (3, 3).
  return {int(std::lround(d * c)), int(std::lround(d * s))};
}

FilterMargin blurMargin(double bx, double by, int quality) {
  // Each pass spreads pixels by one more radius: a blur of 4 at quality 3 needs 2 * 3 = 6 pixels
  // per side.
  int mx = blurRadius(bx) * passes(quality), my = blurRadius(by) * passes(quality);
  return {mx, my, mx, my};
}

}  // namespace

FilterMargin filterMargin(const BitmapFilter& filter) {
  if (auto* b = std::get_if<BlurFilter>(&filter)) return blurMargin(b->blurX, b->blurY, b->quality);
  if (auto* g = std::get_if<GlowFilter>(&filter))
    return g->inner ? FilterMargin{} : blurMargin(g->blurX, g->blurY, g->quality);
  if (auto* d = std::get_if<DropShadowFilter>(&filter)) {
    // Inner results are scaled by the object's own alpha, so nothing appears outside it.
    if (d->inner) return {};
    FilterMargin m = blurMargin(d->blurX, d->blurY, d->quality);
    Offset o = shadowOffset(*d);
    // The offset widens just the side it points to; the opposite side keeps its blur margin. The
    // filter's defaults give a margin of 2 and an offset of (3, 3): left and top 2, right and
    // bottom 5.
    if (o.dx > 0)
      m.right += o.dx;
    else
      m.left -= o.dx;
    if (o.dy > 0)
      m.bottom += o.dy;
    else
      m.top -= o.dy;
    return m;
  }
  return {};
}

void applyFilterToSurface(cairo_surface_t* surface, const BitmapFilter& filter, bool edgeClamp) {
  // Surfaces of another type or format are left untouched without an error, since the code below
  // assumes 32-bit pixels in memory.
  if (!surface || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
      cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE ||
      cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32)
    return;
  Image img = imageOf(surface);
  if (img.w <= 0 || img.h <= 0) return;
  if (auto* b = std::get_if<BlurFilter>(&filter)) {
    blur(img, *b, edgeClamp);
  } else if (auto* m = std::get_if<ColorMatrixFilter>(&filter)) {
    colorMatrix(img, *m);
  } else if (auto* g = std::get_if<GlowFilter>(&filter)) {
    shadow(img, g->color, g->alpha, g->blurX, g->blurY, g->strength, g->quality, g->inner,
           g->knockout, false, 0, 0);
  } else if (auto* d = std::get_if<DropShadowFilter>(&filter)) {
    Offset o = shadowOffset(*d);
    shadow(img, d->color, d->alpha, d->blurX, d->blurY, d->strength, d->quality, d->inner,
           d->knockout, d->hideObject, o.dx, o.dy);
  }
  // Tells cairo that the pixels changed behind its back, so that it drops anything cached from
  // them.
  cairo_surface_mark_dirty(surface);
}

}  // namespace runtime
