// The request-head reader of the loopback listener: what a browser sends reads, and the shapes
// that would let two readers disagree, or that no browser sends, are refused.
#include <gtest/gtest.h>

#include <string>

#include "runtime/net/HttpRequestHead.hpp"

namespace {

using runtime::HttpRequestHead;
using Status = HttpRequestHead::Status;

TEST(HttpRequestHead, ReadsTheRequestLineAndDecodesTheQuery) {
  const std::string bytes =
      "GET /signed-in?code=a%2Fb&state=x+y&flag HTTP/1.1\r\nHost: 127.0.0.1:5000\r\n"
      "User-Agent: test\tbrowser\r\n\r\nleft over";
  HttpRequestHead head;
  ASSERT_EQ(HttpRequestHead::parse(bytes, head), Status::Complete);
  EXPECT_EQ(head.method, "GET");
  EXPECT_EQ(head.target, "/signed-in?code=a%2Fb&state=x+y&flag");
  EXPECT_EQ(head.path, "/signed-in");
  EXPECT_EQ(head.query.get("code"), "a/b");
  EXPECT_EQ(head.query.get("state"), "x y");
  EXPECT_EQ(head.query.get("flag"), "");
  EXPECT_EQ(head.version, "HTTP/1.1");
  EXPECT_EQ(head.length, bytes.size() - std::string("left over").size());
}

TEST(HttpRequestHead, ATargetWithoutQueryHasNoVariables) {
  HttpRequestHead head;
  head.query.append("stale", "1");  // a head read before must not leak into this one
  ASSERT_EQ(HttpRequestHead::parse("POST /favicon.ico HTTP/1.0\r\n\r\n", head), Status::Complete);
  EXPECT_EQ(head.path, "/favicon.ico");
  EXPECT_TRUE(head.query.empty());
}

TEST(HttpRequestHead, RefusesWhatNoBrowserSendsAndWaitsForWhatIsCut) {
  struct Case {
    const char* why;
    std::string bytes;
    Status expected;
  };
  const std::string big(HttpRequestHead::DEFAULT_MAX_BYTES, 'a');
  const Case cases[] = {
      {"nothing yet", "", Status::Incomplete},
      {"no blank line yet", "GET / HTTP/1.1\r\nHost: x\r\n", Status::Incomplete},
      {"blank line only", "\r\n\r\n", Status::Malformed},
      {"lower-case method", "get / HTTP/1.1\r\n\r\n", Status::Malformed},
      {"method too long", "GETGETGETGETGETGET / HTTP/1.1\r\n\r\n", Status::Malformed},
      {"no target", "GET  HTTP/1.1\r\n\r\n", Status::Malformed},
      {"absolute-form target", "GET http://x/ HTTP/1.1\r\n\r\n", Status::Malformed},
      {"fragment", "GET /a#b HTTP/1.1\r\n\r\n", Status::Malformed},
      {"control in target", std::string("GET /a\x01 HTTP/1.1\r\n\r\n"), Status::Malformed},
      {"high byte in target", "GET /\xc3\xa9 HTTP/1.1\r\n\r\n", Status::Malformed},
      {"other version", "GET / HTTP/2.0\r\n\r\n", Status::Malformed},
      {"extra field", "GET / HTTP/1.1 x\r\n\r\n", Status::Malformed},
      {"bad escape in query", "GET /?code=%zz HTTP/1.1\r\n\r\n", Status::Malformed},
      {"bare LF line end", "GET / HTTP/1.1\nHost: x\r\n\r\n", Status::Malformed},
      {"bare CR in header", "GET / HTTP/1.1\r\nHost: x\ry\r\n\r\n", Status::Malformed},
      {"header without colon", "GET / HTTP/1.1\r\nHost x\r\n\r\n", Status::Malformed},
      {"folded header", "GET / HTTP/1.1\r\nA: b\r\n c\r\n\r\n", Status::Malformed},
      {"blank in header name", "GET / HTTP/1.1\r\nA b: c\r\n\r\n", Status::Malformed},
      {"NUL in header", std::string("GET / HTTP/1.1\r\nA: \0\r\n\r\n", 24), Status::Malformed},
      {"too large without end", "GET /" + big, Status::Malformed},
      {"too large with end", "GET /" + big + " HTTP/1.1\r\n\r\n", Status::Malformed},
  };
  for (const Case& c : cases) {
    HttpRequestHead head;
    EXPECT_EQ(HttpRequestHead::parse(c.bytes, head), c.expected) << c.why;
  }
}

TEST(HttpRequestHead, TheLimitCountsTheWholeHead) {
  const std::string head = "GET /abc HTTP/1.1\r\n\r\n";
  HttpRequestHead out;
  EXPECT_EQ(HttpRequestHead::parse(head, out, head.size()), Status::Complete);
  EXPECT_EQ(HttpRequestHead::parse(head, out, head.size() - 1), Status::Malformed);
  EXPECT_EQ(HttpRequestHead::parse(head.substr(0, 10), out, head.size()), Status::Incomplete);
}

}  // namespace
