// AMF3 values and remoting envelopes: what is written reads back, and bytes from outside that
// are not a value are refused without reading past their end.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/core/Node.hpp"
#include "runtime/io/JSON.hpp"
#include "runtime/online/AMF.hpp"
#include "runtime/online/RemotingConnection.hpp"

namespace {

using runtime::AMF;
using runtime::Value;
using Bytes = std::vector<std::uint8_t>;

std::string json(const Value& v) { return runtime::JSON::stringify(v).value_or("?"); }

TEST(AMFTest, ValuesRoundTrip) {
  const Value record = Value::record({{"name", "Ann"},
                                      {"score", 1234},
                                      {"ratio", 0.25},
                                      {"big", 1e12},
                                      {"neg", -5},
                                      {"ok", true},
                                      {"none", Value::null()},
                                      {"list", Value::list({1, "two", false})}});
  for (const Value& v : {Value("text"), Value(268435455), Value(-268435456), Value(3.5),
                         Value(Value::list({})), record}) {
    auto bytes = AMF::encode3(v);
    ASSERT_TRUE(bytes) << json(v);
    auto back = AMF::decode3(*bytes);
    ASSERT_TRUE(back.has_value()) << json(v);
    EXPECT_EQ(json(*back), json(v));
  }
  auto undefinedBack = AMF::decode3(AMF::encode3(Value()).value());
  ASSERT_TRUE(undefinedBack);
  EXPECT_TRUE(undefinedBack->isUndefined());
}

TEST(AMFTest, ReadsReferencesAndSealedTraits) {
  // An array of two objects of one sealed class {a}: the second reuses the traits and the
  // class name by reference, and a third entry is a reference to the first object.
  const std::vector<std::uint8_t> bytes = {0x09, 0x07, 0x01,  // array, 3 dense, no names
                                           0x0A, 0x13, 0x03, 'C',
                                           0x03, 'a',  0x04, 0x01,  // {a: 1} of class "C"
                                           0x0A, 0x01, 0x04, 0x02,  // traits ref 0: {a: 2}
                                           0x0A, 0x02};             // object ref 1
  auto v = AMF::decode3(bytes);
  ASSERT_TRUE(v);
  EXPECT_EQ(json(*v), R"([{"a":1},{"a":2},{"a":1}])");
  EXPECT_EQ((*v)[0].asNode(), (*v)[2].asNode());
}

TEST(AMFTest, RefusesBytesThatAreNotOneValue) {
  const std::vector<std::vector<std::uint8_t>> cases = {
      {},                                    // nothing
      {0x06, 0x09, 'a', 'b'},                // text shorter than it says
      {0x06, 0x02},                          // string reference into an empty table
      {0x09, 0x01, 0x01, 0x01},              // trailing byte
      {0x09, 0xFF, 0xFF, 0xFF, 0xFF, 0x01},  // a count far beyond the bytes
      {0x09, 0x03, 0x01, 0x09, 0x00},        // an array holding a reference to itself
      {0x0A, 0x07, 0x03, 'X'},               // externalizable object
      {0x0A, 0x0B, 0x01, 0x03, 'k'},         // dynamic member without its value
      {0x0D, 0x01},                          // vector: not read
  };
  for (const auto& bytes : cases) EXPECT_FALSE(AMF::decode3(bytes)) << bytes.size();
  std::vector<std::uint8_t> deep;
  for (int i = 0; i < AMF::MAX_DEPTH + 2; ++i) deep.insert(deep.end(), {0x09, 0x03, 0x01});
  deep.push_back(0x01);
  EXPECT_FALSE(AMF::decode3(deep));
}

TEST(AMFTest, EnvelopeRoundTripsAndRefusesTruncation) {
  const auto bytes =
      AMF::encodeEnvelope({{"Remote.serverTime", "/1", Value::list({})},
                           {"Remote.test", "/2", Value::list({"x", Value::record({{"n", 2}})})}})
          .value();
  auto messages = AMF::decodeEnvelope(bytes);
  ASSERT_TRUE(messages);
  ASSERT_EQ(messages->size(), 2u);
  EXPECT_EQ((*messages)[0].target, "Remote.serverTime");
  EXPECT_EQ((*messages)[0].response, "/1");
  EXPECT_EQ(json((*messages)[1].body), R"(["x",{"n":2}])");
  for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
    EXPECT_FALSE(AMF::decodeEnvelope(std::span(bytes.data(), cut))) << cut;
  }
}

// An array of `levels` + 1 entries: an empty array, then arrays of two entries that both
// reference the entry before (object `k` is entry k - 1; the top array is object 0). Seven bytes
// a level, and each level doubles what a walk of the top meets.
Bytes doublingLevels(int levels) {
  Bytes b = {0x09, static_cast<std::uint8_t>(((levels + 1) << 1) | 1), 0x01, 0x09, 0x01, 0x01};
  for (int k = 1; k <= levels; ++k) {
    const auto ref = static_cast<std::uint8_t>(k << 1);
    b.insert(b.end(), {0x09, 0x05, 0x01, 0x09, ref, 0x09, ref});
  }
  return b;
}

// `n` arrays each holding the next, the innermost holding `inner` (bytes of one value).
Bytes nested(int n, const Bytes& inner) {
  Bytes b;
  for (int i = 0; i < n; ++i) b.insert(b.end(), {0x09, 0x03, 0x01});
  b.insert(b.end(), inner.begin(), inner.end());
  return b;
}

// The top array holds a chain of `first` arrays ending in null, then a chain of `second` arrays
// whose innermost entry references the first chain's outermost array (object 1).
Bytes chainThroughReference(int first, int second) {
  Bytes b = {0x09, 0x05, 0x01};
  const Bytes a = nested(first, {0x01});
  const Bytes c = nested(second, {0x09, 0x02});
  b.insert(b.end(), a.begin(), a.end());
  b.insert(b.end(), c.begin(), c.end());
  return b;
}

// A remoting envelope of one message whose body is the given AMF0 bytes.
Bytes envelopeOf(const Bytes& body) {
  Bytes b = {0x00, 0x03, 0x00, 0x00, 0x00, 0x01, 0x00, 0x04, '/',
             '1',  '/',  'x',  0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF};
  b.insert(b.end(), body.begin(), body.end());
  return b;
}

TEST(AMFTest, HostileValuesAreRefusedWithTheirReason) {
  // A 1 KiB text, then many references to it: each copy is counted by its bytes.
  Bytes texts = {0x09, 0x80 | 0x7F, 0x7F, 0x01, 0x06, 0x90, 0x01};  // 16383 entries; 1024 bytes
  texts.insert(texts.end(), 1024, 'x');
  for (int i = 0; i < 16382; ++i) texts.insert(texts.end(), {0x06, 0x00});
  struct Case {
    const char* name;
    Bytes bytes;
    std::string why;
  } cases[] = {
      {"doubling references", doublingLevels(40), "the value expands past 1048576 units"},
      {"text references", texts, "the value expands past 1048576 units"},
      {"depth through a reference", chainThroughReference(40, 30), "nesting deeper than 64"},
      {"depth inline", nested(AMF::MAX_DEPTH + 1, {0x01}), "nesting deeper than 64"},
      {"reference to itself",
       {0x09, 0x03, 0x01, 0x09, 0x00},
       "a reference to a value still being read"},
      {"reference past the table",
       {0x09, 0x03, 0x01, 0x09, 0x04},
       "a reference to a value not read"},
      {"text reference past the table", {0x06, 0x02}, "a reference to a text not read"},
      {"short text", {0x06, 0x09, 'a', 'b'}, "the bytes end inside a value"},
      {"count beyond the bytes",
       {0x09, 0xFF, 0xFF, 0xFF, 0xFF, 0x01},
       "a count beyond the bytes left"},
      {"trailing byte", {0x09, 0x01, 0x01, 0x01}, "bytes after the value"},
      {"externalizable", {0x0A, 0x07, 0x03, 'X'}, "an externalizable object"},
      {"vector", {0x0D, 0x01}, "an unknown or unread kind of value"},
  };
  for (const auto& c : cases) {
    std::string why;
    EXPECT_FALSE(AMF::decode3(c.bytes, &why)) << c.name;
    EXPECT_EQ(why, c.why) << c.name;
  }
}

TEST(AMFTest, SharedValuesWithinTheBoundsDecodeShared) {
  // 16 levels: 2^17 - 1 values a walk meets, well inside the bound; the nodes stay shared.
  auto v = AMF::decode3(doublingLevels(16));
  ASSERT_TRUE(v);
  EXPECT_EQ((*v)[16][0].asNode(), (*v)[15].asNode());
  EXPECT_EQ((*v)[16][1].asNode(), (*v)[15].asNode());
  // A reference whose depth, added to where it stands, reaches the bound exactly is read, and
  // what was read encodes again unchanged.
  auto deep = AMF::decode3(chainThroughReference(40, 23));
  ASSERT_TRUE(deep);
  auto again = AMF::encode3(*deep);
  ASSERT_TRUE(again);
  ASSERT_TRUE(AMF::decode3(*again));
  EXPECT_EQ(json(*AMF::decode3(*again)), json(*deep));
  EXPECT_FALSE(AMF::decode3(chainThroughReference(40, 24)));
}

// A chain of `n` lists, the innermost holding `inner`.
Value chain(int n, const Value& inner) {
  Value top = inner;
  for (int i = 0; i < n; ++i) top = Value::list({top});
  return top;
}

TEST(AMFTest, EncoderRefusesWhatTheDecoderWouldRefuse) {
  // The deepest value the decoder reads is written and read back as it was.
  const Value deepest = chain(AMF::MAX_DEPTH, "bottom");
  auto bytes = AMF::encode3(deepest);
  ASSERT_TRUE(bytes);
  auto back = AMF::decode3(*bytes);
  ASSERT_TRUE(back);
  EXPECT_EQ(json(*back), json(deepest));

  Value cycle = Value::list({1});
  cycle.push(cycle);
  Value doubling = Value::list({});
  for (int i = 0; i < 40; ++i) doubling = Value::list({doubling, doubling});
  Value bigText = Value::list({});
  const Value text(std::string(4096, 'x'));
  for (int i = 0; i < 1100; ++i) bigText.push(text);
  struct Case {
    const char* name;
    Value value;
    std::string why;
  } cases[] = {
      {"one level deeper", chain(AMF::MAX_DEPTH + 1, "bottom"), "nesting deeper than 64"},
      {"a list inside itself", cycle, "nesting deeper than 64"},
      {"doubling levels", doubling, "the value expands past 1048576 units"},
      {"texts", bigText, "the value expands past 1048576 units"},
  };
  for (const auto& c : cases) {
    std::string why;
    EXPECT_FALSE(AMF::encode3(c.value, &why)) << c.name;
    EXPECT_EQ(why, c.why) << c.name;
    why.clear();
    EXPECT_FALSE(AMF::encodeEnvelope({{"Remote.test", "/1", Value::list({c.value})}}, &why))
        << c.name;
    EXPECT_EQ(why, c.why) << c.name;
  }
  // In an envelope the arguments sit one level under the body, as a reader counts them.
  EXPECT_TRUE(AMF::encodeEnvelope({{"t", "/1", Value::list({chain(AMF::MAX_DEPTH - 1, 1)})}}));
  EXPECT_FALSE(AMF::encodeEnvelope({{"t", "/1", Value::list({deepest})}}));
  cycle.asNode()->clear();  // no leak
}

TEST(AMFTest, EnvelopeReadsAmf0References) {
  // The body (object 0) holds an object {a: 1} (object 1) and a reference to it.
  const Bytes body = {0x0A, 0x00, 0x00, 0x00, 0x02, 0x03, 0x00, 0x01, 'a',  0x00, 0x3F, 0xF0,
                      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x09, 0x07, 0x00, 0x01};
  auto messages = AMF::decodeEnvelope(envelopeOf(body));
  ASSERT_TRUE(messages);
  ASSERT_EQ(messages->size(), 1u);
  const Value& b = (*messages)[0].body;
  EXPECT_EQ(json(b), R"([{"a":1},{"a":1}])");
  EXPECT_EQ(b[0].asNode(), b[1].asNode());

  // Doubling through AMF0 references: each object names the one before twice.
  Bytes doubling = {0x0A, 0x00, 0x00, 0x00, 0x29, 0x03, 0x00, 0x00, 0x09};
  for (int k = 1; k <= 40; ++k) {
    doubling.insert(doubling.end(),
                    {0x0A, 0x00, 0x00, 0x00, 0x02, 0x07, 0x00, static_cast<std::uint8_t>(k), 0x07,
                     0x00, static_cast<std::uint8_t>(k)});
  }
  struct Case {
    const char* name;
    Bytes body;
    std::string why;
  } cases[] = {
      {"reference to the body itself",
       {0x0A, 0x00, 0x00, 0x00, 0x01, 0x07, 0x00, 0x00},
       "a reference to a value still being read"},
      {"reference past the table",
       {0x0A, 0x00, 0x00, 0x00, 0x01, 0x07, 0x00, 0x05},
       "a reference to a value not read"},
      {"doubling references", doubling, "the value expands past 1048576 units"},
  };
  for (const auto& c : cases) {
    std::string why;
    EXPECT_FALSE(AMF::decodeEnvelope(envelopeOf(c.body), &why)) << c.name;
    EXPECT_EQ(why, c.why) << c.name;
  }
}

TEST(AMFTest, CallThatCannotBeEncodedFailsVisibly) {
  auto connection = std::make_shared<runtime::RemotingConnection>("http://127.0.0.1:9/gateway");
  std::vector<std::string> errors;
  connection->onError = [&errors](const std::string& why) { errors.push_back(why); };
  EXPECT_FALSE(connection->call("Remote.test", Value::list({chain(AMF::MAX_DEPTH + 1, 1)}), nullptr,
                                nullptr));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "the call Remote.test cannot be sent: nesting deeper than 64");
  EXPECT_EQ(connection->callsUnderWay(), 0u);
}

}  // namespace
