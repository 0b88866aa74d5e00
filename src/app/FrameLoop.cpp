/*
 * Runs the program tick by tick: a stepped or real-time driver calls start() once and then tick()
 * repeatedly, which takes input, timers, framework, network, sound and stage frames in a fixed
 * order before drawing. Three positions carry over between calls: the next scripted event, the
 * last tick whose screenshots are done, and the time the next stage frame is due. Within a run
 * they only move forward, so a tick number may repeat or jump ahead without an event being
 * delivered twice. A screenshot that fails during a tick makes the run return 1 but does not stop
 * it.
 */
#include "app/FrameLoop.hpp"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "app/Presenter.hpp"
#include "plox/system/Motor.hpp"
#include "runtime/core/Timer.hpp"
#include "runtime/net/Network.hpp"
#include "runtime/services/NativeApplication.hpp"
#include "runtime/sound/SoundMixer.hpp"

namespace app {

const char* FrameLoop::phaseName(Phase phase) {
  switch (phase) {
    case Phase::INPUT:
      return "input";
    case Phase::TIMERS:
      return "timers";
    case Phase::FRAMEWORK:
      return "framework";
    case Phase::NETWORK:
      return "network";
    case Phase::SOUND:
      return "sound";
    case Phase::FRAME_EVENTS:
      return "frame events";
    case Phase::RENDER:
      return "render";
    case Phase::PRESENT:
      return "present";
  }
  return "?";
}

FrameLoop::FrameLoop(runtime::Stage& stage, std::vector<InputEvent> script,
                     std::vector<Screenshot> screenshots)
    : stage_(stage), input_(std::move(script)), screenshots_(std::move(screenshots)) {}

void FrameLoop::deliver(const InputEvent& e) {
  auto& native = runtime::NativeApplication::nativeApplication();
  switch (e.kind) {
    case InputEvent::Kind::PointerDown:
      stage_.pointerDown(e.x, e.y);
      break;
    case InputEvent::Kind::PointerMove:
      stage_.pointerMove(e.x, e.y);
      break;
    case InputEvent::Kind::PointerUp:
      stage_.pointerUp(e.x, e.y);
      break;
    case InputEvent::Kind::ContextMenu:
      stage_.openContextMenu(e.x, e.y);
      break;
    case InputEvent::Kind::KeyDown:
      stage_.keyDown(e.keyCode);
      native.keyDown(e.keyCode);
      break;
    case InputEvent::Kind::KeyUp:
      stage_.keyUp(e.keyCode);
      native.keyUp(e.keyCode);
      break;
  }
}

// The loop stops at the first event of a later tick, so the script must be sorted by tick. A
// second call for the same tick delivers nothing.
void FrameLoop::deliverInputThrough(long tick) {
  while (nextInput_ < input_.size() && input_[nextInput_].tick <= tick)
    deliver(input_[nextInput_++]);
}

void FrameLoop::render() {
  renderer_.setOutputScale(window_ ? window_->outputScale()
                                   : runtime::OutputScale{renderScale_, renderScale_});
  renderer_.renderStage(stage_);
  if (window_ && renderer_.frameChanged()) window_->pictureChanged();
}

const runtime::Renderer* FrameLoop::renderScreenshot() {
  const runtime::OutputScale shot{renderScale_, renderScale_};
  // At equal scales render() draws into the shared renderer and also tells the window of a changed
  // picture.
  if (!window_ || window_->outputScale() == shot) {
    render();
    return &renderer_;
  }
  // The window keeps its own frame (and its caches); the screenshot is drawn beside it.
  if (!shotRenderer_) shotRenderer_ = std::make_unique<runtime::Renderer>();
  shotRenderer_->setOutputScale(shot);
  shotRenderer_->renderStage(stage_);
  return shotRenderer_.get();
}

bool FrameLoop::hasScreenshot(long tick) const {
  return std::any_of(screenshots_.begin(), screenshots_.end(),
                     [tick](const Screenshot& s) { return s.tick == tick; });
}

bool FrameLoop::writeScreenshots(long tick) {
  if (!hasScreenshot(tick)) return true;
  // One drawing serves all files asked for at this tick; after a failed write the others are still
  // tried.
  const runtime::Renderer* shot = renderScreenshot();
  bool ok = true;
  for (const auto& s : screenshots_) {
    if (s.tick != tick) continue;
    std::string why;
    if (!Presenter::writePng(*shot, s.file, why)) {
      std::cerr << "vantrel: cannot write screenshot \"" << s.file.string() << "\": " << why
                << "\n";
      ok = false;
    }
  }
  return ok;
}

bool FrameLoop::start() {
  shotsThrough_ = 0;
  // Zero makes a stage frame due on the first call of tick(), whatever its time.
  nextFrameMs_ = 0;
  return writeScreenshots(0);
}

bool FrameLoop::tick(long tick, double nowMs, const QuitRequested& quit) {
  // INPUT
  if (window_) window_->pumpEvents();
  // Asked after the window's events, since one of them may be the request; the later phases of
  // this tick are then skipped.
  if (quit && quit()) return true;
  bool ok = true;
  // A window that fell behind passed over these ticks: their screenshots show the stage as it
  // is, with the scripted input up to each of them delivered.
  for (long t = shotsThrough_ + 1; t < tick; ++t) {
    // With shotsThrough_ at 3 and tick at 7, this runs for 4, 5 and 6; tick 7 takes its
    // screenshots after its own frame.
    deliverInputThrough(t);
    if (!writeScreenshots(t)) ok = false;
  }
  deliverInputThrough(tick);
  // TIMERS
  runtime::Timer::poll();
  // FRAMEWORK
  plox::Motor::poll();
  // NETWORK: replies, reachability reports and analytics sends arrive between ticks.
  runtime::Network::poll();
  // SOUND
  runtime::SoundMixer::poll();
  // FRAME_EVENTS
  bool framed = false;
  if (frameDue(nowMs)) {
    double period = 1000.0 / stage_.frameRate();
    // A late window skips frames beyond a few rather than racing to catch up.
    if (nowMs - nextFrameMs_ > MAX_CATCH_UP * period) nextFrameMs_ = nowMs;
    // Adding to the due time, not to nowMs, keeps the average rate: at 24 frames a second frames
    // fall due at 0, 41.7 and 83.3 ms, so stepped ticks 1, 3 and 5 run them. One call runs one
    // frame at most, so catching up takes several calls.
    nextFrameMs_ += period;
    ++frames_;
    stage_.enterFrame();
    framed = true;
  }
  // RENDER
  if (window_ && framed) render();
  // A real-time run can call the same tick more than once; its screenshots are written the first
  // time only.
  if (tick > shotsThrough_) {
    if (!writeScreenshots(tick)) ok = false;
    shotsThrough_ = tick;
  }
  // PRESENT
  if (window_) {
    if (framed) window_->present(renderer_);
    window_->follow();
  }
  return ok;
}

int FrameLoop::runStepped(runtime::ManualClock& clock, long ticks, const QuitRequested& quit) {
  if (!start()) return 1;
  int status = 0;
  for (long t = 1; t <= ticks && !(quit && quit()); ++t) {
    // A hair past the tick: periodic timers sum fractional periods and must not miss by rounding.
    clock.set(double(t) * TICK_MS + DUE_SLACK_MS);
    if (!tick(t, clock.nowMs(), quit)) status = 1;
  }
  return status;
}

int FrameLoop::runRealTime(std::optional<long> ticks, const QuitRequested& quit) {
  double origin = runtime::programClock().nowMs();
  if (!start()) return 1;
  int status = 0;
  while (!(quit && quit())) {
    double now = runtime::programClock().nowMs() - origin;
    // At 40 ms this gives tick 2. The number may repeat, or skip some when a pass took long;
    // tick() handles both.
    long t = long(std::floor(now / TICK_MS));
    if (ticks) t = std::min(t, *ticks);
    if (!tick(t, now, quit)) status = 1;
    if (quit && quit()) break;
    if (ticks && t >= *ticks) break;
    // The clock is read again because the tick itself took time. An overdue frame gives no wait,
    // and a distant one waits at most a tick, so timers and input are not held up by a slow frame
    // rate.
    double wait = nextFrameMs_ - (runtime::programClock().nowMs() - origin);
    int ms = int(std::clamp(wait, 0.0, TICK_MS));
    if (window_) window_->wait(ms);
  }
  return status;
}

}  // namespace app
