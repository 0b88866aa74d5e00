// One busy level tick on the game's own pack at the full stage size: the level flow and every
// game object updated (20 bombs and mines in flight testing the picture each tick, 3 explosions
// playing), the stage's frame step, and the whole stage rendered with the picture and the HUD.
// Beside it, one full-stage cairo OVER composite of the same size, the yardstick the tick is
// measured against.
#include <benchmark/benchmark.h>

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

}  // namespace

BENCHMARK_MAIN();
