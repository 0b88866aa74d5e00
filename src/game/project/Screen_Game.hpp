#pragma once
// The screen a level is played on. It owns the level rules (Game) and the level editor, shows the
// destroyed percentage, and carries a pause button and a finish button. The finish button is
// usable (opaque) once the picture is 80% destroyed and ends the level as when the bombs run
// out.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "plox/screen/GameScreen.hpp"
#include "runtime/core/EventDispatcher.hpp"

namespace plox {
class LevelEditor;
}

namespace project {

class Game;

class Screen_Game : public plox::GameScreen {
 public:
  // The destroyed percentage the level rules last reported; 0 whenever the screen becomes
  // current.
  static inline std::int32_t percentComplete = 0;
  // Back to 0 (tests, restarts). Not `reset`: that name is the screen manager's own.
  static void resetClass() { percentComplete = 0; }
  // The finish button's alpha while unusable and once usable.
  static constexpr double FINISH_DIMMED = 0.5;
  static constexpr std::int32_t FINISH_AT = 80;

  explicit Screen_Game(ClipPtr clip, std::optional<std::string> screenName = std::nullopt);
  ~Screen_Game() override;

  void init() override;
  void show() override;
  void hide() override;
  void update() override;
  void _mouseDown(plox::Button& button) override;
  using GameScreen::_mouseDown;

  // The click listeners' work.
  void onPause();
  void onFinish();

  std::shared_ptr<Game> game;
  std::shared_ptr<plox::LevelEditor> editor;

 protected:
  void construct() override;

 private:
  // A click listener on a child, added at most once; taken off again when the screen dies.
  struct Listening {
    std::weak_ptr<runtime::DisplayObject> on;
    runtime::ListenerId id = 0;
  };
  void listenOnce(const char* child, Listening& listening, void (Screen_Game::*fn)());

  Listening menuListener_;
  Listening finishListener_;
};

}  // namespace project
