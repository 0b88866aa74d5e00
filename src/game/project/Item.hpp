#pragma once
// A thing the coin store sells: its name (what the store shows and picks the slot by), the frame
// label of its icon and its price in coins.
#include <cstdint>
#include <string>

#include "runtime/core/Object.hpp"

namespace project {

class Item : public runtime::Object {
 public:
  explicit Item(std::string name = "", std::int32_t cost = 0, std::string frame = "");

  std::string itemName;
  std::string itemFrame;
  double itemCost = 0;
};

}  // namespace project
