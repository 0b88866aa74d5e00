#include "game/project/Screen_WelcomeBack.hpp"

#include "game/project/ScreenKit.hpp"

namespace project {

void Screen_WelcomeBack::show() {
  GameScreen::show();
  play();
  mScreenState = SCREEN_TRANSITION_OUT;
  startTime_ = ScreenKit::now();
}

void Screen_WelcomeBack::update() {
  GameScreen::update();
  if (mScreenState == SCREEN_TRANSITION_OUT && ScreenKit::transitionOver(startTime_)) {
    mScreenState = SCREEN_INACTIVE;
    GameScreen::show("Screen_Splash", FADE_IN);
  }
}

}  // namespace project
