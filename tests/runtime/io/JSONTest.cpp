/*
 * Checks how JSON text becomes a tree of Values and how Values are written back as text. Reading
 * reports failure in two ways: the one-argument parse returns undefined and leaves its reason in
 * the trace, while the two-argument form puts the reason in a string that is empty after success.
 * Writing returns a result that tests false when the value is refused. A TraceCapture is made
 * before the call whose lines it has to catch.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "runtime/core/Trace.hpp"
#include "runtime/io/JSON.hpp"

using runtime::JSON;
using runtime::TraceCapture;
using runtime::Value;

TEST(JSON, ObjectsKeepDocumentOrderAndArraysBecomeLists) {
  Value v = JSON::parse(
      R"({"zeta":1,"alpha":[1,2.5,{"c":null}],"t":true,"s":"x\u00e9\n","big":18446744073709551615,"neg":-7})");
  ASSERT_TRUE(v.isNode());
  EXPECT_EQ(v.asNode()->names(),
            (std::vector<std::string>{"zeta", "alpha", "t", "s", "big", "neg"}));
  EXPECT_EQ(v["zeta"], Value(1.0));
  const Value& a = v["alpha"];
  ASSERT_TRUE(a.isNode());
  EXPECT_EQ(a.length(), 3u);
  // An array is a node whose entries sit in its list part, so it has length 3 but no named
  // members.
  EXPECT_EQ(a.asNode()->memberCount(), 0u);
  EXPECT_EQ(a[1], Value(2.5));
  EXPECT_TRUE(a[2]["c"].isNull());
  EXPECT_EQ(v["t"], Value(true));
  EXPECT_EQ(v["s"].asString(), "x\xC3\xA9\n");
  // The text is 2^64 - 1, which a double cannot hold; the reader and the literal both round it to
  // 2^64, so they compare equal.
  EXPECT_EQ(v["big"].asNumber(), 18446744073709551615.0);
  EXPECT_EQ(v["neg"].asNumber(), -7.0);

  EXPECT_EQ(JSON::parse("42"), Value(42.0));
  EXPECT_EQ(JSON::parse(" \"a\" "), Value("a"));
  EXPECT_TRUE(JSON::parse("null").isNull());
}

TEST(JSON, MalformedGivesUndefinedAndATraceLine) {
  std::string deep(100000, '[');
  // The last text is built with an explicit length of 7 so that its NUL byte is part of the input;
  // without the length it would end at "[1,". The bracket run is both unclosed and too deep, and
  // still gets the common trace prefix.
  const std::string cases[] = {"",
                               "   ",
                               "{",
                               "[1,]",
                               "{'a':1}",
                               "nul",
                               "1 2",
                               "{\"a\" 1}",
                               "\"\xff\"",
                               "NaN",
                               "[1]x",
                               deep,
                               std::string("[1,\0 2]", 7)};
  for (const auto& text : cases) {
    // A new capture for each text keeps a line traced by an earlier case from satisfying this one.
    TraceCapture trace;
    EXPECT_TRUE(JSON::parse(text).isUndefined()) << text.substr(0, 20);
    EXPECT_TRUE(trace.contains("JSON: malformed JSON")) << text.substr(0, 20);
  }
}

TEST(JSON, LooseTextIsRefusedWithItsReason) {
  // The brackets are balanced, so depth is the sole reason to refuse this text.
  const std::string deep = "{\"a\":" + std::string(600, '[') + std::string(600, ']') + "}";
  const std::string longKey =
      "{\"" + std::string(50, 'k') + "\":1,\"" + std::string(50, 'k') + "\":2}";
  // Duplicates are looked for within one object at whatever depth it lies, and the message shows
  // the key escaped and cut after 40 characters. Byte positions count from one: in {"a" 1} the
  // colon is missed at the 1, which is byte 6.
  struct Case {
    std::string text;
    std::string error;
  } cases[] = {
      {R"({"x":1,"x":2})", R"(duplicate key "x")"},
      {R"({"a":{"x":1,"y":[],"x":[]}})", R"(duplicate key "x")"},
      {R"({"q\"\\":1,"q\"\\":2})", R"(duplicate key "q\"\\")"},
      {longKey, "duplicate key \"" + std::string(40, 'k') + "...\""},
      {R"({"it\u0000em":1})", "control character in a key"},
      {R"({"a\nb":1})", "control character in a key"},
      {R"({"\u001f":1})", "control character in a key"},
      {R"({"\u007f":1})", "control character in a key"},
      {R"({"n":1e999})", "number out of range"},
      {"[-1e400]", "number out of range"},
      {deep, "nesting deeper than 512"},
      {R"({"a" 1})", "malformed JSON at byte 6"},
      {"", "malformed JSON at byte 1"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_TRUE(JSON::parse(c.text, error).isUndefined()) << c.text.substr(0, 40);
    EXPECT_EQ(error, c.error) << c.text.substr(0, 40);
    // The traced form names the same reason.
    TraceCapture trace;
    EXPECT_TRUE(JSON::parse(c.text).isUndefined());
    EXPECT_TRUE(trace.contains("JSON: malformed JSON")) << c.text.substr(0, 40);
    // Only the first 20 characters of the reason are looked for, so "malformed JSON at byte 6" is
    // matched up to "at by" and its position is checked by the string form alone.
    EXPECT_TRUE(trace.contains(c.error.substr(0, 20))) << c.text.substr(0, 40);
  }
}

TEST(JSON, StrictReadingStillTakesWhatIsValid) {
  // The same key in different objects, keys that only look alike, text values with control
  // characters, tiny and huge numbers within range, an empty key.
  const std::string text =
      R"({"k":{"k":1},"K":[{"k":2},{"k":3}],"k2":"a\u0000\n","":0,"t":1e-999,"m":1.7e308,)"
      R"("e":"\u00e9","\u2028":-0.0})";
  // Starts non-empty so that the next check proves a successful parse clears it.
  std::string error = "unset";
  const Value v = JSON::parse(text, error);
  EXPECT_EQ(error, "");
  ASSERT_TRUE(v.isNode());
  EXPECT_EQ(v.asNode()->names(),
            (std::vector<std::string>{"k", "K", "k2", "", "t", "m", "e", "\xE2\x80\xA8"}));
  EXPECT_EQ(v["k"]["k"], Value(1.0));
  EXPECT_EQ(v["K"][1]["k"], Value(3.0));
  EXPECT_EQ(v["k2"].asString(), std::string("a\0\n", 3));
  // A number too small for a double becomes zero and is accepted, unlike 1e999, which is refused
  // as out of range.
  EXPECT_EQ(v["t"], Value(0.0));
  EXPECT_EQ(v["m"], Value(1.7e308));
  // -0.0 == 0.0 holds, so only the sign bit shows that the minus was kept.
  EXPECT_TRUE(std::signbit(v["\xE2\x80\xA8"].asNumber()));
  EXPECT_EQ(JSON::parse("[]", error).length(), 0u);
  EXPECT_TRUE(JSON::parse("[]", error).asNode()->isList());
  EXPECT_TRUE(JSON::parse("null", error).isNull());
  EXPECT_EQ(error, "");
}

TEST(JSON, StringifyStopsOnNodesSharedManyTimesOver) {
  // Forty levels that each list the one below twice: 2^40 entries if written out.
  Value doubling = Value::list({1});
  // Each pass adds one list that refers twice to the one below, so a few dozen lists stand for
  // 2^40 entries.
  for (int i = 0; i < 40; ++i) doubling = Value::list({doubling, doubling});
  TraceCapture trace;
  EXPECT_FALSE(JSON::stringify(doubling));
  EXPECT_TRUE(trace.contains("JSON: cannot write (the value expands past 4194304 entries)"));
  // Shared within the budget is written in full, each place.
  Value shared = Value::list({1});
  // Ten doublings give 2^10 = 1024 innermost lists, far below the 4194304 entries allowed.
  for (int i = 0; i < 10; ++i) shared = Value::list({shared, shared});
  auto text = JSON::stringify(shared);
  ASSERT_TRUE(text);
  // The first ten indexes go down the ten levels; the eleventh picks the 1 in the innermost list.
  EXPECT_EQ(JSON::parse(*text)[1][0][1][0][1][0][1][0][1][0][0], Value(1.0));
}

TEST(JSON, TraceDoesNotQuoteTheInput) {
  TraceCapture trace;
  (void)JSON::parse("{\"secret-token-abc\": oops}");  // only its trace is checked
  // The text breaks at oops, after the key was read. The count is asserted first because the next
  // line indexes the only entry.
  ASSERT_EQ(trace.lines().size(), 1u);
  EXPECT_EQ(trace.lines()[0].find("secret"), std::string::npos);
}

TEST(JSON, NestingLimitBothWays) {
  auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  EXPECT_TRUE(JSON::parse(nested(JSON::MAX_DEPTH)).isNode());
  TraceCapture trace;
  EXPECT_TRUE(JSON::parse(nested(JSON::MAX_DEPTH + 1)).isUndefined());
  EXPECT_TRUE(trace.contains("nesting"));

  Value top = Value::node();
  Value cur = top;
  // cur refers to the same node as the last entry pushed, so filling it deepens the tree under top
  // beyond the limit.
  for (int i = 0; i < JSON::MAX_DEPTH + 5; ++i) {
    Value n = Value::node();
    cur.push(n);
    cur = n;
  }
  EXPECT_FALSE(JSON::stringify(top));
}

TEST(JSON, StringifyFollowsScriptingRules) {
  // NaN, infinity and undefined have no JSON form and become null. Undefined and functions hold
  // their place in a list as null, since dropping them would shift later indexes, but as record
  // members they are left out; a member that is really null stays.
  struct Case {
    Value value;
    std::string json;
  } cases[] = {
      {Value(500.0), "500"},
      {Value(-3.0), "-3"},
      {Value(0.1), "0.1"},
      {Value(1e21), "1e+21"},
      {Value(std::nan("")), "null"},
      {Value(HUGE_VAL), "null"},
      {Value(true), "true"},
      {Value("a\"b\\c\n\x01"), "\"a\\\"b\\\\c\\n\\u0001\""},
      {Value::null(), "null"},
      {Value(), "null"},
      {Value::node(), "{}"},
      {Value::list(
           {1, "x", Value(), Value::function([](const runtime::Args&) { return Value(); })}),
       "[1,\"x\",null,null]"},
      {Value::record({{"b", 1},
                      {"a", Value()},
                      {"f", Value::function([](const runtime::Args&) { return Value(); })},
                      {"n", Value::null()}}),
       "{\"b\":1,\"n\":null}"},
  };
  for (const auto& c : cases) {
    auto text = JSON::stringify(c.value);
    ASSERT_TRUE(text) << c.json;
    EXPECT_EQ(*text, c.json);
  }
  // A node with both parts: the list entries keyed by index, then the members.
  Value mixed = Value::list({10, 20});
  mixed.set("name", "m");
  EXPECT_EQ(JSON::stringify(mixed).value_or(""), "{\"0\":10,\"1\":20,\"name\":\"m\"}");
}

TEST(JSON, RoundTripKeepsShapeAndOrder) {
  const std::string text =
      R"({"levels":[{"time":60,"label":"basic"},{"time":45.5,"x":[1,2,3]}],"z":{},"a":[],"u":"\u20ac"})";
  Value v = JSON::parse(text);
  auto back = JSON::stringify(v);
  ASSERT_TRUE(back);
  // The empty array comes back as {}: an empty node is an empty record.
  EXPECT_EQ(
      *back,
      R"({"levels":[{"time":60,"label":"basic"},{"time":45.5,"x":[1,2,3]}],"z":{},"a":{},"u":"€"})");
  // The second argument is the number of spaces for each level of indentation.
  auto pretty = JSON::stringify(JSON::parse("{\"a\":[1]}"), 2);
  EXPECT_EQ(pretty.value_or(""), "{\n  \"a\": [\n    1\n  ]\n}");
}

TEST(JSON, SelfContainingNodeIsRefused) {
  Value a = Value::node();
  Value b = Value::node();
  // The cycle runs through both parts of a node: a holds b as a member, and b holds a as a list
  // entry.
  a.set("b", b);
  b.push(a);
  TraceCapture trace;
  EXPECT_FALSE(JSON::stringify(a));
  EXPECT_TRUE(trace.contains("contains itself"));
  // The same node twice side by side is no cycle.
  Value shared = Value::record({{"k", 1}});
  Value twice = Value::list({shared, shared});
  EXPECT_EQ(JSON::stringify(twice).value_or(""), "[{\"k\":1},{\"k\":1}]");
  b.asNode()->clear();  // break the cycle so the test does not leak
}

TEST(JSON, TextThatIsNotUtf8IsStillWritten) {
  // The literal is split because a hex escape takes every hex digit after it: "\xffb" would read b
  // as part of the number. The lone 0xFF byte comes out as U+FFFD.
  auto text =
      JSON::stringify(Value(std::string("a\xff"
                                        "b")));
  ASSERT_TRUE(text);
  EXPECT_EQ(*text,
            "\"a\xEF\xBF\xBD"
            "b\"");
}
