// Values: kinds, truthiness, loose equality, text forms and node behaviour.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "runtime/core/Value.hpp"

using namespace runtime;

namespace {
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Has no equality of its own, so two Things can be told apart by identity alone.
struct Thing : Object {
  int n = 0;
};
}  // namespace

TEST(Value, KindsAndAccessors) {
  auto thing = std::make_shared<Thing>();
  Value u, n(nullptr), b(true), d(2.5), i(7), s("hi"), node = Value::node(), o(thing);
  // Answers with its argument count, so the call with two arguments below must give 2.
  Value f = Value::function([](const Args& a) { return Value(a.size()); });
  EXPECT_TRUE(u.isUndefined());
  EXPECT_TRUE(n.isNull());
  EXPECT_TRUE(b.isBool() && b.asBool());
  EXPECT_TRUE(d.isNumber() && d.asNumber() == 2.5);
  EXPECT_TRUE(i.isNumber() && i.asNumber() == 7);
  EXPECT_TRUE(s.isString() && s.asString() == "hi");
  EXPECT_TRUE(node.isNode() && node.asNode());
  EXPECT_TRUE(o.isObject() && o.object<Thing>() == thing);
  EXPECT_TRUE(f.isCallable());
  EXPECT_EQ(f.call({Value(1), Value(2)}), Value(2));
  // Calling a value that is not a function is no error: the result is undefined.
  EXPECT_TRUE(s.call().isUndefined());
  // Wrong-kind accessors give fallbacks, never throw.
  EXPECT_EQ(s.asNumber(-1), -1);
  // Unlike asNumber above, asString gets no fallback here and gives the empty text. It does not
  // convert either: 2.5 does not become "2.5".
  EXPECT_EQ(d.asString(), "");
  EXPECT_FALSE(s.asNode());
  EXPECT_FALSE(d.object<Thing>());
  // Empty pointers are null, not a node or object that is missing.
  EXPECT_TRUE(Value(NodePtr()).isNull());
  EXPECT_TRUE(Value(std::shared_ptr<Thing>()).isNull());
  // An empty std::function would throw if called, so it too has to become null and not a callable
  // value.
  EXPECT_TRUE(Value(Function()).isNull());
}

// The near misses matter most here: the texts "0", "false" and " " are true because a text is
// false only when it is empty, and an empty node is true although its text form is empty.
TEST(Value, Truthiness) {
  auto thing = std::make_shared<Thing>();
  struct Case {
    Value v;
    bool truthy;
  };
  const std::vector<Case> cases = {
      {Value(), false},     {Value(nullptr), false}, {Value(false), false}, {Value(0), false},
      {Value(-0.0), false}, {Value(kNaN), false},    {Value(""), false},    {Value(true), true},
      {Value(1), true},     {Value(-1), true},       {Value("0"), true},    {Value("false"), true},
      {Value(" "), true},   {Value::node(), true},   {Value(thing), true},
  };
  for (const auto& c : cases) EXPECT_EQ(truthy(c.v), c.truthy) << c.v.toString();
}

TEST(Value, LooseEquality) {
  auto a = std::make_shared<Thing>(), b = std::make_shared<Thing>();
  Value nodeA = Value::node(), nodeB = Value::node();
  // Kept in a variable so that two values can be made from the same function. They must compare
  // equal, while a second lambda with the same body must not.
  Function fn = [](const Args&) { return Value(); };
  struct Case {
    Value x, y;
    bool equal;
  };
  // Undefined and null equal each other but not 0, false or the empty text. Elsewhere mixed kinds
  // meet as numbers: "2" against true is 2 against 1, so unequal, and "true" is no number at all,
  // so it does not equal true. A list goes by its text, so a list of 1 and 2 equals "1,2".
  const std::vector<Case> cases = {
      {Value(), Value(nullptr), true},
      {Value(), Value(), true},
      {Value(nullptr), Value(0), false},
      {Value(), Value(0), false},
      {Value(nullptr), Value(false), false},
      {Value(), Value(""), false},
      {Value(""), Value(0), true},
      {Value(" 12 "), Value(12), true},
      {Value("0x10"), Value(16), true},
      {Value("1e3"), Value(1000), true},
      {Value("0"), Value(false), true},
      {Value("1"), Value(true), true},
      {Value("2"), Value(true), false},
      {Value("true"), Value(true), false},
      {Value(1), Value(true), true},
      {Value(kNaN), Value(kNaN), false},
      {Value("NaN"), Value(kNaN), false},
      {Value("abc"), Value("abc"), true},
      {Value("1"), Value("1.0"), false},  // two texts compare as texts
      {Value(0), Value(-0.0), true},
      {nodeA, nodeA, true},
      {nodeA, nodeB, false},
      {Value::list({Value(1)}), Value(1), true},
      {Value::list({}), Value(""), true},
      {Value::list({Value(1), Value(2)}), Value("1,2"), true},
      {Value(a), Value(a), true},
      {Value(a), Value(b), false},
      {Value(a), nodeA, false},
      {Value(fn), Value(fn), true},
      {Value(fn), Value(Function([](const Args&) { return Value(); })), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(looseEquals(c.x, c.y), c.equal) << c.x.toString() << " == " << c.y.toString();
    // Each row is tried in both orders, because a conversion applied to one side alone would pass
    // the first check and fail here.
    EXPECT_EQ(looseEquals(c.y, c.x), c.equal)
        << c.y.toString() << " == " << c.x.toString() << " (swapped)";
  }
  // Strict equality does not convert.
  EXPECT_FALSE(Value("1") == Value(1));
  // Undefined and null are the pair that loose equality joins and strict equality keeps apart.
  EXPECT_FALSE(Value() == Value(nullptr));
  EXPECT_TRUE(Value(2) == Value(2.0));
}

TEST(Value, TextAndNumberForms) {
  auto thing = std::make_shared<Thing>();
  EXPECT_EQ(Value().toString(), "undefined");
  EXPECT_EQ(Value(nullptr).toString(), "null");
  EXPECT_EQ(Value(false).toString(), "false");
  EXPECT_EQ(Value(1e21).toString(), "1e+21");
  // Null inside a list prints as nothing, hence the two commas in a row, although null by itself
  // prints "null" as checked above.
  EXPECT_EQ(Value::list({Value(1), Value("a"), Value(nullptr), Value(2.5)}).toString(), "1,a,,2.5");
  EXPECT_EQ(Value::record({{"a", Value(1)}}).toString(), "[object Object]");
  EXPECT_EQ(Value(thing).toString(), "[object Object]");

  EXPECT_TRUE(std::isnan(Value().toNumber()));
  EXPECT_EQ(Value(nullptr).toNumber(), 0);
  EXPECT_EQ(Value(true).toNumber(), 1);
  EXPECT_EQ(Value(" 0x1A ").toNumber(), 26);
  // Matches the list's text form: one entry of 5 reads "5" and so gives 5, while the empty list
  // below reads as the empty text and gives 0.
  EXPECT_EQ(Value::list({Value(5)}).toNumber(), 5);
  EXPECT_EQ(Value::list({}).toNumber(), 0);
  // A node without members reads as a list, so an empty node is the empty text.
  EXPECT_EQ(Value::node().toNumber(), 0);
  // With a named member the text is "[object Object]", which is no number, so the result is NaN
  // and needs isnan: NaN equals nothing, itself included.
  EXPECT_TRUE(std::isnan(Value::record({{"a", Value(1)}}).toNumber()));
  EXPECT_TRUE(std::isnan(Value(thing).toNumber()));
}

TEST(Value, TextFormOfSharedAndSelfHoldingListsIsBounded) {
  // Nested lists join flat; a list met again inside itself reads as "".
  EXPECT_EQ(Value::list({Value::list({1, 2}), Value::list({}), 3}).toString(), "1,2,,3");
  Value cycle = Value::list({1});
  cycle.push(cycle);
  cycle.push(2);
  EXPECT_EQ(cycle.toString(), "1,,2");
  cycle.asNode()->clear();  // no leak

  // Forty levels that each list the one below twice: 2^40 entries if walked in full.
  Value doubling = Value::list({"ab"});
  for (int i = 0; i < 40; ++i) doubling = Value::list({doubling, doubling});
  // A chain deeper than a walk goes, ending in a text.
  Value deep = Value::list({"end"});
  for (int i = 0; i < 100000; ++i) deep = Value::list({deep});
  // Entries of six bytes with their comma, so that the limit falls inside the two-byte
  // character that ends each (1048576 = 6 * 174762 + 4).
  Value wide = Value::list({});
  for (int i = 0; i < 200000; ++i) wide.push("xxx\xC3\xA9");
  for (const Value* v : {&doubling, &deep, &wide}) {
    const std::string text = v->toString();
    ASSERT_GE(text.size(), 3u);
    EXPECT_LE(text.size(), Value::TEXT_LIMIT + 3);
    EXPECT_EQ(text.substr(text.size() - 3), "...");
    // Cut between characters: no lead byte is left without its continuation.
    if (text.size() > 3) {
      const auto last = static_cast<unsigned char>(text[text.size() - 4]);
      EXPECT_TRUE(last < 0x80 || (last & 0xC0) == 0x80) << static_cast<int>(last);
    }
  }
  EXPECT_EQ(wide.toString().size(), Value::TEXT_LIMIT - 1 + 3);
  EXPECT_EQ(doubling.toString().substr(0, 8), "ab,ab,ab");
  EXPECT_EQ(deep.toString(), "...");
  // Within the bounds nothing is cut.
  Value shared = Value::list({"ab"});
  for (int i = 0; i < 10; ++i) shared = Value::list({shared, shared});
  EXPECT_EQ(shared.toString().size(), 1024u * 3 - 1);
  // Breaks the deep chain link by link: dropping it whole would recurse as deep.
  while (deep.length() == 1 && deep[0].isNode()) {
    Value next = deep[0];
    deep.asNode()->clear();
    deep = next;
  }
}

TEST(Node, EnumerationOrderListThenMembersByInsertion) {
  Value n = Value::node();
  n.push(Value(1));
  n.set("b", Value("B"));
  n.push(Value(2));
  n.set("a", Value("A"));
  n.set("0", Value("named zero"));  // a name, not list entry 0
  n.set("b", Value("B2"));          // replacing keeps the place
  // "0" appears twice: first as the index of list entry 0, last as the member with that name. The
  // keys alone cannot tell them apart, so a caller who must know needs forEach.
  EXPECT_EQ(n.keys(), (std::vector<std::string>{"0", "1", "b", "a", "0"}));
  EXPECT_TRUE(Value("x").keys().empty());
  EXPECT_EQ(n[0], Value(1));
  EXPECT_EQ(n["0"], Value("named zero"));
  // size counts the two list entries and the three members, while length counts the list alone.
  EXPECT_EQ(n.size(), 5u);
  EXPECT_EQ(n.length(), 2u);

  std::vector<std::string> seen;
  // List entries arrive with a number as key and members with a text. The "#" records which one it
  // was, so entry 0 and the member "0" stay distinct in the log.
  n.asNode()->forEach([&](const Value& k, const Value& v) {
    seen.push_back((k.isNumber() ? "#" : "") + k.toString() + "=" + v.toString());
  });
  EXPECT_EQ(seen, (std::vector<std::string>{"#0=1", "#1=2", "b=B2", "a=A", "0=named zero"}));

  // Removing a member keeps the order of the rest and their lookups.
  EXPECT_TRUE(n.remove("b"));
  // The result says whether something was removed, so the second try gives false.
  EXPECT_FALSE(n.remove("b"));
  EXPECT_EQ(n.asNode()->names(), (std::vector<std::string>{"a", "0"}));
  EXPECT_EQ(n["a"], Value("A"));
  EXPECT_EQ(n["0"], Value("named zero"));
  // Once removed, a name has lost its place: setting it again puts it last, unlike the replacement
  // of "b" further up.
  n.set("b", Value(3));
  EXPECT_EQ(n.asNode()->names(), (std::vector<std::string>{"a", "0", "b"}));
}

TEST(Node, MissingReadsAreUndefinedAndWritesGoThroughReferences) {
  Value n = Value::record({{"inner", Value::record({{"x", Value(1)}})}});
  EXPECT_TRUE(n["missing"].isUndefined());
  // Reading through an undefined value gives undefined again, so a chain of reads needs no check
  // at each step.
  EXPECT_TRUE(n["missing"]["deeper"].isUndefined());
  EXPECT_TRUE(n[5].isUndefined());
  EXPECT_TRUE(n[-1].isUndefined());
  EXPECT_TRUE(Value(3)["x"].isUndefined());
  EXPECT_EQ(n["inner"]["x"], Value(1));
  EXPECT_FALSE(n.has("missing"));

  // Values share nodes.
  Value alias = n;
  // Changes the inner node through the alias; the original must see 2, since both values lead to
  // one node.
  alias["inner"].set("x", Value(2));
  EXPECT_EQ(n["inner"]["x"], Value(2));
  NodePtr copy = n.asNode()->copy();
  // Replaces a member in the copy. The original must still have its inner node, so the copy has a
  // member table of its own.
  copy->set("inner", Value(0));
  EXPECT_TRUE(n["inner"].isNode());

  // Writing past the end fills the gap with undefined.
  Value l = Value::node();
  // The explicit std::size_t selects a list position and not a member name. Writing entry 2 of an
  // empty list gives length 3.
  l.set(std::size_t{2}, Value("c"));
  EXPECT_EQ(l.length(), 3u);
  EXPECT_TRUE(l[0].isUndefined());
  EXPECT_EQ(l[2], Value("c"));
  // Writes to a non-node do nothing.
  Value s("text");
  s.set("a", Value(1));
  s.push(Value(1));
  EXPECT_EQ(s.size(), 0u);
}

// The visitor wipes the node on its first call, yet all four original entries, three in the list
// and one member, are still visited. forEach must therefore not depend on the live storage while
// it calls out.
TEST(Node, VisitorMayChangeTheNode) {
  Value n = Value::list({Value(1), Value(2), Value(3)});
  n.set("k", Value(1));
  int visits = 0;
  n.asNode()->forEach([&](const Value&, const Value&) {
    ++visits;
    n.asNode()->clear();
    // Follows a clear on each visit, so one entry is left at the end, not four.
    n.push(Value(9));
  });
  EXPECT_EQ(visits, 4);
  EXPECT_EQ(n.length(), 1u);
}

namespace {
// Its destructor edits the node that held it, as a dying record's owner might.
struct EditsOnDeath : Object {
  // Refers to the node that holds this object, which makes a cycle. It lasts until an edit drops
  // the object from the node.
  Value node;
  // Runs in the middle of whatever edit released the object, so that edit finds two members and
  // the first list entry gone when it resumes.
  ~EditsOnDeath() override {
    node.remove("a");
    node.remove("b");
    node.asNode()->removeAt(0);
  }
};
// Builds a list of 1 and 2 with the members a, the editor, b and z, in that order. The editor sits
// between the two members it removes, so its death shifts places both before and after its own.
Value nodeWithEditor(const char* where) {
  Value n = Value::list({Value(1), Value(2)});
  n.set("a", Value(1));
  auto e = std::make_shared<EditsOnDeath>();
  e->node = n;
  // The local handle ends with this function, which leaves the node as the sole owner: dropping
  // this member destroys the editor at once.
  n.set(where, Value(e));
  n.set("b", Value(2));
  n.set("z", Value(3));
  return n;
}
}  // namespace

TEST(Node, ValueDyingInsideAnEditMayEditTheNode) {
  {
    Value n = nodeWithEditor("obj");
    EXPECT_TRUE(n.remove("obj"));
    // The list has lost its first entry and the members a and b are gone, so one index and z
    // remain.
    EXPECT_EQ(n.asNode()->keys(), (std::vector<std::string>{"0", "z"}));
    EXPECT_EQ(n["z"], Value(3));
  }
  {
    Value n = nodeWithEditor("obj");
    n.set("obj", Value("replaced"));
    // The replaced member keeps its name and new value although a, stored before it, vanished
    // during the write. An index remembered from before the old value died would now be wrong.
    EXPECT_EQ(n.asNode()->keys(), (std::vector<std::string>{"0", "obj", "z"}));
    EXPECT_EQ(n["obj"], Value("replaced"));
  }
  {
    Value n = nodeWithEditor("obj");
    // Here the destructor runs removals on a node that is itself being emptied; the end result
    // must still be empty.
    n.asNode()->clear();
    EXPECT_EQ(n.size(), 0u);
  }
  {
    Value n = Value::list({Value(1), Value(2)});
    n.set("a", Value(1));
    n.set("b", Value(1));
    auto e = std::make_shared<EditsOnDeath>();
    e->node = n;
    n.push(Value(e));
    // Gives up the test's own reference, so the write to entry 2 below destroys the editor.
    e.reset();
    n.set(std::size_t{2}, Value("replaced"));
    EXPECT_EQ(n.asNode()->keys(), (std::vector<std::string>{"0", "1"}));
    // The write went to entry 2, then the dying editor removed entry 0, so the new value is found
    // at 1.
    EXPECT_EQ(n[1], Value("replaced"));
  }
}
