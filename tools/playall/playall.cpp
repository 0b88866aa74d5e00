// Plays every level of the game headless, the real program on the real asset pack, with a
// simple greedy aim: before each shot it follows rays from the launcher's centre at half-degree
// steps, bouncing off the walls as a bomb does, finds where each first meets the picture, counts
// the picture's pixels that an explosion there would erase, and pulls the handle fully in the
// direction of the best one. It starts each level as the level-select screen does, once the title
// screen is up, and reads the result when the level flow shows the result screen. Prints one line
// per level and exits 1 when a level fails to reach 80%.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <numbers>
#include <string>
#include <vector>

#include "app/AppClasses.hpp"
#include "app/CommandLine.hpp"
#include "app/Shell.hpp"
#include "game/project/Destructible.hpp"
#include "game/project/GameClasses.hpp"
#include "game/project/Launcher.hpp"
#include "game/project/Screen_Splash.hpp"
#include "game/project/Standalone.hpp"
#include "game/project/behavior/Behavior_Mine.hpp"
#include "plox/game/GameLogic.hpp"
#include "plox/game/Level.hpp"
#include "plox/screen/GameScreen.hpp"
#include "plox/system/Data.hpp"
#include "runtime/assets/ClassRegistry.hpp"
#include "runtime/bitmap/BitmapData.hpp"
#include "runtime/core/Event.hpp"
#include "runtime/core/Trace.hpp"
#include "runtime/display/Stage.hpp"
#include "runtime/services/NativeApplication.hpp"

extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }

namespace {

using plox::GameScreen;
using project::Behavior_Mine;
using project::Destructible;
using project::Launcher;

constexpr int LEVELS = 24;
constexpr int PASS = 80;
// About the half-width of a bomb's hit shape.
constexpr double BOMB_RADIUS = 20;
// A level that has not ended after this many ticks counts as stalled.
constexpr long LEVEL_TICK_LIMIT = 60L * 60 * 10;

struct Result {
  int level = 0;
  std::string name;
  int shots = 0;
  int percent = 0;
  std::string outcome;
};

std::string currentScreen() {
  auto it = GameScreen::layers.find("Screen");
  if (it == GameScreen::layers.end() || !it->second->current) return "";
  return it->second->current->name;
}

class Bot {
 public:
  explicit Bot(runtime::Stage& stage, int first, int last)
      : stage_(stage), level_(first), last_(last) {}

  void tick() {
    ++ticks_;
    switch (state_) {
      case State::WAIT_TITLE:
        if (currentScreen() == "Screen_Splash") wait(30, State::START);
        break;
      case State::WAITING:
        if (--waitTicks_ <= 0) state_ = next_;
        break;
      case State::START:
        startLevel();
        break;
      case State::PLAYING:
        play();
        break;
      case State::PULL:
        stage_.pointerMove(pull_.x, pull_.y);
        state_ = State::RELEASE;
        break;
      case State::RELEASE:
        stage_.pointerUp(pull_.x, pull_.y);
        ++result_.shots;
        state_ = State::PLAYING;
        break;
      case State::DONE:
        break;
    }
  }

  const std::vector<Result>& results() const { return results_; }

 private:
  enum class State { WAIT_TITLE, WAITING, START, PLAYING, PULL, RELEASE, DONE };

  void wait(int ticks, State next) {
    waitTicks_ = ticks;
    next_ = next;
    state_ = State::WAITING;
  }

  void startLevel() {
    result_ = Result{};
    result_.level = level_ + 1;
    const runtime::Value& names = plox::Data::config["messages"]["levelnames"];
    result_.name = names[static_cast<std::size_t>(level_)].toString();
    // What the level-select screen does when a level is chosen.
    project::Screen_Splash::AT_SPLASH_SCREEN = false;
    if (project::Standalone::mSaveData0)
      project::Standalone::mSaveData0->currentLevel = static_cast<double>(level_);
    plox::Level::setLevel(static_cast<double>(level_), false);
    GameScreen::show("Screen_Game", GameScreen::FADE_IN);
    levelStart_ = ticks_;
    readyTicks_ = 0;
    state_ = State::PLAYING;
  }

  void finish(const std::string& outcome) {
    result_.percent = Destructible::percentDestroyed;
    result_.outcome = outcome;
    results_.push_back(result_);
    if (++level_ > last_) {
      state_ = State::DONE;
      runtime::NativeApplication::nativeApplication().exit(0);
    } else {
      wait(30, State::START);
    }
  }

  void play() {
    std::string screen = currentScreen();
    if (screen == "Screen_Resume") return finish("passed");
    if (screen == "Screen_Lose") return finish("lost");
    if (screen == "Screen_Win") return finish("passed (win screen)");
    if (ticks_ - levelStart_ > LEVEL_TICK_LIMIT) return finish("stalled");
    // A bomb on the launcher, a level under way: wait two ticks so the bomb's clip has run its
    // first frame, then shoot.
    if (!Launcher::mine || !plox::GameLogic::isPlaying || plox::GameLogic::isEnded) {
      readyTicks_ = 0;
      return;
    }
    if (++readyTicks_ < 3) return;
    readyTicks_ = 0;
    shoot();
  }

  // The picture's alpha at a stage point (0 outside it).
  static std::uint32_t alphaAt(const runtime::BitmapData& data, const runtime::Bitmap& bitmap,
                               double gx, double gy) {
    runtime::Point p = bitmap.globalToLocal({gx, gy});
    int x = static_cast<int>(std::floor(p.x)), y = static_cast<int>(std::floor(p.y));
    if (x < 0 || y < 0 || x >= data.width() || y >= data.height()) return 0;
    return data.getPixel32(x, y) >> 24;
  }

  // Where a bomb fired from `from` at `angle` (0 up) first touches the picture, following its
  // bounces off the side and top walls; false when it finds nothing within a long flight.
  static bool firstHit(const runtime::BitmapData& data, const runtime::Bitmap& bitmap,
                       runtime::Point from, double angle, runtime::Point& at) {
    double dx = std::sin(angle), dy = -std::cos(angle);
    double x = from.x + dx * 40, y = from.y + dy * 40;
    for (double travelled = 40; travelled < 3000; travelled += 2) {
      x += dx * 2;
      y += dy * 2;
      if ((x < Behavior_Mine::WALL_LEFT && dx < 0) || (x > Behavior_Mine::WALL_RIGHT && dx > 0))
        dx = -dx;
      if (y < Behavior_Mine::WALL_TOP && dy < 0) dy = -dy;
      if (y > Behavior_Mine::WALL_BOTTOM && dy > 0) return false;
      // The bomb's body, not only its centre, touches the picture first.
      for (int k = 0; k < 9; ++k) {
        const double r = k == 0 ? 0 : BOMB_RADIUS, t = k * std::numbers::pi / 4;
        if (alphaAt(data, bitmap, x + r * std::cos(t), y + r * std::sin(t)) > 0) {
          at = {x, y};
          return true;
        }
      }
    }
    return false;
  }

  void shoot() {
    auto bitmap = Destructible::bitmap;
    runtime::Point centre = Launcher::target->localToGlobal({0, 0});
    runtime::Point handle = Launcher::center->localToGlobal({0, 0});
    double radius = plox::Data::config["gameobjects"]["basic"]["radius"].toNumber();
    if (!(radius > 0)) radius = Destructible::DEFAULT_DIAMETER;
    radius /= 2;
    double bestAngle = 0;
    long best = -1;
    if (bitmap && bitmap->bitmapData()) {
      const runtime::BitmapData& data = *bitmap->bitmapData();
      for (int a = -120; a <= 120; ++a) {
        double rad = a * std::numbers::pi / 360;
        runtime::Point at;
        if (!firstHit(data, *bitmap, centre, rad, at)) continue;
        const double cx = at.x, cy = at.y;
        long count = 0;
        for (double y = -radius; y <= radius; y += 2)
          for (double x = -radius; x <= radius; x += 2)
            if (x * x + y * y <= radius * radius && alphaAt(data, *bitmap, cx + x, cy + y) > 0)
              ++count;
        if (count > best) {
          best = count;
          bestAngle = rad;
        }
      }
    }
    // Full pull opposite the aim: the bomb flies from the handle through the centre.
    double reach = Launcher::width / 2.0 - 0.5;
    pull_ = {centre.x - std::sin(bestAngle) * reach, centre.y + std::cos(bestAngle) * reach};
    stage_.pointerMove(handle.x, handle.y);
    stage_.pointerDown(handle.x, handle.y);
    state_ = State::PULL;
  }

  runtime::Stage& stage_;
  int level_;
  int last_;
  State state_ = State::WAIT_TITLE;
  State next_ = State::START;
  int waitTicks_ = 0;
  long ticks_ = 0;
  long levelStart_ = 0;
  int readyTicks_ = 0;
  runtime::Point pull_;
  Result result_;
  std::vector<Result> results_;
};

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path assets = "assets";
  int first = 0, last = LEVELS - 1;
  bool verbose = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--assets" && i + 1 < argc) {
      assets = argv[++i];
    } else if (a == "--level" && i + 1 < argc) {
      first = last = std::atoi(argv[++i]) - 1;
    } else if (a == "--verbose") {
      verbose = true;
    } else {
      std::cerr << "usage: playall [--assets DIR] [--level N] [--verbose]\n";
      return 2;
    }
  }
  if (first < 0 || last >= LEVELS) {
    std::cerr << "playall: levels are 1 to " << LEVELS << "\n";
    return 2;
  }
  // A fresh save record each run, so earlier runs change nothing.
  char dirTemplate[] = "/tmp/playall-XXXXXX";
  if (!mkdtemp(dirTemplate)) {
    std::cerr << "playall: no temporary folder\n";
    return 1;
  }
  std::filesystem::path dataDir = dirTemplate;
  if (!verbose) runtime::setTraceSink([](std::string_view) {});

  app::registerClasses(runtime::ClassRegistry::global());
  project::registerClasses(runtime::ClassRegistry::global());
  app::Options options;
  options.headless = true;
  options.ticks = LEVEL_TICK_LIMIT * (last - first + 2);
  options.assets = assets;
  options.dataDir = dataDir;
  std::vector<Result> results;
  int status = 0;
  {
    app::Shell shell(options);
    std::shared_ptr<Bot> bot;
    shell.setRootFactory([&](runtime::Stage& stage, const runtime::AssetLibraryPtr& library) {
      bot = std::make_shared<Bot>(stage, first, last);
      stage.addEventListener(runtime::Event::ENTER_FRAME, [bot](runtime::Event&) { bot->tick(); });
      return app::Shell::defaultRoot(stage, library);
    });
    status = shell.run();
    if (bot) results = bot->results();
  }
  runtime::ClassRegistry::global().clear();
  std::filesystem::remove_all(dataDir);

  std::cout << "level  name                      shots  destroyed  result\n";
  bool allPassed = results.size() == static_cast<std::size_t>(last - first + 1);
  for (const Result& r : results) {
    std::cout << std::setw(5) << r.level << "  " << std::left << std::setw(24) << r.name
              << std::right << std::setw(7) << r.shots << std::setw(10) << r.percent << "%  "
              << r.outcome << (r.percent >= PASS ? "" : "  (below 80%)") << "\n";
    if (r.percent < PASS) allPassed = false;
  }
  if (status != 0) std::cerr << "playall: the program ended with status " << status << "\n";
  return allPassed && status == 0 ? 0 : 1;
}
