#pragma once
// The three special-bomb slots, made from the bombs document built into the program: per slot
// the store name, the icon frame and the price. The store picks a slot by its name, so the names
// are fixed. Green is "splicer", rocket "bomber", pink "cloud".
#include <array>
#include <cstddef>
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

  // The document the slots are made from (root "data", "bombs", one "bomb" per slot in slot
  // order, each with "name", "frame" and "cost").
  static const std::string_view BOMBS_XML;

  // The three slots, counts 0.
  PlayerInventory();

  std::array<std::shared_ptr<InventoryItem>, INVENTORY_MAX_BOMBS> inventory;
};

}  // namespace project
