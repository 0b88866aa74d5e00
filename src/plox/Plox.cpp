/*
 * Carries a root object from construction to its init() call and holds the replaceable hooks used
 * on the way. Waiting ends in _init, reached through onPreload, getStage or onStageLoaded,
 * whichever first finds the stage. _init starts the services, then goes on to the configuration,
 * the assets or straight to the scan, and each of these paths ends in scanAndInit. started_ lets
 * the services start once per root, and initCalled_ does the same for init(). The hooks are shared
 * by all roots and are looked up when a step runs, so a replacement counts only if set before that
 * step.
 */
#include "plox/Plox.hpp"

#include <chrono>

#include "plox/gui/Picture.hpp"
#include "plox/screen/Benchmark.hpp"
#include "plox/screen/GameScreen.hpp"
#include "plox/system/Cursor.hpp"
#include "plox/system/Data.hpp"
#include "plox/system/FullScreen.hpp"
#include "plox/system/Keyb.hpp"
#include "plox/system/Load.hpp"
#include "plox/system/Motor.hpp"
#include "plox/system/Quality.hpp"
#include "plox/system/Sounds.hpp"
#include "plox/system/util/SpriteUtil.hpp"
#include "plox/system/util/Utils.hpp"
#include "runtime/core/Trace.hpp"

namespace plox {

namespace {

struct Hooks {
  std::array<Plox::StartHook, static_cast<std::size_t>(Plox::Service::COUNT)> start;
  Plox::ScanHook scan;
  Plox::ConfigLoader config;
  Plox::AssetsLoader assets;
};

// Built with its defaults on the first call, so a hook set before any root exists replaces a
// default and is not overwritten later. The table is never deleted, which keeps it usable while
// other static objects are being destroyed.
Hooks& hooks() {
  static auto* h = [] {
    auto* made = new Hooks;
    // The default services and the screens.
    made->start[static_cast<std::size_t>(Plox::Service::FULL_SCREEN)] = &FullScreen::init;
    made->start[static_cast<std::size_t>(Plox::Service::BENCHMARK)] = &Benchmark::init;
    made->start[static_cast<std::size_t>(Plox::Service::POINTER)] = &Cursor::init;
    made->start[static_cast<std::size_t>(Plox::Service::KEYBOARD)] = &Keyb::init;
    made->start[static_cast<std::size_t>(Plox::Service::SOUNDS)] = &Sounds::init;
    made->start[static_cast<std::size_t>(Plox::Service::QUALITY)] = &Quality::high;
    made->start[static_cast<std::size_t>(Plox::Service::SCREENS)] = &GameScreen::initManager;
    made->scan = &GameScreen::scan;
    // External configuration and assets come through the loader.
    made->config = [](const std::string& url, std::function<void(const runtime::Value&)> done) {
      Load::xml(url, Load::Callback(std::move(done)));
    };
    made->assets = [](const std::string& url,
                      std::function<void(const runtime::DisplayObjectContainerPtr&)> done) {
      // When the loaded value holds no container, done is not called, so start-up rests there and
      // init() does not run.
      Load::assets(url, Load::Callback([done = std::move(done)](const runtime::Value& root) {
                     if (auto clip = root.object<runtime::DisplayObjectContainer>()) done(clip);
                   }));
    };
    return made;
  }();
  return *h;
}

// An empty location counts as none.
bool isSet(const std::optional<std::string>& location) { return location && !location->empty(); }

// Gives a different suffix for each millisecond: at 1700000000000 ms, "a.xml" becomes
// "a.xml?rand=1700000000000".
std::string cacheDefeat() {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count();
  return "?rand=" + std::to_string(ms);
}

}  // namespace

Plox::Plox() { bind(); }
Plox::Plox(runtime::TimelinePtr timeline) : runtime::MovieClip(std::move(timeline)) { bind(); }
Plox::~Plox() = default;

// ---- waiting ----

// Safe in the constructor: only handlers registered here, or a stage that a root under
// construction cannot reach, lead to _init, so no virtual call happens before construction ends.
void Plox::bind() {
  progressListener_ = addEventListener(runtime::ProgressEvent::PROGRESS,
                                       [this](runtime::Event& e) { onPreload(e); });
  if (!parent()) getStage();
}

// Drops only the frame check that bind installed while the root had no parent yet. The progress
// listener stays, and getStage can install the frame check again if the content is complete before
// the stage is reachable.
void Plox::awaitContent() {
  if (started_ || !frameListener_) return;
  removeEventListener(frameListener_);
  frameListener_ = 0;
}

void Plox::onPreload(runtime::Event& e) {
  if (started_) return;
  auto* p = dynamic_cast<runtime::ProgressEvent*>(&e);
  // With a total of 0 nothing is known yet, so 0 of 0 does not count as loaded; 500 of 1000 keeps
  // waiting and 1000 of 1000 goes on. Events of another type give a null cast and are ignored.
  if (!p || p->bytesTotal == 0 || p->bytesLoaded != p->bytesTotal) return;
  removeEventListener(progressListener_);
  progressListener_ = 0;
  getStage();
}

void Plox::getStage() {
  if (started_) return;
  if (runtime::DisplayObject::stage()) {
    _init();
    return;
  }
  // getStage can run from both bind and onPreload; the id test keeps a second frame listener from
  // being added.
  if (!frameListener_) {
    frameListener_ =
        addEventListener(runtime::Event::ENTER_FRAME, [this](runtime::Event&) { onStageLoaded(); });
  }
  onStageLoaded();
}

void Plox::onStageLoaded() {
  if (started_ || !runtime::DisplayObject::stage()) return;
  _init();
}

// ---- start-up ----

void Plox::runHook(Service service) {
  // Copied: a hook may replace itself.
  StartHook hook = hooks().start[static_cast<std::size_t>(service)];
  if (hook) hook();
}

void Plox::_init() {
  if (started_) return;
  // Set before any hook runs, so an event raised by a service cannot enter start-up a second time.
  started_ = true;
  // Whichever way start-up came (a load report or a display frame), both waits end here.
  if (progressListener_) {
    removeEventListener(progressListener_);
    progressListener_ = 0;
  }
  if (frameListener_) {
    removeEventListener(frameListener_);
    frameListener_ = 0;
  }

  target = self<runtime::DisplayObjectContainer>();
  runtime::Stage* s = runtime::DisplayObject::stage();
  stage = s->self<runtime::Stage>();
  // The aliasing constructor with an empty owner gives a pointer that is not null but owns
  // nothing: it does not keep the stage alive, so the stage must outlive its use.
  if (!stage) stage = runtime::StagePtr(runtime::StagePtr(), s);  // a stage not held by shared_ptr
  root = self<Plox>();

  runHook(Service::FULL_SCREEN);
  Motor::init();
  runHook(Service::BENCHMARK);
  runHook(Service::KEYBOARD);
  runHook(Service::POINTER);
  Data::init();
  runHook(Service::SOUNDS);
  // Tested here as well as in runHook, because an empty slot has a fallback for this service and
  // is not merely skipped.
  if (hooks().start[static_cast<std::size_t>(Service::QUALITY)]) {
    runHook(Service::QUALITY);
  } else {
    stage->setQuality("high");
  }
  // Screens' field filling shows "thumbnail" and "picture" clips through media views.
  Picture::installFieldView();
  runHook(Service::SCREENS);

  // Changes the settings themselves, before either is read, so an assets load that follows the
  // configuration uses the suffixed location too.
  if (AVOID_CACHING) {
    if (isSet(externalConfig)) *externalConfig += cacheDefeat();
    if (isSet(externalAssets)) *externalAssets += cacheDefeat();
  }
  // The configuration goes first when both are set; onConfig then starts the assets load.
  if (isSet(externalConfig)) {
    loadConfig(*externalConfig);
  } else if (isSet(externalAssets)) {
    loadAssets(*externalAssets);
  } else {
    scanAndInit(target.lock());
  }
}

void Plox::loadConfig(const std::string& location) {
  const auto url = Utils::addSWFURL(location);
  ConfigLoader loader = hooks().config;
  if (!url || !loader) {
    runtime::trace("[Plox::_init] cannot load the external configuration " + location);
    return;
  }
  // The loader may answer much later. A weak pointer lets the root be destroyed meanwhile, and the
  // late answer is then dropped.
  std::weak_ptr<Plox> weak = self<Plox>();
  loader(*url, [weak](const runtime::Value& config) {
    if (auto p = weak.lock()) p->onConfig(config);
  });
}

void Plox::loadAssets(const std::string& location) {
  const auto url = Utils::addSWFURL(location);
  AssetsLoader loader = hooks().assets;
  if (!url || !loader) {
    runtime::trace("[Plox::_init] cannot load the external assets " + location);
    return;
  }
  std::weak_ptr<Plox> weak = self<Plox>();
  loader(*url, [weak](const runtime::DisplayObjectContainerPtr& content) {
    if (auto p = weak.lock()) p->onAssets(content);
  });
}

void Plox::onConfig(const runtime::Value& config) {
  if (initCalled_) return;
  // Stored before the scan and init(), so both can already read the configuration.
  Data::loadConfig(config);
  if (isSet(externalAssets)) {
    loadAssets(*externalAssets);
  } else {
    scanAndInit(target.lock());
  }
}

void Plox::onAssets(const runtime::DisplayObjectContainerPtr& content) {
  if (initCalled_) return;
  scanAndInit(content);
}

void Plox::scanAndInit(const runtime::DisplayObjectContainerPtr& clip) {
  if (initCalled_) return;
  ScanHook scan = hooks().scan;
  // A missing hook or an empty clip skips only the scan; init() still runs.
  if (scan && clip) scan(clip);
  // Set before init(), so a late or repeated answer from a loader, even one arriving inside
  // init(), does not scan again.
  initCalled_ = true;
  init();
}

// ---- switches and hooks ----

// Only the root's own switches: the descendants keep theirs for when input comes back.
void Plox::block() { SpriteUtil::allowMouse(root, false); }

void Plox::unblock() { SpriteUtil::allowMouse(root, true); }

Plox::StartHook Plox::setStartHook(Service service, StartHook hook) {
  // at() checks the index: passing COUNT, which is 7 and one past the last slot, throws
  // std::out_of_range.
  auto& slot = hooks().start.at(static_cast<std::size_t>(service));
  StartHook previous = std::move(slot);
  slot = std::move(hook);
  return previous;
}

Plox::ScanHook Plox::setScanHook(ScanHook hook) {
  ScanHook previous = std::move(hooks().scan);
  hooks().scan = std::move(hook);
  return previous;
}

Plox::ConfigLoader Plox::setConfigLoader(ConfigLoader loader) {
  ConfigLoader previous = std::move(hooks().config);
  hooks().config = std::move(loader);
  return previous;
}

Plox::AssetsLoader Plox::setAssetsLoader(AssetsLoader loader) {
  AssetsLoader previous = std::move(hooks().assets);
  hooks().assets = std::move(loader);
  return previous;
}

// Clears only the class-wide values. A root still held elsewhere keeps its started_ and
// initCalled_ flags and does not start again.
void Plox::reset() {
  root.reset();
  stage.reset();
  externalConfig.reset();
  externalAssets.reset();
  AVOID_CACHING = false;
}

}  // namespace plox
