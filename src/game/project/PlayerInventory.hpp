#pragma once
// The three special-bomb slots, made from the bombs document built into the program: per slot
// the store name, the icon frame and the price. The store picks a slot by its name, so the names
// are fixed. Green is "splicer", rocket "bomber", pink "cloud".
//
// Every name a bomb goes by is held once, in `BOMBS`: the slot, the kind (the launcher's, the
// level rules' and the named values' word for it), the store name, the icon frame, the save
// record's keys and the price. The document is written from that table, and the store and the
// save record look bombs up in it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "game/project/InventoryItem.hpp"
#include "runtime/core/Object.hpp"

namespace project {

class PlayerInventory : public runtime::Object {
 public:
  static constexpr std::size_t INVENTORY_GREEN_BOMB = 0;
  static constexpr std::size_t INVENTORY_ROCKET_BOMB = 1;
  static constexpr std::size_t INVENTORY_PINK_BOMB = 2;
  static constexpr std::size_t INVENTORY_MAX_BOMBS = 3;

  // One special bomb under each of its names.
  struct Bomb {
    std::size_t slot;
    std::string_view kind;
    std::string_view storeName;
    std::string_view frame;
    // The save record's keys: the count held, and its counters of the bomb.
    std::string_view stockKey;
    std::string_view startingKey;
    std::string_view purchasedKey;
    std::string_view usedKey;
    std::int32_t cost;
  };

  // In slot order.
  static constexpr std::array<Bomb, INVENTORY_MAX_BOMBS> BOMBS{{
      {INVENTORY_GREEN_BOMB, "splicer", "Splicer Bomb", "greenBomb", "greenBombs",
       "startingGreenBombCount", "greenBombsPurchased", "greenBombsUsed", 250},
      {INVENTORY_ROCKET_BOMB, "bomber", "Rocket Bomb", "rocketBomb", "rocketBombs",
       "startingRocketBombCount", "rocketBombsPurchased", "rocketBombsUsed", 500},
      {INVENTORY_PINK_BOMB, "cloud", "Tracer Bomb", "pinkBomb", "pinkBombs",
       "startingPinkBombCount", "pinkBombsPurchased", "pinkBombsUsed", 1250},
  }};

  // The bomb of that slot, kind, store name, icon frame or save key (any of its four keys);
  // nullptr when no bomb has it. Names compare exactly.
  [[nodiscard]] static const Bomb* bySlot(std::size_t slot);
  [[nodiscard]] static const Bomb* byKind(std::string_view kind);
  [[nodiscard]] static const Bomb* byStoreName(std::string_view name);
  [[nodiscard]] static const Bomb* byFrame(std::string_view frame);
  [[nodiscard]] static const Bomb* bySaveKey(std::string_view key);

  // The document the slots are made from (root "data", "bombs", one "bomb" per slot in slot
  // order, each with "name", "frame" and "cost").
  static const std::string_view BOMBS_XML;

  // The three slots, counts 0.
  PlayerInventory();

  std::array<std::shared_ptr<InventoryItem>, INVENTORY_MAX_BOMBS> inventory;
};

}  // namespace project
