#pragma once
// After the last level of the list: the final score; any button goes back to the title.
#include <optional>
#include <string>

#include "plox/screen/GameScreen.hpp"

namespace project {

class Screen_Win : public plox::GameScreen {
 public:
  explicit Screen_Win(ClipPtr clip, std::optional<std::string> screenName = std::nullopt)
      : GameScreen(std::move(clip), std::move(screenName)) {}

  void init() override;
  void _mouseDown(plox::Button& button) override;
  using GameScreen::_mouseDown;
};

}  // namespace project
