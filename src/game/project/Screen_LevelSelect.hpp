#pragma once
// The level select: 24 levels on two pages of twelve slots; a slot whose level is not yet open
// keeps its lock and refuses the click. A chosen level starts on the game screen.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "plox/screen/GameScreen.hpp"
#include "runtime/core/EventDispatcher.hpp"

namespace project {

class Screen_LevelSelect : public plox::GameScreen {
 public:
  static constexpr std::int32_t MAX_LEVELS = 24;
  static constexpr std::int32_t MAX_LEVELS_DISPLAYED = 12;

  explicit Screen_LevelSelect(ClipPtr clip, std::optional<std::string> screenName = std::nullopt)
      : GameScreen(std::move(clip), std::move(screenName)) {}
  ~Screen_LevelSelect() override;

  void init() override;
  void show() override;

  void pageRight();
  void pageLeft();
  // The slot's "lvl" text: its level starts unless it is locked.
  void loadLevel(const std::string& levelText);

  std::int32_t mCurrentPage = 1;

 private:
  using ClipRef = std::shared_ptr<runtime::MovieClip>;
  void listen(const runtime::DisplayObjectPtr& object, const char* type,
              std::function<void(runtime::DisplayObject&)> fn);
  ClipRef page(int n) const;
  ClipRef slot(int page, int index) const;
  void setAlpha(const char* child, double alpha) const;
  void decorate(runtime::MovieClip& slotClip, int number) const;
  static double lastPassedLevel();

  // Listeners added once per object and event type.
  std::map<std::pair<runtime::DisplayObject*, std::string>, runtime::ListenerId> listeners_;
  std::vector<std::weak_ptr<runtime::DisplayObject>> listened_;
};

}  // namespace project
