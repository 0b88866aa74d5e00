// AMF3 values and remoting envelopes: what is written reads back, and bytes from outside that
// are not a value are refused without reading past their end.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "runtime/core/Node.hpp"
#include "runtime/io/JSON.hpp"
#include "runtime/online/AMF.hpp"

namespace {

using runtime::AMF;
using runtime::Value;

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
    auto back = AMF::decode3(AMF::encode3(v));
    ASSERT_TRUE(back.has_value()) << json(v);
    EXPECT_EQ(json(*back), json(v));
  }
  auto undefinedBack = AMF::decode3(AMF::encode3(Value()));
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
                           {"Remote.test", "/2", Value::list({"x", Value::record({{"n", 2}})})}});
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

}  // namespace
