/*
 * Pins down how data trees are written as XML and read back: first the exact text the encoder
 * gives, then the decoder's rules, then what survives a round trip. The encoding tests compare
 * whole strings, so the odd blank lines in them are part of the format. A node has a list part and
 * named members, and many decoding tests ask which of the two an element ends up in. The round
 * trip is not exact for every value, and the tests at the end record the differences.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "plox/system/util/encoder/XMLCodec.hpp"
#include "runtime/io/XMLDocument.hpp"

using plox::XMLCodec;
using runtime::Value;

namespace {

// Joins with newlines and adds none at the end, so an empty string in the list stands for a blank
// line in the expected text.
std::string lines(const std::vector<std::string>& ls) {
  std::string out;
  for (std::size_t i = 0; i < ls.size(); ++i) {
    if (i) out += "\n";
    out += ls[i];
  }
  return out;
}

// Structural equality of data trees (members in any order).
bool same(const Value& a, const Value& b) {
  // Types must match first: the number 42 and the text "42" are different here.
  if (a.type() != b.type()) return false;
  if (a.isNumber()) {
    // NaN never equals itself, so two NaNs have to be accepted explicitly.
    return a.asNumber() == b.asNumber() || (std::isnan(a.asNumber()) && std::isnan(b.asNumber()));
  }
  if (!a.isNode()) return a == b;
  const auto& na = *a.asNode();
  const auto& nb = *b.asNode();
  // With equal member counts, finding each of a's members in b is enough; b cannot have extra
  // ones.
  if (na.length() != nb.length() || na.memberCount() != nb.memberCount()) return false;
  for (std::size_t i = 0; i < na.length(); ++i) {
    // List entries are compared by position. The recursion follows every link, so a tree with a
    // cycle must not be passed in.
    if (!same(na.at(i), nb.at(i))) return false;
  }
  for (const auto& [k, v] : na.members()) {
    if (!nb.has(k) || !same(v, nb.get(k))) return false;
  }
  return true;
}

}  // namespace

// ---- encoding ----

TEST(XMLCodecEncode, RecordWithScalarsAndAList) {
  Value x = Value::list({10, 20.5});
  Value tree = Value::record({{"time", 60}, {"label", "basic"}, {"loop", true}, {"x", x}});
  // Numbers are written bare, while texts and booleans go into CDATA. A list entry puts a line
  // break before its closing tag and a blank line ahead of it; a named member has neither.
  EXPECT_EQ(XMLCodec::enc(tree),
            lines({"<data>", "", "<time>60</time>", "<label><![CDATA[basic]]></label>",
                   "<loop><![CDATA[true]]></loop>", "<x>", "", "<item>10", "</item>", "",
                   "<item>20.5", "</item></x>", "</data>"}));
}

TEST(XMLCodecEncode, ListOfRecordsUnderAGivenRoot) {
  Value tree = Value::list({Value::record({{"time", 60}}), Value::record({{"time", 45}})});
  // The second argument replaces the default root name "data". Entries that are records hold their
  // members as elements inside "item".
  EXPECT_EQ(XMLCodec::enc(tree, "levels"),
            lines({"<levels>", "", "", "<item>", "<time>60</time>", "</item>", "", "<item>",
                   "<time>45</time>", "</item>", "</levels>"}));
}

TEST(XMLCodecEncode, EmptyNodeAndScalarsGiveAnEmptyBody) {
  EXPECT_EQ(XMLCodec::enc(Value::node()), "<data>\n\n</data>");
  // A bare scalar has no entries or members to write, so its value does not appear in the output
  // at all.
  EXPECT_EQ(XMLCodec::enc(Value(5)), "<data>\n\n</data>");
  EXPECT_EQ(XMLCodec::enc(Value("text"), "r"), "<r>\n\n</r>");
}

TEST(XMLCodecEncode, ScalarForms) {
  struct Case {
    // A value and the exact text expected between the tags of a member "v".
    Value v;
    const char* inner;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const std::vector<Case> cases = {
      {Value(-3), "-3"},
      {Value(0.1), "0.1"},
      {Value(1e21), "1e+21"},
      {Value(1e-7), "1e-7"},
      {Value(123456789012.0), "123456789012"},
      {Value(std::nan("")), "NaN"},
      {Value(inf), "Infinity"},
      {Value(-inf), "-Infinity"},
      {Value(false), "<![CDATA[false]]>"},
      {Value(""), "<![CDATA[]]>"},
      {Value("a<b&c"), "<![CDATA[a<b&c]]>"},
      {Value(), ""},
      {Value(nullptr), ""},
  };
  for (const auto& c : cases) {
    // Wrapped in a record because a scalar at the root would be written as an empty body.
    Value tree = Value::record({{"v", c.v}});
    EXPECT_EQ(XMLCodec::enc(tree), std::string("<data>\n\n<v>") + c.inner + "</v>\n</data>")
        << c.inner;
  }
}

TEST(XMLCodecEncode, SkipsCallablesAndWritesMemberItemAsItem) {
  Value tree = Value::record({{"f", Value::function([](const runtime::Args&) { return Value(); })},
                              {"item", 7},
                              {"n", Value::node()}});
  // The callable leaves no trace. The extra blank line belongs to "item", which is written in the
  // form of a list entry even though it is a member here.
  EXPECT_EQ(XMLCodec::enc(tree), "<data>\n\n\n<item>7\n</item>\n<n></n>\n</data>");
}

TEST(XMLCodecEncode, FilterAppliesAtEveryDepth) {
  Value inner = Value::record({{"a", 1}, {"b", 2}});
  Value tree = Value::record({{"a", inner}, {"b", 3}, {"c", 4}});
  // The outer "a" passes the filter, and inside it the filter runs again: "a" stays and "b" is
  // dropped. At the top, "b" and "c" are dropped.
  EXPECT_EQ(XMLCodec::toXML(tree, std::vector<std::string>{"a"}),
            "<data>\n\n<a>\n<a>1</a></a>\n</data>");
  // A list entry's key is its index.
  Value list = Value::list({"x", "y", "z"});
  // Index 1 is the second entry, so only "y" is written.
  EXPECT_EQ(XMLCodec::toXML(list, std::vector<std::string>{"1"}),
            "<data>\n\n\n<item><![CDATA[y]]>\n</item>\n</data>");
}

TEST(XMLCodecEncode, ACycleIsWrittenOnceAndEnds) {
  Value a = Value::node();
  a.set("n", 1);
  // The node now holds itself, so a plain recursive write would not end. The inner occurrence is
  // written as an empty element instead.
  a.set("self", a);
  EXPECT_EQ(XMLCodec::enc(a), "<data>\n\n<n>1</n>\n<self></self>\n</data>");
  a.remove("self");  // break the cycle so the node is freed
}

// Only a node on the path being written counts as a cycle: one shared by two members is written
// under each, and a cycle through another node ends where it comes back.
TEST(XMLCodecEncode, ASharedNodeIsWrittenUnderEachOwnerACycleThroughAnotherEnds) {
  Value shared = Value::record({{"v", 2}});
  Value two = Value::record({{"a", shared}, {"b", shared}});
  EXPECT_EQ(XMLCodec::enc(two), "<data>\n\n<a>\n<v>2</v></a>\n<b>\n<v>2</v></b>\n</data>");
  Value outer = Value::node();
  Value inner = Value::node();
  outer.set("in", inner);
  inner.set("out", outer);
  EXPECT_EQ(XMLCodec::enc(outer), "<data>\n\n<in>\n<out></out></in>\n</data>");
  inner.remove("out");  // break the cycle so both nodes are freed
}

TEST(XMLCodecEncode, NodesSharedManyTimesOverOrTooDeepAreBounded) {
  // Forty levels that each list the one below twice: 2^40 entries if written in full.
  Value doubling = Value::list({"ab"});
  // Cheap to build, because both entries of each level are the same node: forty steps add only
  // forty nodes.
  for (int i = 0; i < 40; ++i) doubling = Value::list({doubling, doubling});
  const std::string xml = XMLCodec::enc(doubling);
  // 64 shifted left by 20 is 64 MiB, the ceiling the output must stay under.
  EXPECT_LT(xml.size(), std::size_t{64} << 20);
  // Cut between entries: every element opened is closed.
  EXPECT_EQ(xml.substr(xml.size() - 8), "\n</data>");
  // Each of the two closing pieces is 8 characters with its line break, so the last 16 show the
  // outermost item closed before the root.
  EXPECT_EQ(xml.substr(xml.size() - 16), "\n</item>\n</data>");
  Value deep = Value::list({"end"});
  for (int i = 0; i < 5000; ++i) deep = Value::list({deep});
  const std::string deepXml = XMLCodec::enc(deep);
  // The innermost text lies below the depth that gets written and is left out, yet what is written
  // still parses.
  EXPECT_EQ(deepXml.find("end"), std::string::npos);
  EXPECT_TRUE(runtime::XMLDocument::parse(deepXml));
  while (deep.length() == 1 && deep[0].isNode()) {  // link by link: whole would recurse as deep
    // The next link is held before the current node is cleared; otherwise clearing would release
    // the whole remaining chain.
    Value next = deep[0];
    deep.asNode()->clear();
    deep = next;
  }
}

TEST(XMLCodecEncode, DoesNotChangeTheTree) {
  Value tree = Value::record({{"a", Value::list({1, 2})}, {"b", "t"}});
  // The decoded form of a first encoding serves as the reference. Two more encodings follow, so a
  // change made by any of them would show.
  Value before = XMLCodec::dec(XMLCodec::enc(tree));
  XMLCodec::enc(tree);
  EXPECT_EQ(tree.size(), 2u);
  EXPECT_EQ(tree["a"].length(), 2u);
  EXPECT_TRUE(same(before, XMLCodec::dec(XMLCodec::enc(tree))));
}

// ---- decoding ----

TEST(XMLCodecDecode, RepeatedNamesGoToTheListOthersAreMembers) {
  Value v = XMLCodec::dec("<data><a>1</a><a>2</a><b>x</b></data>");
  ASSERT_TRUE(v.isNode());
  EXPECT_EQ(v.length(), 2u);
  EXPECT_EQ(v[0], Value(1));
  EXPECT_EQ(v[1], Value(2));
  EXPECT_EQ(v["b"], Value("x"));
  // A name that occurs twice gives up its name: its values are reachable only by index.
  EXPECT_FALSE(v.has("a"));
  // The size counts both parts: two list entries and one member.
  EXPECT_EQ(v.size(), 3u);
}

TEST(XMLCodecDecode, ASingleItemIsAListEntry) {
  // A name that occurs once normally becomes a member; "item" is the exception, so that a list of
  // one entry is still read as a list.
  Value v = XMLCodec::dec("<levels><item><time>60</time></item></levels>");
  ASSERT_EQ(v.length(), 1u);
  ASSERT_TRUE(v[0].isNode());
  EXPECT_EQ(v[0]["time"], Value(60));
  EXPECT_EQ(v.asNode()->memberCount(), 0u);
}

TEST(XMLCodecDecode, SeveralRepeatedNamesInterleaveInDocumentOrder) {
  // The values are numbered in document order. a, b and item share one list, giving 1 to 5, while
  // c occurs once and stays a member.
  Value v = XMLCodec::dec("<r><a>1</a><b>2</b><a>3</a><item>4</item><b>5</b><c>6</c></r>");
  ASSERT_EQ(v.length(), 5u);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(v[i], Value(i + 1)) << i;
  EXPECT_EQ(v["c"], Value(6));
}

TEST(XMLCodecDecode, AttributesAndText) {
  Value t = XMLCodec::dec("<t size='2'>hello</t>");
  ASSERT_TRUE(t.isNode());
  EXPECT_EQ(t["size"], Value(2));
  // With an attribute present the element has to be a node, so its text moves to the member
  // "value". Without attributes, as below, the element becomes the bare text or number.
  EXPECT_EQ(t["value"], Value("hello"));
  EXPECT_EQ(t.size(), 2u);

  EXPECT_EQ(XMLCodec::dec("<t>hello</t>"), Value("hello"));
  EXPECT_EQ(XMLCodec::dec("<t>12</t>"), Value(12));
}

TEST(XMLCodecDecode, AttributesBesideChildElements) {
  Value v = XMLCodec::dec("<r id='7' name='n' b='old'><b>new</b><c/></r>");
  EXPECT_EQ(v["id"], Value(7));
  EXPECT_EQ(v["name"], Value("n"));
  EXPECT_EQ(v["b"], Value("new"));  // the child replaces the attribute of the same name
  ASSERT_TRUE(v["c"].isNode());
  EXPECT_EQ(v["c"].size(), 0u);
}

TEST(XMLCodecDecode, EmptyAttributeIsZeroAndEmptyElementIsEmptyNode) {
  Value v = XMLCodec::dec("<r><e a=''/><f></f></r>");
  // An empty attribute is converted like any other text and gives 0, while an element with no
  // content is never converted and stays an empty node.
  EXPECT_EQ(v["e"]["a"], Value(0));
  ASSERT_TRUE(v["f"].isNode());
  EXPECT_EQ(v["f"].size(), 0u);
}

TEST(XMLCodecDecode, IndentedDocumentWithDeclaration) {
  Value v = XMLCodec::dec(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<data>\n  <text>\n    <title>Vantrel</title>\n  "
      "</text>\n"
      "  <levels>\n    <level time=\"60\"/>\n    <level time=\"45\"/>\n  </levels>\n</data>\n");
  // The line breaks and indentation between elements must not count as text, or the root would be
  // read as a scalar.
  EXPECT_EQ(v["text"]["title"], Value("Vantrel"));
  // "level" is repeated, so its entries are found by index and not under their name.
  ASSERT_EQ(v["levels"].length(), 2u);
  EXPECT_EQ(v["levels"][1]["time"], Value(45));
}

TEST(XMLCodecDecode, OnlyTheFirstTextIsRead) {
  // Mixed content is outside the format: the leading text wins, later children are not read.
  Value v = XMLCodec::dec("<r>5<a>1</a>tail</r>");
  EXPECT_EQ(v, Value(5));
}

TEST(XMLCodecDecode, NothingForTextWithoutAnElement) {
  for (const char* text :
       {"", "   \n\t ", "just text", "<unclosed>", "<a><b></a>", "<?xml version='1.0'?>"}) {
    // Malformed input gives undefined and does not throw, so callers have to test for it.
    EXPECT_TRUE(XMLCodec::dec(text).isUndefined()) << text;
  }
}

TEST(XMLCodecDecode, DeepNestingReadsAndWritesBack) {
  // Ten levels below the parser's limit, leaving room for the document to be read, written and
  // read again.
  const int depth = runtime::XMLDocument::MAX_DEPTH - 10;
  std::string xml;
  for (int i = 0; i < depth; ++i) xml += "<a>";
  xml += "7";
  for (int i = 0; i < depth; ++i) xml += "</a>";
  Value v = XMLCodec::dec(xml);
  // Starts at 1 for the root itself; each step into "a" adds one. Three nested elements would give
  // 1, 2, 3, ending on the number.
  int levels = 1;
  Value at = v;
  while (at.isNode()) {
    at = at["a"];
    ++levels;
  }
  EXPECT_EQ(levels, depth);
  EXPECT_EQ(at, Value(7));
  EXPECT_TRUE(same(XMLCodec::dec(XMLCodec::enc(v)), v));
  // Too deep for the parser: nothing, and no crash.
  EXPECT_TRUE(XMLCodec::dec(std::string(20000, '<')).isUndefined());
}

TEST(XMLCodecDecode, CDATAIsTakenUnchanged) {
  Value v = XMLCodec::dec("<r><a><![CDATA[ <b>&amp; ]]></a><e><![CDATA[]]></e></r>");
  EXPECT_EQ(v["a"], Value(" <b>&amp; "));
  // Marking the empty text as CDATA does not protect it from the conversion to a number.
  EXPECT_EQ(v["e"], Value(0));  // the empty text reads as the number 0
}

// ---- the text-to-value rule, as decoding applies it ----

TEST(XMLCodecDecode, TextToValueTable) {
  struct Case {
    const char* text;
    Value expected;
  };
  // The whole text must be a number to become one, apart from spaces around it: " 12 " gives 12
  // but "12px" stays text. "007" is decimal, and only lower-case true and false become booleans.
  // "Infinity" is converted while "NaN" is left as text.
  const double inf = std::numeric_limits<double>::infinity();
  const std::vector<Case> cases = {
      {"007", Value(7)},          {" 12 ", Value(12)},   {"1e3", Value(1000)},
      {"0x10", Value(16)},        {"0X1f", Value(31)},   {"-4.5", Value(-4.5)},
      {".5", Value(0.5)},         {"+3", Value(3)},      {"Infinity", Value(inf)},
      {"-Infinity", Value(-inf)}, {"true", Value(true)}, {"false", Value(false)},
      {"True", Value("True")},    {"1,5", Value("1,5")}, {"12px", Value("12px")},
      {"NaN", Value("NaN")},      {"", Value(0)},        {"x y", Value("x y")},
  };
  for (const auto& c : cases) {
    Value v = XMLCodec::dec(std::string("<r a=\"") + c.text + "\"/>");
    EXPECT_TRUE(same(v["a"], c.expected)) << "'" << c.text << "' gave " << v["a"].toString();
  }
}

// ---- reading back what was written ----

TEST(XMLCodecRoundTrip, ShapeComesBack) {
  // Each value here is of a kind that keeps its type, and each list has at least two entries or is
  // written as items, so the whole tree can be compared.
  Value level = Value::record(
      {{"time", 60}, {"name", "Level 1"}, {"on", false}, {"pos", Value::list({1.5, -2})}});
  Value tree = Value::record({{"levels", Value::list({level, Value::record({{"time", 45}})})},
                              {"scoring", Value::record({{"mineleft", 100}})},
                              {"text", Value::record({{"hello", "<b>Hi</b> & bye"}})}});
  Value back = XMLCodec::dec(XMLCodec::enc(tree));
  EXPECT_TRUE(same(back, tree)) << XMLCodec::enc(back);
}

TEST(XMLCodecRoundTrip, WhatChangesOnTheWay) {
  Value tree = Value::record(
      {{"none", Value()}, {"nan", std::nan("")}, {"empty", ""}, {"num", "42"}, {"item", "alone"}});
  Value back = XMLCodec::dec(XMLCodec::enc(tree));
  ASSERT_TRUE(back.isNode());
  // An undefined member is written as an empty element, which reads back as an empty node.
  EXPECT_TRUE(back["none"].isNode());
  EXPECT_EQ(back["none"].size(), 0u);
  // NaN is written as bare text, and the reader does not turn that word back into a number.
  EXPECT_EQ(back["nan"], Value("NaN"));
  EXPECT_EQ(back["empty"], Value(0));
  // The text "42" becomes the number 42, because CDATA does not record that the value was a text.
  EXPECT_EQ(back["num"], Value(42));
  // A member called "item" comes back as a list entry, so that name cannot be used for a member
  // that must be found again by name.
  EXPECT_FALSE(back.has("item"));
  ASSERT_EQ(back.length(), 1u);
  EXPECT_EQ(back[0], Value("alone"));
}

TEST(XMLCodecRoundTrip, TextsWithCDATAEndMarkers) {
  // The sequence "]]>" ends a CDATA section, so a text holding it needs special treatment when
  // written. The cases put it at the start, in the middle, behind extra brackets, twice in a row,
  // and cut short.
  for (const char* text : {"]]>", "a]]>b", "]]]]>>", "x]]", "]]>]]>"}) {
    Value back = XMLCodec::dec(XMLCodec::enc(Value::record({{"t", text}})));
    EXPECT_EQ(back["t"], Value(text)) << text;
  }
}

TEST(XMLCodecRoundTrip, AttributesComeBackAsElements) {
  Value first = XMLCodec::dec("<r a='1'><b>2</b></r>");
  // Once decoded, an attribute is a member like any other, so it is written as an element, ahead
  // of the child it preceded.
  EXPECT_EQ(XMLCodec::enc(first), "<data>\n\n<a>1</a>\n<b>2</b>\n</data>");
}
