#pragma once
// Maps the window's SDL events onto the program: pointer and wheel in stage coordinates, keys
// with the runtime's key codes (to the stage and to the application's device keys), focus and
// minimising as the application's life cycle, F11 as the full-screen switch, and the window's
// close button as a request to quit.
#include <SDL.h>

#include <functional>

#include "app/Presenter.hpp"
#include "runtime/display/Stage.hpp"

namespace app {

class SdlInput {
 public:
  SdlInput(runtime::Stage& stage, Presenter& presenter, std::function<void()> onQuit)
      : stage_(stage), presenter_(presenter), onQuit_(std::move(onQuit)) {}

  // Handles every event waiting now.
  void pump();
  // Sleeps until an event comes (handling it) or `ms` passed.
  void wait(int ms);
  void handle(const SDL_Event& e);

 private:
  void windowEvent(const SDL_WindowEvent& e);
  void keyEvent(const SDL_KeyboardEvent& e);

  runtime::Stage& stage_;
  Presenter& presenter_;
  std::function<void()> onQuit_;
};

}  // namespace app
