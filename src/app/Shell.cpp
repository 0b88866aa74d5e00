#include "app/Shell.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>

#include "app/KeyCodes.hpp"
#include "runtime/assets/AssetError.hpp"
#include "runtime/assets/ClassRegistry.hpp"
#include "runtime/core/Event.hpp"
#include "runtime/core/Timer.hpp"
#include "runtime/core/Trace.hpp"
#include "runtime/display/Shape.hpp"
#include "runtime/display/Sprite.hpp"
#include "runtime/display/TextField.hpp"
#include "runtime/io/Browser.hpp"
#include "runtime/io/SharedObject.hpp"
#include "runtime/net/Network.hpp"
#include "runtime/services/NativeApplication.hpp"
#include "runtime/sound/SoundMixer.hpp"

namespace app {

namespace {

constexpr double TICK_MS = 1000.0 / Shell::TICK_RATE;
// Clock values are sums of fractional periods; a frame due "now" must not miss by rounding.
constexpr double DUE_SLACK_MS = 1e-3;

void report(const std::string& msg) { std::cerr << "vantrel: " << msg << "\n"; }

}  // namespace

Shell::Shell(Options options) : options_(std::move(options)) {}

Shell::~Shell() {
  closeWindow();
  if (root_ && stage_) stage_->removeChild(root_.get());
  root_.reset();
  if (clockInstalled_) runtime::setProgramClock(previousClock_);
}

runtime::DisplayObjectPtr Shell::builtInScene(runtime::Stage& stage) {
  auto scene = std::make_shared<runtime::Sprite>();
  scene->setName("scene");
  double w = stage.stageWidth(), h = stage.stageHeight();
  auto bg = std::make_shared<runtime::Shape>();
  bg->graphics().beginFill(0x1b2540);
  bg->graphics().drawRect(0, 0, w, h);
  bg->graphics().endFill();
  bg->graphics().beginFill(0x22304f);
  bg->graphics().drawRect(0, h * 0.8, w, h * 0.2);
  bg->graphics().endFill();
  scene->addChild(bg);

  auto title = std::make_shared<runtime::TextField>();
  runtime::TextFormat fmt;
  fmt.size = 32;
  fmt.color = 0xffffff;
  fmt.bold = true;
  fmt.align = runtime::TextFormatAlign::CENTER;
  title->setDefaultTextFormat(fmt);
  title->setWidth(w);
  title->setHeight(50);
  title->setY(h * 0.2);
  title->setText("Vantrel");
  title->setName("title");
  scene->addChild(title);

  // A disc that circles once every two seconds, so a running loop shows.
  auto disc = std::make_shared<runtime::Shape>();
  disc->setName("disc");
  disc->graphics().beginFill(0xffd34d);
  disc->graphics().drawCircle(0, 0, 18);
  disc->graphics().endFill();
  scene->addChild(disc);
  auto frame = std::make_shared<long>(0);
  std::weak_ptr<runtime::Shape> weakDisc = disc;
  auto place = [weakDisc, frame, w, h]() {
    auto d = weakDisc.lock();
    if (!d) return;
    double a = (*frame % 120) / 120.0 * 2 * M_PI;
    d->setX(w / 2 + std::cos(a) * w * 0.25);
    d->setY(h / 2 + std::sin(a) * w * 0.25);
  };
  place();
  disc->addEventListener(runtime::Event::ENTER_FRAME, [frame, place](runtime::Event&) {
    ++*frame;
    place();
  });
  return scene;
}

runtime::DisplayObjectPtr Shell::defaultRoot(runtime::Stage& stage,
                                             const runtime::AssetLibraryPtr& library) {
  if (library && library->hasRoot()) return library->createRoot();
  return builtInScene(stage);
}

bool Shell::setUp() {
  namespace fs = std::filesystem;
  if (options_.dataDir) runtime::SharedObject::setStorageDirectory(options_.dataDir->string());
  try {
    std::optional<fs::path> dir = options_.assets;
    if (!dir && fs::exists("assets/library.xml")) dir = fs::path("assets");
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
    }
  } catch (const runtime::AssetError& e) {
    report(std::string("bad asset pack: ") + e.what());
    return false;
  }
  int w = DEFAULT_WIDTH, h = DEFAULT_HEIGHT;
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
  stage_->addEventListener(runtime::FullScreenEvent::FULL_SCREEN,
                           [this](runtime::Event&) { applyDisplayState(); });
  return true;
}

int Shell::run() {
  if (!options_.headless) {
    // Open the window first: without a display there is nothing else to do.
    if (!openWindow()) return 2;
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
    if (!window_) return;
    if (mode == runtime::SystemIdleMode::KEEP_AWAKE)
      SDL_DisableScreenSaver();
    else
      SDL_EnableScreenSaver();
  });
  runtime::Timer::setMaxCatchUp(MAX_CATCH_UP);
  if (!setUp()) {
    native.setExitHook(nullptr);
    native.setIdleModeHook(nullptr);
    return 1;
  }
  // A headless run is active from the start; a window once it has focus.
  if (options_.headless) native.activate();
  // Headless runs stay on the null sound device; a window plays through the real one when it can.
  if (!options_.headless) runtime::SoundMixer::openAudio();
  int status = options_.headless ? runHeadless(*clock) : runWindow();
  runtime::TextField::setLinkHandler(nullptr);
  native.setExitHook(nullptr);
  native.setIdleModeHook(nullptr);
  runtime::SoundMixer::useDevice(nullptr);
  runtime::SharedObject::flushAll();
  // The application asked to exit: its code, unless the shell itself failed.
  if (status == 0 && quit_) status = exitCode_;
  return status;
}

void Shell::deliver(const InputEvent& e) {
  switch (e.kind) {
    case InputEvent::Kind::PointerDown:
      stage_->pointerDown(e.x, e.y);
      break;
    case InputEvent::Kind::PointerMove:
      stage_->pointerMove(e.x, e.y);
      break;
    case InputEvent::Kind::PointerUp:
      stage_->pointerUp(e.x, e.y);
      break;
    case InputEvent::Kind::KeyDown:
      stage_->keyDown(e.keyCode);
      runtime::NativeApplication::nativeApplication().keyDown(e.keyCode);
      break;
    case InputEvent::Kind::KeyUp:
      stage_->keyUp(e.keyCode);
      runtime::NativeApplication::nativeApplication().keyUp(e.keyCode);
      break;
  }
}

bool Shell::frameDue(double nowMs) const { return nowMs + DUE_SLACK_MS >= nextFrameMs_; }

void Shell::renderFrame() {
  renderer_.renderStage(*stage_);
  // A frame drawn for a screenshot between presents must still reach the window.
  if (renderer_.frameChanged()) textureStale_ = true;
}

bool Shell::writeScreenshots(long tick) {
  bool ok = true;
  bool rendered = false;
  for (const auto& s : options_.screenshots) {
    if (s.tick != tick) continue;
    if (!rendered) {
      renderFrame();
      rendered = true;
    }
    cairo_surface_t* surf = renderer_.surface();
    cairo_status_t st =
        surf ? cairo_surface_write_to_png(surf, s.file.c_str()) : CAIRO_STATUS_NO_MEMORY;
    if (st != CAIRO_STATUS_SUCCESS) {
      report("cannot write screenshot \"" + s.file.string() + "\": " + cairo_status_to_string(st));
      ok = false;
    }
  }
  return ok;
}

bool Shell::step(long tick, double nowMs, bool mustRender) {
  while (nextInput_ < input_.size() && input_[nextInput_].tick <= tick)
    deliver(input_[nextInput_++]);
  runtime::Timer::poll();
  // Network replies, reachability reports and analytics sends arrive here, between ticks.
  runtime::Network::poll();
  runtime::SoundMixer::poll();
  bool framed = false;
  if (frameDue(nowMs)) {
    double period = 1000.0 / stage_->frameRate();
    // A late window skips frames beyond a few rather than racing to catch up.
    if (nowMs - nextFrameMs_ > MAX_CATCH_UP * period) nextFrameMs_ = nowMs;
    nextFrameMs_ += period;
    ++framesDone_;
    stage_->enterFrame();
    framed = true;
  }
  if (window_ && framed) {
    renderFrame();
    present();
  }
  bool ok = true;
  if (mustRender) ok = writeScreenshots(tick);
  return ok;
}

int Shell::runHeadless(runtime::ManualClock& clock) {
  nextFrameMs_ = 0;
  long ticks = options_.ticks.value_or(0);
  auto wantShot = [&](long t) {
    return std::any_of(options_.screenshots.begin(), options_.screenshots.end(),
                       [t](const Screenshot& s) { return s.tick == t; });
  };
  if (wantShot(0) && !writeScreenshots(0)) return 1;
  int status = 0;
  for (long t = 1; t <= ticks && !quit_; ++t) {
    // A hair past the tick: periodic timers sum fractional periods and must not miss by rounding.
    clock.set(double(t) * TICK_MS + DUE_SLACK_MS);
    if (!step(t, clock.nowMs(), wantShot(t))) status = 1;
  }
  return status;
}

// --- window --------------------------------------------------------------------------------

bool Shell::openWindow() {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    std::string why = SDL_GetError();
    std::cerr << "vantrel: no display available (" << why << ").\n"
              << "Run it without a window instead, for example:\n"
              << "  vantrel --headless --ticks 600 --screenshot 600:shot.png\n"
              << "(see --help for scripted input).\n";
    return false;
  }
  sdlVideo_ = true;
  // SDL falls back to drivers without a screen when no display answers; unless one of those
  // was asked for by name, that means there is no display.
  std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  if ((driver == "offscreen" || driver == "dummy" || driver == "evdev") &&
      !(asked && driver == asked)) {
    closeWindow();
    std::cerr << "vantrel: no display available (no X11 or Wayland display answered; DISPLAY is "
              << (SDL_getenv("DISPLAY") ? "\"" + std::string(SDL_getenv("DISPLAY")) + "\""
                                        : std::string("not set"))
              << ").\n"
              << "Run it without a window instead, for example:\n"
              << "  vantrel --headless --ticks 600 --screenshot 600:shot.png\n"
              << "(see --help for scripted input).\n";
    return false;
  }
  // The stage size is known only after the pack is read; start small, resize in runWindow.
  window_ =
      SDL_CreateWindow("Vantrel", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, DEFAULT_WIDTH,
                       DEFAULT_HEIGHT, SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
  if (window_) {
    sdlRenderer_ =
        SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!sdlRenderer_) sdlRenderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  }
  if (!window_ || !sdlRenderer_) {
    std::string why = SDL_GetError();
    closeWindow();
    std::cerr << "vantrel: cannot open a window (" << why << ").\n"
              << "Run it without a window instead: vantrel --headless --ticks 600 --screenshot "
                 "600:shot.png\n";
    return false;
  }
  handCursor_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_HAND);
  arrowCursor_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
  return true;
}

void Shell::closeWindow() {
  if (texture_) SDL_DestroyTexture(texture_);
  if (sdlRenderer_) SDL_DestroyRenderer(sdlRenderer_);
  if (window_) SDL_DestroyWindow(window_);
  if (handCursor_) SDL_FreeCursor(handCursor_);
  if (arrowCursor_) SDL_FreeCursor(arrowCursor_);
  texture_ = nullptr;
  sdlRenderer_ = nullptr;
  window_ = nullptr;
  handCursor_ = arrowCursor_ = nullptr;
  if (sdlVideo_) SDL_Quit();  // all of SDL: its D-Bus connection goes only with SDL_Quit
  sdlVideo_ = false;
}

void Shell::layout() {
  int ow = 0, oh = 0;
  SDL_GetRendererOutputSize(sdlRenderer_, &ow, &oh);
  laidOutMode_ = stage_->scaleMode();
  if (ow <= 0 || oh <= 0) return;
  if (laidOutMode_ == "noScale") {
    // The content is laid out for the window itself: the stage takes its size.
    stage_->setStageSize(ow, oh);
    view_ = {0, 0, ow, oh};
    return;
  }
  // Scaled modes show the stage at its authored size.
  stage_->setStageSize(authoredWidth_, authoredHeight_);
  view_ = scaledView(laidOutMode_, ow, oh, stage_->stageWidth(), stage_->stageHeight());
}

SDL_Rect Shell::scaledView(const std::string& mode, int outW, int outH, int stageW, int stageH) {
  if (mode == "exactFit") return {0, 0, outW, outH};  // stretched to the window
  if (mode == "noBorder") {
    // Fills the window, cutting off what does not fit.
    double sw = std::max(1, stageW), sh = std::max(1, stageH);
    double s = std::max(outW / sw, outH / sh);
    int vw = std::max(1, int(std::lround(sw * s))), vh = std::max(1, int(std::lround(sh * s)));
    return {(outW - vw) / 2, (outH - vh) / 2, vw, vh};
  }
  return showAllView(outW, outH, stageW, stageH);
}

SDL_Rect Shell::showAllView(int outW, int outH, int stageW, int stageH) {
  // Show all: the whole stage, as large as fits, centred, bars around it.
  double sw = std::max(1, stageW), sh = std::max(1, stageH);
  double s = std::min(outW / sw, outH / sh);
  int vw = std::max(1, int(std::lround(sw * s))), vh = std::max(1, int(std::lround(sh * s)));
  return {(outW - vw) / 2, (outH - vh) / 2, vw, vh};
}

void Shell::viewToStage(const SDL_Rect& view, double px, double py, int stageW, int stageH,
                        double& sx, double& sy) {
  sx = view.w > 0 ? (px - view.x) * stageW / view.w : 0;
  sy = view.h > 0 ? (py - view.y) * stageH / view.h : 0;
}

void Shell::toStage(int wx, int wy, double& sx, double& sy) const {
  // Window coordinates may differ from drawable pixels (high density screens).
  int ww = 0, wh = 0, ow = 0, oh = 0;
  SDL_GetWindowSize(window_, &ww, &wh);
  SDL_GetRendererOutputSize(sdlRenderer_, &ow, &oh);
  double px = ww > 0 ? wx * double(ow) / ww : wx;
  double py = wh > 0 ? wy * double(oh) / wh : wy;
  viewToStage(view_, px, py, stage_->stageWidth(), stage_->stageHeight(), sx, sy);
}

void Shell::applyDisplayState() {
  if (!window_) return;
  bool want = stage_->fullScreen();
  if (want == windowFullScreen_) return;
  if (SDL_SetWindowFullscreen(window_, want ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) {
    windowFullScreen_ = want;
  } else {
    runtime::trace(std::string("[Shell] full screen refused: ") + SDL_GetError());
    stage_->setDisplayState(windowFullScreen_ ? "fullScreenInteractive" : "normal");
  }
  layout();
}

void Shell::updateCursor() {
  SDL_ShowCursor(stage_->cursorVisible() ? SDL_ENABLE : SDL_DISABLE);
  bool hand = stage_->handCursor();
  if (hand != showingHand_) {
    SDL_SetCursor(hand ? handCursor_ : arrowCursor_);
    showingHand_ = hand;
  }
}

void Shell::present() {
  cairo_surface_t* surf = renderer_.surface();
  if (!surf) return;
  cairo_surface_flush(surf);
  int w = cairo_image_surface_get_width(surf), h = cairo_image_surface_get_height(surf);
  bool upload = textureStale_;
  if (!texture_ || w != textureW_ || h != textureH_) {
    upload = true;
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = SDL_CreateTexture(sdlRenderer_, SDL_PIXELFORMAT_ARGB8888,
                                 SDL_TEXTUREACCESS_STREAMING, w, h);
    textureW_ = w;
    textureH_ = h;
    if (!texture_) return;
    SDL_SetTextureScaleMode(texture_, SDL_ScaleModeLinear);
  }
  // An unchanged frame keeps the texture as it is.
  if (upload && SDL_UpdateTexture(texture_, nullptr, cairo_image_surface_get_data(surf),
                                  cairo_image_surface_get_stride(surf)) == 0)
    textureStale_ = false;
  SDL_SetRenderDrawColor(sdlRenderer_, 0, 0, 0, 255);
  SDL_RenderClear(sdlRenderer_);
  SDL_RenderCopy(sdlRenderer_, texture_, nullptr, &view_);
  SDL_RenderPresent(sdlRenderer_);
}

void Shell::handleEvent(const SDL_Event& e) {
  double sx = 0, sy = 0;
  switch (e.type) {
    case SDL_QUIT:
      quit_ = true;
      break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED: {
          bool fs = (SDL_GetWindowFlags(window_) &
                     (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) != 0;
          if (fs != windowFullScreen_) {
            // Changed by the window manager: the stage follows.
            windowFullScreen_ = fs;
            stage_->setDisplayState(fs ? "fullScreenInteractive" : "normal");
          }
          layout();
          break;
        }
        // Focus and minimising are the life cycle: the application is active while it has focus.
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          runtime::NativeApplication::nativeApplication().activate();
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_MINIMIZED:
          // A press can never be released once the window has gone: release it where it was.
          if (stage_->pointerIsDown()) {
            SDL_CaptureMouse(SDL_FALSE);
            stage_->pointerUp(stage_->pointerX(), stage_->pointerY());
          }
          runtime::NativeApplication::nativeApplication().deactivate();
          break;
        case SDL_WINDOWEVENT_LEAVE:
          stage_->pointerLeave();
          break;
        default:
          break;
      }
      break;
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.button != SDL_BUTTON_LEFT) break;
      // A drag that leaves the window still ends with its release.
      SDL_CaptureMouse(SDL_TRUE);
      toStage(e.button.x, e.button.y, sx, sy);
      stage_->pointerDown(sx, sy);
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.button != SDL_BUTTON_LEFT) break;
      SDL_CaptureMouse(SDL_FALSE);
      toStage(e.button.x, e.button.y, sx, sy);
      stage_->pointerUp(sx, sy);
      break;
    case SDL_MOUSEMOTION:
      toStage(e.motion.x, e.motion.y, sx, sy);
      stage_->pointerMove(sx, sy);
      break;
    case SDL_MOUSEWHEEL:
      stage_->wheel(e.wheel.y);
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      SDL_Keymod mod = SDL_GetModState();
      bool shift = mod & KMOD_SHIFT;
      stage_->setModifiers(shift, mod & KMOD_CTRL, mod & KMOD_ALT);
      SDL_Keycode k = e.key.keysym.sym;
      if (e.type == SDL_KEYDOWN && k == SDLK_F11 && !e.key.repeat)
        stage_->setDisplayState(stage_->fullScreen() ? "normal" : "fullScreenInteractive");
      unsigned code = keyCodeOfSdl(k);
      if (code == 0) break;
      auto& native = runtime::NativeApplication::nativeApplication();
      if (e.type == SDL_KEYDOWN) {
        stage_->keyDown(code, charCodeOfSdl(k, shift), e.key.repeat != 0);
        native.keyDown(code, charCodeOfSdl(k, shift));
      } else {
        stage_->keyUp(code, charCodeOfSdl(k, shift));
        native.keyUp(code, charCodeOfSdl(k, shift));
      }
      break;
    }
    default:
      break;
  }
}

int Shell::runWindow() {
  // Portrait window of the stage's proportions, as large as fits most of the screen.
  double sw = stage_->stageWidth(), sh = stage_->stageHeight();
  SDL_Rect usable{0, 0, int(sw), int(sh)};
  SDL_GetDisplayUsableBounds(0, &usable);
  double s = std::min({1.0, 0.9 * usable.w / sw, 0.9 * usable.h / sh});
  SDL_SetWindowSize(window_, std::max(1, int(sw * s)), std::max(1, int(sh * s)));
  SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
  // Links in text fields open in the browser (web addresses only; the browser service checks).
  runtime::TextField::setLinkHandler([](const std::string& url, const std::string& target) {
    runtime::Browser::navigateToURL(url, target.empty() ? "_blank" : target);
  });
  SDL_ShowWindow(window_);
  // A window just opened has the focus; later focus events keep the state up to date.
  runtime::NativeApplication::nativeApplication().activate();
  layout();
  applyDisplayState();

  double origin = runtime::programClock().nowMs();
  nextFrameMs_ = 0;
  long lastTick = 0;
  if (!writeScreenshots(0)) return 1;
  int status = 0;
  while (!quit_) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) handleEvent(e);
    if (quit_) break;
    double now = runtime::programClock().nowMs() - origin;
    long tick = long(std::floor(now / TICK_MS));
    if (options_.ticks) tick = std::min(tick, *options_.ticks);
    // Screenshots of ticks passed since the last turn are taken now.
    bool shot =
        std::any_of(options_.screenshots.begin(), options_.screenshots.end(),
                    [&](const Screenshot& sc) { return sc.tick > lastTick && sc.tick <= tick; });
    for (long t = lastTick + 1; shot && t < tick; ++t)
      if (!writeScreenshots(t)) status = 1;
    if (!step(tick, now, tick > lastTick && shot)) status = 1;
    lastTick = std::max(lastTick, tick);
    updateCursor();
    // The content may switch between scaled and unscaled display at any time.
    if (stage_->scaleMode() != laidOutMode_) layout();
    if (options_.ticks && tick >= *options_.ticks) break;
    double wait = nextFrameMs_ - (runtime::programClock().nowMs() - origin);
    int ms = int(std::clamp(wait, 0.0, TICK_MS));
    if (ms > 0 && SDL_WaitEventTimeout(&e, ms)) handleEvent(e);
  }
  return status;
}

}  // namespace app
