/*
 * Checks how name and value pairs are parsed, changed and written back, how a request places them
 * in its address, and how addresses are shortened for the trace. Pairs form an ordered list in
 * which a name may repeat, so the tests compare order and duplicates as well as values. Most tests
 * run a table of inputs, with the input itself attached to a failure.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/net/Network.hpp"
#include "runtime/net/URLRequest.hpp"
#include "runtime/net/URLVariables.hpp"

namespace runtime {
namespace {

TEST(URLVariablesTest, DecodesTheUsualForms) {
  struct Case {
    std::string text;
    std::vector<URLVariables::Pair> pairs;
  };
  // Pairs are split before escapes are decoded, and only the first equals sign divides a pair:
  // "k=v=w" gives k the value "v=w". A bare plus becomes a space while %2B stays a plus, and empty
  // pieces between ampersands are dropped.
  const std::vector<Case> cases = {
      {"", {}},
      {"a=1", {{"a", "1"}}},
      {"a=1&b=two%20words", {{"a", "1"}, {"b", "two words"}}},
      {"c=x+y%2Bz", {{"c", "x y+z"}}},
      {"flag&e=", {{"flag", ""}, {"e", ""}}},
      {"a=1&&b=2&", {{"a", "1"}, {"b", "2"}}},
      {"k=v=w", {{"k", "v=w"}}},
      {"a=1&a=2", {{"a", "1"}, {"a", "2"}}},
      {"%C3%A9=%e2%82%ac", {{"\xC3\xA9", "\xE2\x82\xAC"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    URLVariables v;
    EXPECT_TRUE(v.decode(c.text));
    EXPECT_EQ(v.pairs(), c.pairs);
  }
}

TEST(URLVariablesTest, MalformedEscapesAddNothing) {
  for (const char* text : {"a=%", "a=%4", "a=%zz", "ok=1&b=%G1", "%=1"}) {
    SCOPED_TRACE(text);
    URLVariables v;
    v.set("kept", "yes");
    EXPECT_FALSE(v.decode(text));
    // Decoding is all or nothing: in "ok=1&b=%G1" the first pair is valid, yet only the pair set
    // beforehand remains.
    EXPECT_EQ(v.size(), 1u);
  }
}

TEST(URLVariablesTest, EncodeEscapesEverythingButUnreservedAndRoundTrips) {
  URLVariables v;
  v.set("name", "a b&c=d+e/f?");
  v.set("id", "A-z_0.9~");
  v.append("id", "\xC3\xA9");
  EXPECT_EQ(v.encode(), "name=a%20b%26c%3Dd%2Be%2Ff%3F&id=A-z_0.9~&id=%C3%A9");
  EXPECT_EQ(URLVariables(v.encode()), v);
}

TEST(URLVariablesTest, SetReplacesEveryPairOfTheName) {
  URLVariables v("a=1&b=2&a=3");
  v.set("a", "9");
  // The new value takes the place of the first "a" and the later one goes, so the order relative
  // to "b" is kept.
  EXPECT_EQ(v.encode(), "a=9&b=2");
  EXPECT_TRUE(v.remove("b"));
  EXPECT_FALSE(v.has("b"));
}

TEST(URLRequestTest, GetAndHeadCarryTheDataInTheQuery) {
  struct Case {
    std::string url;
    std::string method;
    std::string expected;
  };
  // The joining character depends on the address: a question mark if there is no query, an
  // ampersand after "z=0", nothing after a bare trailing question mark. A fragment stays last, and
  // POST leaves the address alone.
  const std::vector<Case> cases = {
      {"http://h/p", URLRequestMethod::GET, "http://h/p?a=1&b=x%20y"},
      {"http://h/p?z=0", URLRequestMethod::GET, "http://h/p?z=0&a=1&b=x%20y"},
      {"http://h/p?", URLRequestMethod::HEAD, "http://h/p?a=1&b=x%20y"},
      {"http://h/p#top", URLRequestMethod::GET, "http://h/p?a=1&b=x%20y#top"},
      {"http://h/p", URLRequestMethod::POST, "http://h/p"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url + " " + c.method);
    URLRequest r(c.url);
    r.method = c.method;
    r.data = URLVariables("a=1&b=x+y");
    EXPECT_EQ(r.effectiveUrl(), c.expected);
  }
}

TEST(NetworkTest, AddressesForTheTraceKeepOnlySchemeHostAndPath) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"https://user:pw@example.org:8443/a/b?token=1#frag", "https://example.org:8443/a/b"},
      {"http://example.org", "http://example.org/"},
      {"HTTP://Example.org/x?y", "http://Example.org/x"},
      {"data/file.xml?v=secret", "data/file.xml"},
      {"http://exa mple.org/?q", "<malformed address>"},
  };
  for (const auto& [url, expected] : cases) EXPECT_EQ(Network::addressForLog(url), expected) << url;
  EXPECT_EQ(Network::schemeOf("HTTPS://x"), "https");
  // A slash before the colon makes this a path, and a scheme cannot begin with a digit.
  EXPECT_EQ(Network::schemeOf("data/a:b"), "");
  EXPECT_EQ(Network::schemeOf("1http://x"), "");
}

}  // namespace
}  // namespace runtime
