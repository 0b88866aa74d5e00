#pragma once
// The coin store: sells the three special bombs for coins, shows the balance (redrawn every tick,
// so offer-wall coins show at once) and opens the offer wall. Shown over the screen that opened
// it; closing it writes the save record.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "plox/screen/GameScreen.hpp"
#include "runtime/core/EventDispatcher.hpp"

namespace project {

class Popup_StoreMain : public plox::GameScreen {
 public:
  static constexpr int SLOTS = 3;

  explicit Popup_StoreMain(ClipPtr clip, std::optional<std::string> screenName = std::nullopt)
      : GameScreen(std::move(clip), std::move(screenName)) {}
  ~Popup_StoreMain() override;

  void init() override;
  void show() override;
  void update() override;

  void close();
  void earnFreeCoins();
  // The slot's shown name (a store name of `PlayerInventory::BOMBS`) and price decide what is
  // bought.
  void buy(int slotIndex);

 private:
  std::shared_ptr<runtime::MovieClip> slot(int index) const;
  void drawSlots();
  void showCoins();
  void listen(const runtime::DisplayObjectPtr& object, std::function<void()> fn);

  double startTime_ = 0;
  std::map<runtime::DisplayObject*, runtime::ListenerId> listeners_;
  std::vector<std::weak_ptr<runtime::DisplayObject>> listened_;
};

}  // namespace project
