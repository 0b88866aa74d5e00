/*
 * Runs app::Shell inside the test process, headless for a fixed number of ticks, and checks the
 * status run() returns and what a root plugged in through setRootFactory saw. The roots record
 * into state declared outside the shell, so it can still be read once the shell is gone.
 * Presenter's window geometry is checked separately as plain arithmetic, without a shell. The
 * NativeApplication object, the working folder and NetStream's decoder factory belong to the whole
 * process, so the tests that change them set them back. The packs are named by relative paths, so
 * the tests must start in the folder that holds tests/app.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "DemoScene.hpp"
#include "app/Presenter.hpp"
#include "app/Shell.hpp"
#include "runtime/bitmap/BitmapData.hpp"
#include "runtime/core/Clock.hpp"
#include "runtime/core/Event.hpp"
#include "runtime/core/Timer.hpp"
#include "runtime/display/Sprite.hpp"
#include "runtime/display/Stage.hpp"
#include "runtime/services/NativeApplication.hpp"
#include "runtime/video/NetStream.hpp"

namespace fs = std::filesystem;

namespace {

struct TempDir {
  TempDir() {
    // The process id keeps test programs running side by side apart, and the counter keeps folders
    // within one process apart.
    path = fs::temp_directory_path() /
           ("vt-shell-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    // An earlier process with the same id may have left a folder of this name behind.
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~TempDir() { fs::remove_all(path); }
  fs::path path;
  static inline int counter = 0;
};

// Runs on the sample pack, whose stage is 480 x 800.
app::Options headless(long ticks) {
  app::Options o;
  o.headless = true;
  o.ticks = ticks;
  o.assets = "tests/app/sample-pack";
  return o;
}

// What a plugged-in root saw while the shell ran.
struct Probe {
  int frames = 0;
  int timerTicks = 0;
  // -1 means never told, which differs from 0, told before the first frame.
  int loadedAtFrame = -1;                            // frames run when the root heard it was loaded
  std::vector<std::pair<int, std::string>> pointer;  // frame count at each pointer event
  std::vector<std::pair<int, unsigned>> keys;
  int stageWidth = 0, stageHeight = 0;
  bool hadLibrary = false;
  std::shared_ptr<runtime::Timer> timer;
};

// The factory and its listeners each hold a share of the probe, so it stays valid however long the
// shell keeps them. The root itself is an empty sprite that only counts and records.
app::Shell::RootFactory probeFactory(std::shared_ptr<Probe> p) {
  return
      [p](runtime::Stage& stage, const runtime::AssetLibraryPtr& lib) -> runtime::DisplayObjectPtr {
        p->stageWidth = stage.stageWidth();
        p->stageHeight = stage.stageHeight();
        p->hadLibrary = lib != nullptr;
        auto root = std::make_shared<runtime::Sprite>();
        root->addEventListener(runtime::Event::ENTER_FRAME, [p](runtime::Event&) { ++p->frames; });
        root->addEventListener(runtime::ProgressEvent::PROGRESS, [p](runtime::Event& e) {
          auto& pe = static_cast<runtime::ProgressEvent&>(e);
          // The check on the total keeps an event with 0 of 0 bytes from counting as loaded.
          if (pe.bytesTotal > 0 && pe.bytesLoaded == pe.bytesTotal) p->loadedAtFrame = p->frames;
        });
        // Listened for on the stage, since the root has nothing drawn that a pointer could hit.
        for (const char* type : {runtime::MouseEvent::MOUSE_DOWN, runtime::MouseEvent::MOUSE_MOVE,
                                 runtime::MouseEvent::MOUSE_UP})
          stage.addEventListener(
              type, [p](runtime::Event& e) { p->pointer.emplace_back(p->frames, e.type()); });
        stage.addEventListener(runtime::KeyboardEvent::KEY_DOWN, [p](runtime::Event& e) {
          p->keys.emplace_back(p->frames, static_cast<runtime::KeyboardEvent&>(e).keyCode);
        });
        // The framework's 60 Hz timer runs on the shell's clock.
        p->timer = std::make_shared<runtime::Timer>(1000.0 / 60);
        // A shared pointer in the callback would close a ring, probe to timer to callback to
        // probe, and none of them would ever be freed.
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
    // The inner block destroys the shell before the program clock is checked at the end.
    app::Shell shell(headless(120));
    shell.setRootFactory(probeFactory(p));
    EXPECT_EQ(shell.run(), 0);
    ASSERT_TRUE(shell.stage());
    EXPECT_EQ(shell.stage()->frameRate(), 60);
  }
  // The sample pack gives the stage its size.
  EXPECT_TRUE(p->hadLibrary);
  EXPECT_EQ(p->stageWidth, 480);
  EXPECT_EQ(p->stageHeight, 800);
  EXPECT_EQ(p->frames, 120);
  EXPECT_EQ(p->loadedAtFrame, 0);  // the root is told its content is loaded before any frame
  // The timer's period is one tick, 1000 / 60 ms, so 120 ticks must fire it 120 times; a timer on
  // real time would not match the count.
  EXPECT_EQ(p->timerTicks, 120);
  // The program's own clock is back once the shell is gone.
  EXPECT_EQ(dynamic_cast<runtime::ManualClock*>(&runtime::programClock()), nullptr);
}

TEST(Shell, ScriptedInputArrivesBeforeItsTick) {
  TempDir dir;
  // Each line is a tick, an event and its arguments. Two events share tick 3 to show that they
  // arrive in the order written.
  std::ofstream(dir.path / "in.txt") << "3 down 10 10\n3 move 12 10\n7 up 12 10\n9 keydown LEFT\n";
  auto p = std::make_shared<Probe>();
  app::Options o = headless(10);
  o.input = dir.path / "in.txt";
  app::Shell shell(o);
  shell.setRootFactory(probeFactory(p));
  ASSERT_EQ(shell.run(), 0);
  // Events of tick n come before tick n's frame: n - 1 frames have run.
  std::vector<std::pair<int, std::string>> want = {
      {2, "mouseDown"}, {2, "mouseMove"}, {6, "mouseUp"}};
  EXPECT_EQ(p->pointer, want);
  ASSERT_EQ(p->keys.size(), 1u);
  // The key of tick 9 arrives after 8 frames, and LEFT becomes key code 37.
  EXPECT_EQ(p->keys[0], (std::pair<int, unsigned>{8, 37u}));
}

TEST(Shell, ScreenshotsAtStartAndAtATick) {
  TempDir dir;
  app::Options o = headless(5);
  // Tick 0 is the picture before the first tick, and 5 is the last tick of this run, so both ends
  // of the range are covered.
  o.screenshots = {{0, dir.path / "start.png"}, {5, dir.path / "end.png"}};
  app::Shell shell(o);
  shell.setRootFactory(
      [](runtime::Stage& s, const runtime::AssetLibraryPtr&) { return app_test::demoScene(s); });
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
    // Each block spoils one option and leaves the rest as headless() sets them, so the status can
    // be put down to that option. Here the screenshot's folder does not exist.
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
  // No root factory is set, so the shell has to build the root from the pack itself.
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

TEST(Shell, ShowAllKeepsTheStagesProportions) {
  struct Case {
    int ow, oh;
    SDL_Rect want;
  } cases[] = {
      {480, 800, {0, 0, 480, 800}},     // exact
      {960, 1600, {0, 0, 960, 1600}},   // twice
      {1000, 800, {260, 0, 480, 800}},  // wide window: bars left and right
      {480, 1000, {0, 100, 480, 800}},  // tall window: bars above and below
      {240, 1000, {0, 300, 240, 400}},
  };
  // The smaller of the two ratios sets the scale, and the space left over is halved. For 1000 x
  // 800 the ratios are 2.08 and 1, so the view is 480 wide and starts at (1000 - 480) / 2 = 260.
  // For 240 x 1000 the scale is 0.5, giving 240 x 400 at y = 300.
  for (const auto& c : cases) {
    SDL_Rect v = app::Presenter::showAllView(c.ow, c.oh, 480, 800);
    EXPECT_EQ(v.x, c.want.x) << c.ow << "x" << c.oh;
    EXPECT_EQ(v.y, c.want.y) << c.ow << "x" << c.oh;
    EXPECT_EQ(v.w, c.want.w) << c.ow << "x" << c.oh;
    EXPECT_EQ(v.h, c.want.h) << c.ow << "x" << c.oh;
  }
  // SDL_Rect is a plain C struct without an equality operator.
  auto same = [](SDL_Rect a, SDL_Rect b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
  };
  // The three modes differ in how they treat the ratios: showAll takes the smaller, exactFit uses
  // each on its own axis, and noBorder takes the larger. In the noBorder case below that is 2, so
  // the height is 1600 and y is (800 - 1600) / 2 = -400.
  EXPECT_TRUE(same(app::Presenter::scaledView("showAll", 1000, 800, 480, 800), {260, 0, 480, 800}));
  EXPECT_TRUE(same(app::Presenter::scaledView("exactFit", 1000, 800, 480, 800), {0, 0, 1000, 800}));
  // noBorder fills the wide window: the stage is scaled to its width and cut above and below.
  EXPECT_TRUE(
      same(app::Presenter::scaledView("noBorder", 960, 800, 480, 800), {0, -400, 960, 1600}));
  double sx = 0, sy = 0;
  // The view's corner is taken off first, then the scale is divided out: 500 - 260 = 240 at scale
  // 1. In the second call y is (700 - 300) / 0.5 = 800, the stage's bottom edge.
  app::Presenter::viewToStage(app::Presenter::showAllView(1000, 800, 480, 800), 260 + 240, 400, 480,
                              800, sx, sy);
  EXPECT_DOUBLE_EQ(sx, 240);
  EXPECT_DOUBLE_EQ(sy, 400);
  app::Presenter::viewToStage(app::Presenter::showAllView(240, 1000, 480, 800), 120, 300 + 400, 480,
                              800, sx, sy);
  EXPECT_DOUBLE_EQ(sx, 240);
  EXPECT_DOUBLE_EQ(sy, 800);
}

TEST(Shell, TheFrameIsDrawnAtTheViewsOwnSize) {
  // Whatever the window's size and the scale mode, the renderer's frame at the view's scale has
  // the view's size, so the window copies it without scaling.
  const char* modes[] = {"showAll", "exactFit", "noBorder"};
  struct Size {
    // Several sizes do not divide evenly, so the view and the renderer must round alike. At 608 x
    // 973 showAll scales by 0.76, which makes the exact height 972.8. The 1 x 1 window checks the
    // smallest view.
    int w, h;
  } windows[] = {{600, 960},  {608, 973}, {1440, 2560}, {3840, 2160}, {700, 900},
                 {1200, 700}, {333, 517}, {1, 1},       {800, 1280}};
  for (const char* mode : modes)
    for (const auto& win : windows) {
      SDL_Rect view = app::Presenter::scaledView(mode, win.w, win.h, 800, 1280);
      int w = 0, h = 0;
      // The scale has a separate factor for each axis, which exactFit needs: 1200 x 700 gives 1.5
      // across and about 0.547 down.
      runtime::Renderer::outputSize(800, 1280, app::Presenter::viewScale(view, 800, 1280), w, h);
      EXPECT_EQ(w, view.w) << mode << " " << win.w << "x" << win.h;
      EXPECT_EQ(h, view.h) << mode << " " << win.w << "x" << win.h;
    }
  // No view yet: the stage's own size.
  EXPECT_EQ(app::Presenter::viewScale({0, 0, 0, 0}, 800, 1280), (runtime::OutputScale{1, 1}));
}

TEST(Shell, TheWindowOpensToFitItsScreen) {
  struct Case {
    int uw, uh;
    int w, h;
  } cases[] = {
      {1920, 1050, 591, 945},   // a laptop screen: the 800 x 1280 stage scaled to 90% of its height
      {2560, 1600, 800, 1280},  // room enough: the stage's own size, never larger
      {700, 2000, 630, 1008},   // a narrow screen: 90% of its width
      {0, 0, 800, 1280},        // unknown screen
  };
  // The window takes the smaller scale that fits 90% of the screen, capped at 1, and rounds to
  // whole pixels. For 1920 x 1050 the height is 945, and 800 * 945 / 1280 = 590.6 becomes 591. For
  // 2560 x 1600 the scale would be 1.125, so the cap applies.
  for (const auto& c : cases) {
    SDL_Rect r = app::Presenter::initialWindowSize(c.uw, c.uh, 800, 1280);
    EXPECT_EQ(r.w, c.w) << c.uw << "x" << c.uh;
    EXPECT_EQ(r.h, c.h) << c.uw << "x" << c.uh;
  }
}

TEST(Shell, LifeCycleAndExitRequests) {
  // The application object is shared by the whole process, so it is reset before and after; an
  // exit asked in one test must not reach another.
  runtime::NativeApplication::resetForTests();
  TempDir dir;
  std::ofstream(dir.path / "in.txt") << "2 keydown DEVICE_BACK\n";
  auto frames = std::make_shared<int>(0);
  std::vector<unsigned> deviceKeys;
  auto& native = runtime::NativeApplication::nativeApplication();
  native.addEventListener(runtime::KeyboardEvent::KEY_DOWN, [&](runtime::Event& e) {
    deviceKeys.push_back(static_cast<runtime::KeyboardEvent&>(e).keyCode);
  });
  // Far more ticks than the ten frames needed, so a run that ignored the exit request would show
  // in the frame count.
  app::Options o = headless(100);
  o.input = dir.path / "in.txt";
  app::Shell shell(o);
  shell.setRootFactory(
      [frames](runtime::Stage&, const runtime::AssetLibraryPtr&) -> runtime::DisplayObjectPtr {
        auto root = std::make_shared<runtime::Sprite>();
        root->addEventListener(runtime::Event::ENTER_FRAME, [frames](runtime::Event&) {
          // The application asks to leave after ten frames.
          if (++*frames == 10) runtime::NativeApplication::nativeApplication().exit(3);
        });
        return root;
      });
  // run() returns the code given to exit(), and the frame that asked is the last one to run.
  EXPECT_EQ(shell.run(), 3);
  EXPECT_EQ(*frames, 10);
  EXPECT_TRUE(native.isActive());
  // The device's back key reaches listeners on the application object, here exactly once.
  EXPECT_EQ(deviceKeys, std::vector<unsigned>{runtime::NativeApplication::BACK});
  runtime::NativeApplication::resetForTests();
}

TEST(Shell, ExitAskedWhileBuildingEndsAtOnce) {
  runtime::NativeApplication::resetForTests();
  auto frames = std::make_shared<int>(0);
  app::Shell shell(headless(50));
  shell.setRootFactory([frames](runtime::Stage&,
                                const runtime::AssetLibraryPtr&) -> runtime::DisplayObjectPtr {
    // Asked while run() is still building the root, before there is a loop to stop. The root is
    // still returned, and its listener would count any frame that ran all the same.
    runtime::NativeApplication::nativeApplication().exit(4);
    auto root = std::make_shared<runtime::Sprite>();
    root->addEventListener(runtime::Event::ENTER_FRAME, [frames](runtime::Event&) { ++*frames; });
    return root;
  });
  EXPECT_EQ(shell.run(), 4);
  EXPECT_EQ(*frames, 0);
  runtime::NativeApplication::resetForTests();
}

TEST(Shell, WithoutAPackTheStageStaysEmpty) {
  TempDir dir;
  // Kept so that the working folder can be put back before the temporary one is removed; later
  // tests rely on it for their relative paths.
  const fs::path cwd = fs::current_path();
  fs::current_path(dir.path);  // no ./assets here
  // Start values that no expectation accepts, so a shell without a stage fails the test.
  int status = -1, children = -1, width = 0, height = 0;
  testing::internal::CaptureStderr();
  {
    app::Options o = headless(3);
    o.assets.reset();  // the default, ./assets, which is missing here
    app::Shell shell(o);
    status = shell.run();
    // Copied out here because the shell, which is checked only after its output has been
    // collected, ends with this block.
    if (shell.stage()) {
      children = shell.stage()->numChildren();
      width = shell.stage()->stageWidth();
      height = shell.stage()->stageHeight();
    }
  }
  const std::string err = testing::internal::GetCapturedStderr();
  fs::current_path(cwd);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(children, 0);
  EXPECT_EQ(width, app::Presenter::DEFAULT_WIDTH);
  EXPECT_EQ(height, app::Presenter::DEFAULT_HEIGHT);
  EXPECT_NE(err.find("no asset pack"), std::string::npos) << err;
}

TEST(Shell, VideosPlayThroughTheProgramsDecoderWhileItRuns) {
  // A decoder installed before the shell (a test's, say) that counts what it is asked to make.
  int madeBefore = 0;
  // It makes no decoder, so nothing could play through it. It refers to a local variable and must
  // therefore be removed before the test returns.
  runtime::NetStream::setDecoderFactory([&madeBefore]() -> std::unique_ptr<runtime::VideoDecoder> {
    ++madeBefore;
    return nullptr;
  });
  std::vector<std::string> codes;
  std::shared_ptr<runtime::NetStream> stream;
  double length = 0;
  {
    // 30 ticks are half a second of a clip about 3 seconds long, so the start is the only status
    // expected.
    app::Options o = headless(30);
    o.assets = "tests/app/media-pack";
    app::Shell shell(o);
    shell.setRootFactory([&](runtime::Stage&, const runtime::AssetLibraryPtr&) {
      stream = std::make_shared<runtime::NetStream>();
      stream->onStatus = [&codes](const std::string& code) { codes.push_back(code); };
      stream->onMetaData = [&length](double l) { length = l; };
      // Played from within the factory, when the shell's own decoder has to be in place already.
      // The name is relative to the pack.
      stream->play("clip.mp4");
      auto root = std::make_shared<runtime::Sprite>();
      // The stream is polled from the frame event, since nothing else in this root drives it.
      root->addEventListener(runtime::Event::ENTER_FRAME,
                             [&stream](runtime::Event&) { stream->poll(); });
      return root;
    });
    ASSERT_EQ(shell.run(), 0);
    // The stream is declared outside the block and would outlive the shell, so it is closed while
    // the shell still exists.
    stream->close();
  }
  // The pack's clip played through the program's decoder, not the one installed before.
  EXPECT_EQ(madeBefore, 0);
  EXPECT_EQ(codes, std::vector<std::string>{runtime::NetStream::PLAY_START});
  EXPECT_NEAR(length, 3, 0.1);
  // The shell's end put the earlier decoder back.
  runtime::NetStream later;
  // A new stream asks whichever factory is installed now, so the count going from 0 to 1 shows
  // that the earlier one is back.
  later.play("clip.mp4");
  EXPECT_EQ(madeBefore, 1);
  runtime::NetStream::setDecoderFactory(nullptr);
}
