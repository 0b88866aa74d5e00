#include "game/project/SaveData.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "game/com/brevonic/MixPanelHelper.hpp"
#include "game/project/Screen_LevelSelect.hpp"
#include "plox/system/Data.hpp"
#include "runtime/core/Node.hpp"
#include "runtime/core/Trace.hpp"
#include "runtime/io/ClassAliases.hpp"

namespace project {

namespace {

using runtime::Value;
using Inv = PlayerInventory;

// The stored keys in their order of writing: a number or a flag of the record each. A number is
// whole, from 0 to its `max`.
template <class S>
struct KeyOf {
  using Number = std::conditional_t<std::is_const_v<S>, const MaskedNumber, MaskedNumber>;
  using Flag = std::conditional_t<std::is_const_v<S>, const bool, bool>;
  std::string_view name;
  Number* number;
  Flag* flag;
  double max = SaveData::MAX_COUNT;
};
using Key = KeyOf<SaveData>;

template <class S>
std::vector<KeyOf<S>> keysOf(S& s) {
  const auto& slots = s.playerInventory->inventory;
  constexpr double LEVELS = Screen_LevelSelect::MAX_LEVELS;
  // The bombs' keys go green, pink, rocket, which is not their slot order.
  const Inv::Bomb& green = Inv::BOMBS[Inv::INVENTORY_GREEN_BOMB];
  const Inv::Bomb& pink = Inv::BOMBS[Inv::INVENTORY_PINK_BOMB];
  const Inv::Bomb& rocket = Inv::BOMBS[Inv::INVENTORY_ROCKET_BOMB];
  return {
      {"coins", &s.coinCount, nullptr},
      {"currentScore", &s.currentScore, nullptr},
      {green.startingKey, &s.startingGreenBombCount, nullptr},
      {pink.startingKey, &s.startingPinkBombCount, nullptr},
      {rocket.startingKey, &s.startingRocketBombCount, nullptr},
      {green.purchasedKey, &s.greenBombsPurchased, nullptr},
      {pink.purchasedKey, &s.pinkBombsPurchased, nullptr},
      {rocket.purchasedKey, &s.rocketBombsPurchased, nullptr},
      {green.usedKey, &s.greenBombsUsed, nullptr},
      {pink.usedKey, &s.pinkBombsUsed, nullptr},
      {rocket.usedKey, &s.rocketBombsUsed, nullptr},
      {"gameInterrupted", nullptr, &s.gameInterrupted},
      {"mouseCursorOn", nullptr, &s.mouseCursorOn},
      {"musicOn", nullptr, &s.musicOn},
      {"soundEffectsOn", nullptr, &s.soundEffectsOn},
      {"tutorialOn", nullptr, &s.tutorialOn},
      // Levels passed, 0 to all of them; the level last started is one of them.
      {"lastPassedLevel", &s.lastPassedLevel, nullptr, LEVELS},
      {"currentLevel", &s.currentLevel, nullptr, LEVELS - 1},
      {green.stockKey, &slots[green.slot]->itemCount, nullptr},
      {pink.stockKey, &slots[pink.slot]->itemCount, nullptr},
      {rocket.stockKey, &slots[rocket.slot]->itemCount, nullptr},
      {"totalCoinsSpent", &s.totalCoinsSpent, nullptr},
  };
}

// The record's keys set on the node, in their order, over what it held under them.
void writeKeys(const SaveData& s, runtime::Node& node) {
  for (const auto& k : keysOf(s))
    node.set(k.name, k.number ? Value(static_cast<double>(*k.number)) : Value(*k.flag));
}

// A stored count held to its range: whole (rounded down), from 0 to max; NaN is no count.
std::optional<double> heldCount(double n, double max) {
  if (std::isnan(n)) return std::nullopt;
  return std::clamp(std::floor(n), 0.0, max) + 0.0;  // + 0.0: -0 becomes 0
}

// The stored record's keys into the record (its new values kept for keys it lacks, as an earlier
// version's record does); a value of the wrong kind or out of its range is corrected, one trace
// line for each such key. The store's other members stay as they are.
void readKeys(SaveData& s, const Value& stored) {
  auto corrected = [](const Key& k, const std::string& was, const std::string& now) {
    runtime::trace("[SaveData::GetSavedData()] - \"" + std::string(k.name) + "\" " + was +
                   "; now " + now + ".");
  };
  for (const Key& k : keysOf(s)) {
    const Value& v = stored[k.name];
    if (v.isUndefined()) continue;
    if (k.flag) {
      if (v.isBool()) {
        *k.flag = v.asBool();
      } else {
        corrected(k, "is no flag", *k.flag ? "true" : "false");
      }
      continue;
    }
    const double keep = *k.number;
    const std::optional<double> held = v.isNumber() ? heldCount(v.asNumber(), k.max) : std::nullopt;
    if (!held) {
      corrected(k, "is no whole number", runtime::numberToString(keep));
      continue;
    }
    if (*held != v.asNumber())
      corrected(k,
                runtime::numberToString(v.asNumber()) + " is not a whole number from 0 to " +
                    runtime::numberToString(k.max),
                runtime::numberToString(*held));
    *k.number = *held;
  }
}

// The part of the stored form that Item and InventoryItem share; the latter adds its count.
Value itemFields(const Item& item) {
  Value v = Value::node();
  v.asNode()->set("itemName", Value(item.itemName));
  v.asNode()->set("itemFrame", Value(item.itemFrame));
  v.asNode()->set("itemCost", Value(item.itemCost));
  return v;
}

void registerAliases() {
  using runtime::ClassAliases;
  ClassAliases::registerClassAlias<Item>(
      "Item", [](const Item& i) { return itemFields(i); },
      [](const Value& v) {
        auto i = std::make_shared<Item>(v["itemName"].toString(), 0, v["itemFrame"].toString());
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
        return std::make_shared<InventoryItem>(
            v["itemName"].toString(),
            heldCount(v["itemCount"].toNumber(), SaveData::MAX_COUNT).value_or(0),
            v["itemFrame"].toString(), v["itemCost"].toNumber());
      });
  ClassAliases::registerClassAlias<PlayerInventory>(
      "PlayerInventory",
      [](const PlayerInventory& p) {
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
          p->inventory[i]->itemCount = heldCount(n, SaveData::MAX_COUNT).value_or(0);
        }
        return p;
      });
  ClassAliases::registerClassAlias<SaveData>(
      "SaveData",
      [](const SaveData& s) {
        Value v = Value::node();
        writeKeys(s, *v.asNode());
        return v;
      },
      [](const Value& v) {
        auto s = std::make_shared<SaveData>();
        readKeys(*s, v);
        return s;
      });
}

}  // namespace

SaveData::SaveData() {
  registerAliases();
  // Needed before any use of keysOf or resetFields, which follow this pointer without a check.
  playerInventory = std::make_shared<PlayerInventory>();
}

void SaveData::resetFields() {
  // Every number of the record is a key of it: all 0 but the coins; every flag is on but one.
  for (const Key& k : keysOf(*this)) {
    if (k.number) *k.number = 0;
    if (k.flag) *k.flag = true;
  }
  coinCount = STARTING_COINS;
  gameInterrupted = false;
}

MaskedNumber* SaveData::counter(std::string_view key) {
  for (const Key& k : keysOf(*this))
    if (k.name == key) return k.number;
  return nullptr;
}

SaveData& SaveData::GetSavedData(const std::string& storeName) {
  savedData = runtime::SharedObject::getLocal(storeName);
  if (!savedData) {
    runtime::trace("[SaveData::GetSavedData()] - no store named " + storeName +
                   "; progress is kept for this run only.");
  }
  if (!savedData || savedData->size() == 0) {
    CreateSaveData();
    return *this;
  }
  resetFields();
  readKeys(*this, savedData->data());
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
  const std::vector<Key> keys = keysOf(*this);
  std::vector<runtime::Node::Member> others;
  for (const auto& member : node->members()) {
    bool ours = false;
    for (const Key& k : keys) ours = ours || member.first == k.name;
    if (!ours) others.push_back(member);
  }
  const std::vector<Value> list = node->list();
  node->clear();
  for (const Value& entry : list) node->push(entry);
  writeKeys(*this, *node);
  for (auto& [name, value] : others) node->set(name, std::move(value));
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

void SaveData::getCurrentLevelInventory() {
  const auto& slots = playerInventory->inventory;
  // Pink, green, rocket: the order in which listeners of the named values are told.
  for (std::size_t slot :
       {Inv::INVENTORY_PINK_BOMB, Inv::INVENTORY_GREEN_BOMB, Inv::INVENTORY_ROCKET_BOMB})
    plox::Data::set(std::string(Inv::BOMBS[slot].kind), slots[slot]->itemCount);
}

void SaveData::useBomb(const std::string& kind) {
  runtime::trace("[SaveData::useBomb()]");
  if (const Inv::Bomb* bomb = Inv::byKind(kind))
    playerInventory->inventory[bomb->slot]->itemCount -= 1;
  SetSavedData();
}

}  // namespace project
