#pragma once
// The pause pop-up over a level: "yes" abandons the level for the title, "no" resumes it. It
// resumes only a level that was paused and has not ended, so answering it after a level's end
// (or on the lose screen) starts nothing.
#include <optional>
#include <string>

#include "plox/screen/GameScreen.hpp"
#include "runtime/core/EventDispatcher.hpp"

namespace project {

class Popup_Menu : public plox::GameScreen {
 public:
  static constexpr const char* MESSAGE = "Quit to Main Menu? Any progress will be lost.";

  explicit Popup_Menu(ClipPtr clip, std::optional<std::string> screenName = std::nullopt)
      : GameScreen(std::move(clip), std::move(screenName)) {}
  ~Popup_Menu() override;

  void init() override;
  void onYes();
  void onNo();

 private:
  runtime::ListenerId yesId_ = 0, noId_ = 0;
  std::weak_ptr<runtime::DisplayObject> yes_, no_;
};

}  // namespace project
