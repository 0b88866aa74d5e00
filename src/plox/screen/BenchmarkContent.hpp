#pragma once
// The benchmark's overlay: a dark band across the top of the screens with the current, average,
// lowest and highest frame rate and memory figures and a graph of each. It takes no pointer input.
// Made with create(), which also puts its own resize (the band and the graphs' axes) into the
// screens' resize pool, where it stays (held weakly: once the overlay died it does nothing).
#include <cstdint>
#include <memory>
#include <vector>

#include "runtime/core/Fn.hpp"
#include "runtime/display/Shape.hpp"
#include "runtime/display/Sprite.hpp"
#include "runtime/display/TextField.hpp"

namespace plox {

class BenchmarkContent : public runtime::Sprite {
 public:
  static constexpr double HEIGHT = 120;
  static constexpr double GRAPH_X = 65;
  static constexpr double FPS_GRAPH_Y = 45;
  static constexpr double MEM_GRAPH_Y = 90;
  static constexpr double GRAPH_HEIGHT = 35;
  static constexpr std::uint32_t FPS_COLOR = 0x33FF00;
  static constexpr std::uint32_t MEM_COLOR = 0x0066FF;

  // What one redraw shows.
  struct Figures {
    double runningMs = 0;  // since sampling started
    double minFps = 0, maxFps = 0, minMem = 0, maxMem = 0;
    double currentFps = 0, averageFps = 0, currentMem = 0;
    const std::vector<double>* fpsList = nullptr;  // newest first
    const std::vector<double>* memList = nullptr;
    std::int32_t history = 60;
  };

  static std::shared_ptr<BenchmarkContent> create();
  BenchmarkContent();
  // The resize pool's entry for this overlay.
  runtime::Fn<void()> resizeFn();

  // The band and the axes for the screens' width; the info line kept at the right edge.
  void resize();
  void redraw(const Figures& f);

  // The screens' width (GameScreen::stageWidth), or the stage's before the screens measured it.
  static double width();

  // Parts, bottom to top (for tests).
  const std::shared_ptr<runtime::Shape>& box() const { return box_; }
  const runtime::TextFieldPtr& info() const { return info_; }
  const runtime::TextFieldPtr& minFpsLabel() const { return minFps_; }
  const runtime::TextFieldPtr& maxFpsLabel() const { return maxFps_; }
  const runtime::TextFieldPtr& minMemLabel() const { return minMem_; }
  const runtime::TextFieldPtr& maxMemLabel() const { return maxMem_; }
  const std::shared_ptr<runtime::Shape>& fpsGraph() const { return fpsGraph_; }
  const std::shared_ptr<runtime::Shape>& memGraph() const { return memGraph_; }

  // The points of a graph of `samples` (newest first) between the extremes, for a band of width
  // w: x steps evenly over the history, y runs from 0 (the lowest) up to -35 (the highest). Equal
  // extremes put every point halfway up.
  static std::vector<runtime::Point> graphPoints(const std::vector<double>& samples, double lowest,
                                                 double highest, double w, std::int32_t history);

 private:
  void sizeToText();
  void placeInfo();
  static void drawGraph(runtime::Graphics& g, const std::vector<double>* samples, double lowest,
                        double highest, std::uint32_t color, std::int32_t history);

  std::shared_ptr<runtime::Shape> box_;
  runtime::TextFieldPtr info_, minFps_, maxFps_, minMem_, maxMem_;
  std::shared_ptr<runtime::Shape> fpsGraph_, memGraph_;
  bool sized_ = false;
};

}  // namespace plox
