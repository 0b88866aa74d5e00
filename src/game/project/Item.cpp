/*
 * Stores the name, icon frame and price just as they are given.
 */
#include "game/project/Item.hpp"

#include <utility>

namespace project {

Item::Item(std::string name, std::int32_t cost, std::string frame)
    : itemName(std::move(name)), itemFrame(std::move(frame)), itemCost(cost) {}

}  // namespace project
