#include "app/Presenter.hpp"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "runtime/core/Trace.hpp"

namespace app {

namespace {

void adviseHeadless(const std::string& why) {
  std::cerr << "vantrel: " << why << ".\n"
            << "Run it without a window instead, for example:\n"
            << "  vantrel --headless --ticks 600 --screenshot 600:shot.png\n"
            << "(see --help for scripted input).\n";
}

}  // namespace

Presenter::~Presenter() { close(); }

bool Presenter::writePng(const runtime::Renderer& renderer, const std::filesystem::path& file,
                         std::string& error) {
  return renderer.writePNG(file.string(), &error);
}

bool Presenter::open() {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    adviseHeadless(std::string("no display available (") + SDL_GetError() + ")");
    return false;
  }
  sdlVideo_ = true;
  // SDL falls back to drivers without a screen when no display answers; unless one of those
  // was asked for by name, that means there is no display.
  std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  if ((driver == "offscreen" || driver == "dummy" || driver == "evdev") &&
      !(asked && driver == asked)) {
    close();
    const char* display = SDL_getenv("DISPLAY");
    adviseHeadless(std::string("no display available (no X11 or Wayland display answered; "
                               "DISPLAY is ") +
                   (display ? "\"" + std::string(display) + "\"" : std::string("not set")) + ")");
    return false;
  }
  // The stage size is known only after the pack is read; start small, resize in show().
  window_ = SDL_CreateWindow("Vantrel", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             DEFAULT_WIDTH, DEFAULT_HEIGHT,
                             SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI);
  if (window_) {
    sdlRenderer_ =
        SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!sdlRenderer_) sdlRenderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  }
  if (!window_ || !sdlRenderer_) {
    std::string why = SDL_GetError();
    close();
    adviseHeadless("cannot open a window (" + why + ")");
    return false;
  }
  handCursor_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_HAND);
  arrowCursor_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
  return true;
}

void Presenter::close() {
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

void Presenter::show(runtime::Stage& stage, int authoredWidth, int authoredHeight) {
  stage_ = &stage;
  authoredWidth_ = authoredWidth;
  authoredHeight_ = authoredHeight;
  // Portrait window of the stage's proportions, as large as fits most of the screen it opens
  // on (the stage is taller than most laptop screens); the picture is letter-boxed in it.
  const int display = std::max(0, SDL_GetWindowDisplayIndex(window_));
  SDL_Rect usable{0, 0, 0, 0};
  if (SDL_GetDisplayUsableBounds(display, &usable) != 0 || usable.w <= 0 || usable.h <= 0)
    SDL_GetDisplayBounds(display, &usable);
  SDL_Rect size = initialWindowSize(usable.w, usable.h, stage.stageWidth(), stage.stageHeight());
  SDL_SetWindowMinimumSize(window_, std::min(size.w, 120), std::min(size.h, 192));
  SDL_SetWindowSize(window_, size.w, size.h);
  SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED_DISPLAY(display),
                        SDL_WINDOWPOS_CENTERED_DISPLAY(display));
  SDL_ShowWindow(window_);
}

void Presenter::layout() {
  if (!stage_) return;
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

void Presenter::resized() {
  if (!window_ || !stage_) return;
  bool fs =
      (SDL_GetWindowFlags(window_) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) != 0;
  if (fs != windowFullScreen_) {
    // Changed by the window manager: the stage follows.
    windowFullScreen_ = fs;
    stage_->setDisplayState(fs ? "fullScreenInteractive" : "normal");
  }
  layout();
}

void Presenter::applyDisplayState() {
  if (!window_ || !stage_) return;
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

void Presenter::keepAwake(bool on) {
  if (!window_) return;
  if (on)
    SDL_DisableScreenSaver();
  else
    SDL_EnableScreenSaver();
}

void Presenter::follow() {
  if (!window_ || !stage_) return;
  SDL_ShowCursor(stage_->cursorVisible() ? SDL_ENABLE : SDL_DISABLE);
  bool hand = stage_->handCursor();
  if (hand != showingHand_) {
    SDL_SetCursor(hand ? handCursor_ : arrowCursor_);
    showingHand_ = hand;
  }
  // The content may switch between scaled and unscaled display at any time.
  if (stage_->scaleMode() != laidOutMode_) layout();
}

void Presenter::present(const runtime::Renderer& renderer) {
  if (!window_) return;
  // Premultiplied ARGB32 rows, which is what the texture takes.
  runtime::PixelView px = renderer.pixels();
  if (!px.data) return;
  bool upload = textureStale_;
  if (!texture_ || px.width != textureW_ || px.height != textureH_) {
    upload = true;
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = SDL_CreateTexture(sdlRenderer_, SDL_PIXELFORMAT_ARGB8888,
                                 SDL_TEXTUREACCESS_STREAMING, px.width, px.height);
    textureW_ = px.width;
    textureH_ = px.height;
    if (!texture_) return;
  }
  // The frame is drawn at the view's size and copied as it is; only a frame of the view before
  // a resize is stretched, for the one present until the next render.
  SDL_SetTextureScaleMode(texture_, px.width == view_.w && px.height == view_.h
                                        ? SDL_ScaleModeNearest
                                        : SDL_ScaleModeLinear);
  // An unchanged frame keeps the texture as it is.
  if (upload && SDL_UpdateTexture(texture_, nullptr, px.data, px.stride) == 0)
    textureStale_ = false;
  SDL_SetRenderDrawColor(sdlRenderer_, 0, 0, 0, 255);
  SDL_RenderClear(sdlRenderer_);
  SDL_RenderCopy(sdlRenderer_, texture_, nullptr, &view_);
  SDL_RenderPresent(sdlRenderer_);
}

runtime::OutputScale Presenter::outputScale() const {
  if (!window_ || !stage_) return {};
  return viewScale(view_, stage_->stageWidth(), stage_->stageHeight());
}

runtime::OutputScale Presenter::viewScale(const SDL_Rect& view, int stageW, int stageH) {
  if (view.w <= 0 || view.h <= 0) return {};
  return {view.w / double(std::max(1, stageW)), view.h / double(std::max(1, stageH))};
}

void Presenter::toStage(int wx, int wy, double& sx, double& sy) const {
  sx = sy = 0;
  if (!window_ || !stage_) return;
  // Window coordinates may differ from drawable pixels (high density screens).
  int ww = 0, wh = 0, ow = 0, oh = 0;
  SDL_GetWindowSize(window_, &ww, &wh);
  SDL_GetRendererOutputSize(sdlRenderer_, &ow, &oh);
  double px = ww > 0 ? wx * double(ow) / ww : wx;
  double py = wh > 0 ? wy * double(oh) / wh : wy;
  viewToStage(view_, px, py, stage_->stageWidth(), stage_->stageHeight(), sx, sy);
}

double Presenter::stageUnitsPerWindowPoint() const {
  if (!window_ || !stage_ || view_.w <= 0) return 1;
  int ww = 0, wh = 0, ow = 0, oh = 0;
  SDL_GetWindowSize(window_, &ww, &wh);
  SDL_GetRendererOutputSize(sdlRenderer_, &ow, &oh);
  const double drawablePerPoint = ww > 0 && ow > 0 ? double(ow) / ww : 1;
  return stage_->stageWidth() / double(view_.w) * drawablePerPoint;
}

SDL_Rect Presenter::initialWindowSize(int usableW, int usableH, double stageW, double stageH) {
  const double sw = std::max(1.0, stageW), sh = std::max(1.0, stageH);
  // Unknown screen: the stage's own size.
  double s = 1;
  if (usableW > 0 && usableH > 0) s = std::min({1.0, 0.9 * usableW / sw, 0.9 * usableH / sh});
  return {0, 0, std::max(1, static_cast<int>(std::lround(sw * s))),
          std::max(1, static_cast<int>(std::lround(sh * s)))};
}

SDL_Rect Presenter::scaledView(const std::string& mode, int outW, int outH, int stageW,
                               int stageH) {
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

SDL_Rect Presenter::showAllView(int outW, int outH, int stageW, int stageH) {
  // Show all: the whole stage, as large as fits, centred, bars around it.
  double sw = std::max(1, stageW), sh = std::max(1, stageH);
  double s = std::min(outW / sw, outH / sh);
  int vw = std::max(1, int(std::lround(sw * s))), vh = std::max(1, int(std::lround(sh * s)));
  return {(outW - vw) / 2, (outH - vh) / 2, vw, vh};
}

void Presenter::viewToStage(const SDL_Rect& view, double px, double py, int stageW, int stageH,
                            double& sx, double& sy) {
  sx = view.w > 0 ? (px - view.x) * stageW / view.w : 0;
  sy = view.h > 0 ? (py - view.y) * stageH / view.h : 0;
}

}  // namespace app
