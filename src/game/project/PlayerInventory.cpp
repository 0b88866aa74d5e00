/*
 * Parses the built-in bombs document and makes one stock slot from each entry, in document order.
 * That order has to match the slot constants, since the position alone decides which slot an entry
 * fills.
 */
#include "game/project/PlayerInventory.hpp"

#include <string>

#include "plox/system/util/encoder/XMLCodec.hpp"
#include "runtime/core/Node.hpp"

namespace project {

const std::string_view PlayerInventory::BOMBS_XML =
    "<data>"
    "<bombs>"
    "<bomb><name>Splicer Bomb</name><frame>greenBomb</frame><cost>250</cost></bomb>"
    "<bomb><name>Rocket Bomb</name><frame>rocketBomb</frame><cost>500</cost></bomb>"
    "<bomb><name>Tracer Bomb</name><frame>pinkBomb</frame><cost>1250</cost></bomb>"
    "</bombs>"
    "</data>";

PlayerInventory::PlayerInventory() {
  const runtime::Value bombs = plox::XMLCodec::toObject(BOMBS_XML)["bombs"];
  for (std::size_t i = 0; i < INVENTORY_MAX_BOMBS; ++i) {
    // Without a bombs node the slot is still made, from an empty value, so the array holds no null
    // pointer.
    const runtime::Value bomb = bombs.isNode() ? bombs.asNode()->at(i) : runtime::Value();
    inventory[i] = std::make_shared<InventoryItem>(
        bomb["name"].toString(), 0, bomb["frame"].toString(), bomb["cost"].toNumber());
  }
}

}  // namespace project
