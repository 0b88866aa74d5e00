#pragma once
// The rules of a level: the level flow's hook object. The flow sends named events and Game
// answers each one it has an operation of that name for. It registers the bomb kinds'
// behaviours, owns the bomb inventory panel, loads bombs onto the launcher, counts the bombs
// fired, queues the special bombs picked up in the level (the newest is loaded first, and costs
// nothing) and decides how a level ends: cleared at 98%, passed at 80% once the bombs run out,
// lost below that.
//
// A level ends at most once. Once it has ended (or the player left it for the title while it was
// paused), a late "onExplode" or "reload" from a timer of that level does nothing.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/project/SaveData.hpp"
#include "plox/game/GameLogic.hpp"
#include "plox/gui/Inventory.hpp"
#include "plox/gui/Members.hpp"
#include "plox/gui/button/Button.hpp"
#include "runtime/core/Value.hpp"

namespace project {

class Game : public plox::GameLogic {
 public:
  // Hands the rules a record of their own instead of the program's (`Standalone::saveRecord()`,
  // which they use while this is empty). No record: the counts and unlocks are left alone.
  static inline std::function<std::shared_ptr<SaveData>()> saveRecord;
  // Told the destroyed percentage after each burst of explosions (the game screen shows it).
  static inline std::function<void(std::int32_t)> onPercent;
  // Forgets both hooks (tests, restarts). Not `reset`: that name is the level flow's own step.
  static void resetClass() {
    saveRecord = nullptr;
    onPercent = nullptr;
  }

  // Made by the game screen with its clip, after the level flow's own construction.
  explicit Game(ClipPtr clip);
  ~Game() override;

  // ---- hooks of the level flow (by event name) ----
  void prepareLevel();
  void prepare();
  void getReady();
  void start();
  void retryLevel();
  void stop();
  void onLaunch(const std::string& kind);
  void onExplode();
  void reload();
  void onPickup(const std::string& kind);
  // The end of a level: bonuses, pass or loss, unlock and save. At most once per level.
  void onEndLevel();

  // ---- the inventory panel's callbacks ----
  void onInventory(const std::string& kind);
  void onInventoryOver(plox::Button& button);
  void onInventoryOut(plox::Button& button);

  // A game-screen button passed on by the flow: "retry" restarts the level.
  void onMouseDown(plox::Button& button) override;

  bool hasMember(std::string_view name) const override;
  runtime::Value callMember(std::string_view name, const runtime::Args& args = {}) override;

  std::shared_ptr<plox::Inventory> inventory;
  // The bomb on the launcher was picked up in the level: launching it costs nothing.
  bool pikedup = false;
  // Kinds picked up and not yet loaded, newest first.
  std::vector<std::string> specialBombs;

  // The level's end has run since the level was prepared.
  bool levelEnded() const { return ended_; }

 private:
  static const plox::Members::Table<Game>& members();
  // The level ended, or its screen is no longer current (left from the pause pop-up).
  bool levelOver() const;
  static std::shared_ptr<SaveData> record();
  static std::string levelName();
  void setInventoryInput(bool on);
  void showSecondMessage(const std::string& text, double seconds);

  bool ended_ = false;
};

}  // namespace project
