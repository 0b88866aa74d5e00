#pragma once
// The welcome screen after the studio logo. Offline (always so away from ARM devices) it passes
// straight on to the title screen at the next tick. Its online visit (tips and the featured game
// from the fetched list) needs the featured-games loader, which the game does not have yet; until
// then an online visit passes on the same way.
#include <optional>
#include <string>

#include "plox/system/GameScreen.hpp"

namespace project {

class Screen_WelcomeBack : public plox::GameScreen {
 public:
  explicit Screen_WelcomeBack(ClipPtr clip, std::optional<std::string> screenName = std::nullopt)
      : GameScreen(std::move(clip), std::move(screenName)) {}

  void init() override {}
  void show() override;
  void update() override;

 private:
  double startTime_ = 0;
};

}  // namespace project
