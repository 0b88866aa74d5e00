// Drawing the most dashed art the reader lets through, at the largest raster it is drawn at:
// the dash bound is only worth its cap if that stays well under a second.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <string>

#include "runtime/assets/SvgArt.hpp"
#include "runtime/bitmap/BitmapData.hpp"
#include "runtime/render/CairoPaintContext.hpp"

using runtime::SvgArt;

namespace {

// A 4096-unit square crossed back and forth by one dashed path of `length` units (dash array
// "`period`/2 `period`/2"), `width` wide.
std::string dashedArt(double length, double period, double width) {
  std::string d = "M0 0";
  const int rows = int(length / 4096) + 1;
  double x = 0, drawn = 0;
  for (int i = 1; drawn + 4096 <= length; ++i) {
    x = 4096 - x;
    d += " L" + std::to_string(x) + " " + std::to_string(4096.0 * i / rows);
    drawn += 4096;
  }
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4096\" height=\"4096\"><path d=\"" + d +
         "\" fill=\"none\" stroke=\"#000\" stroke-width=\"" + std::to_string(width) +
         "\" stroke-dasharray=\"" + std::to_string(period / 2) + " " + std::to_string(period / 2) +
         "\"/></svg>";
}

// Args: stroke width. The path is as long as the cap lets it be (97% of it) at that width.
void BM_DrawMostDashedArt(benchmark::State& state) {
  const double width = double(state.range(0));
  const double period = width < 50 ? 2 : 100;
  const double length = 0.97 * double(SvgArt::MAX_DASHES) / width * period;
  const std::string svg = dashedArt(length, period, width);
  runtime::BitmapData target(4096, 4096, true, 0);
  for (auto _ : state) {
    SvgArt art(svg);  // a fresh raster each time
    cairo_t* cr = cairo_create(target.surface());
    {
      runtime::CairoPaintContext ctx(cr);
      art.paint(ctx);
    }
    cairo_destroy(cr);
  }
}
BENCHMARK(BM_DrawMostDashedArt)->Arg(1)->Arg(50)->Arg(400)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
