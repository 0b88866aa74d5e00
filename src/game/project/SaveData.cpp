/*
 * Keeps the player's progress and copies it to and from a local shared object. One key table,
 * keysOf, pairs each stored name with its field and drives loading, saving and the record's class
 * alias, so these agree on names and order. GetSavedData has to run before SetSavedData can write,
 * because it opens the store that both use. An empty or unavailable store leads to a fresh record,
 * and bad values in a stored one leave the defaults in place.
 */
#include "game/project/SaveData.hpp"

#include <cmath>
#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

#include "game/com/brevonic/MixPanelHelper.hpp"
#include "plox/system/Data.hpp"
#include "runtime/core/Node.hpp"
#include "runtime/core/Trace.hpp"
#include "runtime/io/ClassAliases.hpp"

namespace project {

namespace {

using runtime::Value;
using Inv = PlayerInventory;

// The stored keys in their order of writing: a number or a flag of the record each.
template <class S>
struct KeyOf {
  using Number = std::conditional_t<std::is_const_v<S>, const MaskedNumber, MaskedNumber>;
  using Flag = std::conditional_t<std::is_const_v<S>, const bool, bool>;
  // Exactly one of the two pointers is set in each entry, and the other is null; code that walks
  // the table tests number first or checks both.
  const char* name;
  Number* number;
  Flag* flag;
};
using Key = KeyOf<SaveData>;

// Builds the table for one record. The pointers lead into the record and its slots, so the table
// must not outlive them, and playerInventory must already be set. A const record gives const
// pointers, which is how the alias writer uses it. A new field needs an entry here to be stored,
// and a line in resetFields to get its starting value.
template <class S>
std::vector<KeyOf<S>> keysOf(S& s) {
  const auto& slots = s.playerInventory->inventory;
  return {
      {"coins", &s.coinCount, nullptr},
      {"currentScore", &s.currentScore, nullptr},
      {"startingGreenBombCount", &s.startingGreenBombCount, nullptr},
      {"startingPinkBombCount", &s.startingPinkBombCount, nullptr},
      {"startingRocketBombCount", &s.startingRocketBombCount, nullptr},
      {"greenBombsPurchased", &s.greenBombsPurchased, nullptr},
      {"pinkBombsPurchased", &s.pinkBombsPurchased, nullptr},
      {"rocketBombsPurchased", &s.rocketBombsPurchased, nullptr},
      {"greenBombsUsed", &s.greenBombsUsed, nullptr},
      {"pinkBombsUsed", &s.pinkBombsUsed, nullptr},
      {"rocketBombsUsed", &s.rocketBombsUsed, nullptr},
      {"gameInterrupted", nullptr, &s.gameInterrupted},
      {"mouseCursorOn", nullptr, &s.mouseCursorOn},
      {"musicOn", nullptr, &s.musicOn},
      {"soundEffectsOn", nullptr, &s.soundEffectsOn},
      {"tutorialOn", nullptr, &s.tutorialOn},
      {"lastPassedLevel", &s.lastPassedLevel, nullptr},
      {"currentLevel", &s.currentLevel, nullptr},
      {"greenBombs", &slots[Inv::INVENTORY_GREEN_BOMB]->itemCount, nullptr},
      {"pinkBombs", &slots[Inv::INVENTORY_PINK_BOMB]->itemCount, nullptr},
      {"rocketBombs", &slots[Inv::INVENTORY_ROCKET_BOMB]->itemCount, nullptr},
      {"totalCoinsSpent", &s.totalCoinsSpent, nullptr},
  };
}

// The part of the stored form that Item and InventoryItem share; the latter adds its count.
Value itemFields(const Item& item) {
  Value v = Value::node();
  v.asNode()->set("itemName", Value(item.itemName));
  v.asNode()->set("itemFrame", Value(item.itemFrame));
  v.asNode()->set("itemCost", Value(item.itemCost));
  return v;
}

// Registers how four classes are turned into plain values and back. It runs for every SaveData
// constructed, including those the last reader below makes.
void registerAliases() {
  using runtime::ClassAliases;
  ClassAliases::registerClassAlias<Item>(
      "Item", [](const Item& i) { return itemFields(i); },
      [](const Value& v) {
        auto i = std::make_shared<Item>(v["itemName"].toString(), 0, v["itemFrame"].toString());
        // Set afterwards because the constructor takes a whole number, and a price such as 12.5
        // would lose its fraction.
        i->itemCost = v["itemCost"].toNumber();
        return i;
      });
  ClassAliases::registerClassAlias<InventoryItem>(
      "InventoryItem",
      [](const InventoryItem& i) {
        Value v = itemFields(i);
        v.asNode()->set("itemCount", Value(static_cast<double>(i.itemCount)));
        return v;
      },
      [](const Value& v) {
        return std::make_shared<InventoryItem>(v["itemName"].toString(), v["itemCount"].toNumber(),
                                               v["itemFrame"].toString(), v["itemCost"].toNumber());
      });
  ClassAliases::registerClassAlias<PlayerInventory>(
      "PlayerInventory",
      [](const PlayerInventory& p) {
        // Only the counts are stored. Names, icon frames and prices come from the built-in
        // document when the inventory is made again, so a stored copy cannot bring back old
        // prices.
        Value list = Value::node();
        for (const auto& slot : p.inventory)
          list.asNode()->push(Value(static_cast<double>(slot->itemCount)));
        Value v = Value::node();
        v.asNode()->set("inventory", list);
        return v;
      },
      [](const Value& v) {
        auto p = std::make_shared<PlayerInventory>();
        for (std::size_t i = 0; i < Inv::INVENTORY_MAX_BOMBS; ++i) {
          const double n = v["inventory"].isNode() ? v["inventory"].asNode()->at(i).toNumber() : 0;
          // An entry that is not a finite number counts as 0, because NaN would spread through all
          // later arithmetic on the stock.
          p->inventory[i]->itemCount = std::isfinite(n) ? n : 0;
        }
        return p;
      });
  ClassAliases::registerClassAlias<SaveData>(
      "SaveData",
      [](const SaveData& s) {
        Value v = Value::node();
        for (const auto& k : keysOf(s))
          v.asNode()->set(k.name,
                          k.number ? Value(static_cast<double>(*k.number)) : Value(*k.flag));
        return v;
      },
      [](const Value& v) {
        auto s = std::make_shared<SaveData>();
        for (const Key& k : keysOf(*s)) {
          const Value& stored = v[k.name];
          // A value of the wrong type, or one that is not finite, is passed over, and the field
          // keeps what the constructor gave it.
          if (k.number && stored.isNumber() && std::isfinite(stored.asNumber()))
            *k.number = stored.asNumber();
          if (k.flag && stored.isBool()) *k.flag = stored.asBool();
        }
        return s;
      });
}

}  // namespace

SaveData::SaveData() {
  registerAliases();
  // Needed before any use of keysOf or resetFields, which follow this pointer without a check.
  playerInventory = std::make_shared<PlayerInventory>();
}

// Gives every stored field its value for a new player: the starting coins, zero for the other
// numbers, and all flags on except gameInterrupted. The slots are kept and only their counts are
// cleared.
void SaveData::resetFields() {
  coinCount = STARTING_COINS;
  for (MaskedNumber* n :
       {&currentScore, &startingGreenBombCount, &startingPinkBombCount, &startingRocketBombCount,
        &greenBombsPurchased, &pinkBombsPurchased, &rocketBombsPurchased, &greenBombsUsed,
        &pinkBombsUsed, &rocketBombsUsed, &currentLevel, &lastPassedLevel, &totalCoinsSpent})
    *n = 0;
  gameInterrupted = false;
  mouseCursorOn = soundEffectsOn = musicOn = tutorialOn = true;
  for (const auto& slot : playerInventory->inventory) slot->itemCount = 0;
}

SaveData& SaveData::GetSavedData(const std::string& storeName) {
  savedData = runtime::SharedObject::getLocal(storeName);
  if (!savedData) {
    runtime::trace("[SaveData::GetSavedData()] - no store named " + storeName +
                   "; progress is kept for this run only.");
  }
  // No store and an empty store are treated alike. In the first case the fields are still set, and
  // the save inside CreateSaveData only traces that it has nowhere to write.
  if (!savedData || savedData->size() == 0) {
    CreateSaveData();
    return *this;
  }
  // A key the record lacks (an earlier version's record) keeps a new record's value.
  resetFields();
  const Value& data = savedData->data();
  for (const Key& k : keysOf(*this)) {
    const Value& stored = data[k.name];
    // Numbers and flags are taken only in their own type. A "coins" entry holding text, for
    // example, leaves STARTING_COINS in place.
    if (k.number && stored.isNumber() && std::isfinite(stored.asNumber()))
      *k.number = stored.asNumber();
    if (k.flag && stored.isBool()) *k.flag = stored.asBool();
  }
  runtime::trace("[SaveData::GetSavedData()] - Save Data Loaded.");
  return *this;
}

void SaveData::CreateSaveData() {
  runtime::trace("[SaveData::CreateSaveData()]");
  resetFields();
  // Comes after the reset, since the properties are read from lastPassedLevel and totalCoinsSpent.
  registerMixpanelSuperProperties();
  SetSavedData();
}

void SaveData::SetSavedData() {
  runtime::trace("[SaveData::SetSavedData()]");
  if (!savedData) {
    runtime::trace("[SaveData::SetSavedData()] - the save record could not be written: no store.");
    return;
  }
  // Our keys first, in their order; whatever else the store holds is kept after them.
  const runtime::NodePtr& node = savedData->data().asNode();
  // The table points at live fields, so the values written below are those the record has now.
  const std::vector<Key> keys = keysOf(*this);
  std::vector<runtime::Node::Member> others;
  for (const auto& member : node->members()) {
    bool ours = false;
    for (const Key& k : keys) ours = ours || member.first == k.name;
    if (!ours) others.push_back(member);
  }
  // The unnamed entries are copied out like the foreign members above, because clear would drop
  // both.
  const std::vector<Value> list = node->list();
  node->clear();
  for (const Value& entry : list) node->push(entry);
  for (const Key& k : keys)
    node->set(k.name, k.number ? Value(static_cast<double>(*k.number)) : Value(*k.flag));
  // Writing these last fixes the order: a store holding "x" and then "coins" comes out with
  // "coins" among our keys and "x" behind them.
  for (auto& [name, value] : others) node->set(name, std::move(value));
  // The node in memory is already updated here, so a failed flush loses only the copy on disk.
  if (!savedData->flush())
    runtime::trace("[SaveData::SetSavedData()] - the save record could not be written.");
}

void SaveData::registerMixpanelSuperProperties() {
  superProperties = Value::node();
  // The level is cut to a whole number: 4.7 would be reported as 4.
  superProperties.asNode()->set("highest_level",
                                Value(std::trunc(static_cast<double>(lastPassedLevel))));
  superProperties.asNode()->set("total_coins_spent", Value(static_cast<double>(totalCoinsSpent)));
  com::brevonic::MixPanelHelper::mixPanel().registerSuperProperties(superProperties);
}

// Publishes the stock under the bomb kinds' names, which differ from the slots' colours. useBomb
// lowers the slots without setting these entries again.
void SaveData::getCurrentLevelInventory() {
  const auto& slots = playerInventory->inventory;
  plox::Data::set("cloud", slots[Inv::INVENTORY_PINK_BOMB]->itemCount);
  plox::Data::set("splicer", slots[Inv::INVENTORY_GREEN_BOMB]->itemCount);
  plox::Data::set("bomber", slots[Inv::INVENTORY_ROCKET_BOMB]->itemCount);
}

// Takes one bomb of the kind off the stock and saves the whole record. Kinds without a slot, such
// as "basic", change no count but still cause the save.
void SaveData::useBomb(const std::string& kind) {
  runtime::trace("[SaveData::useBomb()]");
  auto& slots = playerInventory->inventory;
  if (kind == "splicer") slots[Inv::INVENTORY_GREEN_BOMB]->itemCount -= 1;
  if (kind == "cloud") slots[Inv::INVENTORY_PINK_BOMB]->itemCount -= 1;
  if (kind == "bomber") slots[Inv::INVENTORY_ROCKET_BOMB]->itemCount -= 1;
  SetSavedData();
}

}  // namespace project
