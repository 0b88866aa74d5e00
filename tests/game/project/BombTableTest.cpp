// The special bombs' table: each bomb found under every name it has and under no other, the
// built-in document written from it, and the save record's counters reached by the table's keys.
#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "game/project/PlayerInventory.hpp"
#include "game/project/SaveData.hpp"
#include "plox/system/util/encoder/XMLCodec.hpp"
#include "runtime/core/Node.hpp"

namespace {

using project::PlayerInventory;
using project::SaveData;
using Bomb = PlayerInventory::Bomb;

// The names and cost one special bomb is expected to have, written out by hand so that the tests
// compare the table with literals instead of with itself. The lookup test and the document test
// both loop over these rows.
struct Row {
  std::size_t slot;
  const char* kind;
  const char* storeName;
  // Differs from the stock key by a single letter: greenBomb is the frame and greenBombs the save
  // key, so swapping the two is easily missed.
  const char* frame;
  const char* stockKey;
  const char* startingKey;
  const char* purchasedKey;
  const char* usedKey;
  double cost;
};

// The document test takes the size of this list as the number of bombs, so a bomb added to the
// built-in document needs a row here too.
const std::vector<Row> ROWS = {
    {PlayerInventory::INVENTORY_GREEN_BOMB, "splicer", "Splicer Bomb", "greenBomb", "greenBombs",
     "startingGreenBombCount", "greenBombsPurchased", "greenBombsUsed", 250},
    {PlayerInventory::INVENTORY_ROCKET_BOMB, "bomber", "Rocket Bomb", "rocketBomb", "rocketBombs",
     "startingRocketBombCount", "rocketBombsPurchased", "rocketBombsUsed", 500},
    {PlayerInventory::INVENTORY_PINK_BOMB, "cloud", "Tracer Bomb", "pinkBomb", "pinkBombs",
     "startingPinkBombCount", "pinkBombsPurchased", "pinkBombsUsed", 1250},
};

TEST(BombTable, EachBombIsFoundUnderEveryOneOfItsNames) {
  PlayerInventory inventory;
  for (const Row& r : ROWS) {
    SCOPED_TRACE(r.storeName);
    const Bomb* bomb = PlayerInventory::bySlot(r.slot);
    // Stops the whole test, not just this row, because the lines below read through the pointer.
    ASSERT_NE(bomb, nullptr);
    EXPECT_EQ(bomb->slot, r.slot);
    EXPECT_EQ(bomb->kind, r.kind);
    EXPECT_EQ(bomb->storeName, r.storeName);
    EXPECT_EQ(bomb->frame, r.frame);
    EXPECT_EQ(bomb->stockKey, r.stockKey);
    EXPECT_EQ(bomb->startingKey, r.startingKey);
    EXPECT_EQ(bomb->purchasedKey, r.purchasedKey);
    EXPECT_EQ(bomb->usedKey, r.usedKey);
    EXPECT_EQ(bomb->cost, r.cost);
    // Pointers are compared, so each lookup has to return the very entry that bySlot gave; a copy
    // with equal fields would fail.
    EXPECT_EQ(PlayerInventory::byKind(r.kind), bomb);
    EXPECT_EQ(PlayerInventory::byStoreName(r.storeName), bomb);
    EXPECT_EQ(PlayerInventory::byFrame(r.frame), bomb);
    for (const char* key : {r.stockKey, r.startingKey, r.purchasedKey, r.usedKey})
      EXPECT_EQ(PlayerInventory::bySaveKey(key), bomb) << key;
    // The slot the store shows is made of the same names.
    const auto& item = *inventory.inventory[r.slot];
    EXPECT_EQ(item.itemName, r.storeName);
    EXPECT_EQ(item.itemFrame, r.frame);
    EXPECT_EQ(item.itemCost, r.cost);
  }
}

// The lookups match whole names exactly. "Splicer" shows that a prefix is not enough, "splicer "
// that a trailing space counts, and "greenbombs" that case matters. A name of one sort is also
// refused by the lookup for another.
TEST(BombTable, NoBombIsFoundUnderANameItDoesNotHave) {
  using Lookup = std::function<const Bomb*(std::string_view)>;
  const Lookup kind = PlayerInventory::byKind, store = PlayerInventory::byStoreName,
               frame = PlayerInventory::byFrame, key = PlayerInventory::bySaveKey;
  struct Case {
    // Only labels the failure message, since the lookup itself cannot be printed usefully.
    const char* what;
    Lookup lookup;
    const char* name;
  };
  for (const Case& c : {
           // Another kind of name of a bomb, or a near miss of the right one.
           Case{"kind", kind, "Splicer Bomb"},
           Case{"kind", kind, "greenBomb"},
           Case{"kind", kind, "Splicer"},
           Case{"kind", kind, "splicer "},
           Case{"kind", kind, ""},
           // Kinds of the game that are no special bomb.
           Case{"kind", kind, "basic"},
           Case{"kind", kind, "mini"},
           Case{"store name", store, "splicer"},
           Case{"store name", store, "Splicer bomb"},
           Case{"store name", store, "Mystery Bomb"},
           Case{"store name", store, ""},
           Case{"frame", frame, "greenBombs"},
           Case{"frame", frame, "Rocket Bomb"},
           Case{"save key", key, "greenBomb"},
           Case{"save key", key, "greenbombs"},
           Case{"save key", key, "coins"},
           Case{"save key", key, "totalCoinsSpent"},
       }) {
    EXPECT_EQ(c.lookup(c.name), nullptr) << c.what << " \"" << c.name << "\"";
  }
  // The limit itself is already outside the range. The largest size_t is tried as well because
  // adding one to it wraps to 0, which would slip past a bound check written that way.
  for (std::size_t slot :
       {PlayerInventory::INVENTORY_MAX_BOMBS, std::numeric_limits<std::size_t>::max()})
    EXPECT_EQ(PlayerInventory::bySlot(slot), nullptr) << slot;
}

TEST(BombTable, TheBuiltInDocumentListsTheBombsInSlotOrder) {
  const runtime::Value bombs = plox::XMLCodec::toObject(PlayerInventory::BOMBS_XML)["bombs"];
  ASSERT_TRUE(bombs.isNode());
  // Positions count from 0, so with three rows this asks for position 3, and undefined there means
  // the list has no fourth bomb.
  EXPECT_TRUE(bombs.asNode()->at(ROWS.size()).isUndefined()) << "a bomb past the slots";
  for (const Row& r : ROWS) {
    SCOPED_TRACE(r.storeName);
    // The slot number serves as the position in the document, so reordering the bombs there breaks
    // this even if every entry stays correct.
    const runtime::Value bomb = bombs.asNode()->at(r.slot);
    EXPECT_EQ(bomb["name"].toString(), r.storeName);
    EXPECT_EQ(bomb["frame"].toString(), r.frame);
    EXPECT_EQ(bomb["cost"].toNumber(), r.cost);
  }
}

TEST(BombTable, TheRecordsCountersAreReachedByTheTablesKeys) {
  SaveData s;
  const auto& slots = s.playerInventory->inventory;
  // Points at the counters inside the record above, so the expected values are addresses. Two
  // counters holding the same number are still told apart.
  struct Case {
    std::size_t slot;
    project::MaskedNumber* starting;
    project::MaskedNumber* purchased;
    project::MaskedNumber* used;
  };
  for (const Case& c : {
           Case{PlayerInventory::INVENTORY_GREEN_BOMB, &s.startingGreenBombCount,
                &s.greenBombsPurchased, &s.greenBombsUsed},
           Case{PlayerInventory::INVENTORY_ROCKET_BOMB, &s.startingRocketBombCount,
                &s.rocketBombsPurchased, &s.rocketBombsUsed},
           Case{PlayerInventory::INVENTORY_PINK_BOMB, &s.startingPinkBombCount,
                &s.pinkBombsPurchased, &s.pinkBombsUsed},
       }) {
    const Bomb& bomb = *PlayerInventory::bySlot(c.slot);
    SCOPED_TRACE(std::string(bomb.storeName));
    EXPECT_EQ(s.counter(bomb.startingKey), c.starting);
    EXPECT_EQ(s.counter(bomb.purchasedKey), c.purchased);
    EXPECT_EQ(s.counter(bomb.usedKey), c.used);
    // The stock count lives in the inventory slot's item, unlike the other three counters, which
    // are members of the record itself.
    EXPECT_EQ(s.counter(bomb.stockKey), &slots[c.slot]->itemCount);
  }
  // The key is the stored name and need not match the member: "coins" leads to coinCount.
  EXPECT_EQ(s.counter("coins"), &s.coinCount);
  // A flag is no counter, nor is a name the record does not store.
  for (const char* key : {"musicOn", "tutorialOn", "greenBomb", "Splicer Bomb", "splicer", ""})
    EXPECT_EQ(s.counter(key), nullptr) << key;
}

}  // namespace
