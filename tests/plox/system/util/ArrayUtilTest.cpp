/*
 * Checks list and record helpers that work on dynamic values, where one value can hold numbered
 * entries and named members side by side. Lists and records compare by identity, so an equality
 * check between two of them asks whether a helper returned the very object it was given, while
 * texts() compares the contents of a list. Many helpers change the list they are given, and
 * several tests go on using the changed list, so the order of calls within a test matters. Helpers
 * that use chance are fed scripted draws, which are used up in order, so the number of draws is
 * part of what is checked.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "plox/system/util/ArrayUtil.hpp"
#include "plox/system/util/Random.hpp"
#include "plox/system/util/StringUtil.hpp"

using plox::ArrayUtil;
using plox::Random;
using runtime::Value;

namespace {

// The list part as texts, for compact comparisons.
std::string texts(const Value& list) { return ArrayUtil::toStringSeparator(list, ","); }

// The initializer list lets records be nested inline and keeps the members in the order written,
// which the ordering tests rely on.
Value rec(std::initializer_list<std::pair<std::string, Value>> members) {
  return Value::record(members);
}

TEST(ArrayUtil, ExtractCopiesMembersUnderTheirKeys) {
  Value source = Value::list({1, 2});
  source.set("name", "x");
  Value target = Value::list({9, 9, 9});
  // Entries are written over those with the same index, so 1 and 2 replace the first two nines and
  // the third stays. The target itself is returned, not a copy.
  Value out = ArrayUtil::extract(source, target);
  EXPECT_EQ(out, target);
  EXPECT_EQ(texts(target), "1,2,9");
  EXPECT_EQ(target["name"], Value("x"));
  EXPECT_EQ(ArrayUtil::extract(Value(), target), target);  // no source: the target unchanged
  Value fresh = ArrayUtil::extract(rec({{"a", 1}}));
  EXPECT_EQ(fresh["a"], Value(1));
  EXPECT_EQ(ArrayUtil::extractToNew(source)["name"], Value("x"));
}

// The plain form appends named members after the numbered ones, giving 1,2,3, while the Int form
// takes the numbered ones alone.
TEST(ArrayUtil, PushFamilies) {
  Value source = Value::list({1, 2});
  source.set("k", 3);
  EXPECT_EQ(texts(ArrayUtil::extractPush(source)), "1,2,3");
  EXPECT_EQ(texts(ArrayUtil::extractPushInt(source)), "1,2");
  // With no source the result is an empty list, not the target that was passed in.
  EXPECT_EQ(ArrayUtil::extractPush(Value(), Value::list({5})).length(), 0u);
  Value target = Value::list({2});
  // 2 is already in the target and is skipped; 1 and 3 are appended in source order.
  ArrayUtil::extractPushUnique(source, target);
  EXPECT_EQ(texts(target), "2,1,3");

  Value list = Value::list({"a"});
  // The item comes back even when the list already held it, so the result doesn't tell whether
  // anything was added.
  EXPECT_EQ(ArrayUtil::pushUnique("a", list), Value("a"));
  EXPECT_EQ(texts(list), "a");
  ArrayUtil::pushUnique("b", list);
  EXPECT_EQ(texts(list), "a,b");
  // Identity for nodes, value for scalars.
  Value n1 = Value::node(), n2 = Value::node();
  Value nodes = Value::list({n1});
  ArrayUtil::pushUnique(n1, nodes);
  ArrayUtil::pushUnique(n2, nodes);
  EXPECT_EQ(nodes.length(), 2u);
  Value numbers = Value::list({1});
  ArrayUtil::pushUnique("1", numbers);  // "holds" is not loose
  EXPECT_EQ(numbers.length(), 2u);
}

TEST(ArrayUtil, RemovingAndSplicing) {
  Value list = Value::list({"a", "b", "a"});
  // Only the first match goes, so the second "a" stays at the end. An item that isn't found gives
  // undefined and leaves the list alone.
  EXPECT_EQ(ArrayUtil::removeItem("a", list), Value("a"));
  EXPECT_EQ(texts(list), "b,a");
  EXPECT_TRUE(ArrayUtil::removeItem("z", list).isUndefined());
  EXPECT_EQ(texts(list), "b,a");
  // Unlike removeItem, splice returns the list, whether or not the item was in it.
  EXPECT_EQ(ArrayUtil::splice("z", list), list);
  EXPECT_EQ(texts(ArrayUtil::splice("b", list)), "a");
  EXPECT_TRUE(ArrayUtil::splice("a").isUndefined());
  Value l2 = Value::list({1, 2, 3});
  // del takes the list first and returns the item, remove takes the item first and returns the
  // list. Both go by value and not by index: 2 and then 3 leave 1.
  EXPECT_EQ(ArrayUtil::del(l2, 2), Value(2));
  EXPECT_EQ(ArrayUtil::remove(3, l2), l2);
  EXPECT_EQ(texts(l2), "1");
}

TEST(ArrayUtil, MoveBuildsANewList) {
  Value a = Value("a"), b = Value("b"), c = Value("c");
  Value list = Value::list({a, b, c});
  EXPECT_EQ(texts(ArrayUtil::move(b, -1, list)), "b,a,c");
  EXPECT_EQ(texts(list), "a,c");  // the given list loses the item
  Value list2 = Value::list({a, b, c});
  EXPECT_EQ(texts(ArrayUtil::move(b, 1, list2)), "a,c,b");
  Value list3 = Value::list({a, b});
  // An item that isn't in the list gives back the list itself, not a new one.
  EXPECT_EQ(ArrayUtil::move("z", 1, list3), list3);
  // Entries that count as false are left out.
  Value list4 = Value::list({a, 0, b, ""});
  EXPECT_EQ(texts(ArrayUtil::move(b, -1, list4)), "a,b");
}

TEST(ArrayUtil, MoveBeyondAnEndKeepsTheItem) {
  struct Case {
    int from;
    double offset;
    const char* expected;
  };
  // A whole offset past an end stops at that end: b moved by -5 comes first, moved by 9 last. The
  // offsets 0.5 and NAN leave the order as it was, while INFINITY goes to the end.
  const Case cases[] = {{0, -1, "a,b,c"},      {2, 1, "a,b,c"},   {1, -5, "b,a,c"},
                        {1, 9, "a,c,b"},       {1, 0.5, "a,b,c"}, {1, NAN, "a,b,c"},
                        {0, INFINITY, "b,c,a"}};
  for (const auto& c : cases) {
    Value list = Value::list({"a", "b", "c"});
    // Taken out before the call because move() removes the item from the list it is given.
    Value item = list[c.from];
    EXPECT_EQ(texts(ArrayUtil::move(item, c.offset, list)), c.expected)
        << c.from << " by " << c.offset;
  }
}

TEST(ArrayUtil, SortCopies) {
  Value list = Value::list({rec({{"y", 1}}), rec({{"y", 3}}), rec({{"y", 2}})});
  // With no key named the entries are ordered by "y", as numbers, the largest first.
  Value sorted = ArrayUtil::sort(list);
  ASSERT_EQ(sorted.length(), 3u);
  EXPECT_EQ(sorted[0]["y"], Value(3));
  EXPECT_EQ(sorted[1]["y"], Value(2));
  EXPECT_EQ(sorted[2]["y"], Value(1));
  EXPECT_EQ(list[0]["y"], Value(1));  // a copy
  Value words = Value::list({rec({{"k", "b"}}), rec({{"k", "a"}}), rec({{"k", "C"}})});
  // The false switches to text order, ascending. Capitals sort before small letters, so "C" comes
  // ahead of "a".
  Value byText = ArrayUtil::sort(words, "k", false);
  EXPECT_EQ(byText[0]["k"], Value("C"));
  EXPECT_EQ(byText[1]["k"], Value("a"));
  EXPECT_EQ(byText[2]["k"], Value("b"));
  // Keys given as texts sort as numbers; keys that are no numbers go last.
  Value mixed = Value::list({rec({{"y", "10"}}), rec({{"y", "x"}}), rec({{"y", 9}})});
  Value m = ArrayUtil::sort(mixed);
  // As texts "10" would sort below "9". Compared as numbers it is the larger and comes first.
  EXPECT_EQ(m[0]["y"], Value("10"));
  EXPECT_EQ(m[2]["y"], Value("x"));
}

TEST(ArrayUtil, ItemsByProperty) {
  Value a = rec({{"id", 1}, {"linkage", "mini"}});
  Value b = rec({{"id", 2}, {"linkage", "basic"}});
  Value c = rec({{"id", 3}, {"linkage", "mini"}});
  // The empty first entry has to be stepped over by the lookups, not read as a record.
  Value list = Value::list({Value(), a, b, c});
  EXPECT_EQ(ArrayUtil::getItemByProperty(list, "linkage", "mini"), a);
  EXPECT_EQ(ArrayUtil::getItemByProperty(list, "id", "2"), b);  // loose equality
  // The true takes the found entry out of the list: b goes and the length drops from 4 to 3, the
  // empty entry still counted. Later lookups in this test work on the shortened list.
  EXPECT_EQ(ArrayUtil::getItemByProperty(list, "id", 2, true), b);
  EXPECT_EQ(list.length(), 3u);
  // No match gives false rather than undefined, so callers must test for that value.
  EXPECT_EQ(ArrayUtil::getItemByProperty(list, "id", 7), Value(false));
  EXPECT_EQ(list.length(), 3u);
  // A member that is not set does not match nothing.
  EXPECT_EQ(ArrayUtil::getItemByProperty(list, "missing", Value()), Value(false));
  Value many = ArrayUtil::getItemsByProperty(list, "linkage", "mini");
  ASSERT_EQ(many.length(), 2u);
  EXPECT_EQ(many[1], c);
  // A record of records.
  Value byName = rec({{"first", a}, {"second", c}});
  // Taking the entry out of a record removes its key as well.
  EXPECT_EQ(ArrayUtil::getItemByProperty(byName, "id", 3, true), c);
  EXPECT_FALSE(byName.has("second"));
}

TEST(ArrayUtil, SearchProperty) {
  Value inner = Value::list({rec({{"tag", "deep"}})});
  inner.set("tag", "x");
  Value source = Value::list({rec({{"tag", "a"}}), rec({{"tag", "a"}}), rec({{"other", 1}})});
  // Gathers the member's values rather than the entries that hold them. An entry without the
  // member adds nothing.
  EXPECT_EQ(texts(ArrayUtil::searchProperty(source, "tag")), "a,a");
  // The last argument drops repeated values, so the two "a" become one.
  EXPECT_EQ(texts(ArrayUtil::searchProperty(source, "tag", Value(), true)), "a");
  // An entry whose value is a list: the entry's own members are searched first.
  Value holder = rec({{"tag", Value::list({1})}, {"child", rec({{"tag", "kid"}})}});
  Value found = ArrayUtil::searchProperty(Value::list({holder}), "tag");
  ASSERT_EQ(found.length(), 2u);
  EXPECT_EQ(found[0], Value("kid"));
  EXPECT_TRUE(found[1].isNode());
  Value flags = Value::list({rec({{"on", true}}), rec({{"on", 0}}), rec({{"on", "yes"}})});
  // The member must count as true: true and "yes" do, 0 doesn't, so two of the three entries are
  // returned.
  EXPECT_EQ(ArrayUtil::searchItemsWithProperty(flags, "on").length(), 2u);
}

TEST(ArrayUtil, RandomItemAvoidsAnEntryButNeverHangs) {
  Value list = Value::list({"a", "b", "c"});
  {
    // range(3) gives 3 − 3 × draw: 0.9 → 0.3 → "a" (avoided), 0.1 → 2.7 → "c".
    Random::ScriptedDraws draws({0.9, 0.1});
    EXPECT_EQ(ArrayUtil::getRandomItem(list, "a"), Value("c"));
    EXPECT_EQ(draws.taken(), 2u);
  }
  {
    Random::ScriptedDraws draws({0.0});  // 3 exactly: held to the last index
    EXPECT_EQ(ArrayUtil::getRandomItem(list), Value("c"));
  }
  // When the avoided entry is the only one there is, it is returned all the same rather than
  // nothing.
  EXPECT_EQ(ArrayUtil::getRandomItem(Value::list({"only"}), "only"), Value("only"));
  EXPECT_TRUE(ArrayUtil::getRandomItem(Value::list({})).isUndefined());
  {
    Random::ScriptedDraws draws({0.5});
    EXPECT_EQ(ArrayUtil::getRandomItem(Value::list({"x", "x"}), "x"), Value("x"));
    EXPECT_EQ(draws.taken(), 1u);  // nothing else exists: no redraws
  }
  {
    // A source that keeps giving the avoided entry: bounded.
    Random::ScriptedDraws draws({0.9});
    EXPECT_EQ(ArrayUtil::getRandomItem(list, "a"), Value("a"));
    // One first draw plus MAX_DRAWS redraws, after which the avoided entry is accepted. Callers
    // therefore can't count on getting a different one.
    EXPECT_EQ(draws.taken(), 1u + ArrayUtil::MAX_DRAWS);
  }
}

TEST(ArrayUtil, ProbableItemKeepsTheChanceSenseAndNeverHangs) {
  // The chance draw must lie above probability / 100, so a larger number makes an entry harder to
  // get: 30 is accepted for draws above 0.3. An entry without the member needs no chance draw.
  Value rare = rec({{"name", "rare"}, {"probability", 30}});
  Value plain = rec({{"name", "plain"}});
  Value list = Value::list({rare, plain});
  {
    // getRandom: round(draw × 1). Draw 0.2 → rare; randomChance(0.3) with 0.5 holds (0.5 > 0.3).
    Random::ScriptedDraws draws({0.2, 0.5});
    EXPECT_EQ(ArrayUtil::getProbableItem(list), rare);
  }
  {
    // Draw 0.2 → rare, chance draw 0.1 fails; then 0.9 → plain, taken at once.
    Random::ScriptedDraws draws({0.2, 0.1, 0.9});
    EXPECT_EQ(ArrayUtil::getProbableItem(list), plain);
    EXPECT_EQ(draws.taken(), 3u);
  }
  // Every entry at 100 or more can never be accepted: nothing, at once.
  Value never = Value::list({rec({{"probability", 100}}), rec({{"probability", 250}})});
  // No draw lies above 1, so such a list would be redrawn without end if it weren't ruled out
  // beforehand.
  EXPECT_TRUE(ArrayUtil::getProbableItem(never).isUndefined());
  EXPECT_TRUE(ArrayUtil::getProbableItem(Value::list({})).isUndefined());
  {
    Random::ScriptedDraws draws({0.0});  // a draw that never passes: bounded
    // The bound on redraws ends in undefined here, not in the last entry drawn, so callers need to
    // handle an empty result even for a list with entries.
    EXPECT_TRUE(ArrayUtil::getProbableItem(Value::list({rare})).isUndefined());
  }
  {
    Random::ScriptedDraws draws({0.2});
    // In the full list a draw of 0.2 would point at the first entry, as above. Getting the second
    // shows that the name decides.
    EXPECT_EQ(ArrayUtil::getItem("plain", Value::list({rare, plain}), "name"), plain);
  }
}

// The number 1 and the text "1" count as different, and x is matched by identity, so 1, "1", x and
// "b" remain.
TEST(ArrayUtil, DuplicatesAndInverse) {
  Value x = Value::node();
  Value list = Value::list({1, "1", 1, x, x, "b"});
  EXPECT_EQ(ArrayUtil::removeDuplicates(list).length(), 4u);
  Value a = rec({{"start", 4}, {"n", "first"}});
  Value b = rec({{"start", 9}});
  Value c = rec({{"start", 4}, {"n", "later"}});
  // Of entries sharing a key value the last one is kept, in its own place: a gives way to c, which
  // follows b.
  Value d = ArrayUtil::removeDuplicatesKey(Value::list({a, b, c}), "start");
  ASSERT_EQ(d.length(), 2u);
  EXPECT_EQ(d[0], b);
  EXPECT_EQ(d[1], c);
  // Values become keys and so turn into texts. Two members with the same value would compete for
  // one key.
  Value inv = ArrayUtil::toInverse(rec({{"intro", 1}, {"loop", 20}}));
  EXPECT_EQ(inv["1"], Value("intro"));
  EXPECT_EQ(inv["20"], Value("loop"));
  Value wrapped = ArrayUtil::valuesToProperty(Value::list({5, 6}), "v");
  EXPECT_EQ(wrapped[1]["v"], Value(6));
}

// Records are counted by their members; a plain number has no length and gives 0.
TEST(ArrayUtil, LengthOfListsAndRecords) {
  EXPECT_EQ(ArrayUtil::length(Value::list({1, 2, 3})), 3u);
  EXPECT_EQ(ArrayUtil::length(rec({{"a", 1}, {"b", 2}})), 2u);
  EXPECT_EQ(ArrayUtil::length(Value(3)), 0u);
}

TEST(ArrayUtil, ListTests) {
  Value list = Value::list({1, "a"});
  EXPECT_TRUE(ArrayUtil::contains(list, "a"));
  EXPECT_TRUE(ArrayUtil::arrayContainsValue(list, 1));
  // containsItem takes the item first and compares strictly, so the text "1" doesn't match the
  // number 1.
  EXPECT_FALSE(ArrayUtil::containsItem("1", list));
  // Coordinates are compared loosely, so a y of "2" matches 2, but x and y must both agree with
  // the same entry.
  EXPECT_TRUE(ArrayUtil::containsPoint(rec({{"x", 1}, {"y", 2}}),
                                       Value::list({rec({{"x", 1}, {"y", "2"}})})));
  EXPECT_FALSE(ArrayUtil::containsPoint(rec({{"x", 1}, {"y", 3}}),
                                        Value::list({rec({{"x", 1}, {"y", 2}})})));
  EXPECT_TRUE(ArrayUtil::areEqual(Value::list({1, "a"}), list));
  EXPECT_FALSE(ArrayUtil::areEqual(Value::list({1}), list));
  Value scores = Value::list({rec({{"score", 50}}), rec({{"score", 10}})});
  // A score counts when it beats at least one entry. 11 beats the 10, while an equal 10 does not.
  EXPECT_TRUE(ArrayUtil::isHighscore(scores, 11));
  EXPECT_FALSE(ArrayUtil::isHighscore(scores, 10));
}

TEST(ArrayUtil, ListEdits) {
  Value from = Value::list({1, 2}), to = Value::list({0});
  // Entries leave the front of one list and join the end of the other, so the order is kept and
  // the source ends up empty.
  ArrayUtil::shiftAndPush(from, to);
  EXPECT_EQ(from.length(), 0u);
  EXPECT_EQ(texts(to), "0,1,2");
  ArrayUtil::concat(to, Value::list({3}));
  EXPECT_EQ(texts(to), "0,1,2,3");
  // The arguments are the item, the list it leaves and the list it joins; the emptied list from
  // above now receives the 0.
  ArrayUtil::moveTo(Value(0), to, from);
  EXPECT_EQ(texts(from), "0");
  EXPECT_EQ(texts(to), "1,2,3");
  Value list = Value::list({});
  // On a list the key plays no part in the visible entries and the value is appended. On a record
  // the same call sets the member.
  ArrayUtil::set(list, "k", 5);
  EXPECT_EQ(texts(list), "5");
  Value record = rec({{"a", 1}});
  ArrayUtil::set(record, "k", 5);
  EXPECT_EQ(record["k"], Value(5));
  Value item = Value("x");
  Value nested = Value::list({Value::list({item, 1}), item, 2});
  // Goes into nested lists as well: the inner list keeps 1, and the outer one falls from three
  // entries to two.
  ArrayUtil::removeItemRecursive(item, nested);
  EXPECT_EQ(texts(nested[0]), "1");
  EXPECT_EQ(nested.length(), 2u);
}

TEST(ArrayUtil, SearchesByText) {
  Value source =
      Value::list({rec({{"n", "Big Apple"}}), rec({{"n", "pear"}}), rec({{"m", "apple"}})});
  // Case is ignored and part of the text is enough. The third entry has its text under another
  // member and isn't found.
  EXPECT_EQ(ArrayUtil::searchStr(source, "n", "APPLE").length(), 1u);
  // Gives positions in the source: "p" occurs in the entries at 0 and 1, so the second result is
  // 1.
  EXPECT_EQ(ArrayUtil::searchStrIndex(source, "n", "p")[1], Value(1));
  EXPECT_EQ(ArrayUtil::search(source, "n", "pear").length(), 1u);
  Value words =
      Value::list({"hello there", Value::list({"tiny world", "nothing"}), "HELLO", "World"});
  // Nested lists are searched too, and their matches land in one flat result. "HELLO" and "World"
  // are missed because of their capitals.
  Value found = ArrayUtil::searchInText(words, Value::list({"WORLD", "hello"}));
  EXPECT_EQ(texts(found), "hello there,tiny world");  // the words are lower-cased, the entries not
  EXPECT_EQ(texts(ArrayUtil::cloneIndexes(rec({{"a", 1}, {"b", 2}}))), "a,b");
  Value k1 = rec({{"id", 1}}), k2 = rec({{"id", 2}});
  std::vector<std::pair<Value, int>> dict{{k1, 10}, {k2, 20}};
  // Returns the matching keys, not the numbers stored under them.
  auto keys = ArrayUtil::searchDict(dict, "id", 2);
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0], k2);
  Value config = rec({{"levels", Value::list({rec({{"id", "a"}}), rec({{"id", "b"}, {"x", 1}})})}});
  // With an id the matching entry of the named list is returned; without one, the whole list.
  EXPECT_EQ(ArrayUtil::getConfig(config, "levels", "b")["x"], Value(1));
  EXPECT_EQ(ArrayUtil::getConfig(config, "levels").length(), 2u);
}

TEST(ArrayUtil, OrderingHelpers) {
  Value songs = Value::list({rec({{"SongName", "b"}, {"Song_Artist", "x"}, {"i", 1}}),
                             rec({{"SongName", "A"}, {"Song_Artist", "y"}, {"i", 2}}),
                             rec({{"SongName", "b"}, {"Song_Artist", "X"}, {"i", 3}})});
  // The sort key joins name and artist in lower case, so "a_y" comes before "b_x". Entries with
  // the same key share one slot, which is why the first of them doesn't appear in the result.
  Value sorted = ArrayUtil::sortData(songs);
  ASSERT_EQ(sorted.length(), 3u);
  EXPECT_EQ(sorted[0]["i"], Value(2));
  EXPECT_EQ(sorted[1]["i"], Value(3));  // both "b_x" entries come out as the last of them
  EXPECT_EQ(sorted[2]["i"], Value(3));
  Value r = rec({{"b", 2}, {"a", 3}, {"c", 1}});
  // Pairs hold the key first and the value second. The plain form keeps the order of the record;
  // the other two sort by key and by value, the smallest first.
  EXPECT_EQ(ArrayUtil::keyValPairs(r)[0][0], Value("b"));
  EXPECT_EQ(ArrayUtil::sortObjByKeys(r)[0][0], Value("a"));
  EXPECT_EQ(ArrayUtil::sortObjByValues(r)[0][0], Value("c"));
}

TEST(ArrayUtil, ShufflesAndCursors) {
  Value list = Value::list({"a", "b", "c", "d"});
  {
    // Positions: round(draw × (remaining − 1)).
    Random::ScriptedDraws draws({1.0 - 1e-12, 0.0, 0.5});
    // Three entries are asked for. The first draw gives position 3, "d"; 0.0 gives "a"; with b and
    // c left, 0.5 × 1 rounds up to 1, "c".
    EXPECT_EQ(texts(ArrayUtil::shuffle(list, 3.0)), "d,a,c");
  }
  EXPECT_TRUE(ArrayUtil::shuffle().isUndefined());
  Random::setSeed(0);
  Value fake1 = ArrayUtil::fakeShuffle(list);
  Random::setSeed(0);
  Value fake2 = ArrayUtil::fakeShuffle(list);
  // The same seed has to give the same order twice. Which order that is isn't fixed here, only
  // that no entry is lost.
  EXPECT_EQ(texts(fake1), texts(fake2));
  EXPECT_EQ(fake1.length(), 4u);
  Random::setSeed(0);
  {
    Random::ScriptedDraws draws({0.7});
    Value copy = ArrayUtil::copy(list);
    // Returns the list it was given rather than a new one. Four distinct entries afterwards show
    // that nothing was dropped or doubled.
    EXPECT_EQ(ArrayUtil::random(copy), copy);
    EXPECT_EQ(copy.length(), 4u);
    EXPECT_EQ(ArrayUtil::removeDuplicates(copy).length(), 4u);
    EXPECT_EQ(ArrayUtil::getRandom(list), Value("c"));  // round(0.7 × 3) = 2
  }
  // The position is remembered with the list from call to call, starting at the first entry, so
  // each result below depends on the ones before it. Both directions wrap around: after "z" comes
  // "x", and back from "x" is "z".
  Value cursor = Value::list({"x", "y", "z"});
  EXPECT_EQ(ArrayUtil::next(cursor), Value("y"));
  EXPECT_EQ(ArrayUtil::next(cursor), Value("z"));
  EXPECT_EQ(ArrayUtil::next(cursor), Value("x"));
  EXPECT_EQ(ArrayUtil::prev(cursor), Value("z"));
  // Two steps on from "z" at index 2 make 4, which wraps to 1, "y".
  EXPECT_EQ(ArrayUtil::motor(cursor, 2), Value("y"));
  EXPECT_TRUE(ArrayUtil::next(Value::list({})).isUndefined());
  // Counts from the start of the list and ignores the remembered position: -1 wraps to 2 and 4
  // wraps to 1.
  EXPECT_EQ(ArrayUtil::getFromPosition(cursor, -1), Value("z"));
  EXPECT_EQ(ArrayUtil::getFromPosition(cursor, 4), Value("y"));
  EXPECT_TRUE(ArrayUtil::getFromPosition(Value::list({}), 1).isUndefined());
  // An end beyond the list is cut to its length and not wrapped.
  EXPECT_EQ(texts(ArrayUtil::fromToMax(1, 5, cursor)), "y,z");
  EXPECT_TRUE(ArrayUtil::fromToMax(0, 1).isUndefined());
  EXPECT_EQ(texts(ArrayUtil::copyRows(cursor, 1, 1)), "y");
  EXPECT_EQ(ArrayUtil::copyRows(cursor).length(), 0u);
}

TEST(ArrayUtil, RecordHelpers) {
  Value tree = rec({{"old", 1}, {"kids", Value::list({rec({{"old", 2}})})}});
  // Works through the whole tree, lists inside records included, and moves the value to the new
  // name.
  ArrayUtil::renameProperty("old", "fresh", tree);
  EXPECT_FALSE(tree.has("old"));
  EXPECT_EQ(tree["fresh"], Value(1));
  EXPECT_EQ(tree["kids"][0]["fresh"], Value(2));
  // Applies the function at every depth too, so the nested 2 becomes 20.
  ArrayUtil::mapProperty(
      "fresh", [](const Value& v) { return Value(v.toNumber() * 10); }, tree);
  EXPECT_EQ(tree["kids"][0]["fresh"], Value(20));
  // Texts are added as numbers, and an entry without the member adds nothing, so b stays 2.
  Value sums =
      ArrayUtil::sumProperties(Value::list({rec({{"a", 1}, {"b", "2"}}), rec({{"a", 3}})}));
  EXPECT_EQ(sums["a"], Value(4));
  EXPECT_EQ(sums["b"], Value(2));
  Value fields = ArrayUtil::parseToFields(Value::list({rec({{"n", "x"}}), rec({{"n", 1}})}));
  // Each value is followed by a line break, the last one included.
  EXPECT_EQ(fields["n"], Value("x\n1\n"));
  EXPECT_EQ(texts(ArrayUtil::stringToItems("a,b", ",")), "a,b");
  // Without a separator the text is split by characters and not by bytes: these three bytes are
  // one ASCII letter and one two-byte UTF-8 character.
  EXPECT_EQ(ArrayUtil::stringToItems("a\xC3\xB1").length(), 2u);
  EXPECT_EQ(ArrayUtil::stringToItems("ab", std::nullopt, "k")[1]["k"], Value("b"));
  Value map = rec({{"one", 1}});
  // Takes a member out and returns its key, not its value. An empty record gives false, which can
  // serve to end a loop.
  EXPECT_EQ(ArrayUtil::shiftDictionary(map), Value("one"));
  EXPECT_EQ(ArrayUtil::shiftDictionary(map), Value(false));
  Value scores = Value::list({rec({{"s", 4}}), rec({{"s", 10}}), rec({{"s", 6}})});
  EXPECT_EQ(ArrayUtil::getMaxAttribute(scores, "s"), 10);
  EXPECT_EQ(ArrayUtil::getMinAttribute(scores, "s"), 4);
  // This is the midpoint between the smallest and the largest value, (4 + 10) / 2 = 7, and not the
  // middle entry, which is 6.
  EXPECT_EQ(ArrayUtil::getMedianAttribute(scores, "s"), 7);
  EXPECT_EQ(ArrayUtil::toStringSeparator(Value::list({1, "b", true})), "1&b&true");
  Value shared = rec({{"v", 1}});
  Value original = Value::list({shared, shared});
  // The copy is deep, so changing it leaves the original alone. An object met twice is copied
  // once, so the two entries still refer to the same record.
  Value copy = ArrayUtil::clone(original);
  EXPECT_NE(copy[0], shared);
  EXPECT_EQ(copy[0], copy[1]);  // sharing kept
  EXPECT_EQ(copy[0]["v"], Value(1));
}

TEST(ArrayUtil, ParseCommas) {
  // Nothing gives an empty list, a text with a comma becomes a list, and a text without one comes
  // back as it is.
  EXPECT_EQ(ArrayUtil::parseCommas(Value()).length(), 0u);
  EXPECT_EQ(texts(ArrayUtil::parseCommas("a,b")), "a,b");
  EXPECT_EQ(ArrayUtil::parseCommas("plain"), Value("plain"));
  Value record = rec({{"value", "1,2"}, {"text", "x,y"}, {"deep", rec({{"k", "p,q"}})}});
  // The member "text" keeps its comma, while "value" and the member of the nested record are
  // split.
  Value out = ArrayUtil::parseCommas(record);
  EXPECT_EQ(texts(out["value"]), "1,2");
  EXPECT_EQ(out["text"], Value("x,y"));
  EXPECT_EQ(texts(out["deep"]["k"]), "p,q");
  // "default" and "value" both set: a list of default copies extended by each entry.
  Value withDefault = Value::list({rec({{"b", 5}}), rec({{"c", 6}})});
  withDefault.set("default", rec({{"a", 1}, {"b", 2}}));
  withDefault.set("value", 1);
  // The first entry gets a from the default and overrides b with 5; the second adds c to its own
  // copy of the default. The "default" member itself isn't carried over.
  Value expanded = ArrayUtil::parseCommas(withDefault);
  ASSERT_EQ(expanded.length(), 2u);
  EXPECT_EQ(expanded[0]["a"], Value(1));
  EXPECT_EQ(expanded[0]["b"], Value(5));
  EXPECT_EQ(expanded[1]["c"], Value(6));
  EXPECT_FALSE(expanded.has("default"));
}

}  // namespace
