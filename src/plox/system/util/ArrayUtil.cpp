/*
 * Copies, searches, sorts, draws from and reshapes lists and records held as runtime values, where
 * one node can carry both indexed entries and named members. Functions that read just list() see
 * the indexed entries, while those that go through membersOf take the named members as well.
 * Values share their nodes, so a change made through a parameter shows in the caller's node; some
 * functions work that way and others build a new list, and the return value has to be read
 * accordingly. The recursive helpers carry a set or map of visited nodes from their public entry
 * point, which ends cycles. The cursor used by next and prev is kept on the list itself.
 */
#include "plox/system/util/ArrayUtil.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <unordered_set>

#include "plox/system/util/MathUtil.hpp"
#include "plox/system/util/Random.hpp"
#include "plox/system/util/StringUtil.hpp"

namespace plox {

namespace {

using runtime::Node;
using runtime::NodePtr;
using Value = runtime::Value;
using Members = std::vector<std::pair<Value, Value>>;

// Returns the pairs as a snapshot, so callers may set or remove members of the same node while
// looping over it. A value that is no node gives an empty result, which spares the callers a check
// of their own.
Members membersOf(const Value& v) {
  Members out;
  if (const NodePtr& n = v.asNode())
    n->forEach([&](const Value& k, const Value& m) { out.emplace_back(k, m); });
  return out;
}

Value newList() { return Value::node(); }

// When the target is no node, the new list exists only in the returned value, so callers have to
// go on with that and hand it back.
Value orNewList(const Value& target) { return target.isNode() ? target : newList(); }

// "Holds": identity for nodes and objects, value for numbers, texts and booleans.
bool same(const Value& a, const Value& b) { return runtime::strictEquals(a, b); }

// Looks at the indexed entries alone and gives the first match, or -1 when there is none or the
// value is no node. The removing functions build on this, so they take out one occurrence per
// call.
std::int64_t indexOf(const Value& list, const Value& item) {
  const NodePtr& n = list.asNode();
  if (!n) return -1;
  const auto& entries = n->list();
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (same(entries[i], item)) return static_cast<std::int64_t>(i);
  return -1;
}

// Only undefined counts as missing here: a member that is present but holds 0, false or an empty
// text is still set.
bool isSet(const Value& entry, std::string_view key) { return !entry[key].isUndefined(); }

// Writes a member back under its enumeration key.
void setMember(const Value& target, const Value& key, const Value& v) {
  if (key.isNumber()) {
    target.set(static_cast<std::size_t>(key.asNumber()), v);
  } else {
    target.set(key.asString(), v);
  }
}

void removeMember(const Value& target, const Value& key) {
  const NodePtr& n = target.asNode();
  if (!n) return;
  // A numeric key addresses an indexed entry, and removing it moves the later entries down by one.
  // Indexes from an earlier membersOf snapshot are stale after that, so a caller must not remove
  // several entries by them in one pass.
  if (key.isNumber()) {
    n->removeAt(static_cast<std::size_t>(key.asNumber()));
  } else {
    n->remove(key.asString());
  }
}

// Orders values: numbers as numbers, anything else by its text in code units.
int compareValues(const Value& a, const Value& b) {
  // The numeric order applies only when both sides are numbers: 9 comes before 10. As soon as one
  // side is something else both are compared as texts, where "10" comes before "9".
  if (a.isNumber() && b.isNumber()) {
    double x = a.asNumber(), y = b.asNumber();
    return x < y ? -1 : (y < x ? 1 : 0);
  }
  return StringUtil::compareCodeUnits(a.toString(), b.toString());
}

Value entryAt(const Value& list, std::size_t i) { return list[i]; }

std::size_t clampIndex(double v, std::size_t n) {
  // Needs n of at least 1, as n - 1 would wrap round for 0. The negated test also sends NaN to 0,
  // before the cast that could not represent it. With n = 3, 1.9 gives 1 and 3.7 gives 2.
  if (!(v > 0)) return 0;
  auto i = static_cast<std::size_t>(v);
  return i < n ? i : n - 1;
}

void searchPropertyInto(const Value& source, std::string_view key, const Value& result, bool once,
                        std::unordered_set<const Node*>& seen) {
  // Adds the key's value from each member of the source that has it set. When that value is a node
  // the search first goes into the member itself, so deeper finds stand before it in the result.
  // The once flag covers the additions at this level; the nested calls run without it.
  const NodePtr& n = source.asNode();
  if (!n || !seen.insert(n.get()).second) return;
  for (const auto& [k, entry] : membersOf(source)) {
    if (!isSet(entry, key)) continue;
    const Value& v = entry[key];
    if (v.isNode()) searchPropertyInto(entry, key, result, false, seen);
    if (!once || indexOf(result, v) < 0) result.push(v);
  }
  // Taking the node out again limits the guard to the current path: a cycle still ends, but a node
  // reached by two separate ways is searched both times.
  seen.erase(n.get());
}

void renameIn(std::string_view oldName, std::string_view newName, const Value& tree,
              std::unordered_set<const Node*>& seen) {
  const NodePtr& n = tree.asNode();
  if (!n || !seen.insert(n.get()).second) return;
  if (n->has(oldName)) {
    // The value is copied out before the removal, which would otherwise drop it. A member that
    // already has the new name is overwritten.
    Value v = n->get(oldName);
    n->remove(oldName);
    n->set(newName, v);
  }
  // The members are read after the renaming, so the moved value is walked under its new name too.
  for (const auto& [k, v] : membersOf(tree))
    if (v.isNode()) renameIn(oldName, newName, v, seen);
}

void mapIn(std::string_view key, const std::function<Value(const Value&)>& op, const Value& tree,
           std::unordered_set<const Node*>& seen) {
  const NodePtr& n = tree.asNode();
  // Nodes stay in the set for the whole run, so a node shared by two parents is mapped once.
  // Without that, an operation that doubles would turn a shared 5 into 20 instead of 10.
  if (!n || !seen.insert(n.get()).second) return;
  if (n->has(key)) n->set(key, op(n->get(key)));
  // The walk starts after the operation, so a node that the operation returned is searched for the
  // key as well.
  for (const auto& [k, v] : membersOf(tree))
    if (v.isNode()) mapIn(key, op, v, seen);
}

void searchTextInto(const Value& list, const std::vector<std::string>& words, const Value& result,
                    std::unordered_set<const Node*>& seen) {
  const NodePtr& n = list.asNode();
  if (!n || !seen.insert(n.get()).second) return;
  for (const Value& entry : n->list()) {
    if (entry.isNode()) {
      searchTextInto(entry, words, result, seen);
    } else if (entry.isString()) {
      // One matching word is enough, and the text is compared with what was found before, so equal
      // texts enter the result once. An empty word matches every text.
      for (const auto& w : words) {
        if (entry.asString().find(w) != std::string::npos) {
          if (indexOf(result, entry) < 0) result.push(entry);
          break;
        }
      }
    }
  }
}

Value cloneWith(const Value& v, std::unordered_map<const Node*, Value>& done) {
  const NodePtr& n = v.asNode();
  if (!n) return v;
  if (auto it = done.find(n.get()); it != done.end()) return it->second;
  Value copy = Value::node();
  // The copy is registered before its children are cloned. A child that points back to this node
  // then finds the unfinished copy instead of recursing for ever, and a node used in two places
  // stays one shared node in the clone.
  done.emplace(n.get(), copy);
  for (const Value& e : n->list()) copy.push(cloneWith(e, done));
  for (const auto& [name, m] : n->members()) copy.set(name, cloneWith(m, done));
  return copy;
}

std::vector<std::string> splitText(std::string_view text, std::string_view sep) {
  std::vector<std::string> parts;
  std::size_t from = 0;
  // Keeps empty parts: "a,,b" gives "a", "" and "b", and an empty text gives one empty part. The
  // separator must not be empty, since it would be found at the same place each time and the loop
  // would never end.
  while (true) {
    auto i = text.find(sep, from);
    parts.emplace_back(
        text.substr(from, i == std::string_view::npos ? std::string_view::npos : i - from));
    if (i == std::string_view::npos) break;
    from = i + sep.size();
  }
  return parts;
}

Value listOf(const std::vector<std::string>& parts) {
  Value out = newList();
  for (const auto& p : parts) out.push(p);
  return out;
}

Value parseCommasIn(const Value& value, std::unordered_set<const Node*>& seen) {
  // Whatever counts as false, members of a node included, is replaced by an empty list.
  if (!value.toBoolean()) return newList();
  if (!value.isNode()) {
    if (value.isString() && value.asString().find(',') != std::string::npos)
      return listOf(splitText(value.asString(), ","));
    return value;
  }
  // A node that is already being parsed further up the path is returned as it stands, which ends
  // cycles. It leaves the set again at the end, so other branches can still parse it.
  if (!seen.insert(value.asNode().get()).second) return value;
  Value current = value;
  // With both members present, each indexed entry is laid over a fresh copy of the default. A
  // default of a = 1, b = 2 and an entry with b = 3 give a = 1, b = 3. The new list takes the
  // place of the node and carries neither "default" nor "value"; without the pair, the node itself
  // is changed.
  if (current["default"].toBoolean() && current["value"].toBoolean()) {
    Value replaced = newList();
    for (const Value& entry : current.asNode()->list()) {
      Value item = ArrayUtil::extract(current["default"]);
      ArrayUtil::extract(entry, item);
      replaced.push(item);
    }
    current = replaced;
  }
  const Value& v = current["value"];
  if (v.isString() && v.asString().find(',') != std::string::npos)
    current.set("value", listOf(splitText(v.asString(), ",")));
  for (const auto& [k, m] : membersOf(current)) {
    // Texts under "text" keep their commas, and nothing below that member is parsed.
    if (k.isString() && k.asString() == "text") continue;
    setMember(current, k, parseCommasIn(m, seen));
  }
  seen.erase(value.asNode().get());
  return current;
}

Value shuffleWith(const Value& list, std::optional<double> count,
                  const std::function<double(double)>& pick) {
  if (!list.isNode()) return Value();
  // Draws from a copy, so the given list keeps its order and its entries.
  std::vector<Value> rest = list.asNode()->list();
  std::size_t n = rest.size();
  // A count that is missing, negative, NaN or not below the length means all entries; 2.7 means 2.
  if (count && *count >= 0 && *count < static_cast<double>(n)) n = static_cast<std::size_t>(*count);
  Value out = newList();
  for (std::size_t k = 0; k < n && !rest.empty(); ++k) {
    // The picker gets the highest index still left. With 5 entries and a count of 2 it is called
    // with 4 and then with 3, as each drawn entry leaves the rest and cannot come twice.
    double remaining = static_cast<double>(rest.size());
    std::size_t at = clampIndex(MathUtil::round(pick(remaining - 1)), rest.size());
    out.push(rest[at]);
    rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(at));
  }
  return out;
}

std::vector<std::string> wordsOf(const Value& words) {
  std::vector<std::string> out;
  // A list gives one word per entry and a single value gives one word. Undefined and null give
  // none, so that a search with them finds nothing.
  if (words.isNode()) {
    for (const Value& w : words.asNode()->list())
      out.push_back(StringUtil::toLowerCase(w.toString()));
  } else if (!words.isNullish()) {
    out.push_back(StringUtil::toLowerCase(words.toString()));
  }
  return out;
}

}  // namespace

// --- copying and appending ---

Value ArrayUtil::extract(const Value& source, Value target) {
  // Without a source node the target comes back as it was, and only an undefined one is replaced
  // by a new list.
  if (!source.isNode()) return target.isUndefined() ? newList() : target;
  target = orNewList(target);
  // Entries are written under their own index, so they replace instead of being appended: 7, 8
  // onto 1, 2, 3 gives 7, 8, 3. Nodes among the values are not cloned here; clone does that.
  for (const auto& [k, v] : membersOf(source)) setMember(target, k, v);
  return target;
}

Value ArrayUtil::extractPush(const Value& source, Value target) {
  // Unlike extract, a source that is no node gives a new list, not the target passed in.
  if (!source.isNode()) return newList();
  target = orNewList(target);
  // Values of named members are appended along with the indexed ones and lose their names.
  // extractPushInt leaves them out.
  for (const auto& [k, v] : membersOf(source)) target.push(v);
  return target;
}

Value ArrayUtil::extractPushInt(const Value& list, Value target) {
  if (!list.isNode()) return newList();
  target = orNewList(target);
  for (const Value& v : list.asNode()->list()) target.push(v);
  return target;
}

Value ArrayUtil::extractPushUnique(const Value& source, Value target) {
  target = orNewList(target);
  for (const auto& [k, v] : membersOf(source)) pushUnique(v, target);
  return target;
}

Value ArrayUtil::extractToNew(const Value& source) { return extract(source, newList()); }

Value ArrayUtil::pushUnique(const Value& item, const Value& list) {
  // The item is returned whether or not it was added, so the result does not tell if the list
  // already held it.
  if (indexOf(list, item) < 0) list.push(item);
  return item;
}

void ArrayUtil::pushUniqueKey(const Value& items, const Value& list, std::string_view key) {
  for (const auto& [k, item] : membersOf(items)) {
    bool found = false;
    // The list is read afresh for each item, so items added in this call count too: of two new
    // items with the same key value, only the first goes in.
    for (const Value& e : list.asNode() ? list.asNode()->list() : std::vector<Value>{})
      if (runtime::looseEquals(e[key], item[key])) found = true;
    if (!found) list.push(item);
  }
}

Value ArrayUtil::copy(const Value& list) {
  Value out = newList();
  if (list.isNode())
    for (const Value& v : list.asNode()->list()) out.push(v);
  return out;
}

void ArrayUtil::concat(const Value& list, const Value& other) {
  if (!other.isNode()) return;
  // Runs over a copy, because list and other may be the same node and pushing would then change
  // the entries under the loop. Joined with itself, 1, 2 becomes 1, 2, 1, 2.
  for (const Value& v : std::vector<Value>(other.asNode()->list())) list.push(v);
}

void ArrayUtil::set(const Value& target, std::string_view key, const Value& value) {
  const NodePtr& n = target.asNode();
  if (!n) return;
  // The key is used only for a node that has named members and no indexed entries. An empty node
  // takes the value as its first entry, and from then on it is treated as a list.
  if (n->length() > 0 || n->memberCount() == 0) {
    n->push(value);
  } else {
    n->set(key, value);
  }
}

// --- removing and moving ---

Value ArrayUtil::removeItem(const Value& item, const Value& list) {
  std::int64_t i = indexOf(list, item);
  if (i < 0) return Value();
  list.asNode()->removeAt(static_cast<std::size_t>(i));
  return item;
}

Value ArrayUtil::splice(const Value& item, const Value& list) {
  // Differs from remove just here: for a target that is no node this gives undefined, while remove
  // gives back what it was passed.
  if (!list.isNode()) return Value();
  removeItem(item, list);
  return list;
}

Value ArrayUtil::del(const Value& list, const Value& item) {
  removeItem(item, list);
  return item;
}

Value ArrayUtil::remove(const Value& item, const Value& list) {
  removeItem(item, list);
  return list;
}

void ArrayUtil::removeItemRecursive(const Value& item, const Value& list) {
  std::unordered_set<const Node*> seen;
  std::function<void(const Value&)> walk = [&](const Value& l) {
    const NodePtr& n = l.asNode();
    if (!n || !seen.insert(n.get()).second) return;
    // Nested lists are handled first, so an item that is itself a list is cleaned before it is
    // taken out. Each list loses at most one occurrence, and lists under named members are not
    // visited.
    for (const Value& e : std::vector<Value>(n->list()))
      if (e.isNode()) walk(e);
    removeItem(item, l);
  };
  walk(list);
}

Value ArrayUtil::move(const Value& item, double offset, const Value& list) {
  std::int64_t old = indexOf(list, item);
  // An unknown item gives back the same list. Otherwise the given list loses the item and the new
  // order exists only in the returned list, so the caller must use that.
  if (old < 0) return list;
  list.asNode()->removeAt(static_cast<std::size_t>(old));
  const std::vector<Value>& rest = list.asNode()->list();
  Value out = newList();
  // A target outside the list, or between two places, would drop the item: it goes to the
  // nearest place instead (an offset that is no number leaves it where it was).
  double target = static_cast<double>(old) + offset;
  if (std::isnan(target)) target = static_cast<double>(old);
  target = std::clamp(std::floor(target), 0.0, static_cast<double>(rest.size()));
  // Runs one step past the last entry so that the item can land at the end. Moving b by 2 in a, b,
  // c, d leaves a, c, d and a target of 3, which gives a, c, d, b. Other entries that count as
  // false are not carried over.
  for (std::size_t i = 0; i <= rest.size(); ++i) {
    if (static_cast<double>(i) == target) out.push(item);
    if (i < rest.size() && rest[i].toBoolean()) out.push(rest[i]);
  }
  return out;
}

void ArrayUtil::moveTo(const Value& item, const Value& from, const Value& to) {
  // The item is pushed onto the second list even when the first did not hold it.
  removeItem(item, from);
  to.push(item);
}

void ArrayUtil::shiftAndPush(const Value& from, const Value& to) {
  const NodePtr& n = from.asNode();
  if (!n) return;
  // Takes from the front, so the order is kept and the source ends empty. The two must be
  // different lists: with the same one the length would never reach 0.
  while (n->length() > 0) {
    Value v = n->at(0);
    n->removeAt(0);
    to.push(v);
  }
}

// --- tests ---

bool ArrayUtil::contains(const Value& list, const Value& item) { return indexOf(list, item) >= 0; }
bool ArrayUtil::arrayContainsValue(const Value& list, const Value& value) {
  return contains(list, value);
}
bool ArrayUtil::containsItem(const Value& item, const Value& list) { return contains(list, item); }

bool ArrayUtil::containsPoint(const Value& point, const Value& list) {
  for (const auto& [k, e] : membersOf(list))
    if (e.isNode() && runtime::looseEquals(e["x"], point["x"]) &&
        runtime::looseEquals(e["y"], point["y"]))
      return true;
  return false;
}

bool ArrayUtil::areEqual(const Value& a, const Value& b) {
  // Compares the indexed entries one level deep. Nested nodes must be the same node, so two lists
  // with separate records of equal content are not equal.
  if (a.length() != b.length()) return false;
  for (std::size_t i = 0; i < a.length(); ++i)
    if (!same(a[i], b[i])) return false;
  return true;
}

bool ArrayUtil::isHighscore(const Value& list, double score, std::string_view key) {
  // Beating any one entry is enough, and a tie does not count: against 50 and 30, a score of 31
  // passes and 30 does not. An empty list gives false.
  for (const auto& [k, e] : membersOf(list))
    if (score > MathUtil::toNumber(e[key])) return true;
  return false;
}

std::size_t ArrayUtil::length(const Value& value) {
  const NodePtr& n = value.asNode();
  if (!n) return 0;
  // Named members are counted only when there are no indexed entries; the two are never added up.
  return n->length() > 0 ? n->length() : n->memberCount();
}

// --- searching ---

Value ArrayUtil::getItemByProperty(const Value& list, std::string_view key, const Value& value,
                                   bool remove) {
  for (const auto& [k, entry] : membersOf(list)) {
    // The isSet test keeps entries without the key from matching an undefined value. search has no
    // such test.
    if (!entry.isNode() || !isSet(entry, key) || !runtime::looseEquals(entry[key], value)) continue;
    // Removing by the snapshot's key is sound because the function returns right after it.
    if (remove) removeMember(list, k);
    return entry;
  }
  // A miss gives false, not undefined, so callers cannot test for undefined here.
  return Value(false);
}

Value ArrayUtil::getItemsByProperty(const Value& list, std::string_view key, const Value& value) {
  Value out = newList();
  for (const auto& [k, entry] : membersOf(list))
    if (entry.isNode() && isSet(entry, key) && runtime::looseEquals(entry[key], value))
      out.push(entry);
  return out;
}

Value ArrayUtil::searchProperty(const Value& source, std::string_view key, Value result,
                                bool once) {
  result = orNewList(result);
  std::unordered_set<const Node*> seen;
  searchPropertyInto(source, key, result, once, seen);
  return result;
}

Value ArrayUtil::searchItemsWithProperty(const Value& source, std::string_view key, Value result) {
  result = orNewList(result);
  for (const auto& [k, entry] : membersOf(source))
    if (entry[key].toBoolean()) result.push(entry);
  return result;
}

Value ArrayUtil::search(const Value& source, std::string_view key, const Value& value) {
  Value out = newList();
  for (const auto& [k, entry] : membersOf(source))
    if (entry.isNode() && runtime::looseEquals(entry[key], value)) out.push(entry);
  return out;
}

Value ArrayUtil::searchStr(const Value& source, std::string_view key, std::string_view text) {
  Value out = newList();
  for (const auto& [k, entry] : membersOf(source))
    if (isSet(entry, key) && StringUtil::contains(entry[key].toString(), text)) out.push(entry);
  return out;
}

Value ArrayUtil::searchStrIndex(const Value& source, std::string_view key, std::string_view text) {
  Value out = newList();
  for (const auto& [k, entry] : membersOf(source))
    if (isSet(entry, key) && StringUtil::contains(entry[key].toString(), text)) out.push(k);
  return out;
}

Value ArrayUtil::searchInText(const Value& list, const Value& words, Value result) {
  result = orNewList(result);
  std::unordered_set<const Node*> seen;
  searchTextInto(list, wordsOf(words), result, seen);
  return result;
}

Value ArrayUtil::cloneIndexes(const Value& source) {
  Value out = newList();
  for (const auto& [k, v] : membersOf(source)) out.push(k);
  return out;
}

Value ArrayUtil::getConfig(const Value& record, std::string_view key, const Value& id) {
  // Without an id the whole member is returned. With one, it is the first entry whose "id" loosely
  // equals it, or undefined.
  if (id.isUndefined()) return record[key];
  for (const auto& [k, entry] : membersOf(record[key]))
    if (entry.isNode() && runtime::looseEquals(entry["id"], id)) return entry;
  return Value();
}

Value ArrayUtil::getItem(const Value& textOrAnything, const Value& list, std::string_view key) {
  // A text is looked up under the key and gives false when it is not found; anything else leads to
  // a random pick from the list.
  if (textOrAnything.isString()) return getItemByProperty(list, key, textOrAnything);
  return getProbableItem(list);
}

// --- ordering ---

Value ArrayUtil::sort(const Value& list, std::string_view key, bool numericDescending) {
  // Sorts a copy and returns a new list. Both orders are stable, so entries with equal keys keep
  // their relative order.
  std::vector<Value> entries = list.isNode() ? list.asNode()->list() : std::vector<Value>{};
  if (numericDescending) {
    // Keys that are no numbers go last.
    std::stable_sort(entries.begin(), entries.end(), [&](const Value& a, const Value& b) {
      double x = MathUtil::toNumber(a[key]), y = MathUtil::toNumber(b[key]);
      if (std::isnan(y)) return !std::isnan(x);
      return x > y;
    });
  } else {
    // Compares by text even when the keys are numbers, so 10 comes before 9.
    std::stable_sort(entries.begin(), entries.end(), [&](const Value& a, const Value& b) {
      return StringUtil::compareCodeUnits(a[key].toString(), b[key].toString()) < 0;
    });
  }
  Value out = newList();
  for (const Value& e : entries) out.push(e);
  return out;
}

Value ArrayUtil::sortData(const Value& list, std::string_view first, std::string_view second) {
  std::vector<std::string> texts;
  std::unordered_map<std::string, Value> byText;
  for (const auto& [k, e] : membersOf(list)) {
    // The joined text makes the first key decide and the second break ties, both regardless of
    // case: "Red" and "Big" sort as "red_big".
    std::string t = StringUtil::toLowerCase(e[first].toString()) + "_" +
                    StringUtil::toLowerCase(e[second].toString());
    texts.push_back(t);
    byText[t] = e;  // entries that share a text come out as the last of them
  }
  std::sort(texts.begin(), texts.end(), [](const std::string& a, const std::string& b) {
    return StringUtil::compareCodeUnits(a, b) < 0;
  });
  Value out = newList();
  for (const auto& t : texts) out.push(byText[t]);
  return out;
}

Value ArrayUtil::keyValPairs(const Value& record) {
  Value out = newList();
  for (const auto& [k, v] : membersOf(record)) out.push(Value::list({k, v}));
  return out;
}

Value ArrayUtil::sortObjByKeys(const Value& record) {
  // The result is a list of key and value pairs, not a record. Number keys sort by number, so 2
  // comes before 10.
  std::vector<std::pair<Value, Value>> pairs = membersOf(record);
  std::stable_sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) {
    return compareValues(a.first, b.first) < 0;
  });
  Value out = newList();
  for (const auto& [k, v] : pairs) out.push(Value::list({k, v}));
  return out;
}

Value ArrayUtil::sortObjByValues(const Value& record) {
  std::vector<std::pair<Value, Value>> pairs = membersOf(record);
  std::stable_sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) {
    return compareValues(a.second, b.second) < 0;
  });
  Value out = newList();
  for (const auto& [k, v] : pairs) out.push(Value::list({k, v}));
  return out;
}

Value ArrayUtil::removeDuplicates(const Value& list) {
  Value out = newList();
  if (list.isNode())
    for (const Value& v : list.asNode()->list())
      if (indexOf(out, v) < 0) out.push(v);
  return out;
}

Value ArrayUtil::removeDuplicatesKey(const Value& list, std::string_view key) {
  std::vector<std::pair<Value, Value>> kept;  // key value, entry
  for (const auto& [k, e] : membersOf(list)) {
    if (!e.isNode()) continue;
    Value kv = e[key];
    auto it =
        std::find_if(kept.begin(), kept.end(), [&](const auto& p) { return same(p.first, kv); });
    // Entries without the key share the value undefined and so fall together into one.
    if (it != kept.end()) {
      it->second = e;  // the last such entry wins
    } else {
      kept.emplace_back(kv, e);
    }
  }
  // Sorts by key value, highest first. Entries with the keys 1, 3, 1 come out as the one with 3
  // and then the second one with 1.
  std::stable_sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) {
    return compareValues(a.first, b.first) > 0;
  });
  Value out = newList();
  for (const auto& [kv, e] : kept) out.push(e);
  return out;
}

// --- random draws ---

Value ArrayUtil::getRandomItem(const Value& list, const Value& avoid) {
  std::size_t n = list.length();
  if (n == 0) return Value();
  auto drawOne = [&] {
    double r = Random::range(static_cast<double>(n));
    return entryAt(list, clampIndex(r, n));
  };
  Value item = drawOne();
  // With a single entry there is no alternative, so it is returned even when it is the one to
  // avoid.
  if (avoid.isUndefined() || n < 2) return item;
  auto avoided = [&](const Value& v) { return runtime::looseEquals(v, avoid); };
  // When every entry is the one to avoid, no draw can do better.
  bool other = false;
  for (const Value& e : list.asNode()->list()) other = other || !avoided(e);
  if (!other) return item;
  // The number of draws is bounded, so after an unlucky run the avoided entry can still be the
  // result.
  for (int i = 0; i < MAX_DRAWS && avoided(item); ++i) item = drawOne();
  return item;
}

Value ArrayUtil::getRandom(const Value& list) {
  std::size_t n = list.length();
  if (n == 0) return Value();
  double r = MathUtil::round(Random::draw() * static_cast<double>(n - 1));
  return entryAt(list, clampIndex(r, n));
}

Value ArrayUtil::getProbableItem(const Value& list) {
  std::size_t n = list.length();
  if (n == 0) return Value();
  auto hasProbability = [](const Value& e) { return isSet(e, "probability"); };
  auto share = [](const Value& e) { return MathUtil::toNumber(e["probability"]) / 100; };
  // randomChance(p) holds only for a draw above p, so an entry at 100 or more is never taken.
  bool possible = false;
  for (const Value& e : list.asNode()->list())
    possible = possible || !hasProbability(e) || share(e) < 1;
  if (!possible) return Value();
  // Draws an entry and then decides whether to accept it: one without "probability" is taken at
  // once, one at 30 goes through randomChance with 0.3. When every draw is refused the result is
  // undefined, so callers must expect that even from a list that is not empty.
  for (int i = 0; i < MAX_DRAWS; ++i) {
    Value e = getRandom(list);
    if (!hasProbability(e) || MathUtil::randomChance(share(e))) return e;
  }
  return Value();
}

Value ArrayUtil::random(const Value& list) {
  const NodePtr& node = list.asNode();
  if (!node) return list;
  std::size_t n = node->length();
  // Shuffles the caller's list in place: each round swaps the last open place with one of the
  // places up to and including it. The clamp keeps the index below i.
  for (std::size_t i = n; i > 1; --i) {
    std::size_t j = clampIndex(Random::draw() * static_cast<double>(i), i);
    // Both values are copied first, as the first write would otherwise overwrite one that is still
    // needed.
    Value a = node->at(i - 1), b = node->at(j);
    node->setAt(i - 1, b);
    node->setAt(j, a);
  }
  return list;
}

Value ArrayUtil::shuffle(const Value& list, std::optional<double> count) {
  return shuffleWith(list, count, [](double top) { return Random::draw() * top; });
}

Value ArrayUtil::fakeShuffle(const Value& list, std::optional<double> count) {
  return shuffleWith(list, count, [](double top) { return Random::fakeRange(0, top); });
}

// --- cursors and slices ---

Value ArrayUtil::next(const Value& list) { return motor(list, 1); }

Value ArrayUtil::prev(const Value& list) { return motor(list, -1); }

Value ArrayUtil::motor(const Value& list, double step) {
  if (!list.isNode()) return Value();
  auto last = static_cast<std::int32_t>(list.length()) - 1;
  // The cursor is a named member of the list, so everyone who steps through the same node shares
  // it. It also turns up wherever the list's members are enumerated, such as in cloneIndexes.
  double position = MathUtil::forceNumber(list["_position"]);
  position = MathUtil::motor(position, 0, last, step, true);
  list.set("_position", position);
  return position >= 0 ? list[static_cast<std::size_t>(position)] : Value();
}

Value ArrayUtil::getFromPosition(const Value& list, double position) {
  std::size_t n = list.length();
  if (n == 0 || !std::isfinite(position)) return Value();
  auto len = static_cast<double>(n);
  // The position is cut to a whole number and wrapped round the length. fmod keeps the sign, hence
  // the correction below: with 3 entries, 4 gives 1, and -1 becomes 2.
  double p = std::fmod(std::trunc(position), len);
  if (p < 0) p += len;
  return list[static_cast<std::size_t>(p)];
}

Value ArrayUtil::fromToMax(double start, double maximum, const Value& list) {
  if (!list.isNode()) return Value();
  Value out = newList();
  std::size_t n = list.length();
  // A negative start is raised to 0 without shortening the slice: a start of -2 with a maximum of
  // 3 gives the entries 0 to 2.
  double from = std::max(0.0, start);
  for (double i = from; i < static_cast<double>(n) && i < from + maximum; ++i)
    out.push(list[static_cast<std::size_t>(i)]);
  return out;
}

Value ArrayUtil::copyRows(const Value& list, double start, double count) {
  return fromToMax(start, count, list.isNode() ? list : newList());
}

// --- records ---

Value ArrayUtil::toInverse(const Value& record) {
  Value out = Value::node();
  // Keys and values both become texts. When two members share a value the later key wins: a = 1, b
  // = 1 gives 1 = "b".
  for (const auto& [k, v] : membersOf(record)) out.set(v.toString(), k.toString());
  return out;
}

Value ArrayUtil::valuesToProperty(const Value& list, std::string_view key) {
  Value out = newList();
  for (const auto& [k, v] : membersOf(list)) {
    Value record = Value::node();
    record.set(key, v);
    out.push(record);
  }
  return out;
}

void ArrayUtil::renameProperty(std::string_view oldName, std::string_view newName,
                               const Value& tree) {
  std::unordered_set<const Node*> seen;
  renameIn(oldName, newName, tree, seen);
}

void ArrayUtil::mapProperty(std::string_view key,
                            const std::function<Value(const Value&)>& operation,
                            const Value& tree) {
  // Calling an empty std::function would throw, so without an operation the tree stays as it is.
  if (!operation) return;
  std::unordered_set<const Node*> seen;
  mapIn(key, operation, tree, seen);
}

Value ArrayUtil::sumProperties(const Value& list) {
  Value out = Value::node();
  // The returned value can be ignored because out is already a node and is added to in place. The
  // records a = 1, b = 2 and a = 3 sum up to a = 4, b = 2.
  for (const auto& [k, record] : membersOf(list)) sumExtract(record, out);
  return out;
}

Value ArrayUtil::sumExtract(const Value& source, Value target) {
  target = orNewList(target);
  if (const NodePtr& n = source.asNode())
    for (const auto& [name, v] : n->members())
      target.set(name, MathUtil::forceNumber(target[name]) + MathUtil::toNumber(v));
  return target;
}

Value ArrayUtil::parseToFields(const Value& list) {
  Value out = Value::node();
  // Gathers the values of each name into one text, with a line break after every value, the last
  // one too. Indexed entries of the records are skipped.
  for (const auto& [k, record] : membersOf(list))
    if (const NodePtr& n = record.asNode())
      for (const auto& [name, v] : n->members())
        out.set(name, (out.has(name) ? out[name].asString() : std::string()) + v.toString() + "\n");
  return out;
}

Value ArrayUtil::parseCommas(const Value& value) {
  // Parts of the tree are changed in place, but the top value may be replaced by a new list, so
  // the caller has to take the result.
  std::unordered_set<const Node*> seen;
  return parseCommasIn(value, seen);
}

Value ArrayUtil::stringToItems(std::string_view text, std::optional<std::string_view> separator,
                               std::optional<std::string_view> key) {
  std::vector<std::string> parts;
  // An empty separator is treated like a missing one, which also keeps splitText out of an endless
  // loop.
  if (separator && !separator->empty()) {
    parts = splitText(text, *separator);
  } else {
    // Single characters; a character outside the BMP stays whole.
    std::u16string t = StringUtil::toUtf16(text);
    for (std::size_t i = 0; i < t.size(); ++i) {
      // A high surrogate is taken together with the unit after it, and the index then skips that
      // second unit.
      std::size_t n = (t[i] >= 0xD800 && t[i] <= 0xDBFF && i + 1 < t.size()) ? 2 : 1;
      parts.push_back(StringUtil::fromUtf16(std::u16string_view(t).substr(i, n)));
      i += n - 1;
    }
  }
  Value out = newList();
  for (const auto& p : parts) {
    if (key) {
      Value record = Value::node();
      record.set(*key, p);
      out.push(record);
    } else {
      out.push(p);
    }
  }
  return out;
}

Value ArrayUtil::shiftDictionary(const Value& map) {
  const NodePtr& n = map.asNode();
  if (!n || n->memberCount() == 0) return Value(false);
  // The key is copied before the removal, which destroys the member that holds it. Only the key is
  // returned; the value is gone from the map.
  std::string key = n->members().front().first;
  n->remove(key);
  return Value(key);
}

double ArrayUtil::getMaxAttribute(const Value& list, std::string_view key) {
  // An empty list gives minus infinity, and getMinAttribute plus infinity. fmax and fmin pass over
  // NaN, so keys that are no numbers do not affect the result.
  double best = -std::numeric_limits<double>::infinity();
  for (const auto& [k, e] : membersOf(list)) best = std::fmax(best, MathUtil::toNumber(e[key]));
  return best;
}

double ArrayUtil::getMinAttribute(const Value& list, std::string_view key) {
  double best = std::numeric_limits<double>::infinity();
  for (const auto& [k, e] : membersOf(list)) best = std::fmin(best, MathUtil::toNumber(e[key]));
  return best;
}

double ArrayUtil::getMedianAttribute(const Value& list, std::string_view key) {
  double lo = getMinAttribute(list, key), hi = getMaxAttribute(list, key);
  // This is the middle between the lowest and the highest value, not the middle entry: 1, 2 and 9
  // give 5. An empty list gives NaN.
  return lo + (hi - lo) / 2;
}

std::string ArrayUtil::toStringSeparator(const Value& list, std::string_view separator) {
  std::string out;
  if (!list.isNode()) return out;
  bool first = true;
  for (const Value& v : list.asNode()->list()) {
    // The flag, rather than a test for an empty result, keeps the separator after an empty first
    // entry: "" and "a" with a comma give ",a".
    if (!first) out += separator;
    out += v.toString();
    first = false;
  }
  return out;
}

Value ArrayUtil::clone(const Value& value) {
  std::unordered_map<const Node*, Value> done;
  return cloneWith(value, done);
}

}  // namespace plox
