#pragma once
// The studio logo that opens the program: current for SCREEN_DISPLAY_TIME, then hidden, and at
// the next tick the welcome screen (the title when the level editor is on) follows.
#include <optional>
#include <string>

#include "plox/screen/GameScreen.hpp"

namespace project {

class Screen_Studio : public plox::GameScreen {
 public:
  static constexpr double SCREEN_DISPLAY_TIME = 2500;

  explicit Screen_Studio(ClipPtr clip, std::optional<std::string> screenName = std::nullopt)
      : GameScreen(std::move(clip), std::move(screenName)) {}

  void init() override {}
  void show() override;
  void update() override;

 private:
  double startTime_ = 0;
};

}  // namespace project
