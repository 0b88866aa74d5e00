#pragma once
// A slot of the special-bomb stock: an item with a count.
#include <string>

#include "game/project/Item.hpp"
#include "game/project/MaskedNumber.hpp"

namespace project {

class InventoryItem : public Item {
 public:
  explicit InventoryItem(std::string name = "", double count = 0, std::string frame = "",
                         double cost = 0);

  void Set(double n);
  void Add(double n);
  // Nothing while the count is below 0; otherwise less n, and never below 0.
  void Remove(double n);

  MaskedNumber itemCount;
};

}  // namespace project
