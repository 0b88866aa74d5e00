// An explosion's pixel work on the level's picture (800 x 1020): erase a disc of diameter 100,
// then count the opaque pixels. The kit's erase keeps the count current as it goes; beside it,
// the general path: a cairo_arc disc drawn with the erase blend, then a full recount.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cstdint>
#include <memory>
#include <numbers>
#include <vector>

#include "plox/system/util/BitmapDataUtil.hpp"
#include "runtime/bitmap/BitmapData.hpp"
#include "runtime/bitmap/Geometry.hpp"
#include "runtime/display/Bitmap.hpp"

namespace {

constexpr int W = 800, H = 1020, DISC = 100;

std::shared_ptr<runtime::BitmapData> picture() {
  auto b = std::make_shared<runtime::BitmapData>(W, H, true, 0);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      b->setPixel32(x, y, 0xFF000000u | static_cast<std::uint32_t>((x ^ y) & 0xFFFF) << 4);
  return b;
}

// Explosion sites spread over the picture, at fractional positions.
std::vector<runtime::Point> sites() {
  std::vector<runtime::Point> out;
  std::uint32_t s = 12345;
  for (int i = 0; i < 256; ++i) {
    s = s * 1664525u + 1013904223u;
    const double x = (s >> 8) % (W * 16) / 16.0;
    s = s * 1664525u + 1013904223u;
    const double y = (s >> 8) % (H * 16) / 16.0;
    out.emplace_back(x, y);
  }
  return out;
}

void BM_KitEraseAndCount(benchmark::State& state) {
  const auto original = picture();
  auto data = original->clone();
  runtime::Bitmap display(data);
  const auto at = sites();
  std::size_t i = 0;
  benchmark::DoNotOptimize(plox::BitmapDataUtil::getPixelCount(*data));
  for (auto _ : state) {
    if (i == at.size()) {
      state.PauseTiming();
      data->copyPixels(*original, original->rect(), runtime::Point(0, 0));
      benchmark::DoNotOptimize(plox::BitmapDataUtil::getPixelCount(*data));
      i = 0;
      state.ResumeTiming();
    }
    plox::BitmapDataUtil::erase(display, at[i++], DISC);
    benchmark::DoNotOptimize(plox::BitmapDataUtil::getPixelCount(*data));
  }
}
BENCHMARK(BM_KitEraseAndCount);

void BM_CairoArcEraseAndFullCount(benchmark::State& state) {
  const auto original = picture();
  auto data = original->clone();
  const auto at = sites();
  std::size_t i = 0;
  for (auto _ : state) {
    if (i == at.size()) {
      state.PauseTiming();
      data->copyPixels(*original, original->rect(), runtime::Point(0, 0));
      i = 0;
      state.ResumeTiming();
    }
    const runtime::Point c = at[i++];
    data->drawWith(
        [&](cairo_t* cr) {
          cairo_set_source_rgba(cr, 1, 1, 1, 1);
          cairo_arc(cr, c.x, c.y, DISC / 2.0, 0, 2 * std::numbers::pi);
          cairo_fill(cr);
        },
        runtime::BlendMode::ERASE);
    benchmark::DoNotOptimize(data->countOpaque(1));
  }
}
BENCHMARK(BM_CairoArcEraseAndFullCount);

}  // namespace

BENCHMARK_MAIN();
