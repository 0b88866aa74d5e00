#pragma once
// The title screen: play (level select), store (the coin store over the title), get coins (the
// offer wall) and the tutorial switch. It owns AT_SPLASH_SCREEN, true while the player is
// outside a level, which the document class reads on deactivation.
#include <optional>
#include <string>
#include <string_view>

#include "plox/screen/GameScreen.hpp"

namespace project {

class Screen_Splash : public plox::GameScreen {
 public:
  static inline bool AT_SPLASH_SCREEN = true;
  // Back to true (tests, restarts). Not `reset`: that name is the screen manager's own.
  static void resetClass() { AT_SPLASH_SCREEN = true; }

  explicit Screen_Splash(ClipPtr clip, std::optional<std::string> screenName = std::nullopt)
      : GameScreen(std::move(clip), std::move(screenName)) {}

  void init() override;
  void show() override;
  void _mouseDown(plox::Button& button) override;
  using GameScreen::_mouseDown;

  // The tutorial toggle's handler; silent until the screen was first current.
  void on_tutorial(const runtime::Value& value);

  bool hasMember(std::string_view member) const override;
  runtime::Value callMember(std::string_view member, const runtime::Args& args = {}) override;

 private:
  bool firstTime_ = true;
};

}  // namespace project
