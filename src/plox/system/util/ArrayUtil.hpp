#pragma once
// Static operations on the untyped lists and records of the data tree, options and registries.
// Lists and records are runtime nodes: a node's members are its list entries by index, then its
// named members. "Equals" compares loosely; "holds" compares by identity for nodes and objects
// and by value for numbers, texts and booleans.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/Value.hpp"

namespace plox {

class ArrayUtil {
 public:
  using Value = runtime::Value;

  // Draws allowed to `getRandomItem` and `getProbableItem` before they give up.
  static constexpr int MAX_DRAWS = 10000;

  // --- copying and appending ---
  static Value extract(const Value& source = Value(), Value target = Value());
  static Value extractPush(const Value& source = Value(), Value target = Value());
  static Value extractPushInt(const Value& list = Value(), Value target = Value());
  static Value extractPushUnique(const Value& source, Value target = Value());
  static Value extractToNew(const Value& source);
  static Value pushUnique(const Value& item, const Value& list);
  static void pushUniqueKey(const Value& items, const Value& list, std::string_view key = "id");
  static Value copy(const Value& list);
  static void concat(const Value& list, const Value& other);
  // Appends to a list (a node with entries, or an empty one), else stores under the key.
  static void set(const Value& target, std::string_view key, const Value& value);

  // --- removing and moving ---
  static Value removeItem(const Value& item, const Value& list);
  static Value splice(const Value& item, const Value& list = Value());
  static Value del(const Value& list, const Value& item);
  static Value remove(const Value& item, const Value& list);
  static void removeItemRecursive(const Value& item, const Value& list);
  static Value move(const Value& item, double offset, const Value& list);
  static void moveTo(const Value& item, const Value& from, const Value& to);
  static void shiftAndPush(const Value& from, const Value& to);

  // --- tests ---
  static bool contains(const Value& list, const Value& item);
  static bool arrayContainsValue(const Value& list, const Value& value);
  static bool containsItem(const Value& item, const Value& list);
  static bool containsPoint(const Value& point, const Value& list);
  static bool areEqual(const Value& a, const Value& b);
  static bool isHighscore(const Value& list, double score, std::string_view key = "score");
  // A list's length (its list part); for a record, its number of members.
  static std::size_t length(const Value& value);

  // --- searching ---
  // The first entry whose key member is set and equals the value; false when none.
  static Value getItemByProperty(const Value& list, std::string_view key, const Value& value,
                                 bool remove = false);
  static Value getItemsByProperty(const Value& list, std::string_view key, const Value& value);
  static Value searchProperty(const Value& source, std::string_view key, Value result = Value(),
                              bool once = false);
  static Value searchItemsWithProperty(const Value& source, std::string_view key,
                                       Value result = Value());
  static Value search(const Value& source, std::string_view key, const Value& value);
  static Value searchStr(const Value& source, std::string_view key, std::string_view text);
  static Value searchStrIndex(const Value& source, std::string_view key, std::string_view text);
  static Value searchInText(const Value& list, const Value& words, Value result = Value());
  // Keys of a map keyed by values whose own key member equals the value.
  template <class Map>
  static std::vector<Value> searchDict(const Map& map, std::string_view key, const Value& value) {
    std::vector<Value> out;
    for (const auto& entry : map)
      if (runtime::looseEquals(entry.first[key], value)) out.push_back(entry.first);
    return out;
  }
  static Value cloneIndexes(const Value& source);
  static Value getConfig(const Value& record, std::string_view key, const Value& id = Value());
  static Value getItem(const Value& textOrAnything, const Value& list, std::string_view key = "id");

  // --- ordering ---
  // A sorted copy: numbers of the key from highest to lowest, or texts ascending in code units.
  static Value sort(const Value& list, std::string_view key = "y", bool numericDescending = true);
  static Value sortData(const Value& list, std::string_view first = "SongName",
                        std::string_view second = "Song_Artist");
  static Value keyValPairs(const Value& record);
  static Value sortObjByKeys(const Value& record);
  static Value sortObjByValues(const Value& record);
  static Value removeDuplicates(const Value& list);
  static Value cleanDuplicateItems(const Value& list) { return removeDuplicates(list); }
  static Value createUniqueCopy(const Value& list) { return removeDuplicates(list); }
  static Value removeDuplicatesKey(const Value& list, std::string_view key);

  // --- random draws ---
  // An entry drawn uniformly, drawn again while it equals `avoid` (when the list holds more
  // than one entry); nothing for an empty list.
  static Value getRandomItem(const Value& list, const Value& avoid = Value());
  static Value getRandom(const Value& list);
  // Draws with getRandom until one is accepted: an entry without "probability" at once, one
  // with it when randomChance(probability / 100) holds. Nothing when no entry can be accepted.
  static Value getProbableItem(const Value& list);
  // Shuffles the list in place.
  static Value random(const Value& list);
  static Value shuffle(const Value& list = Value(), std::optional<double> count = std::nullopt);
  static Value suffle(const Value& list = Value(), std::optional<double> count = std::nullopt) {
    return shuffle(list, count);
  }
  static Value fakeShuffle(const Value& list = Value(), std::optional<double> count = std::nullopt);

  // --- cursors and slices ---
  static Value next(const Value& list);
  static Value prev(const Value& list);
  static Value motor(const Value& list, double step = 1);
  static Value getFromPosition(const Value& list, double position);
  static Value fromToMax(double start, double maximum, const Value& list = Value());
  static Value copyRows(const Value& list, double start = 0, double count = 0);

  // --- records ---
  static Value toInverse(const Value& record);
  static Value valuesToProperty(const Value& list, std::string_view key);
  static void renameProperty(std::string_view oldName, std::string_view newName, const Value& tree);
  static void mapProperty(std::string_view key, const std::function<Value(const Value&)>& operation,
                          const Value& tree);
  static Value sumProperties(const Value& list);
  static Value sumExtract(const Value& source, Value target);
  static Value parseToFields(const Value& list);
  static Value parseCommas(const Value& value = Value());
  static Value stringToItems(std::string_view text,
                             std::optional<std::string_view> separator = std::nullopt,
                             std::optional<std::string_view> key = std::nullopt);
  static Value shiftDictionary(const Value& map);
  static double getMaxAttribute(const Value& list, std::string_view key);
  static double getMinAttribute(const Value& list, std::string_view key);
  static double getMedianAttribute(const Value& list, std::string_view key);
  static std::string toStringSeparator(const Value& list, std::string_view separator = "&");
  // A deep copy; nodes shared inside the value stay shared in the copy.
  static Value clone(const Value& value);
};

}  // namespace plox
