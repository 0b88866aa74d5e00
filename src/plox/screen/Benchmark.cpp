/*
 * Counts display frames and, when at least a second has passed, turns the count into a rate, reads
 * the memory in use and files both as samples. init makes the overlay and start hooks onFrame to
 * its frame event; onFrame then drives updateExtremes, redraw and push. The state is static and
 * shared, so there is one benchmark per process, and lastTime and frames must be reset together or
 * the next rate is wrong. Showing or hiding the overlay leaves the sampling running.
 */
#include "plox/screen/Benchmark.hpp"

#include <algorithm>

#include "plox/Plox.hpp"
#include "plox/screen/GameScreen.hpp"
#include "plox/system/util/Depth.hpp"
#include "runtime/core/Clock.hpp"
#include "runtime/services/System.hpp"

namespace plox {

void Benchmark::init() {
  if (initialised) return;
  initialised = true;
  content = BenchmarkContent::create();
  // Starting the lowest figures at the largest double lets the first sample replace them in
  // std::min.
  minFps = minMem = std::numeric_limits<double>::max();
  maxFps = maxMem = std::numeric_limits<double>::denorm_min();
  if (ON_MENU) putOnMenu();
  start();
}

void Benchmark::putOnMenu() {
  // Without a root no entry is made and menuItem stays null, so its users test it first.
  if (!Plox::root) return;
  auto menu = std::make_shared<runtime::ContextMenu>();
  menu->hideBuiltInItems();
  menuItem = std::make_shared<runtime::ContextMenuItem>(SHOW_CAPTION, true);
  menuItem->addEventListener(runtime::ContextMenuEvent::MENU_ITEM_SELECT,
                             [](runtime::Event&) { toggle(); });
  menu->customItems.push_back(menuItem);
  Plox::root->setContextMenu(menu);
}

void Benchmark::start() {
  if (started) return;
  started = true;
  startTime = lastTime = currentTime = runtime::getTimer();
  frames = totalFrames = 0;
  // The overlay hears every display frame, on the display or off it.
  if (!content) content = BenchmarkContent::create();
  frameSource_ = content;
  frameListener_ =
      content->addEventListener(runtime::Event::ENTER_FRAME, [](runtime::Event&) { onFrame(); });
}

void Benchmark::stop() {
  // The source is held weakly: after the overlay died, or before a first start, there is nothing
  // to unhook and only the fields are cleared.
  if (auto source = frameSource_.lock()) source->removeEventListener(frameListener_);
  frameListener_ = 0;
  frameSource_.reset();
  started = false;
}

double Benchmark::currentFps() {
  // Example: 30 frames in the 500 ms since the last sample give 60.
  const double seconds = (currentTime - lastTime) / 1000.0;
  if (seconds > 0) return frames / seconds;
  // Right at a sample (the overlay shown then, say) the rate is the one just measured.
  return fpsList.empty() ? 0 : fpsList.front();
}

double Benchmark::averageFps() {
  const double seconds = (currentTime - startTime) / 1000.0;
  return seconds > 0 ? totalFrames / seconds : 0;
}

double Benchmark::currentMem() { return runtime::System::totalMemory() / 1024 / 1000; }

void Benchmark::updateExtremes(double fps, double mem) {
  minFps = std::min(minFps, fps);
  maxFps = std::max(maxFps, fps);
  minMem = std::min(minMem, mem);
  maxMem = std::max(maxMem, mem);
}

// Example: with a history of 60 the 61st sample pushes the oldest off the back. A history of 0
// keeps nothing; a negative one turns trimming off.
void Benchmark::push(std::vector<double>& list, double sample) {
  list.insert(list.begin(), sample);
  if (history >= 0 && list.size() > static_cast<std::size_t>(history))
    list.resize(static_cast<std::size_t>(history));
}

void Benchmark::onFrame() {
  currentTime = runtime::getTimer();
  ++frames;
  ++totalFrames;
  if (currentTime - lastTime < 1000) return;
  // Measured once, so the extremes, the drawing and the lists agree.
  const double fps = currentFps();
  const double mem = currentMem();
  // The extremes take in a sample before it is listed, so the graph's scaling finds it between
  // lowest and highest.
  updateExtremes(fps, mem);
  if (displayed) redraw(fps, mem);
  push(fpsList, fps);
  push(memList, mem);
  // Counting restarts from the real time, not from a fixed 1000 ms step, so a late sample stays
  // correct: 61 frames in 1,016 ms give about 60.04.
  lastTime = currentTime;
  frames = 0;
}

void Benchmark::resize() { redraw(currentFps(), currentMem()); }

void Benchmark::redraw(double fps, double mem) {
  if (!content) return;
  BenchmarkContent::Figures f;
  f.runningMs = currentTime - startTime;
  f.minFps = minFps;
  f.maxFps = maxFps;
  f.minMem = minMem;
  f.maxMem = maxMem;
  f.currentFps = fps;
  f.averageFps = averageFps();
  f.currentMem = mem;
  f.fpsList = &fpsList;
  f.memList = &memList;
  f.history = history;
  content->redraw(f);
}

void Benchmark::showOverlay() {
  if (!content) return;
  displayed = true;
  if (menuItem) menuItem->caption = HIDE_CAPTION;
  GameScreen::addResize(&Benchmark::resize);
  // Must come before content->resize(), which places the info line only when the overlay has a
  // parent.
  if (Plox::root) Plox::root->addChild(content);
  // Its band follows the screens' width, which may have changed while it was away.
  content->resize();
  const double fps = currentFps();
  const double mem = currentMem();
  updateExtremes(fps, mem);
  redraw(fps, mem);
}

void Benchmark::hideOverlay() {
  displayed = false;
  if (menuItem) menuItem->caption = SHOW_CAPTION;
  GameScreen::removeResize(&Benchmark::resize);
  if (content) Depth::removeChild(content);
}

void Benchmark::toggle() {
  if (displayed) {
    hideOverlay();
  } else {
    showOverlay();
  }
}

void Benchmark::reset() {
  stop();
  // Hidden while content and menuItem still exist, because hideOverlay works on both.
  if (displayed) hideOverlay();
  if (content) {
    GameScreen::removeResize(content->resizeFn());
    Depth::removeChild(content);
  }
  content.reset();
  if (Plox::root && menuItem) {
    // The root's menu is dropped only if it still holds this entry; a menu set since then stays.
    const auto& menu = Plox::root->contextMenu();
    if (menu && std::find(menu->customItems.begin(), menu->customItems.end(), menuItem) !=
                    menu->customItems.end())
      Plox::root->setContextMenu(nullptr);
  }
  menuItem.reset();
  history = 60;
  fpsList.clear();
  memList.clear();
  minFps = minMem = std::numeric_limits<double>::max();
  maxFps = maxMem = std::numeric_limits<double>::denorm_min();
  ON_MENU = true;
  startTime = lastTime = currentTime = 0;
  frames = totalFrames = 0;
  displayed = started = initialised = false;
}

}  // namespace plox
