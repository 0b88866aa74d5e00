// An explosion's pixel work on the level's picture (800 x 1020): erase a disc of diameter 100,
// then count the opaque pixels. The kit's erase keeps the count current as it goes (the erase
// tells how many pixels it cleared); beside it, the general path: a cairo_arc disc drawn with
// the erase blend, then a full recount.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cstdint>
#include <memory>
#include <numbers>
#include <vector>

#include "plox/system/util/BitmapDataUtil.hpp"
#include "runtime/bitmap/BitmapData.hpp"
#include "runtime/bitmap/DiscErase.hpp"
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

// Hands out the sites in turn; after each round the picture is made whole again, untimed, and
// `restored` runs (also untimed) so a benchmark can count the fresh picture.
class Rounds {
 public:
  explicit Rounds(runtime::BitmapData& data) : data_(data), original_(data.clone()), at_(sites()) {}

  template <typename Restored>
  runtime::Point next(benchmark::State& state, Restored restored) {
    if (i_ == at_.size()) {
      state.PauseTiming();
      data_.copyPixels(*original_, original_->rect(), runtime::Point(0, 0));
      restored();
      i_ = 0;
      state.ResumeTiming();
    }
    return at_[i_++];
  }
  runtime::Point next(benchmark::State& state) {
    return next(state, [] {});
  }

 private:
  runtime::BitmapData& data_;
  std::shared_ptr<runtime::BitmapData> original_;
  std::vector<runtime::Point> at_;
  std::size_t i_ = 0;
};

void BM_KitEraseAndCount(benchmark::State& state) {
  auto data = picture();
  runtime::Bitmap display(data);
  Rounds rounds(*data);
  const auto count = [&] { benchmark::DoNotOptimize(plox::BitmapDataUtil::getPixelCount(*data)); };
  count();
  for (auto _ : state) {
    plox::BitmapDataUtil::erase(display, rounds.next(state, count), DISC);
    count();
  }
}
BENCHMARK(BM_KitEraseAndCount);

// The baseline: the general draw of the disc with the erase blend, then a full recount.
void BM_CairoArcEraseAndFullCount(benchmark::State& state) {
  auto data = picture();
  Rounds rounds(*data);
  for (auto _ : state) {
    const runtime::Point c = rounds.next(state);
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

// The erase alone at the diameter given: small and large explosions besides the game's 100.
void BM_EraseDisc(benchmark::State& state) {
  auto data = picture();
  Rounds rounds(*data);
  const auto diameter = static_cast<double>(state.range(0));
  for (auto _ : state) {
    const runtime::Point c = rounds.next(state);
    benchmark::DoNotOptimize(runtime::eraseDisc(*data, c.x, c.y, diameter));
  }
}
BENCHMARK(BM_EraseDisc)->Arg(20)->Arg(100)->Arg(400);

}  // namespace

BENCHMARK_MAIN();
