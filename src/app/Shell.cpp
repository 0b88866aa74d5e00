#include "app/Shell.hpp"

#include <cmath>
#include <filesystem>
#include <iostream>

#include "app/FrameLoop.hpp"
#include "app/PackFolder.hpp"
#include "app/SdlInput.hpp"
#include "runtime/assets/AssetError.hpp"
#include "runtime/assets/ClassRegistry.hpp"
#include "runtime/core/Event.hpp"
#include "runtime/display/TextField.hpp"
#include "runtime/io/Browser.hpp"
#include "runtime/io/SharedObject.hpp"
#include "runtime/net/Network.hpp"
#include "runtime/services/NativeApplication.hpp"
#include "runtime/sound/SoundMixer.hpp"
#include "runtime/sound/sdl/SdlSoundDevice.hpp"
#include "runtime/video/decoder/AvVideoDecoder.hpp"

namespace app {

namespace {

void report(const std::string& msg) { std::cerr << "vantrel: " << msg << "\n"; }

// The window's side of a tick: its events and its picture.
class WindowTicks : public FrameLoop::Window {
 public:
  WindowTicks(Presenter& presenter, SdlInput& input) : presenter_(presenter), input_(input) {}
  void pumpEvents() override { input_.pump(); }
  void pictureChanged() override { presenter_.pictureChanged(); }
  void present(const runtime::Renderer& renderer) override { presenter_.present(renderer); }
  void follow() override { presenter_.follow(); }
  runtime::OutputScale outputScale() const override { return presenter_.outputScale(); }
  void wait(int ms) override { input_.wait(ms); }

 private:
  Presenter& presenter_;
  SdlInput& input_;
};

}  // namespace

Shell::Shell(Options options) : options_(std::move(options)) {}

Shell::~Shell() {
  presenter_.reset();
  if (root_ && stage_) stage_->removeChild(root_.get());
  root_.reset();
  if (clockInstalled_) runtime::setProgramClock(previousClock_);
  if (decoderInstalled_) runtime::NetStream::setDecoderFactory(std::move(previousDecoder_));
}

runtime::DisplayObjectPtr Shell::defaultRoot(runtime::Stage&,
                                             const runtime::AssetLibraryPtr& library) {
  if (library && library->hasRoot()) return library->createRoot();
  return nullptr;
}

bool Shell::setUp() {
  namespace fs = std::filesystem;
  if (options_.dataDir) runtime::SharedObject::setStorageDirectory(options_.dataDir->string());
  try {
    std::optional<fs::path> dir = options_.assets;
    if (!dir) dir = defaultPack(programFolder());
    if (dir) {
      if (!fs::is_directory(*dir)) {
        report("asset folder \"" + dir->string() + "\" does not exist");
        return false;
      }
      // Relative addresses and streamed sounds are read from the pack's folder.
      runtime::Network::setAssetFolder(*dir);
      library_ = runtime::AssetLibrary::openFolder(*dir, &runtime::ClassRegistry::global());
      library_->registerSymbols(runtime::ClassRegistry::global());
      library_->registerSounds();
    } else if (!factory_) {
      report("no asset pack (give --assets DIR, or run where ./assets is): the stage stays empty");
    }
  } catch (const runtime::AssetError& e) {
    report(std::string("bad asset pack: ") + e.what());
    return false;
  }
  int w = Presenter::DEFAULT_WIDTH, h = Presenter::DEFAULT_HEIGHT;
  double rate = 60;
  std::uint32_t color = 0x10131c;
  if (library_ && library_->hasRoot()) {
    const auto& r = *library_->pack().root;
    w = static_cast<int>(std::lround(r.width));
    h = static_cast<int>(std::lround(r.height));
    rate = r.frameRate;
    color = r.background;
  }
  stage_ = std::make_shared<runtime::Stage>(w, h);
  authoredWidth_ = w;
  authoredHeight_ = h;
  stage_->setFrameRate(rate);
  stage_->setColor(color);
  if (options_.input) {
    try {
      input_ = InputScript::load(*options_.input);
    } catch (const std::exception& e) {
      report(e.what());
      return false;
    }
  }
  root_ = factory_ ? factory_(*stage_, library_) : defaultRoot(*stage_, library_);
  if (root_ && !root_->parent()) stage_->addChild(root_);
  if (root_) {
    // The root's own content is all there at once: report it loaded, as a loader would.
    runtime::ProgressEvent progress(runtime::ProgressEvent::PROGRESS, 1, 1);
    root_->dispatchEvent(progress);
    runtime::Event complete(runtime::Event::COMPLETE);
    root_->dispatchEvent(complete);
  }
  stage_->addEventListener(runtime::FullScreenEvent::FULL_SCREEN, [this](runtime::Event&) {
    if (presenter_) presenter_->applyDisplayState();
  });
  return true;
}

int Shell::run() {
  if (!options_.headless) {
    // Open the window first: without a display there is nothing else to do.
    presenter_ = std::make_unique<Presenter>();
    if (!presenter_->open()) {
      presenter_.reset();
      return 2;
    }
  }
  std::shared_ptr<runtime::ManualClock> clock;
  if (options_.headless) {
    // Installed before anything is built, so timers started while building run on it.
    clock = std::make_shared<runtime::ManualClock>(0);
    previousClock_ = runtime::setProgramClock(clock);
    clockInstalled_ = true;
  }
  // The hooks come first: the application may ask to exit while it is being built.
  auto& native = runtime::NativeApplication::nativeApplication();
  native.setExitHook([this](int code) {
    quit_ = true;
    exitCode_ = code;
  });
  native.setIdleModeHook([this](runtime::SystemIdleMode mode) {
    if (presenter_) presenter_->keepAwake(mode == runtime::SystemIdleMode::KEEP_AWAKE);
  });
  // Videos play through the program's decoder, installed before the root is built (which may
  // play one at once); the shell's end puts back whatever was installed before.
  previousDecoder_ = runtime::NetStream::setDecoderFactory(nullptr);
  decoderInstalled_ = true;
  runtime::AvVideoDecoder::install();
  if (!setUp()) {
    native.setExitHook(nullptr);
    native.setIdleModeHook(nullptr);
    return 1;
  }
  int status = 0;
  if (options_.headless) {
    // A headless run is active from the start, and stays on the null sound device.
    native.activate();
    FrameLoop loop(*stage_, std::move(input_), options_.screenshots);
    loop.setRenderScale(options_.renderScale);
    status = loop.runStepped(*clock, options_.ticks.value_or(0), [this] { return quit_; });
  } else {
    // A window plays through the real sound device when it can.
    runtime::SoundMixer::useDevice(runtime::SdlSoundDevice::openOutput());
    status = runWindow();
  }
  runtime::TextField::setLinkHandler(nullptr);
  native.setExitHook(nullptr);
  native.setIdleModeHook(nullptr);
  runtime::SoundMixer::useDevice(nullptr);
  runtime::SharedObject::flushAll();
  // The application asked to exit: its code, unless the shell itself failed.
  if (status == 0 && quit_) status = exitCode_;
  return status;
}

int Shell::runWindow() {
  presenter_->show(*stage_, authoredWidth_, authoredHeight_);
  // Links in text fields open in the browser (web addresses only; the browser service checks).
  runtime::TextField::setLinkHandler([](const std::string& url, const std::string& target) {
    runtime::Browser::navigateToURL(url, target.empty() ? "_blank" : target);
  });
  // A window just opened has the focus; later focus events keep the state up to date.
  runtime::NativeApplication::nativeApplication().activate();
  presenter_->resized();
  presenter_->applyDisplayState();

  SdlInput input(*stage_, *presenter_, [this] { quit_ = true; });
  WindowTicks window(*presenter_, input);
  FrameLoop loop(*stage_, std::move(input_), options_.screenshots);
  loop.setWindow(&window);
  loop.setRenderScale(options_.renderScale);
  return loop.runRealTime(options_.ticks, [this] { return quit_; });
}

}  // namespace app
