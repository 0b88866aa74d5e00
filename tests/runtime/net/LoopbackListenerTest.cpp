// The one-answer loopback listener against plain client sockets on this thread: it answers the
// first request and closes, lets spare connections be, ends on two requests, a malformed one or
// its time-out, and takes connections from loopback peers only.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "runtime/core/Clock.hpp"
#include "runtime/core/Trace.hpp"
#include "runtime/net/LoopbackListener.hpp"
#include "support/NetTestSupport.hpp"

namespace {

using runtime::HttpRequestHead;
using runtime::LoopbackListener;
using testing_support::pollUntil;
using Ending = LoopbackListener::Ending;

// Reads give up after two seconds; a missing answer fails the check, it never hangs.
struct Client : testing_support::LoopbackClient {
  explicit Client(std::uint16_t port) : LoopbackClient(port, 2) {}
  void send(const std::string& bytes) const { ASSERT_TRUE(LoopbackClient::send(bytes)); }
};

class LoopbackListenerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = runtime::setProgramClock(clock_);
    std::string why;
    listener = LoopbackListener::open(60000, why);
    ASSERT_TRUE(listener) << why;
    listener->failurePage = "failed";
    listener->onRequest = [this](const HttpRequestHead& head) {
      heads.push_back(head);
      return LoopbackListener::Response{200, "thanks"};
    };
    listener->onFailure = [this](Ending e, const std::string& text) {
      ending = e;
      failure = text;
    };
  }
  void TearDown() override {
    listener.reset();
    pollUntil([] { return LoopbackListener::answersLeaving() == 0; }, 1000);
    runtime::setProgramClock(previous_);
  }
  bool ended() const { return !heads.empty() || ending.has_value(); }
  // A few network steps (the listener reads what is there in each).
  static void steps(int n = 3) {
    for (int i = 0; i < n; ++i) runtime::Network::poll();
  }

  std::shared_ptr<runtime::ManualClock> clock_ = std::make_shared<runtime::ManualClock>(1000);
  std::shared_ptr<runtime::Clock> previous_;
  LoopbackListener::Ptr listener;
  std::vector<HttpRequestHead> heads;
  std::optional<Ending> ending;
  std::string failure;
};

TEST_F(LoopbackListenerTest, AnswersTheFirstRequestAndCloses) {
  Client client(listener->port());
  ASSERT_TRUE(client.connected);
  client.send("GET /signed-in?code=c1 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
  EXPECT_TRUE(heads.empty());  // nothing before a network step
  ASSERT_TRUE(pollUntil([&] { return ended(); }));
  ASSERT_EQ(heads.size(), 1u);
  EXPECT_EQ(heads[0].path, "/signed-in");
  EXPECT_EQ(heads[0].query.get("code"), "c1");
  const std::string reply = client.reply();
  EXPECT_EQ(reply.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << reply;
  EXPECT_NE(reply.find("Content-Type: text/html; charset=utf-8\r\n"), std::string::npos);
  EXPECT_NE(reply.find("Cache-Control: no-store\r\n"), std::string::npos);
  EXPECT_NE(reply.find("\r\n\r\nthanks"), std::string::npos);
  EXPECT_FALSE(listener->listening());
  EXPECT_FALSE(ending);
  // One answer only: the port is closed now.
  Client late(listener->port());
  EXPECT_FALSE(late.connected);
}

TEST_F(LoopbackListenerTest, ARequestSentWholeBeforeThePeersEndIsStillAnswered) {
  Client client(listener->port());
  client.send("GET /a HTTP/1.1\r\n\r\n");
  ::shutdown(client.fd, SHUT_WR);
  ASSERT_TRUE(pollUntil([&] { return ended(); }));
  ASSERT_EQ(heads.size(), 1u);
  EXPECT_NE(client.reply().find("thanks"), std::string::npos);
}

TEST_F(LoopbackListenerTest, SpareAndSlowConnectionsDoNotEndIt) {
  Client spare(listener->port());
  Client slow(listener->port());
  slow.send("GET /signed-in?co");
  steps();
  Client gone(listener->port());
  ::close(gone.fd);
  gone.fd = ::socket(AF_INET, SOCK_STREAM, 0);  // the destructor closes something harmless
  steps();
  EXPECT_FALSE(ended());
  // Idle past its own limit, the spare connection is dropped; the listener goes on.
  clock_->advance(LoopbackListener::CONNECTION_TIMEOUT_MS + 1);
  steps();
  EXPECT_EQ(spare.reply(), "");
  EXPECT_FALSE(ended());
  EXPECT_TRUE(listener->listening());
  Client browser(listener->port());
  browser.send("GET /x HTTP/1.1\r\n\r\n");
  ASSERT_TRUE(pollUntil([&] { return ended(); }));
  EXPECT_EQ(heads.size(), 1u);
}

struct EndingCase {
  const char* why;
  std::vector<std::string> requests;
  std::optional<double> advanceMs;
  Ending expected;
};
void PrintTo(const EndingCase& c, std::ostream* os) { *os << c.why; }

std::vector<EndingCase> endingCases() {
  const std::string big(LoopbackListener::MAX_REQUEST_BYTES + 10, 'a');
  return {
      {"TwoRequests",
       {"GET /a HTTP/1.1\r\n\r\n", "GET /b HTTP/1.1\r\n\r\n"},
       {},
       Ending::SeveralRequests},
      {"Malformed", {"GET / HTTP/9\r\n\r\n"}, {}, Ending::Malformed},
      {"Oversized", {"GET /" + big}, {}, Ending::Malformed},
      {"Silence", {}, 60001, Ending::TimedOut},
  };
}

class LoopbackListenerEnding : public LoopbackListenerTest,
                               public ::testing::WithParamInterface<EndingCase> {};

TEST_P(LoopbackListenerEnding, EndsWithoutAnAnswerOnTwoRequestsAMalformedOneOrTheTimeOut) {
  const EndingCase& c = GetParam();
  std::vector<std::unique_ptr<Client>> clients;
  for (const auto& request : c.requests) {
    clients.push_back(std::make_unique<Client>(listener->port()));
    clients.back()->send(request);
  }
  if (c.advanceMs) clock_->advance(*c.advanceMs);
  ASSERT_TRUE(pollUntil([&] { return ended(); }));
  EXPECT_TRUE(heads.empty());
  EXPECT_EQ(ending, c.expected) << failure;
  EXPECT_FALSE(listener->listening());
  for (const auto& client : clients) {
    const std::string reply = client->reply();
    EXPECT_EQ(reply.rfind("HTTP/1.1 400 Bad Request\r\n", 0), 0u) << reply;
    EXPECT_NE(reply.find("\r\n\r\nfailed"), std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(Endings, LoopbackListenerEnding, ::testing::ValuesIn(endingCases()),
                         [](const ::testing::TestParamInfo<EndingCase>& p) {
                           return std::string(p.param.why);
                         });

TEST_F(LoopbackListenerTest, TheTimeOutSaysHowLongItWaited) {
  clock_->advance(60001);
  steps(1);
  EXPECT_EQ(ending, Ending::TimedOut);
  EXPECT_EQ(failure, "no answer came within 60 s");
}

TEST_F(LoopbackListenerTest, TheOwnerMayDropTheListenerFromItsReports) {
  listener->onRequest = [this](const HttpRequestHead&) {
    listener.reset();
    return LoopbackListener::Response{200, "bye"};
  };
  Client client(listener->port());
  client.send("GET / HTTP/1.1\r\n\r\n");
  ASSERT_TRUE(pollUntil([&] { return !listener; }));
  EXPECT_NE(client.reply().find("bye"), std::string::npos);
  EXPECT_EQ(LoopbackListener::openCount(), 0u);
}

TEST(LoopbackPeer, OnlyLoopbackAddressesPass) {
  struct Case {
    const char* address;
    bool loopback;
  };
  const Case cases[] = {
      {"127.0.0.1", true},
      {"127.200.3.4", true},
      {"10.0.0.1", false},
      {"0.0.0.0", false},
      {"128.0.0.1", false},
      {"::1", true},
      {"::ffff:127.0.0.1", true},
      {"::ffff:10.0.0.1", false},
      {"::", false},
      {"fe80::1", false},
      {"::2", false},
  };
  for (const Case& c : cases) {
    sockaddr_storage storage{};
    socklen_t length = 0;
    auto* v4 = reinterpret_cast<sockaddr_in*>(&storage);
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&storage);
    if (inet_pton(AF_INET, c.address, &v4->sin_addr) == 1) {
      v4->sin_family = AF_INET;
      length = sizeof(sockaddr_in);
    } else {
      ASSERT_EQ(inet_pton(AF_INET6, c.address, &v6->sin6_addr), 1) << c.address;
      v6->sin6_family = AF_INET6;
      length = sizeof(sockaddr_in6);
    }
    const auto* address = reinterpret_cast<const sockaddr*>(&storage);
    EXPECT_EQ(LoopbackListener::isLoopbackPeer(address, length), c.loopback) << c.address;
    // A length too short for the family is no address at all.
    EXPECT_FALSE(LoopbackListener::isLoopbackPeer(address, length - 1)) << c.address;
  }
  sockaddr local{};
  local.sa_family = AF_UNIX;
  EXPECT_FALSE(LoopbackListener::isLoopbackPeer(&local, sizeof local));
  EXPECT_FALSE(LoopbackListener::isLoopbackPeer(nullptr, 0));
}

}  // namespace
