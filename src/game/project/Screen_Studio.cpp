/*
 * Runs the logo as a small state machine: show() starts the clock, and update() moves from
 * transition in through active and transition out to inactive, at most one step per tick.
 */
#include "game/project/Screen_Studio.hpp"

#include "game/project/ScreenKit.hpp"
#include "plox/game/LevelEditor.hpp"

namespace project {

void Screen_Studio::show() {
  GameScreen::show();
  play();
  mScreenState = SCREEN_TRANSITION_IN;
  startTime_ = ScreenKit::now();
}

void Screen_Studio::update() {
  GameScreen::update();
  switch (mScreenState) {
    case SCREEN_TRANSITION_IN:
      if (ScreenKit::transitionOver(startTime_)) mScreenState = SCREEN_ACTIVE;
      break;
    case SCREEN_ACTIVE:
      // The time counts from show(), not from the end of the transition: shown at 1000, the logo
      // starts to leave at the first tick after 3500.
      if (ScreenKit::now() > startTime_ + SCREEN_DISPLAY_TIME) {
        startTime_ = ScreenKit::now();
        GameScreen::hide("Screen_Studio", FADE_OUT);
        mScreenState = SCREEN_TRANSITION_OUT;
      }
      break;
    case SCREEN_TRANSITION_OUT:
      if (ScreenKit::transitionOver(startTime_)) {
        pause();
        mScreenState = SCREEN_INACTIVE;
        GameScreen::show(plox::LevelEditor::isEnabled ? "Screen_Splash" : "Screen_WelcomeBack",
                         FADE_IN);
      }
      break;
    default:
      break;
  }
}

}  // namespace project
