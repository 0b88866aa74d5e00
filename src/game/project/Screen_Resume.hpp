#pragma once
// The result of a passed level: the clear and left-over-bomb bonuses go onto the score, a tenth
// of the score goes to the coins (written to the save record at once, so leaving the program
// right here loses nothing), and the player goes on to the next level, opens the coin store or
// the offer wall.
#include <optional>
#include <string>

#include "plox/screen/GameScreen.hpp"

namespace project {

class Screen_Resume : public plox::GameScreen {
 public:
  explicit Screen_Resume(ClipPtr clip, std::optional<std::string> screenName = std::nullopt)
      : GameScreen(std::move(clip), std::move(screenName)) {}

  // The bonus steps; runs each time the screen becomes current (a pop-up over it does not).
  void init() override;
  void show() override;
  void _mouseDown(plox::Button& button) override;
  using GameScreen::_mouseDown;
};

}  // namespace project
