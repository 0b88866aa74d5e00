/*
 * Draws the benchmark figures as text and two line graphs on a band as wide as the screens. resize
 * redraws the band and the axes and runs when the width changes, while redraw receives a Figures
 * record and renews the texts and the curves. Both end up in placeInfo, which needs the info
 * text's measured width. The graph shapes sit on their axes' origins, so graphPoints works in
 * local coordinates with negative y pointing up.
 */
#include "plox/screen/BenchmarkContent.hpp"

#include <cmath>
#include <cstdio>
#include <string>

#include "plox/Plox.hpp"
#include "plox/screen/GameScreen.hpp"

namespace plox {

namespace {

constexpr std::uint32_t INFO_COLOR = 0xCCCCCC;
constexpr std::uint32_t LABEL_COLOR = 0xAAAAAA;
constexpr double INFO_SIZE = 11;
constexpr double LABEL_SIZE = 9;
constexpr double INFO_Y = 98;
// Each axis top is its baseline less GRAPH_HEIGHT: 45 - 35 = 10 here and 90 - 35 = 55 below.
// Change them together, or curves and axes no longer match.
constexpr double AXIS_TOP_FPS = 10;
constexpr double AXIS_TOP_MEM = 55;
constexpr double RIGHT_MARGIN = 15;
constexpr double INFO_MARGIN = 20;
// GRAPH_X plus RIGHT_MARGIN (65 + 15), so a full history ends where the horizontal axis ends.
constexpr double GRAPH_MARGIN = 80;
constexpr double ALPHA_BOX = 0.9;
constexpr double ALPHA_AXIS = 0.2;
constexpr double ALPHA_GRAPH = 0.7;

runtime::TextFieldPtr label(double size, std::uint32_t color, double x, double y) {
  auto t = std::make_shared<runtime::TextField>();
  runtime::TextFormat f;
  f.font = "_sans";
  f.size = size;
  f.color = color;
  // Set before any text arrives, so that later setText calls take this format.
  t->setDefaultTextFormat(f);
  t->setSelectable(false);
  t->setMouseEnabled(false);
  t->setX(x);
  t->setY(y);
  return t;
}

std::string fixed3(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.3f", v);
  return buf;
}

}  // namespace

// An overlay built with make_shared alone gets no entry in the resize pool and would not follow
// the screens' width.
std::shared_ptr<BenchmarkContent> BenchmarkContent::create() {
  auto c = std::make_shared<BenchmarkContent>();
  GameScreen::addResize(c->resizeFn());
  return c;
}

BenchmarkContent::BenchmarkContent()
    : box_(std::make_shared<runtime::Shape>()),
      info_(label(INFO_SIZE, INFO_COLOR, 0, INFO_Y)),
      minFps_(label(LABEL_SIZE, LABEL_COLOR, 7, 37)),
      maxFps_(label(LABEL_SIZE, LABEL_COLOR, 7, 5)),
      minMem_(label(LABEL_SIZE, LABEL_COLOR, 7, 83)),
      maxMem_(label(LABEL_SIZE, LABEL_COLOR, 7, 50)),
      fpsGraph_(std::make_shared<runtime::Shape>()),
      memGraph_(std::make_shared<runtime::Shape>()) {
  setName("benchmark");
  setMouseEnabled(false);
  setMouseChildren(false);
  fpsGraph_->setX(GRAPH_X);
  fpsGraph_->setY(FPS_GRAPH_Y);
  memGraph_->setX(GRAPH_X);
  memGraph_->setY(MEM_GRAPH_Y);
  // Children added later lie on top, so the band has to go in first or it would cover the texts
  // and graphs.
  addChild(box_);
  addChild(info_);
  addChild(minFps_);
  addChild(maxFps_);
  addChild(minMem_);
  addChild(maxMem_);
  addChild(fpsGraph_);
  addChild(memGraph_);
}

runtime::Fn<void()> BenchmarkContent::resizeFn() {
  return runtime::Fn<void()>::member(self<BenchmarkContent>(), &BenchmarkContent::resize);
}

double BenchmarkContent::width() {
  if (GameScreen::stageWidth > 0) return GameScreen::stageWidth;
  return Plox::stage ? Plox::stage->stageWidth() : 0;
}

// Sizing a field to its text lays the text out, which sets the fonts up: a hidden overlay (in
// every run, tests included) never needs that, so the fields start sizing at the first drawing.
void BenchmarkContent::sizeToText() {
  if (sized_) return;
  sized_ = true;
  for (const auto* t : {&info_, &minFps_, &maxFps_, &minMem_, &maxMem_})
    (*t)->setAutoSize(runtime::TextFieldAutoSize::LEFT);
}

void BenchmarkContent::placeInfo() {
  sizeToText();
  // Here width() is the band and info_->width() the text. Example: a band of 800 and a text of 300
  // put the line at x = 480.
  info_->setX(width() - info_->width() - INFO_MARGIN);
}

void BenchmarkContent::resize() {
  const double w = width();
  runtime::Graphics& g = box_->graphics();
  g.clear();
  g.beginFill(0x000000, ALPHA_BOX);
  g.drawRect(0, 0, w, HEIGHT);
  g.endFill();
  // Set after the fill is closed, so the band itself gets no outline.
  g.lineStyle(1, 0xFFFFFF, ALPHA_AXIS);
  g.moveTo(GRAPH_X, FPS_GRAPH_Y);
  g.lineTo(GRAPH_X, AXIS_TOP_FPS);
  g.moveTo(GRAPH_X, FPS_GRAPH_Y);
  g.lineTo(w - RIGHT_MARGIN, FPS_GRAPH_Y);
  g.moveTo(GRAPH_X, MEM_GRAPH_Y);
  g.lineTo(GRAPH_X, AXIS_TOP_MEM);
  g.moveTo(GRAPH_X, MEM_GRAPH_Y);
  g.lineTo(w - RIGHT_MARGIN, MEM_GRAPH_Y);
  // Measuring the text lays it out: not worth it while hidden (showing places it anyway).
  if (parent()) placeInfo();
}

std::vector<runtime::Point> BenchmarkContent::graphPoints(const std::vector<double>& samples,
                                                          double lowest, double highest, double w,
                                                          std::int32_t history) {
  std::vector<runtime::Point> points;
  points.reserve(samples.size());
  const double span = std::trunc(w - GRAPH_MARGIN);
  // Example: w = 800 and a history of 60 give a span of 720 and a step of 720 / 59, about 12.2. A
  // history of 1 or less would divide by zero or go backwards, so the step is 0.
  const double step = history > 1 ? span / static_cast<double>(history - 1) : 0;
  const double range = highest - lowest;
  // Written as a negation so that a NaN range also counts as flat, as do equal or reversed
  // extremes.
  const bool flat = !(range > 0) || !std::isfinite(range);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    // Example: a sample of 45 between 30 and 60 lands at -35 * 15 / 30 = -17.5.
    const double y = flat ? -GRAPH_HEIGHT / 2 : -GRAPH_HEIGHT * (samples[i] - lowest) / range;
    points.emplace_back(static_cast<double>(i) * step, y);
  }
  return points;
}

void BenchmarkContent::drawGraph(runtime::Graphics& g, const std::vector<double>* samples,
                                 double lowest, double highest, std::uint32_t color,
                                 std::int32_t history) {
  // Cleared before the early return, so an empty list also wipes the old curve.
  g.clear();
  if (!samples || samples->empty()) return;
  const auto points = graphPoints(*samples, lowest, highest, width(), history);
  g.lineStyle(1, color, ALPHA_GRAPH);
  // The newest sample starts the curve at the vertical axis and older ones run to the right. A
  // single sample draws no line.
  g.moveTo(points.front().x, points.front().y);
  for (std::size_t i = 1; i < points.size(); ++i) g.lineTo(points[i].x, points[i].y);
}

void BenchmarkContent::redraw(const Figures& f) {
  sizeToText();
  // During the first second the extremes may not rest on a full sample yet, so their labels are
  // left as they are.
  if (f.runningMs >= 1000) {
    minFps_->setText(fixed3(f.minFps) + " Fps");
    maxFps_->setText(fixed3(f.maxFps) + " Fps");
    minMem_->setText(fixed3(f.minMem) + " Mb");
    maxMem_->setText(fixed3(f.maxMem) + " Mb");
  }
  info_->setText("Current Fps " + fixed3(f.currentFps) + "   |   Average Fps " +
                 fixed3(f.averageFps) + "   |   Memory Used " + fixed3(f.currentMem) + " Mb");
  // Has to follow setText, since the new text may have another width.
  placeInfo();
  drawGraph(fpsGraph_->graphics(), f.fpsList, f.minFps, f.maxFps, FPS_COLOR, f.history);
  drawGraph(memGraph_->graphics(), f.memList, f.minMem, f.maxMem, MEM_COLOR, f.history);
}

}  // namespace plox
