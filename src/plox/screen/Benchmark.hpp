#pragma once
// Samples the display frame rate and the memory in use once a second, keeps the last `history`
// samples and shows them in an overlay (BenchmarkContent) over the screens, switched from the
// entry "Benchmarks" / "Hide Benchmarks" of the root's context menu. It counts display frames
// (the stage's frame event), not the frame loop's ticks, and samples whether shown or not.
//
// Figures: the current frame rate is the frames since the last sample over the seconds since
// it (right at a sample: that sample's, 0 before the first), the average the frames since start
// over the seconds since start (0 while no time has passed); memory is in "Mb" of 1,024,000 bytes
// (runtime::System::totalMemory).
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "plox/screen/BenchmarkContent.hpp"
#include "runtime/core/EventDispatcher.hpp"
#include "runtime/display/ContextMenu.hpp"

namespace plox {

class Benchmark {
 public:
  static constexpr const char* SHOW_CAPTION = "Benchmarks";
  static constexpr const char* HIDE_CAPTION = "Hide Benchmarks";

  static inline std::int32_t history = 60;
  // Newest first.
  static inline std::vector<double> fpsList;
  static inline std::vector<double> memList;
  static inline double minFps = std::numeric_limits<double>::max();
  static inline double minMem = std::numeric_limits<double>::max();
  // The smallest positive number, not the most negative one: any first sample is larger.
  static inline double maxFps = std::numeric_limits<double>::denorm_min();
  static inline double maxMem = std::numeric_limits<double>::denorm_min();
  // Whether init puts the entry on the root's context menu.
  static inline bool ON_MENU = true;

  // Milliseconds of the application clock (getTimer).
  static inline std::int32_t startTime = 0;
  static inline std::int32_t lastTime = 0;
  static inline std::int32_t currentTime = 0;
  static inline std::int32_t frames = 0;       // since the last sample
  static inline std::int32_t totalFrames = 0;  // since start
  static inline bool displayed = false;
  static inline bool started = false;
  static inline bool initialised = false;

  static inline runtime::ContextMenuItemPtr menuItem;
  static inline std::shared_ptr<BenchmarkContent> content;

  // Once (later calls do nothing): the overlay, the extremes, the menu entry when ON_MENU, start.
  static void init();
  // The root gets a new context menu, built-in items hidden, whose one item switches the overlay.
  static void putOnMenu();
  // Sampling from now on every display frame (nothing when started already).
  static void start();
  static void stop();

  static double currentFps();
  static double averageFps();
  static double currentMem();

  // The overlay on top of the root's children / off the display (what the menu entry does).
  static void showOverlay();
  static void hideOverlay();
  static void toggle();
  // Redraws the overlay's figures (in the screens' resize pool while shown).
  static void resize();

  // Back to how a fresh process finds it (tests, restarts); ON_MENU back to true.
  static void reset();

 private:
  static void onFrame();
  static void updateExtremes(double fps, double mem);
  static void redraw(double fps, double mem);
  static void push(std::vector<double>& list, double sample);
  static inline runtime::ListenerId frameListener_ = 0;
  static inline std::weak_ptr<runtime::DisplayObject> frameSource_;
};

}  // namespace plox
