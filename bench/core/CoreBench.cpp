// Hot paths of the core: number text, node lookups, registry walks, tween steps.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "runtime/core/Clock.hpp"
#include "runtime/core/Fn.hpp"
#include "runtime/core/Value.hpp"
#include "runtime/tween/TweenEngine.hpp"
#include "runtime/tween/TweenHolder.hpp"

using namespace runtime;

static void BM_NumberToString(benchmark::State& state) {
  double d = 0.1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(numberToString(d));
    // The step gives each pass a different number to format: 0.1, then 1.47, then 2.84.
    d += 1.37;
  }
}
BENCHMARK(BM_NumberToString);

static void BM_StringToNumber(benchmark::State& state) {
  // Plain, padded, exponent, hex, trailing letters and a word take turns; the 6 in the loop must
  // match this array's length.
  const std::string texts[] = {"60", " 12.5 ", "1e-7", "0x1A", "12px", "true"};
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(valueFromString(texts[i++ % 6]));
}
BENCHMARK(BM_StringToNumber);

static void BM_NodeLookup(benchmark::State& state) {
  Value rec = Value::node();
  std::vector<std::string> names;
  for (int i = 0; i < 32; ++i) {
    names.push_back("member" + std::to_string(i));
    rec.set(names.back(), Value(i));
  }
  std::size_t i = 0;
  // The keys were built beforehand, so the timed loop creates no key strings; the index wraps
  // after 32.
  for (auto _ : state) benchmark::DoNotOptimize(rec[names[i++ % names.size()]].asNumber());
}
BENCHMARK(BM_NodeLookup);

static void BM_RegistryWalk(benchmark::State& state) {
  FnRegistry<void()> r;
  long sum = 0;
  // The listeners hold sum by reference, so it must outlive the calls; with 16 of them, one pass
  // adds 16.
  for (int i = 0; i < state.range(0); ++i) r.add([&sum] { ++sum; });
  for (auto _ : state) r.call();
  benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_RegistryWalk)->Arg(16)->Arg(256);

// One engine update with N running tweens of two properties each.
static void BM_TweenUpdate(benchmark::State& state) {
  auto clock = std::make_shared<ManualClock>();
  auto previous = setProgramClock(clock);
  std::vector<std::shared_ptr<TweenHolder>> holders;
  for (int i = 0; i < state.range(0); ++i) {
    holders.push_back(TweenHolder::make());
    TweenVars v;
    v.set("x", 100).set("y", 50);
    // The huge duration keeps the tweens running, so updates keep finding work.
    TweenEngine::to(holders.back(), 1e9, v);
  }
  for (auto _ : state) {
    clock->advance(16);
    TweenEngine::update();
  }
  // Tweens and program clock are shared beyond this function: without this cleanup, the run with
  // 1000 would also carry the 100 from before.
  TweenEngine::killAll();
  setProgramClock(previous);
}
BENCHMARK(BM_TweenUpdate)->Arg(100)->Arg(1000);

BENCHMARK_MAIN();
