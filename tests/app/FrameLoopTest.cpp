/*
 * Drives the frame loop by hand: each test sets a manual clock, calls tick with a tick number and
 * the clock's time, and checks what the loop did. The evidence is either a log of words, written
 * by the window, listeners and hooks in the order they are called, or the pictures handed to the
 * window and saved as PNG files. The clock, the motor and the sound mixer are shared by the whole
 * program, so the fixture sets them up and puts them back around each test.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/FrameLoop.hpp"
#include "plox/system/Motor.hpp"
#include "plox/system/Tickable.hpp"
#include "runtime/bitmap/BitmapData.hpp"
#include "runtime/core/Clock.hpp"
#include "runtime/core/Event.hpp"
#include "runtime/core/Timer.hpp"
#include "runtime/display/Sprite.hpp"
#include "runtime/net/Network.hpp"
#include "runtime/sound/Sound.hpp"
#include "runtime/sound/SoundChannel.hpp"
#include "runtime/sound/SoundMixer.hpp"

namespace fs = std::filesystem;

namespace {

using Log = std::vector<std::string>;

// A window that says when the loop asks it for something.
class RecordingWindow : public app::FrameLoop::Window {
 public:
  explicit RecordingWindow(Log& log) : log_(log) {}
  void pumpEvents() override { log_.push_back("window events"); }
  // This and wait leave no word in the log, so the exact lists compared below do not depend on how
  // often the loop calls them.
  void pictureChanged() override {}
  void present(const runtime::Renderer&) override { log_.push_back("present"); }
  void follow() override { log_.push_back("follow"); }
  void wait(int) override {}

 private:
  Log& log_;
};

class RecordingClip : public plox::Tickable {
 public:
  explicit RecordingClip(Log& log) : log_(log) {}
  void update() override { log_.push_back("clip update"); }
  void render() override { log_.push_back("clip render"); }

 private:
  Log& log_;
};

// Content that says when the renderer draws it.
class RecordingArt : public runtime::DisplayObject {
 public:
  explicit RecordingArt(Log& log) : log_(log) {}
  runtime::Rectangle contentBounds(bool) const override { return {0, 0, 10, 10}; }
  // The log is held by reference, so this const method can still write to it.
  void paintContent(runtime::PaintContext& ctx) const override {
    log_.push_back("render");
    ctx.fill({runtime::rectOp(0, 0, 10, 10)}, runtime::Rgba{});
  }

 private:
  Log& log_;
};

// Writes the low byte first, as RIFF files need: 8000 is 0x1f40, so four bytes of it come out as
// 40 1f 00 00.
void put(std::vector<std::uint8_t>& out, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// 10 ms of silence: 80 frames of 8-bit mono at 8000 Hz.
std::vector<std::uint8_t> shortWav() {
  std::vector<std::uint8_t> w;
  // Copies exactly four characters, leaving out the literal's closing zero.
  auto tag = [&w](const char* t) { w.insert(w.end(), t, t + 4); };
  tag("RIFF");
  // The size counts what follows this field: 4 for WAVE, 24 for the format chunk with its header,
  // 8 for the data header, then the 80 samples.
  put(w, 36 + 80, 4);
  tag("WAVE");
  tag("fmt ");
  put(w, 16, 4);
  put(w, 1, 2);     // PCM
  put(w, 1, 2);     // mono
  put(w, 8000, 4);  // frames a second
  put(w, 8000, 4);  // bytes a second
  put(w, 1, 2);     // block size
  put(w, 8, 2);     // bits
  tag("data");
  put(w, 80, 4);
  // Samples of 8 bits are unsigned in a WAV, so silence is the middle value 128, not 0.
  w.insert(w.end(), 80, 128);
  return w;
}

struct LoopFixture : ::testing::Test {
  void SetUp() override {
    previous = runtime::setProgramClock(clock);
    plox::Motor::reset();
    runtime::SoundMixer::reset();
  }
  void TearDown() override {
    // The clock goes back last, so both resets still run on the manual one.
    plox::Motor::reset();
    runtime::SoundMixer::reset();
    runtime::setProgramClock(previous);
  }
  std::shared_ptr<runtime::ManualClock> clock = std::make_shared<runtime::ManualClock>(0);
  std::shared_ptr<runtime::Clock> previous;
};

using FrameLoopTest = LoopFixture;

}  // namespace

TEST_F(FrameLoopTest, OneTickRunsItsPhasesInOrder) {
  Log log;
  auto stage = std::make_shared<runtime::Stage>(100, 100);
  stage->addChild(std::make_shared<RecordingArt>(log));
  stage->addEventListener(runtime::MouseEvent::MOUSE_DOWN,
                          [&log](runtime::Event&) { log.push_back("input"); });
  stage->addEventListener(runtime::Event::ENTER_FRAME,
                          [&log](runtime::Event&) { log.push_back("enter frame"); });
  stage->addEventListener(runtime::Event::EXIT_FRAME,
                          [&log](runtime::Event&) { log.push_back("exit frame"); });

  // Started while the clock reads 0, so it falls due at 1000 ms.
  runtime::Timer timer(1000);
  timer.setOnTimer([&log] { log.push_back("timer"); });
  timer.start();

  plox::Motor::init();
  RecordingClip clip(log);
  plox::Motor::addClip(&clip);
  plox::Motor::add([&log] { log.push_back("update"); });
  plox::Motor::addTime([&log] { log.push_back("second"); });
  plox::Motor::addRender([&log] { log.push_back("render function"); });

  auto hook = runtime::Network::addPollHook([&log] { log.push_back("network"); });

  auto sound = runtime::Sound::fromBytes(shortWav());
  ASSERT_TRUE(sound);
  auto channel = sound->play();
  ASSERT_TRUE(channel);
  channel->addEventListener(runtime::Event::SOUND_COMPLETE,
                            [&log](runtime::Event&) { log.push_back("sound"); });

  app::InputEvent press;
  press.tick = 60;
  press.kind = app::InputEvent::Kind::PointerDown;
  RecordingWindow window(log);
  app::FrameLoop loop(*stage, {press}, {});
  loop.setWindow(&window);
  ASSERT_TRUE(loop.start());

  // Tick 60 is one second in: the timer, the framework's second and the sound are all due.
  clock->set(1000 + app::FrameLoop::DUE_SLACK_MS);
  ASSERT_TRUE(loop.tick(60, clock->nowMs()));
  // The fixture does not clear network hooks, and this one refers to the local log, so it has to
  // be taken off before the test returns.
  runtime::Network::removePollHook(hook);

  // Comparing the whole list proves both the order and that each phase ran once, though the clock
  // jumped a full second. Drawing follows the exit frame, so changes made by frame listeners are
  // in the picture presented.
  const Log want = {"window events", "input",       "timer",           "clip update", "update",
                    "second",        "clip render", "render function", "network",     "sound",
                    "enter frame",   "exit frame",  "render",          "present",     "follow"};
  EXPECT_EQ(log, want);
}

TEST_F(FrameLoopTest, OnlyTicksWithAStageFramePresent) {
  Log log;
  auto stage = std::make_shared<runtime::Stage>(100, 100);
  stage->setFrameRate(30);  // due at 0, 33.3, 66.7 ms: ticks 1, 2 and 4
  stage->addEventListener(runtime::Event::ENTER_FRAME,
                          [&log](runtime::Event&) { log.push_back("enter frame"); });
  RecordingWindow window(log);
  app::FrameLoop loop(*stage, {}, {});
  loop.setWindow(&window);
  ASSERT_TRUE(loop.start());
  for (long t = 1; t <= 4; ++t) {
    // Ticks 2 and 4 fall on 33.3 and 66.7 ms, the very times a frame is due; tick 3, at 50 ms,
    // lies between two frames.
    clock->set(double(t) * app::FrameLoop::TICK_MS + app::FrameLoop::DUE_SLACK_MS);
    loop.tick(t, clock->nowMs());
    // Marks the end of a tick, so a frame run in the wrong tick changes the list. The third group
    // has no frame and no present, yet still pumps events and follows.
    log.push_back("|");
  }
  const Log want = {"window events", "enter frame", "present", "follow",        "|",
                    "window events", "enter frame", "present", "follow",        "|",
                    "window events", "follow",      "|",       "window events", "enter frame",
                    "present",       "follow",      "|"};
  EXPECT_EQ(log, want);
  EXPECT_EQ(loop.frames(), 3);
}

TEST_F(FrameLoopTest, TicksPassedOverStillGetTheirScreenshots) {
  // The process id keeps test runs going on side by side out of each other's folder.
  fs::path dir = fs::temp_directory_path() / ("vt-loop-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  auto stage = std::make_shared<runtime::Stage>(20, 20);
  // Each stage frame paints the stage another colour.
  const std::uint32_t colours[] = {0x000000, 0xff0000, 0x00ff00};
  int frame = 0;
  stage->addEventListener(runtime::Event::ENTER_FRAME, [&](runtime::Event&) {
    // Counted up before use, so the first frame paints red and the second green. The table has
    // colours for two frames, one for each call of tick below.
    ++frame;
    stage->setColor(colours[frame]);
  });
  // A scripted press at tick 3 paints it blue at once.
  stage->addEventListener(runtime::MouseEvent::MOUSE_DOWN,
                          [&](runtime::Event&) { stage->setColor(0x0000ff); });
  app::InputEvent press;
  // Only the tick is set: the blue expected at tick 3 needs a press to be the default kind of
  // event.
  press.tick = 3;
  std::vector<app::Screenshot> shots;
  for (long t : {1, 2, 3, 4}) shots.push_back({t, dir / ("t" + std::to_string(t) + ".png")});
  app::FrameLoop loop(*stage, {press}, shots);
  ASSERT_TRUE(loop.start());
  // A late window: tick 1, then straight to tick 4.
  clock->set(app::FrameLoop::TICK_MS);
  ASSERT_TRUE(loop.tick(1, clock->nowMs()));
  clock->set(4 * app::FrameLoop::TICK_MS);
  // One call covers three shots: tick 2 is still red, the press then turns the stage blue for tick
  // 3, and the second frame paints it green for tick 4.
  ASSERT_TRUE(loop.tick(4, clock->nowMs()));
  // Ticks 2 and 3 show the stage before tick 4's frame, tick 3 with its press.
  const std::pair<long, std::uint32_t> want[] = {
      {1, 0xffff0000}, {2, 0xffff0000}, {3, 0xff0000ff}, {4, 0xff00ff00}};
  for (const auto& [t, colour] : want) {
    auto png = runtime::BitmapData::decodePNG((dir / ("t" + std::to_string(t) + ".png")).string());
    ASSERT_TRUE(png) << t;
    // The pixel read back has its alpha in the top byte, so a stage colour of 0xff0000 is expected
    // as 0xffff0000.
    EXPECT_EQ(png->getPixel32(5, 5), colour) << "tick " << t;
  }
  fs::remove_all(dir);
}

TEST_F(FrameLoopTest, AWindowDrawsAtItsScaleAndScreenshotsAtTheRenderScale) {
  fs::path dir = fs::temp_directory_path() / ("vt-loop-scale-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  // A window showing the 20 x 10 stage three times as large; screenshots at 1 and at 2.
  class ScaledWindow : public RecordingWindow {
   public:
    using RecordingWindow::RecordingWindow;
    runtime::OutputScale outputScale() const override { return {3, 3}; }
    // Notes the size of the picture handed over instead of writing to the log.
    void present(const runtime::Renderer& renderer) override {
      shown.push_back({renderer.pixels().width, renderer.pixels().height});
    }
    std::vector<std::pair<int, int>> shown;
  };
  // The last round makes the screenshot's scale equal to the window's; in the others the two
  // differ.
  for (double scale : {1.0, 2.0, 3.0}) {
    SCOPED_TRACE(scale);
    Log log;
    auto stage = std::make_shared<runtime::Stage>(20, 10);
    stage->setColor(0x123456);
    ScaledWindow window(log);
    // Each round writes over the same file. One left from the round before would fail the size
    // checks below, as the scale has changed.
    const fs::path shot = dir / "shot.png";
    app::FrameLoop loop(*stage, {}, {{1, shot}});
    loop.setWindow(&window);
    loop.setRenderScale(scale);
    ASSERT_TRUE(loop.start());
    // Tick 1 has a screenshot and tick 2 has none, so the window's size is checked both with and
    // without one.
    for (long t = 1; t <= 2; ++t) {
      clock->set(double(t) * app::FrameLoop::TICK_MS + app::FrameLoop::DUE_SLACK_MS);
      ASSERT_TRUE(loop.tick(t, clock->nowMs()));
    }
    // Every present had the window's frame, the screenshot's scale whatever it was.
    const std::vector<std::pair<int, int>> want(2, {60, 30});
    EXPECT_EQ(window.shown, want);
    auto png = runtime::BitmapData::decodePNG(shot.string());
    ASSERT_TRUE(png);
    EXPECT_EQ(png->width(), int(20 * scale));
    EXPECT_EQ(png->height(), int(10 * scale));
    // The far corner, (39, 19) at scale 2, shows that the colour fills the enlarged picture and
    // not just its first 20 x 10 pixels.
    EXPECT_EQ(png->getPixel32(png->width() - 1, png->height() - 1), 0xff123456u);
  }
  fs::remove_all(dir);
}
