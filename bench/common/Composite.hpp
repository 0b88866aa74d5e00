#pragma once
// The yardstick the per-tick benchmarks are measured against: one full-stage cairo OVER
// composite of an ARGB32 surface onto another of the same size. Including it registers
// BM_FullStageOverComposite at the game's stage size (800 x 1280) in that benchmark binary.
#include <benchmark/benchmark.h>
#include <cairo.h>

namespace benchcommon {

inline void fullStageOverComposite(benchmark::State& state, int width, int height) {
  cairo_surface_t* dst = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_surface_t* src = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* fill = cairo_create(src);
  cairo_set_source_rgba(fill, 0.2, 0.4, 0.8, 0.6);
  cairo_paint(fill);
  cairo_destroy(fill);
  cairo_t* cr = cairo_create(dst);
  for (auto _ : state) {
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_set_source_surface(cr, src, 0, 0);
    cairo_paint(cr);
    cairo_surface_flush(dst);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(dst));
  }
  cairo_destroy(cr);
  cairo_surface_destroy(src);
  cairo_surface_destroy(dst);
}

inline void BM_FullStageOverComposite(benchmark::State& state) {
  fullStageOverComposite(state, 800, 1280);
}
BENCHMARK(BM_FullStageOverComposite)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace benchcommon
