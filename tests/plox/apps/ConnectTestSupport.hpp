#pragma once
// Stepping the online client's tests: network steps and frame-loop ticks, bounded in time.
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "plox/apps/Connect.hpp"
#include "plox/system/Motor.hpp"
#include "runtime/io/JSON.hpp"
#include "runtime/net/Network.hpp"
#include "runtime/online/BackendClient.hpp"
#include "support/Fixture.hpp"
#include "support/LoopbackServer.hpp"
#include "support/NetTestSupport.hpp"

namespace connect_test {

// Network steps and frame-loop ticks until the condition holds (bounded).
inline bool run(const std::function<bool()>& done, int limitMs = 5000) {
  return testing_support::pollUntil(
      [&] {
        plox::Motor::tick();
        return done();
      },
      limitMs);
}

// Until nothing is under way; then a few ticks more for joins, and what they sent.
inline void settle() {
  auto idle = [] {
    return runtime::BackendClient::active() == 0 && runtime::Network::activeLoads() == 0;
  };
  run(idle);
  for (int i = 0; i < 3; ++i) plox::Motor::tick();
  run(idle);
}

// A loopback backend, social network and old web interface that answer what each test set:
// by path, and range loads by "range <table> <index> <path as JSON>"; anything else answers
// "{}". Signed in as "me1" with the game id "g".
class ScriptedBackendTest : public testsupport::FrameworkTest {
 protected:
  struct Seen {
    std::string method, path, body, query;
  };

  void SetUp() override {
    FrameworkTest::SetUp();
    auto serve = [this](const httplib::Request& req, httplib::Response& res) {
      std::string key = req.path;
      if (req.path == "/api/objects/loadRange") {
        const runtime::Value body = runtime::JSON::parse(req.body);
        key = "range " + body["table"].asString() + " " + body["index"].asString() + " " +
              runtime::JSON::stringify(body["path"]).value_or("?");
      }
      std::string reply;
      {
        std::lock_guard<std::mutex> lock(mutex);
        std::string query;
        for (const auto& [name, value] : req.params) query += name + "=" + value + ";";
        seen.push_back({req.method, req.path, req.body, query});
        auto it = replies.find(key);
        reply = it == replies.end() ? "{}" : it->second;
      }
      res.set_content(reply,
                      key.find("fql") != std::string::npos ? "text/xml" : "application/json");
    };
    prepare();
    server.http.Post(R"(/.*)", serve);
    server.http.Get(R"(/.*)", serve);
    ASSERT_TRUE(server.start());
    plox::Connect::backend_url = server.url("/api");
    plox::Connect::graph_url = server.url("/graph/");
    plox::Connect::rest_url = server.url("/rest/");
    reply("/api/connect", R"({"token":"sess","userId":"me1"})");
    reply("/api/vault/refresh", R"({"coins":0,"items":[]})");
    beforeSignIn();
    int ready = 0;
    plox::Connect::connectBackend("game", [&](const runtime::Value&) { ++ready; });
    ASSERT_TRUE(run([&] { return ready == 1; }));
    plox::Connect::USER_INFO = runtime::Value::record({{"userId", "me1"}});
    plox::Connect::user_id = "me1";
    plox::Connect::gameId = "g";
  }
  void TearDown() override {
    server.stop();
    FrameworkTest::TearDown();
    runtime::Network::reset();
  }
  // Routes of the test's own, before the catch-all ones.
  virtual void prepare() {}
  // Settings, once the server listens.
  virtual void beforeSignIn() {}

  void reply(const std::string& key, const std::string& text) {
    std::lock_guard<std::mutex> lock(mutex);
    replies[key] = text;
  }
  std::vector<Seen> requests(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex);
    std::vector<Seen> out;
    for (const auto& s : seen)
      if (s.path == path) out.push_back(s);
    return out;
  }

  testing_support::LoopbackServer server;
  std::mutex mutex;
  std::vector<Seen> seen;
  std::map<std::string, std::string> replies;
};

}  // namespace connect_test
