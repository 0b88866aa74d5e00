#pragma once
// The result of a failed level: the final score, then the same level again, the coin store, the
// offer wall or the title screen.
#include <optional>
#include <string>

#include "plox/screen/GameScreen.hpp"

namespace project {

class Screen_Lose : public plox::GameScreen {
 public:
  explicit Screen_Lose(ClipPtr clip, std::optional<std::string> screenName = std::nullopt)
      : GameScreen(std::move(clip), std::move(screenName)) {}

  void init() override;
  void _mouseDown(plox::Button& button) override;
  using GameScreen::_mouseDown;
};

}  // namespace project
