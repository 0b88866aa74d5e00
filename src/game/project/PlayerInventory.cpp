/*
 * Builds the bombs document from the `BOMBS` table at compile time and reads it back when an
 * inventory is constructed, so each item's name, frame and price come from that one table. The
 * lookups scan the same table and return pointers into it, which callers must not free.
 */
#include "game/project/PlayerInventory.hpp"

#include <string>

#include "plox/system/util/encoder/XMLCodec.hpp"
#include "runtime/core/Node.hpp"

namespace project {

namespace {

using Bomb = PlayerInventory::Bomb;

// `bySlot` and the store index by slot number, so a reordered table has to fail the build.
constexpr bool inSlotOrder() {
  for (std::size_t i = 0; i < PlayerInventory::BOMBS.size(); ++i)
    if (PlayerInventory::BOMBS[i].slot != i) return false;
  return true;
}
static_assert(inSlotOrder(), "BOMBS is indexed by slot");

// Writes the bombs document into out (when given) and returns its length, so one function both
// sizes and fills the built-in text.
constexpr std::size_t writeBombsXml(char* out) {
  std::size_t n = 0;
  auto put = [&](std::string_view s) {
    for (char c : s) {
      if (out) out[n] = c;
      ++n;
    }
  };
  // Digits come out lowest first and are written backwards: 250 is stored as 0, 5, 2. Ten places
  // fit the largest 32-bit value, and the do-while gives 0 its one digit. The number must not be
  // negative.
  auto putNumber = [&](std::int32_t v) {
    char digits[10] = {};
    std::size_t k = 0;
    do {
      digits[k++] = static_cast<char>('0' + v % 10);
      v /= 10;
    } while (v > 0);
    while (k > 0) put(std::string_view(&digits[--k], 1));
  };
  // Names go in unescaped, so a table entry must not contain "<" or "&".
  put("<data><bombs>");
  for (const Bomb& b : PlayerInventory::BOMBS) {
    put("<bomb><name>");
    put(b.storeName);
    put("</name><frame>");
    put(b.frame);
    put("</frame><cost>");
    putNumber(b.cost);
    put("</cost></bomb>");
  }
  put("</bombs></data>");
  return n;
}

// The first pass, with no buffer, gives the array its size; the second fills it. No terminating
// zero is stored, so the view below needs the explicit size.
constexpr auto BOMBS_XML_TEXT = [] {
  std::array<char, writeBombsXml(nullptr)> text{};
  writeBombsXml(text.data());
  return text;
}();

template <class Match>
const Bomb* find(Match match) {
  for (const Bomb& b : PlayerInventory::BOMBS)
    if (match(b)) return &b;
  return nullptr;
}

}  // namespace

const std::string_view PlayerInventory::BOMBS_XML(BOMBS_XML_TEXT.data(), BOMBS_XML_TEXT.size());

const Bomb* PlayerInventory::bySlot(std::size_t slot) {
  return slot < BOMBS.size() ? &BOMBS[slot] : nullptr;
}

const Bomb* PlayerInventory::byKind(std::string_view kind) {
  return find([kind](const Bomb& b) { return b.kind == kind; });
}

const Bomb* PlayerInventory::byStoreName(std::string_view name) {
  return find([name](const Bomb& b) { return b.storeName == name; });
}

const Bomb* PlayerInventory::byFrame(std::string_view frame) {
  return find([frame](const Bomb& b) { return b.frame == frame; });
}

const Bomb* PlayerInventory::bySaveKey(std::string_view key) {
  return find([key](const Bomb& b) {
    return b.stockKey == key || b.startingKey == key || b.purchasedKey == key || b.usedKey == key;
  });
}

// The document lists bombs in slot order, so entry i becomes slot i.
PlayerInventory::PlayerInventory() {
  const runtime::Value bombs = plox::XMLCodec::toObject(BOMBS_XML)["bombs"];
  for (std::size_t i = 0; i < INVENTORY_MAX_BOMBS; ++i) {
    const runtime::Value bomb = bombs.isNode() ? bombs.asNode()->at(i) : runtime::Value();
    inventory[i] = std::make_shared<InventoryItem>(
        bomb["name"].toString(), 0, bomb["frame"].toString(), bomb["cost"].toNumber());
  }
}

}  // namespace project
