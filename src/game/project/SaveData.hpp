#pragma once
// The player's progress between runs: coins, the levels unlocked, the level last started, the
// special-bomb stock and a few counters, kept in the runtime's local store "VT_SaveData0" (one
// record, written atomically by the store). Loaded once at start-up, created with 500 coins when
// the store is empty, and written whenever something worth keeping changes. Counters are held
// masked in memory; callers read and write plain numbers. A write that fails is traced and the
// record stays in memory for the run. A loaded record is taken key by key: a value of the wrong
// kind keeps a new record's value, and every number is held to its range (levels within the
// game's levels, counts and coins whole numbers from 0 to MAX_COUNT), each correction traced; the
// store's other members are kept.
#include <memory>
#include <string>
#include <string_view>

#include "game/project/MaskedNumber.hpp"
#include "game/project/PlayerInventory.hpp"
#include "runtime/core/Object.hpp"
#include "runtime/core/Value.hpp"
#include "runtime/io/SharedObject.hpp"

namespace project {

class SaveData : public runtime::Object {
 public:
  static constexpr double STARTING_COINS = 500;
  static constexpr const char* STORE_NAME = "VT_SaveData0";
  // The most coins, or bombs of a kind, a loaded record may hold: far beyond what play earns, and
  // small enough that sums of such counts stay whole numbers and fit the store's text fields.
  static constexpr double MAX_COUNT = 1'000'000'000;

  // Registers the record's classes with the store's serialiser and builds the inventory.
  SaveData();

  // Opens the store; an empty one gets a new record, otherwise every key is read back.
  SaveData& GetSavedData(const std::string& storeName);
  // A new record (500 coins, the rest 0), its super properties registered, written.
  void CreateSaveData();
  // The keys written in their fixed order, then the store written to disk.
  void SetSavedData();
  // "highest_level" and "total_coins_spent" as analytics super properties.
  void registerMixpanelSuperProperties();
  // The stock into the named values "cloud", "splicer" and "bomber".
  void getCurrentLevelInventory();
  // One of the kind's stock used ("splicer", "cloud", "bomber"; "basic" uses none); then written.
  void useBomb(const std::string& kind);
  // The number the record stores under the key (a bomb's keys are those of
  // `PlayerInventory::BOMBS`); nullptr for a flag's key or one the record does not store.
  [[nodiscard]] MaskedNumber* counter(std::string_view key);

  MaskedNumber coinCount = STARTING_COINS;
  MaskedNumber currentScore;
  MaskedNumber startingGreenBombCount;
  MaskedNumber startingPinkBombCount;
  MaskedNumber startingRocketBombCount;
  MaskedNumber greenBombsPurchased;
  MaskedNumber pinkBombsPurchased;
  MaskedNumber rocketBombsPurchased;
  MaskedNumber greenBombsUsed;
  MaskedNumber pinkBombsUsed;
  MaskedNumber rocketBombsUsed;
  MaskedNumber currentLevel;
  MaskedNumber lastPassedLevel;
  MaskedNumber totalCoinsSpent;
  bool gameInterrupted = false;
  bool mouseCursorOn = true;
  bool soundEffectsOn = true;
  bool musicOn = true;
  bool tutorialOn = true;
  std::shared_ptr<PlayerInventory> playerInventory;
  runtime::Value superProperties = runtime::Value::node();
  std::shared_ptr<runtime::SharedObject> savedData;

 private:
  void resetFields();
};

}  // namespace project
