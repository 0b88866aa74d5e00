#include "app/Shell.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "runtime/bitmap/BitmapData.hpp"
#include "runtime/core/Clock.hpp"
#include "runtime/core/Event.hpp"
#include "runtime/core/Timer.hpp"
#include "runtime/display/Sprite.hpp"
#include "runtime/display/Stage.hpp"

namespace fs = std::filesystem;

namespace {

struct TempDir {
  TempDir() {
    path = fs::temp_directory_path() / ("vt-shell-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~TempDir() { fs::remove_all(path); }
  fs::path path;
  static inline int counter = 0;
};

app::Options headless(long ticks) {
  app::Options o;
  o.headless = true;
  o.ticks = ticks;
  return o;
}

// What a plugged-in root saw while the shell ran.
struct Probe {
  int frames = 0;
  int timerTicks = 0;
  std::vector<std::pair<int, std::string>> pointer;  // frame count at each pointer event
  std::vector<std::pair<int, unsigned>> keys;
  int stageWidth = 0, stageHeight = 0;
  bool hadLibrary = false;
  std::shared_ptr<runtime::Timer> timer;
};

app::Shell::RootFactory probeFactory(std::shared_ptr<Probe> p) {
  return [p](runtime::Stage& stage, const runtime::AssetLibraryPtr& lib) -> runtime::DisplayObjectPtr {
    p->stageWidth = stage.stageWidth();
    p->stageHeight = stage.stageHeight();
    p->hadLibrary = lib != nullptr;
    auto root = std::make_shared<runtime::Sprite>();
    root->addEventListener(runtime::Event::ENTER_FRAME, [p](runtime::Event&) { ++p->frames; });
    for (const char* type : {runtime::MouseEvent::MOUSE_DOWN, runtime::MouseEvent::MOUSE_MOVE, runtime::MouseEvent::MOUSE_UP})
      stage.addEventListener(type, [p](runtime::Event& e) { p->pointer.emplace_back(p->frames, e.type()); });
    stage.addEventListener(runtime::KeyboardEvent::KEY_DOWN, [p](runtime::Event& e) {
      p->keys.emplace_back(p->frames, static_cast<runtime::KeyboardEvent&>(e).keyCode);
    });
    // The framework's 60 Hz timer runs on the shell's clock.
    p->timer = std::make_shared<runtime::Timer>(1000.0 / 60);
    Probe* raw = p.get();  // the probe owns the timer
    p->timer->setOnTimer([raw] { ++raw->timerTicks; });
    p->timer->start();
    return root;
  };
}

}  // namespace

TEST(Shell, HeadlessRunsTheLoopOnTheSteppedClock) {
  auto p = std::make_shared<Probe>();
  {
    app::Shell shell(headless(120));
    shell.setRootFactory(probeFactory(p));
    EXPECT_EQ(shell.run(), 0);
    ASSERT_TRUE(shell.stage());
    EXPECT_EQ(shell.stage()->frameRate(), 60);
  }
  // The sample pack in ./assets gives the stage its size.
  EXPECT_TRUE(p->hadLibrary);
  EXPECT_EQ(p->stageWidth, 480);
  EXPECT_EQ(p->stageHeight, 800);
  EXPECT_EQ(p->frames, 120);
  EXPECT_EQ(p->timerTicks, 120);
  // The program's own clock is back once the shell is gone.
  EXPECT_EQ(dynamic_cast<runtime::ManualClock*>(&runtime::programClock()), nullptr);
}

TEST(Shell, ScriptedInputArrivesBeforeItsTick) {
  TempDir dir;
  std::ofstream(dir.path / "in.txt") << "3 down 10 10\n3 move 12 10\n7 up 12 10\n9 keydown LEFT\n";
  auto p = std::make_shared<Probe>();
  app::Options o = headless(10);
  o.input = dir.path / "in.txt";
  app::Shell shell(o);
  shell.setRootFactory(probeFactory(p));
  ASSERT_EQ(shell.run(), 0);
  // Events of tick n come before tick n's frame: n - 1 frames have run.
  std::vector<std::pair<int, std::string>> want = {{2, "mouseDown"}, {2, "mouseMove"}, {6, "mouseUp"}};
  EXPECT_EQ(p->pointer, want);
  ASSERT_EQ(p->keys.size(), 1u);
  EXPECT_EQ(p->keys[0], (std::pair<int, unsigned>{8, 37u}));
}

TEST(Shell, ScreenshotsAtStartAndAtATick) {
  TempDir dir;
  app::Options o = headless(5);
  o.screenshots = {{0, dir.path / "start.png"}, {5, dir.path / "end.png"}};
  app::Shell shell(o);
  shell.setRootFactory([](runtime::Stage& s, const runtime::AssetLibraryPtr&) { return app::Shell::builtInScene(s); });
  ASSERT_EQ(shell.run(), 0);
  for (const char* f : {"start.png", "end.png"}) {
    auto png = runtime::BitmapData::decodePNG((dir.path / f).string());
    ASSERT_TRUE(png) << f;
    EXPECT_EQ(png->width(), 480);
    EXPECT_EQ(png->height(), 800);
  }
}

TEST(Shell, FailuresGiveExitStatusOne) {
  TempDir dir;
  {
    app::Options o = headless(2);
    o.screenshots = {{1, dir.path / "missing-dir" / "shot.png"}};
    app::Shell shell(o);
    EXPECT_EQ(shell.run(), 1);
  }
  {
    app::Options o = headless(2);
    o.input = dir.path / "no-such-input.txt";
    app::Shell shell(o);
    EXPECT_EQ(shell.run(), 1);
  }
  {
    app::Options o = headless(2);
    o.assets = dir.path / "no-such-pack";
    app::Shell shell(o);
    EXPECT_EQ(shell.run(), 1);
  }
}

TEST(Shell, DefaultRootIsThePacksRoot) {
  app::Shell shell(headless(1));
  ASSERT_EQ(shell.run(), 0);
  ASSERT_TRUE(shell.library());
  ASSERT_EQ(shell.stage()->numChildren(), 1);
  auto root = shell.stage()->getChildAt(0);
  EXPECT_EQ(root->name(), "root");
  auto clip = std::dynamic_pointer_cast<runtime::MovieClip>(root);
  ASSERT_TRUE(clip);
  EXPECT_TRUE(clip->getChildByName("Screen_Test"));
  EXPECT_TRUE(clip->getChildByName("config"));
}
