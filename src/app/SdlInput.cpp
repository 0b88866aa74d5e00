#include "app/SdlInput.hpp"

#include "app/KeyCodes.hpp"
#include "runtime/services/NativeApplication.hpp"

namespace app {

void SdlInput::pump() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) handle(e);
}

void SdlInput::wait(int ms) {
  SDL_Event e;
  if (ms > 0 && SDL_WaitEventTimeout(&e, ms)) handle(e);
}

void SdlInput::handle(const SDL_Event& e) {
  double sx = 0, sy = 0;
  switch (e.type) {
    case SDL_QUIT:
      if (onQuit_) onQuit_();
      break;
    case SDL_WINDOWEVENT:
      windowEvent(e.window);
      break;
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.button == SDL_BUTTON_RIGHT) {
        // The context menu, drawn at the window's own scale so it reads the same at any size.
        presenter_.toStage(e.button.x, e.button.y, sx, sy);
        stage_.openContextMenu(sx, sy, presenter_.stageUnitsPerWindowPoint());
        break;
      }
      if (e.button.button != SDL_BUTTON_LEFT) break;
      // A drag that leaves the window still ends with its release.
      SDL_CaptureMouse(SDL_TRUE);
      presenter_.toStage(e.button.x, e.button.y, sx, sy);
      stage_.pointerDown(sx, sy);
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.button != SDL_BUTTON_LEFT) break;
      SDL_CaptureMouse(SDL_FALSE);
      presenter_.toStage(e.button.x, e.button.y, sx, sy);
      stage_.pointerUp(sx, sy);
      break;
    case SDL_MOUSEMOTION:
      presenter_.toStage(e.motion.x, e.motion.y, sx, sy);
      stage_.pointerMove(sx, sy);
      break;
    case SDL_MOUSEWHEEL:
      stage_.wheel(e.wheel.y);
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      keyEvent(e.key);
      break;
    default:
      break;
  }
}

void SdlInput::windowEvent(const SDL_WindowEvent& e) {
  auto& native = runtime::NativeApplication::nativeApplication();
  switch (e.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      presenter_.resized();
      break;
    // Focus and minimising are the life cycle: the application is active while it has focus.
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      native.activate();
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
    case SDL_WINDOWEVENT_MINIMIZED:
      // A press can never be released once the window has gone: release it where it was.
      if (stage_.pointerIsDown()) {
        SDL_CaptureMouse(SDL_FALSE);
        stage_.pointerUp(stage_.pointerX(), stage_.pointerY());
      }
      native.deactivate();
      break;
    case SDL_WINDOWEVENT_LEAVE:
      stage_.pointerLeave();
      break;
    default:
      break;
  }
}

void SdlInput::keyEvent(const SDL_KeyboardEvent& e) {
  SDL_Keymod mod = SDL_GetModState();
  bool shift = mod & KMOD_SHIFT;
  stage_.setModifiers(shift, mod & KMOD_CTRL, mod & KMOD_ALT);
  SDL_Keycode k = e.keysym.sym;
  if (e.type == SDL_KEYDOWN && k == SDLK_F11 && !e.repeat)
    stage_.setDisplayState(stage_.fullScreen() ? "normal" : "fullScreenInteractive");
  unsigned code = keyCodeOfSdl(k);
  if (code == 0) return;
  unsigned ch = charCodeOfSdl(k, shift);
  auto& native = runtime::NativeApplication::nativeApplication();
  if (e.type == SDL_KEYDOWN) {
    stage_.keyDown(code, ch, e.repeat != 0);
    native.keyDown(code, ch);
  } else {
    stage_.keyUp(code, ch);
    native.keyUp(code, ch);
  }
}

}  // namespace app
