#pragma once
// One tick of the program, the same with a window and without one. Its phases, in this order:
//
//   INPUT         the window's pending events (pointer, keys, focus), then the scripted events
//                 of this tick; all of them reach the stage before anything else of the tick
//   TIMERS        the program's periodic timers (runtime::Timer::poll)
//   FRAMEWORK     the framework's loop (plox::Motor::poll), when a period of its timer passed:
//                 clip update, update functions, once-a-second functions, clip render, render
//                 functions. The update functions run in the order they registered: the pointer
//                 and the sound mixer from start-up, the tween engine from the first tween, then
//                 what screens and the game add. In the loop's frame mode it runs on the stage's
//                 frame event instead, inside FRAME_EVENTS.
//   NETWORK       transfers move on and deliver their replies (runtime::Network::poll)
//   SOUND         channels that played out report their end (runtime::SoundMixer::poll)
//   FRAME_EVENTS  when a stage frame is due (at the stage's frame rate): playing clips move on,
//                 ENTER_FRAME, frame scripts, EXIT_FRAME (runtime::Stage::enterFrame)
//   RENDER        the stage is drawn when a window shows the frame or a screenshot wants it;
//                 screenshots of the tick are written after it
//   PRESENT       the window shows the frame and follows the stage's cursor and scale mode
//
// Both runs share it: a headless run steps a manual clock one tick at a time, as fast as it
// goes; a window run reads the real clock and sleeps until the next frame is due.
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/CommandLine.hpp"
#include "app/InputScript.hpp"
#include "runtime/core/Clock.hpp"
#include "runtime/display/Stage.hpp"
#include "runtime/render/Renderer.hpp"

namespace app {

class FrameLoop {
 public:
  // Update ticks a second: the clock of --ticks, input scripts and screenshots.
  static constexpr double TICK_RATE = 60;
  static constexpr double TICK_MS = 1000.0 / TICK_RATE;
  // Frames a late window catches up at most before it skips ahead.
  static constexpr int MAX_CATCH_UP = 4;
  // Clock values are sums of fractional periods; what is due "now" must not miss by rounding.
  static constexpr double DUE_SLACK_MS = 1e-3;

  enum class Phase { INPUT, TIMERS, FRAMEWORK, NETWORK, SOUND, FRAME_EVENTS, RENDER, PRESENT };
  static constexpr std::array<Phase, 8> PHASES = {
      Phase::INPUT, Phase::TIMERS,       Phase::FRAMEWORK, Phase::NETWORK,
      Phase::SOUND, Phase::FRAME_EVENTS, Phase::RENDER,    Phase::PRESENT};
  static const char* phaseName(Phase phase);

  // What a window adds to a tick.
  class Window {
   public:
    virtual ~Window() = default;
    // INPUT: handles every event waiting now.
    virtual void pumpEvents() = 0;
    // The picture changed since it was last shown (a screenshot may render between presents).
    virtual void pictureChanged() = 0;
    // PRESENT, on ticks that ran a stage frame: shows the picture.
    virtual void present(const runtime::Renderer& renderer) = 0;
    // PRESENT, every tick: follows the stage's cursor and scale mode.
    virtual void follow() = 0;
    // RENDER: the scale the window shows the stage at, in its own pixels.
    virtual runtime::OutputScale outputScale() const { return {}; }
    // Between ticks: sleeps at most `ms`, handling an event that comes sooner.
    virtual void wait(int ms) = 0;
  };

  using QuitRequested = std::function<bool()>;

  FrameLoop(runtime::Stage& stage, std::vector<InputEvent> script,
            std::vector<Screenshot> screenshots);

  // A window run shows its frames here; without one, frames are drawn for screenshots only.
  void setWindow(Window* window) { window_ = window; }
  // Screenshots, and a run without a window, draw the stage at `scale` times its size (1 by
  // default). A window draws at its own scale; its screenshots are drawn apart when that differs.
  void setRenderScale(double scale) { renderScale_ = scale; }

  // Ticks 1 to `ticks` on the manual clock, each a hair past its time. Returns 0, or 1 when a
  // screenshot could not be written.
  int runStepped(runtime::ManualClock& clock, long ticks, const QuitRequested& quit);
  // Ticks on the program clock until `quit` says so or tick `ticks` (when given) has run.
  int runRealTime(std::optional<long> ticks, const QuitRequested& quit);

  // The screenshots of tick 0, before any tick; false when one could not be written.
  bool start();
  // One tick at `nowMs` (milliseconds since the run began): every phase in order. Screenshots
  // of ticks passed over since the last call are taken after the window's events, each with the
  // scripted input up to its tick. False when a screenshot could not be written.
  bool tick(long tick, double nowMs, const QuitRequested& quit = nullptr);

  const runtime::Renderer& renderer() const { return renderer_; }
  // Stage frames run so far.
  long frames() const { return frames_; }

 private:
  void deliver(const InputEvent& e);
  // The scripted events of every tick up to `tick` not delivered yet.
  void deliverInputThrough(long tick);
  bool frameDue(double nowMs) const { return nowMs + DUE_SLACK_MS >= nextFrameMs_; }
  void render();
  // Renders what the screenshots of a tick show; returns the renderer that holds it.
  const runtime::Renderer* renderScreenshot();
  bool hasScreenshot(long tick) const;
  [[nodiscard]] bool writeScreenshots(long tick);

  runtime::Stage& stage_;
  runtime::Renderer renderer_;
  double renderScale_ = 1;
  // A window's screenshots at another scale than the window's.
  std::unique_ptr<runtime::Renderer> shotRenderer_;
  std::vector<InputEvent> input_;
  std::size_t nextInput_ = 0;
  std::vector<Screenshot> screenshots_;
  long shotsThrough_ = 0;  // screenshots are written for every tick up to this one
  Window* window_ = nullptr;
  double nextFrameMs_ = 0;
  long frames_ = 0;
};

}  // namespace app
