// One busy level tick on the game's own pack at the full stage size: the level flow and every
// game object updated (20 bombs and mines in flight testing the picture each tick, 3 explosions
// playing), the stage's frame step, and the whole stage rendered with the picture and the HUD.
// Beside it, one full-stage cairo OVER composite of the same size, the yardstick the tick is
// measured against; and the tick drawn at a smaller and a larger output, each beside a composite
// of its output's size.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/Composite.hpp"
#include "game/project/Destructible.hpp"
#include "game/project/GameClasses.hpp"
#include "game/project/Launcher.hpp"
#include "game/project/Screen_Game.hpp"
#include "game/project/behavior/Behavior_Mine.hpp"
#include "game/symbols/SymbolClasses.hpp"
#include "plox/Plox.hpp"
#include "plox/Services.hpp"
#include "plox/game/GameLogic.hpp"
#include "plox/game/GameObject.hpp"
#include "plox/game/Level.hpp"
#include "plox/game/LevelEditor.hpp"
#include "plox/screen/GameScreen.hpp"
#include "plox/system/Cursor.hpp"
#include "plox/system/Data.hpp"
#include "plox/system/Motor.hpp"
#include "plox/system/Sounds.hpp"
#include "runtime/assets/AssetLibrary.hpp"
#include "runtime/core/Clock.hpp"
#include "runtime/core/Node.hpp"
#include "runtime/core/Trace.hpp"
#include "runtime/display/Stage.hpp"
#include "runtime/io/SharedObject.hpp"
#include "runtime/render/Renderer.hpp"
#include "runtime/sound/SoundMixer.hpp"

namespace {

constexpr int STAGE_W = 800;
constexpr int STAGE_H = 1280;
constexpr int BOMBS = 20;
constexpr int EXPLOSIONS = 3;

struct BusyLevel {
  std::shared_ptr<runtime::ManualClock> clock = std::make_shared<runtime::ManualClock>(1000);
  std::shared_ptr<runtime::Clock> previousClock;
  runtime::ClassRegistry registry;
  runtime::AssetLibraryPtr lib;
  runtime::StagePtr stage;
  std::shared_ptr<plox::Plox> root;
  std::vector<std::shared_ptr<plox::GameObject>> bombs;
  std::vector<std::weak_ptr<plox::GameObject>> explosions;
  std::string dir = std::filesystem::temp_directory_path() / "bench-game-tick";
  int n = 0;

  BusyLevel() {
    runtime::setTraceSink([](std::string_view) {});
    previousClock = runtime::setProgramClock(clock);
    plox::resetServices();
    std::filesystem::create_directories(dir);
    runtime::SharedObject::setStorageDirectory(dir);
    plox::Data::init();
    stage = std::make_shared<runtime::Stage>(STAGE_W, STAGE_H);
    plox::Plox::stage = stage;
    root = std::make_shared<plox::Plox>();
    stage->addChild(root);
    plox::Plox::root = root;
    plox::Cursor::init();
    plox::Sounds::init();
    plox::GameScreen::initManager();
    plox::LevelEditor::isEnabled = false;
    symbols::registerClasses(registry);
    project::registerBehaviors();
    plox::GameScreen::registerClass<project::Screen_Game>("Screen_Game");
    lib = runtime::AssetLibrary::openFolder(PLOX_SOURCE_DIR "/assets", &registry, true);
    lib->registerSymbols(registry);
    lib->registerSounds();
    auto pack = lib->createRoot();
    root->addChild(pack);
    plox::GameScreen::scan(pack);
    plox::Level::setLevel(0, false);
    plox::GameScreen::show("Screen_Game");
    // The get-ready message, then the level runs.
    for (int i = 0; i < 600 && !plox::GameLogic::isPlaying; ++i) tick();
    // The launcher's bomb stays put; the flying ones are ours.
    for (int i = 0; i < BOMBS; ++i) bombs.push_back(launch(i));
  }

  ~BusyLevel() {
    bombs.clear();
    plox::resetServices();
    runtime::setProgramClock(previousClock);
    runtime::SharedObject::resetForTests();
    runtime::SharedObject::setStorageDirectory("");
    std::filesystem::remove_all(dir);
  }

  // A bomb or mine flying to and fro across the lower field, under the picture, so it tests the
  // picture every tick and never uses it up.
  std::shared_ptr<plox::GameObject> launch(int i) {
    auto bomb = plox::GameObject::spawn(i % 2 ? "mini" : "basic");
    auto mine = std::dynamic_pointer_cast<project::Behavior_Mine>(bomb->behavior);
    mine->mode = "float";
    double y = 760 + (i % 10) * 24;
    mine->verlet.x = 30 + i * 36;
    mine->verlet.y = y;
    mine->verlet.setVelocity(i % 2 ? 7 : -7, 0);
    return bomb;
  }

  void keepExplosions() {
    std::erase_if(explosions, [](const auto& e) { return e.expired(); });
    while (explosions.size() < EXPLOSIONS) {
      runtime::Value at = runtime::Value::node();
      at.asNode()->set("x", runtime::Value(200.0 + 200 * static_cast<double>(explosions.size())));
      at.asNode()->set("y", runtime::Value(400.0));
      at.asNode()->set("radius", runtime::Value(100.0));
      explosions.push_back(plox::GameObject::spawn("explosion", at));
    }
  }

  void tick() {
    clock->advance(1000.0 / 60);
    plox::Motor::tick();
    stage->enterFrame();
  }
};

void BM_BusyLevelTick(benchmark::State& state) {
  BusyLevel level;
  runtime::Renderer renderer;
  for (auto _ : state) {
    level.keepExplosions();
    level.tick();
    benchmark::DoNotOptimize(renderer.renderStage(*level.stage));
  }
  double flying = 0;
  for (const auto& bomb : level.bombs) {
    auto mine = std::dynamic_pointer_cast<project::Behavior_Mine>(bomb->behavior);
    if (mine && mine->mode == "float") ++flying;
  }
  state.counters["flying"] = flying;
  state.counters["explosions"] = static_cast<double>(level.explosions.size());
  state.counters["percent"] = project::Destructible::percentDestroyed;
}
BENCHMARK(BM_BusyLevelTick)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The same tick drawn at a window's own pixels: the argument is the output scale in percent (76:
// a laptop's window of about 608 x 973, 150: a 4K screen's full-screen view of 1200 x 1920).
// The second argument, when 1, cuts a 100 x 100 hole in the picture every tick, as if a bomb hit
// it each time (a hit erases the picture once; the blasts playing after it do not).
void BM_BusyLevelTickAtScale(benchmark::State& state) {
  BusyLevel level;
  runtime::Renderer renderer;
  const double scale = static_cast<double>(state.range(0)) / 100;
  const bool erasing = state.range(1) != 0;
  renderer.setOutputScale({scale, scale});
  const auto picture =
      project::Destructible::bitmap ? project::Destructible::bitmap->bitmapData() : nullptr;
  if (erasing && !picture) state.SkipWithError("the level has no picture");
  int hole = 0;
  for (auto _ : state) {
    level.keepExplosions();
    level.tick();
    if (erasing && picture) {
      const int x = (hole * 37) % std::max(1, picture->width() - 100);
      const int y = (hole * 53) % std::max(1, picture->height() - 100);
      picture->fillRect({double(x), double(y), 100, 100}, 0);
      ++hole;
    }
    benchmark::DoNotOptimize(renderer.renderStage(*level.stage));
  }
  state.counters["width"] = renderer.pixels().width;
  state.counters["height"] = renderer.pixels().height;
}
BENCHMARK(BM_BusyLevelTickAtScale)
    ->Args({76, 0})
    ->Args({150, 0})
    ->Args({76, 1})
    ->Args({150, 1})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// Its yardstick: one OVER composite of the output's size at that scale.
void BM_OutputOverComposite(benchmark::State& state) {
  int w = 0, h = 0;
  runtime::Renderer::outputSize(
      STAGE_W, STAGE_H,
      {static_cast<double>(state.range(0)) / 100, static_cast<double>(state.range(0)) / 100}, w, h);
  benchcommon::fullStageOverComposite(state, w, h);
}
BENCHMARK(BM_OutputOverComposite)
    ->Arg(76)
    ->Arg(150)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
