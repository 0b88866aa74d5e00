// Frame render of a busy portrait stage, the frame step with its listeners on and off the
// display, and the destructible picture's erase-and-recount.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "runtime/bitmap/BitmapData.hpp"
#include "runtime/display/Bitmap.hpp"
#include "runtime/display/Shape.hpp"
#include "runtime/display/Sprite.hpp"
#include "runtime/display/Stage.hpp"
#include "runtime/render/Renderer.hpp"

using namespace runtime;

namespace {

std::shared_ptr<BitmapData> picture(int w, int h, bool transparent) {
  auto b = std::make_shared<BitmapData>(w, h, transparent, 0xFF000000);
  for (int y = 0; y < h; y += 40)
    for (int x = 0; x < w; x += 40)
      b->fillRect(Rectangle(x, y, 40, 40), 0xFF000000u | std::uint32_t((x * 7 + y * 3) & 0xFFFFFF));
  return b;
}

struct BusyStage {
  Stage stage{800, 1280};
  std::vector<std::shared_ptr<Sprite>> clips;
  BusyStage() {
    stage.addChild(std::make_shared<Bitmap>(picture(800, 1280, false)));
    for (int i = 0; i < 50; ++i) {
      auto s = std::make_shared<Sprite>();
      s->graphics().beginFill(0x3366CC + i * 997, 1);
      s->graphics().drawCircle(0, 0, 20 + i % 10);
      s->graphics().endFill();
      s->graphics().beginFill(0xCC6633, 0.8);
      s->graphics().drawRect(-10, -30, 20, 12);
      s->graphics().endFill();
      s->setX(40 + (i % 10) * 75);
      s->setY(60 + (i / 10) * 240);
      stage.addChild(s);
      clips.push_back(s);
    }
  }
  void tick(int t) {
    // Each clip circles around its home position, so all of them stay on the stage.
    for (std::size_t i = 0; i < clips.size(); ++i) {
      double home_x = 40 + double(i % 10) * 75, home_y = 60 + double(i / 10) * 240;
      clips[i]->setX(home_x + std::sin(t * 0.05 + double(i)) * 30);
      clips[i]->setY(home_y + std::cos(t * 0.05 + double(i)) * 30);
    }
  }
};

void BM_RenderBusyStage(benchmark::State& state) {
  BusyStage scene;
  Renderer renderer;
  int t = 0;
  for (auto _ : state) {
    scene.tick(t++);
    benchmark::DoNotOptimize(renderer.renderStage(scene.stage));
  }
  state.counters["rasterised"] = renderer.stats().rasterised;
  state.counters["reused"] = renderer.stats().reused;
}
BENCHMARK(BM_RenderBusyStage)->Unit(benchmark::kMillisecond);

// The busy stage inside a screen that fades (alpha below 1 draws it through a stage-sized layer).
void BM_RenderFadingScreen(benchmark::State& state) {
  BusyStage scene;
  auto screen = std::make_shared<Sprite>();
  while (scene.stage.numChildren() > 0) screen->addChild(scene.stage.getChildAt(0));
  scene.stage.addChild(screen);
  Renderer renderer;
  int t = 0;
  for (auto _ : state) {
    scene.tick(t);
    screen->setAlpha(0.5 + 0.4 * std::sin(t++ * 0.1));
    benchmark::DoNotOptimize(renderer.renderStage(scene.stage));
  }
}
BENCHMARK(BM_RenderFadingScreen)->Unit(benchmark::kMillisecond);

// The same frame with every vector drawn directly, to show what the raster cache saves.
void BM_RenderBusyStageUncached(benchmark::State& state) {
  BusyStage scene;
  Renderer renderer(false);
  int t = 0;
  for (auto _ : state) {
    scene.tick(t++);
    benchmark::DoNotOptimize(renderer.renderStage(scene.stage));
  }
}
BENCHMARK(BM_RenderBusyStageUncached)->Unit(benchmark::kMillisecond);

std::shared_ptr<Shape> eraser(double diameter) {
  auto s = std::make_shared<Shape>();
  s->graphics().beginFill(0xFFFFFF, 1);
  s->graphics().drawEllipse(0, 0, diameter, diameter);
  s->graphics().endFill();
  return s;
}

// One explosion: erase a disc of diameter 100 and keep the opaque count current by recounting
// only the disc's box.
void BM_EraseDiscAndRecountBox(benchmark::State& state) {
  auto pic = picture(800, 1020, true);
  auto disc = eraser(100);
  std::int64_t opaque = pic->countOpaque();
  int i = 0;
  for (auto _ : state) {
    double cx = 50 + (i * 137) % 700, cy = 50 + (i * 251) % 920;
    ++i;
    Rectangle box(cx - 51, cy - 51, 102, 102);
    std::int64_t before = pic->countOpaque(box);
    Matrix at(1, 0, 0, 1, cx - 50, cy - 50);
    pic->draw(*disc, &at, nullptr, BlendMode::ERASE, nullptr, true);
    opaque += pic->countOpaque(box) - before;
    benchmark::DoNotOptimize(opaque);
  }
}
BENCHMARK(BM_EraseDiscAndRecountBox)->Unit(benchmark::kMicrosecond);

// The bitmap-level primitive alone (no display object), for comparison.
void BM_EraseDiscPrimitive(benchmark::State& state) {
  auto pic = picture(800, 1020, true);
  int i = 0;
  for (auto _ : state) {
    double cx = 50 + (i * 137) % 700, cy = 50 + (i * 251) % 920;
    ++i;
    pic->drawWith(
        [&](cairo_t* cr) {
          cairo_arc(cr, cx, cy, 50, 0, 2 * M_PI);
          cairo_fill(cr);
        },
        BlendMode::ERASE);
    benchmark::DoNotOptimize(pic->revision());
  }
}
BENCHMARK(BM_EraseDiscPrimitive)->Unit(benchmark::kMicrosecond);

// The same with a full recount, for comparison.
void BM_EraseDiscAndRecountAll(benchmark::State& state) {
  auto pic = picture(800, 1020, true);
  auto disc = eraser(100);
  int i = 0;
  for (auto _ : state) {
    double cx = 50 + (i * 137) % 700, cy = 50 + (i * 251) % 920;
    ++i;
    Matrix at(1, 0, 0, 1, cx - 50, cy - 50);
    pic->draw(*disc, &at, nullptr, BlendMode::ERASE, nullptr, true);
    benchmark::DoNotOptimize(pic->countOpaque());
  }
}
BENCHMARK(BM_EraseDiscAndRecountAll)->Unit(benchmark::kMicrosecond);

}  // namespace

// One frame step: 1000 objects in the tree, a tenth of them listening, and `range(0)` listening
// objects off the display (pooled copies).
static void BM_EnterFrameWithListeners(benchmark::State& state) {
  auto stage = std::make_shared<Stage>(480, 800);
  std::vector<std::shared_ptr<Sprite>> pool;
  long heard = 0;
  for (int i = 0; i < 1000; ++i) {
    auto s = std::make_shared<Sprite>();
    if (i % 10 == 0) s->addEventListener(Event::ENTER_FRAME, [&heard](Event&) { ++heard; });
    stage->addChild(s);
  }
  for (int i = 0; i < state.range(0); ++i) {
    auto s = std::make_shared<Sprite>();
    s->addEventListener(Event::ENTER_FRAME, [&heard](Event&) { ++heard; });
    pool.push_back(s);
  }
  for (auto _ : state) stage->enterFrame();
  benchmark::DoNotOptimize(heard);
}
BENCHMARK(BM_EnterFrameWithListeners)->Arg(0)->Arg(500)->Unit(benchmark::kMicrosecond);

// The same tree when one object joins and leaves it every frame: the stage's lists of clips and
// listeners are made again each time.
static void BM_EnterFrameWhileTheTreeChanges(benchmark::State& state) {
  auto stage = std::make_shared<Stage>(480, 800);
  long heard = 0;
  for (int i = 0; i < 1000; ++i) {
    auto s = std::make_shared<Sprite>();
    if (i % 10 == 0) s->addEventListener(Event::ENTER_FRAME, [&heard](Event&) { ++heard; });
    stage->addChild(s);
  }
  auto visitor = std::make_shared<Sprite>();
  bool in = false;
  for (auto _ : state) {
    if (in)
      stage->removeChild(visitor.get());
    else
      stage->addChild(visitor);
    in = !in;
    stage->enterFrame();
  }
  benchmark::DoNotOptimize(heard);
}
BENCHMARK(BM_EnterFrameWhileTheTreeChanges)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
