// One request with variables or a body; the reply's text to the callback, failures to nobody.
#include <gtest/gtest.h>

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "plox/system/connect/POSTConnector.hpp"
#include "runtime/net/Network.hpp"
#include "support/Fixture.hpp"
#include "support/LoopbackServer.hpp"
#include "support/NetTestSupport.hpp"

namespace {

using plox::POSTConnector;

// The request belongs to the handler call, so the parts to compare are copied out.
struct Seen {
  std::string method, target, body, contentType;
};

// The server's handlers run on its own threads while the test reads on another, so seen is only
// touched under the mutex.
class POSTConnectorTest : public testsupport::FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    // 1e9 ms is more than eleven days, so no time limit ends a request during a test.
    runtime::Network::setTotalTimeoutMs(1e9);
    // The request is recorded before the reply is chosen, so one that ends in a 500 is counted in
    // seen as well.
    auto record = [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard<std::mutex> lock(mutex);
      seen.push_back({req.method, req.target, req.body, req.get_header_value("Content-Type")});
      if (req.path == "/fail") {
        res.status = 500;
        res.set_content("server trouble", "text/plain");
      } else {
        res.set_content("reply to " + req.method, "text/plain");
      }
    };
    server.http.Post(R"(/.*)", record);
    server.http.Put(R"(/.*)", record);
    server.http.Get(R"(/.*)", record);
    ASSERT_TRUE(server.start());
  }
  void TearDown() override {
    // The server stops first, because its handlers still write to this fixture's members.
    server.stop();
    FrameworkTest::TearDown();
    runtime::Network::reset();
  }

  // Returns a copy made under the lock, so the caller can compare it while the server goes on
  // running.
  std::vector<Seen> requests() {
    std::lock_guard<std::mutex> lock(mutex);
    return seen;
  }

  testing_support::LoopbackServer server;
  std::mutex mutex;
  std::vector<Seen> seen;
};

// The pairs are appended in the order given, and the expected strings rely on it: name comes
// before score.
runtime::URLVariables vars(std::initializer_list<std::pair<const char*, const char*>> pairs) {
  runtime::URLVariables v;
  for (const auto& [k, val] : pairs) v.append(k, val);
  return v;
}

TEST_F(POSTConnectorTest, SendsVariablesOrABodyAndHandsOnTheReply) {
  struct Case {
    std::optional<runtime::URLVariables> variables;
    std::string method;
    std::optional<std::string> body;
    std::string target, sentBody;
  };
  // Variables alone become the body, with the space sent as %20. A body alone is sent as it is.
  // With both, the variables move into the query and the body keeps "payload".
  const std::vector<Case> cases = {
      {vars({{"name", "Ann Lee"}, {"score", "12"}}), "POST", std::nullopt, "/api",
       "name=Ann%20Lee&score=12"},
      {std::nullopt, "POST", std::string("{\"raw\":1}"), "/api?", "{\"raw\":1}"},
      {vars({{"id", "7"}}), "PUT", std::string("payload"), "/api?id=7", "payload"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target + " " + c.method);
    {
      // The inner block frees the lock before the request starts; held any longer, it would block
      // the handler and requests().
      std::lock_guard<std::mutex> lock(mutex);
      seen.clear();
    }
    std::optional<std::string> reply;
    // The callback writes to reply, a local of this round, so the round has to wait for the answer
    // before it ends.
    POSTConnector::create(
        server.url("/api"), c.variables, [&](const std::string& text) { reply = text; }, c.method,
        c.body);
    EXPECT_FALSE(reply);  // never inside the call
    ASSERT_TRUE(testing_support::pollUntil([&] { return reply.has_value(); }));
    EXPECT_EQ(*reply, "reply to " + c.method);
    ASSERT_EQ(requests().size(), 1u);
    EXPECT_EQ(requests()[0].method, c.method);
    EXPECT_EQ(requests()[0].target, c.target);
    EXPECT_EQ(requests()[0].body, c.sentBody);
  }
  EXPECT_EQ(POSTConnector::active(), 0u);
}

TEST_F(POSTConnectorTest, ABodyWithoutVariablesGoesToTheAddressAndAQuestionMark) {
  auto connector =
      POSTConnector::create(server.url("/api"), std::nullopt, nullptr, "POST", std::string("x"));
  // Only the request's address gets the question mark; uri stays as it was passed in.
  EXPECT_EQ(connector->request.url, server.url("/api") + "?");
  EXPECT_EQ(connector->uri, server.url("/api"));
  // The callback is null here, so the end of the request shows only in active(). It reaches 0
  // although the test still holds the connector.
  ASSERT_TRUE(testing_support::pollUntil([&] { return POSTConnector::active() == 0; }));
  ASSERT_EQ(requests().size(), 1u);
  EXPECT_EQ(requests()[0].body, "x");
}

TEST_F(POSTConnectorTest, AFailedRequestCallsNothing) {
  int replies = 0;
  POSTConnector::create(server.url("/fail"), vars({{"a", "1"}}),
                        [&](const std::string&) { ++replies; });
  POSTConnector::create("http://127.0.0.1:1/closed", std::nullopt,
                        [&](const std::string&) { ++replies; });
  // A failure calls nobody, so an empty active list is the only sign that both requests are over.
  ASSERT_TRUE(testing_support::pollUntil([&] { return POSTConnector::active() == 0; }));
  EXPECT_EQ(replies, 0);
  // The 500 reached the server and was recorded; the other request failed before any server saw
  // it.
  EXPECT_EQ(requests().size(), 1u);
}

}  // namespace
