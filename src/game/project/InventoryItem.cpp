/*
 * Keeps the count of one stock slot; the base constructor takes a whole-number price, so it gets 0
 * and the body then stores the price as a double.
 */
#include "game/project/InventoryItem.hpp"

#include <utility>

namespace project {

InventoryItem::InventoryItem(std::string name, double count, std::string frame, double cost)
    : Item(std::move(name), 0, std::move(frame)), itemCount(count) {
  itemCost = cost;
}

void InventoryItem::Set(double n) { itemCount = n; }

void InventoryItem::Add(double n) { itemCount += n; }

void InventoryItem::Remove(double n) {
  if (itemCount < 0) return;
  itemCount -= n;
  if (itemCount < 0) itemCount = 0;
}

}  // namespace project
