#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/bitmap/BitmapData.hpp"
#include "runtime/bitmap/DiscErase.hpp"

namespace {

using runtime::BitmapData;

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

struct Disc {
  double cx, cy, d;
};

std::string describe(const Disc& c) {
  std::ostringstream s;
  s.precision(17);
  s << "disc at " << c.cx << "," << c.cy << " of diameter " << c.d;
  return s.str();
}

// The part of the pixel square [px, px + 1] x [py, py + 1] inside the disc, by integrating the
// chord's length in the pixel across it with the midpoint rule on a fine grid. The chord's length
// bends where the circle crosses the pixel's top or bottom, and is nearly a step there where the
// rim is steep, so the grid is laid out afresh between those places. Squares wholly inside or
// outside are known without it (a disc is convex).
double referenceCoverage(const Disc& c, int px, int py) {
  const double r = c.d / 2;
  const double x0 = px - c.cx, x1 = x0 + 1, y0 = py - c.cy, y1 = y0 + 1;
  const double nx = std::clamp(0.0, x0, x1), ny = std::clamp(0.0, y0, y1);
  if (nx * nx + ny * ny >= r * r) return 0;
  const double fx = std::max(std::abs(x0), std::abs(x1)), fy = std::max(std::abs(y0), std::abs(y1));
  if (fx * fx + fy * fy <= r * r) return 1;
  std::vector<double> cuts = {x0, x1};
  for (const double y : {y0, y1})
    if (std::abs(y) < r)
      for (const double side : {-1.0, 1.0})
        cuts.push_back(side * std::sqrt((r - std::abs(y)) * (r + std::abs(y))));
  std::sort(cuts.begin(), cuts.end());
  constexpr int STEPS = 2048;
  double area = 0;
  for (std::size_t k = 0; k + 1 < cuts.size(); ++k) {
    const double a = std::max(cuts[k], x0), b = std::min(cuts[k + 1], x1);
    if (b <= a) continue;
    double sum = 0;
    for (int i = 0; i < STEPS; ++i) {
      const double x = a + (b - a) * (i + 0.5) / STEPS;
      const double s = (r - std::abs(x)) * (r + std::abs(x));
      if (s <= 0) continue;
      const double half = std::sqrt(s);
      sum += std::max(0.0, std::min(y1, half) - std::max(y0, -half));
    }
    area += sum * (b - a) / STEPS;
  }
  return area;
}

// A picture with texture: colours and alphas vary across all levels; some pixels are already
// transparent and some hold the lowest alphas, which a light touch clears.
std::unique_ptr<BitmapData> texture(int w, int h) {
  auto b = std::make_unique<BitmapData>(w, h, true, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int k = (x * 7 + y * 13) % 23;
      const std::uint32_t a = k == 0 ? 0 : k == 1 ? 1 : k == 2 ? 2 : (x * 3 + y * 5) % 256;
      b->setPixel32(x, y,
                    a << 24 | static_cast<std::uint32_t>((x * 5 + y) % 256) << 16 |
                        static_cast<std::uint32_t>((y * 3 + x) % 256) << 8 | 0xC0);
    }
  return b;
}

// The premultiplied pixel as stored.
std::uint32_t raw(const BitmapData& b, int x, int y) {
  cairo_surface_t* s = b.surface();
  const auto* data = cairo_image_surface_get_data(s);
  return reinterpret_cast<const std::uint32_t*>(data + y * cairo_image_surface_get_stride(s))[x];
}

}  // namespace

std::vector<std::uint32_t> pixelsOf(const BitmapData& b) {
  std::vector<std::uint32_t> out;
  for (int y = 0; y < b.height(); ++y)
    for (int x = 0; x < b.width(); ++x) out.push_back(raw(b, x, y));
  return out;
}

constexpr int W = 40, H = 30;

TEST(DiscErase, CountIsWhatAFullRecountFinds) {
  const Disc discs[] = {
      // Below one pixel: inside one pixel, on the corner of four, on the bitmap's corner.
      {10.5, 10.5, 0.3},
      {10, 10, 0.3},
      {7.25, 3.75, 0.05},
      {0, 0, 0.5},
      // Centres off the pixel grid.
      {12.3, 17.8, 7.1},
      {20.5, 15.5, 1},
      {19.999, 15.001, 12},
      {31.7, 8.2, 2.2},
      // On the edges and corners, partly off, and off with the box still touching a pixel.
      {0, 15, 10},
      {40, 15, 9},
      {20, 0, 13},
      {20, 30, 13},
      {0, 0, 20},
      {40, 30, 17.5},
      {40, 0, 3},
      {-3, 15, 10},
      {43.5, -2, 12},
      {-2, -2, 5},
      {-20, 15, 10},
      {20, 60, 20},
      // Huge: rims that cross it, also past the largest radius computed; then discs over all
      // of it.
      {-1e6 + 20.3, 15, 2e6},
      {20.3, 5e14 + 15.5, 1e15},
      {1e300, 15, 2e300},
      {-1e308, 15, 1.79e308},
      {20, 15, 1e4},
      {20, 15, 1e300}};
  for (const bool transparent : {true, false}) {
    SCOPED_TRACE(transparent ? "textured" : "opaque");
    auto b = transparent ? texture(W, H) : std::make_unique<BitmapData>(W, H, false, 0xFF336699);
    // One after the other, so later discs also fall on pixels earlier ones made (partly) clear.
    for (const Disc& c : discs) {
      const std::int64_t before = b->countOpaque(1);
      const std::int64_t cleared = runtime::eraseDisc(*b, c.cx, c.cy, c.d);
      EXPECT_EQ(cleared, before - b->countOpaque(1)) << describe(c);
    }
    EXPECT_EQ(b->countOpaque(1), 0);  // the bitmap-sized discs cleared it
  }
}

TEST(DiscErase, InputsThatAreNotADiscChangeNothing) {
  const Disc discs[] = {{NaN, 5, 5},  {5, NaN, 5},  {5, 5, NaN},  {INF, 5, 5},
                        {5, -INF, 5}, {-INF, 5, 5}, {5, 5, INF},  {5, 5, -3},
                        {5, 5, 0},    {5, 5, -0.0}, {5, 5, -INF}, {NaN, NaN, NaN}};
  auto b = texture(W, H);
  const auto pixels = pixelsOf(*b);
  const auto revision = b->revision();
  for (const Disc& c : discs) {
    EXPECT_EQ(runtime::eraseDisc(*b, c.cx, c.cy, c.d), 0) << describe(c);
    EXPECT_EQ(b->revision(), revision) << describe(c);
    EXPECT_TRUE(pixelsOf(*b) == pixels) << describe(c);
  }
}

// Every channel of every pixel keeps (1 - the exact coverage) of itself, to within the rounding
// of the coverage to 1/255 (half a level on white) and of the result (one level in all).
TEST(DiscErase, PixelsKeepWhatTheExactDiscLeaves) {
  const Disc discs[] = {{10.5, 10.5, 0.3}, {10, 10, 0.3},    {6.1, 22.9, 0.9},
                        {20.5, 15.5, 1},   {31.7, 8.2, 2.2}, {25.37, 9.61, 5.3},
                        {12.3, 17.8, 7.1}, {8.8, 8.3, 8.6},  {19.999, 15.001, 12},
                        {20, 15, 25.4},    {0.2, 29.6, 9.9}, {40, 0, 3},
                        {-3, 15, 10},      {43.5, -2, 12},   {-1e6 + 20.3, 15.5, 2e6}};
  for (const bool white : {true, false}) {
    const double tolerance = white ? 0.51 : 1.01;
    for (const Disc& c : discs) {
      SCOPED_TRACE(describe(c) + (white ? " on white" : " on texture"));
      auto b = white ? std::make_unique<BitmapData>(W, H, false, 0xFFFFFFFF) : texture(W, H);
      const auto before = pixelsOf(*b);
      runtime::eraseDisc(*b, c.cx, c.cy, c.d);
      int misses = 0;
      for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
          const double keep = 1 - referenceCoverage(c, x, y);
          const std::uint32_t was = before[static_cast<std::size_t>(y * W + x)];
          const std::uint32_t now = raw(*b, x, y);
          for (int shift = 0; shift < 32; shift += 8) {
            const double expected = ((was >> shift) & 255) * keep;
            const double got = (now >> shift) & 255;
            if (std::abs(got - expected) > tolerance && misses++ < 5)
              ADD_FAILURE() << "pixel " << x << "," << y << " byte " << shift / 8 << ": " << got
                            << " where the exact disc leaves " << expected;
          }
        }
    }
  }
}

// Past the largest radius computed the rim is its tangent's line to far below a level: a disc
// reaching into the bitmap from far away cuts it straight.
TEST(DiscErase, AHugeDiscCutsStraight) {
  struct Case {
    Disc disc;
    bool rows;    // the rim runs along a row (else along a column)
    double rim;   // where it crosses
    bool before;  // the disc lies before the rim (left or above)
  } cases[] = {{{20.3, 5e14 + 15.5, 1e15}, true, 15.5, false},
               {{-5e14 + 20.25, 7, 1e15}, false, 20.25, true},
               {{20, -3e13 + 4.75, 6e13}, true, 4.75, true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(describe(k.disc));
    BitmapData b(W, H, false, 0xFFFFFFFF);
    runtime::eraseDisc(b, k.disc.cx, k.disc.cy, k.disc.d);
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        const double at = k.rows ? y : x;
        const double inside = std::clamp(k.before ? k.rim - at : at + 1 - k.rim, 0.0, 1.0);
        EXPECT_NEAR(raw(b, x, y) >> 24, 255 * (1 - inside), 1.01) << x << "," << y;
      }
  }
}

// The alpha the disc takes from an opaque bitmap adds up to its area: each pixel is off by at most
// half a level, and only the pixels the rim crosses can be off.
TEST(DiscErase, ErasedAlphaAddsUpToTheArea) {
  const Disc discs[] = {{20.5, 15.5, 0.6},   {10.3, 12.7, 1.9},   {20.21, 14.87, 9.3},
                        {64.5, 64.5, 101.7}, {65.1, 64.9, 120.5}, {64, 64, 128}};
  for (const Disc& c : discs) {
    BitmapData b(130, 130, false, 0xFFFFFFFF);
    runtime::eraseDisc(b, c.cx, c.cy, c.d);
    double erased = 0;
    int rim = 0;
    for (int y = 0; y < b.height(); ++y)
      for (int x = 0; x < b.width(); ++x) {
        const std::uint32_t a = raw(b, x, y) >> 24;
        erased += (255 - a) / 255.0;
        rim += a != 0 && a != 255;
      }
    const double area = std::numbers::pi * c.d * c.d / 4;
    EXPECT_NEAR(erased, area, rim * 0.5 / 255 + 1e-9) << describe(c);
  }
}
