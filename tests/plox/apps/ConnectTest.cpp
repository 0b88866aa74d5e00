// The online client against a loopback backend, social network and gateway: sign-in, its
// failures, settings, the record store's stamps and requests, and the user records.
#include <gtest/gtest.h>

#include <atomic>
#include <ctime>
#include <mutex>
#include <string>
#include <vector>

#include "plox/apps/Connect.hpp"
#include "plox/system/Callback.hpp"
#include "plox/system/Data.hpp"
#include "plox/system/Services.hpp"
#include "runtime/core/Node.hpp"
#include "runtime/core/Trace.hpp"
#include "runtime/io/Browser.hpp"
#include "runtime/io/JSON.hpp"
#include "runtime/net/Network.hpp"
#include "runtime/online/AMF.hpp"
#include "runtime/online/BackendClient.hpp"
#include "runtime/online/RemotingConnection.hpp"
#include "runtime/services/LaunchParameters.hpp"
#include "support/Fixture.hpp"
#include "support/LoopbackServer.hpp"
#include "support/NetTestSupport.hpp"

namespace {

using plox::Connect;
using runtime::Value;

// Runs Connect against one in-process HTTP server whose handlers play the backend, the social
// graph and the gateway. SetUp registers the handlers, starts the server and points Connect's
// addresses at it; a test then makes a call, polls until a callback or a counter shows the end,
// and checks Connect's state, the captured trace and the recorded requests. Handlers append to
// seen under the mutex and tests read a copy through requests(). Record calls send nothing before
// a successful sign-in, so the save and load tests begin with signIn().
struct Seen {
  // The three handlers share this record and leave what they don't fill empty. For the gateway,
  // body holds the decoded call target and not the raw bytes.
  std::string path, body, authorization, query;
};

class ConnectTest : public testsupport::FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    runtime::LaunchParameters::reset();
    auto backend = [this](const httplib::Request& req, httplib::Response& res) {
      {
        std::lock_guard<std::mutex> lock(mutex);
        seen.push_back({req.path, req.body, req.get_header_value("Authorization"), ""});
      }
      const Value body = runtime::JSON::parse(req.body);
      std::string reply;
      const std::string mode = signInReply;
      if (req.path == "/api/connect" || req.path == "/api/authenticate") {
        const bool good =
            body["gameId"].asString() == "good-game" &&
            (req.path == "/api/connect" || body["accessToken"].asString() == "good-token");
        if (!good) {
          res.status = 401;
          res.set_content(R"({"error":{"code":"bad_credentials","message":"no"}})",
                          "application/json");
          return;
        }
        reply =
            mode.empty() ? std::string(R"({"token":"sess-SECRET","userId":"server-user"})") : mode;
      } else if (req.get_header_value("Authorization") != "Bearer sess-SECRET") {
        res.status = 403;
        return;
      } else if (req.path == "/api/vault/refresh") {
        reply = R"({"coins":7,"items":[{"itemKey":"bomb"}]})";
      } else if (req.path == "/api/objects/create") {
        Value object = body["record"];
        object.set("key", "k1");
        object.set("table", "Sneaky");
        reply = R"({"object":)" + runtime::JSON::stringify(object).value_or("") + "}";
      } else if (req.path == "/api/objects/loadRange") {
        reply = R"({"objects":[{"key":"a","score":3},{"key":"b","score":1}]})";
      } else {
        reply = "{}";
      }
      res.set_content(reply, "application/json");
    };
    server.http.Post(R"(/api/.*)", backend);
    server.http.Get(R"(/graph/.*)", [this](const httplib::Request& req, httplib::Response& res) {
      {
        std::lock_guard<std::mutex> lock(mutex);
        seen.push_back({req.path, "", "", req.get_param_value("access_token")});
      }
      res.set_content(R"({"id":"1234","name":"Ann"})", "application/json");
    });
    server.http.Post(
        "/amfphp/gateway.php", [this](const httplib::Request& req, httplib::Response& res) {
          std::string target;
          auto messages = runtime::AMF::decodeEnvelope(
              std::span(reinterpret_cast<const std::uint8_t*>(req.body.data()), req.body.size()));
          if (messages && messages->size() == 1) target = messages->front().target;
          {
            std::lock_guard<std::mutex> lock(mutex);
            seen.push_back({req.path, target, "", ""});
          }
          const auto reply =
              *runtime::AMF::encodeEnvelope({{"/1/onResult", "", Value::list({1700000000})}});
          res.set_content(std::string(reply.begin(), reply.end()), "application/x-amf");
        });
    ASSERT_TRUE(server.start());
    Connect::backend_url = server.url("/api");
    Connect::graph_url = server.url("/graph/");
  }
  void TearDown() override {
    server.stop();
    FrameworkTest::TearDown();
    runtime::LaunchParameters::reset();
    runtime::Network::reset();
  }

  // Returns a copy, so callers can walk or index it without holding the lock while handlers go on
  // appending.
  std::vector<Seen> requests() {
    std::lock_guard<std::mutex> lock(mutex);
    return seen;
  }
  std::size_t countPath(const std::string& path) {
    std::size_t n = 0;
    for (const auto& r : requests()) n += r.path == path;
    return n;
  }
  // Polls until nothing is under way any more (bounded).
  void settle() {
    // Both counters must reach zero, because a ready callback can come while a follow-up such as
    // the vault refresh is still running. The result is dropped, so a timeout shows only in the
    // checks that follow.
    testing_support::pollUntil([] {
      return runtime::BackendClient::active() == 0 && runtime::Network::activeLoads() == 0;
    });
  }
  // Waits for the follow-up requests as well as for the callback, so that requests().back() is
  // later the test's own request and not the vault refresh.
  void signIn() {
    int ready = 0;
    Connect::connectBackend("good-game", [&](const Value&) { ++ready; });
    ASSERT_TRUE(testing_support::pollUntil([&] { return ready == 1; }));
    settle();
  }

  testing_support::LoopbackServer server;
  // Guards seen, which handlers write while the test runs.
  std::mutex mutex;
  std::vector<Seen> seen;
  // Empty means the normal successful answer; anything else is sent as the reply to a good
  // sign-in.
  std::string signInReply;
};

TEST_F(ConnectTest, SignInWithTheGameIdConnectsRefreshesTheVaultAndKeepsTheTokenOutOfTheTrace) {
  // Capturing starts before the sign-in, so the check for the token covers its whole course.
  runtime::TraceCapture trace;
  int updates = 0;
  Connect::onUpdateCoins = [&] { ++updates; };
  int ready = 0;
  Connect::connectBackend("good-game", [&](const Value& v) {
    ++ready;
    EXPECT_TRUE(v.isUndefined());
  });
  EXPECT_EQ(ready, 0);  // answers come from the network step
  ASSERT_TRUE(testing_support::pollUntil([&] { return ready == 1; }));
  settle();
  ASSERT_TRUE(Connect::client());
  // The client reports the user id from the reply, not the "ORVANDI" it sent.
  EXPECT_EQ(Connect::client()->userId(), "server-user");
  EXPECT_EQ(Connect::coins(), 7);
  EXPECT_EQ(plox::Data::get("coins"), 7);
  // The refresh brings 7 coins, which reach both Connect and Data, and the update hook runs once
  // for it.
  EXPECT_EQ(updates, 1);
  EXPECT_EQ(Connect::userVault()[0]["itemKey"].asString(), "bomb");
  const auto r = requests();
  ASSERT_GE(r.size(), 2u);
  // Indexes 0 and 1 rely on the order: the refresh needs the token, so it can only follow the
  // sign-in.
  const Value sent = runtime::JSON::parse(r[0].body);
  EXPECT_EQ(sent["gameId"].asString(), "good-game");
  EXPECT_EQ(sent["connectionId"].asString(), "public");
  // The test sets no user id, so the default one is sent.
  EXPECT_EQ(sent["userId"].asString(), "ORVANDI");
  EXPECT_EQ(r[1].path, "/api/vault/refresh");
  EXPECT_EQ(r[1].authorization, "Bearer sess-SECRET");
  EXPECT_FALSE(trace.contains("SECRET"));
  // The vault is known now: asking again with a callback answers at once.
  int items = -1;
  Connect::getUserVault([&](const Value& v) { items = static_cast<int>(v.length()); });
  EXPECT_EQ(items, 1);
  EXPECT_EQ(countPath("/api/vault/refresh"), 1u);
}

TEST_F(ConnectTest, FailedSignInsAreTracedAndNeverAnswered) {
  struct Case {
    const char* name;
    std::string gameId;
    std::string reply;  // the sign-in's answer when the game id is good
    bool serverDown;
    const char* traced;
  };
  const std::string huge = R"({"token":"sess-SECRET","userId":")" +
                           std::string(runtime::BackendClient::MAX_REPLY_BYTES, 'u') + "\"}";
  const std::vector<Case> cases = {
      {"wrong credentials", "bad-game", "", false, "http_401"},
      {"not JSON", "good-game", "<html>oops", false,
       "malformed_reply: the reply is not JSON: malformed JSON at byte 1"},
      {"a list", "good-game", "[1,2]", false, "malformed_reply: the reply is not a JSON object"},
      // Loose replies say what is wrong with them.
      {"a key twice", "good-game", R"({"token":"sess-1","userId":"u","token":"sess-2"})", false,
       "malformed_reply: the reply is not JSON: duplicate key \"token\""},
      {"a NUL in a key", "good-game", R"({"token":"sess-1","userId":"u","item\u0000":1})", false,
       "malformed_reply: the reply is not JSON: control character in a key"},
      {"a number overflow", "good-game", R"({"token":"sess-1","userId":"u","n":1e999})", false,
       "malformed_reply: the reply is not JSON: number out of range"},
      {"nesting too deep", "good-game",
       R"({"token":"sess-1","userId":"u","n":)" + std::string(600, '[') + std::string(600, ']') +
           "}",
       false, "malformed_reply: the reply is not JSON: nesting deeper than 512"},
      {"wrong types", "good-game", R"({"token":5,"userId":["x"]})", false, "malformed_reply"},
      {"an error answer", "good-game", R"({"error":{"code":"busy","message":"later"}})", false,
       "busy: later"},
      {"too large", "good-game", huge, false, "too large"},
      {"server down", "good-game", "", true, "io_error"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    plox::resetServices();
    Connect::backend_url = server.url("/api");
    signInReply = c.reply;
    if (c.serverDown) {
      testing_support::LoopbackServer down;
      ASSERT_TRUE(down.start());
      Connect::backend_url = down.url("/api");
      down.stop();
    }
    runtime::TraceCapture trace;
    int ready = 0;
    Connect::connectBackend(c.gameId, [&](const Value&) { ++ready; });
    ASSERT_TRUE(testing_support::pollUntil([] { return runtime::BackendClient::active() == 0; }));
    EXPECT_EQ(ready, 0);
    EXPECT_FALSE(Connect::client());
    EXPECT_TRUE(trace.contains("[Connect::onError()] online service error:"));
    EXPECT_TRUE(trace.contains(c.traced));
    EXPECT_TRUE(trace.contains("ERROR!"));
    EXPECT_FALSE(trace.contains("SECRET"));
    // Nothing that needs the backend does anything now.
    const std::size_t before = requests().size();
    Connect::save(Value::record({{"score", 1}}), "GameScore");
    Connect::load("GameScore", "byUserId", Value::list({"g"}), [](const Value&) {});
    EXPECT_EQ(requests().size(), before);
  }
}

TEST_F(ConnectTest, NoBackendAddressIsAnErrorAndSendsNothing) {
  // An empty address, a scheme other than http or https, and an address with a user name are all
  // refused. The error is traced within the call, so no polling is needed.
  for (const char* address : {"", "ftp://127.0.0.1/api", "http://user@127.0.0.1/api"}) {
    plox::resetServices();
    Connect::backend_url = address;
    runtime::TraceCapture trace;
    Connect::connectBackend("good-game");
    EXPECT_TRUE(trace.contains("not_configured")) << address;
  }
  EXPECT_TRUE(requests().empty());
}

TEST_F(ConnectTest, SettingsComeFromLaunchParametersOnceUnlessTheCodeSetThem) {
  // Clears the address SetUp assigned, so that it does not count as one set by code.
  plox::resetServices();
  runtime::LaunchParameters::set(Connect::Setting::BACKEND_URL, server.url("/api"));
  runtime::LaunchParameters::set(Connect::Setting::BACKEND_ID, "good-game");
  runtime::LaunchParameters::set(Connect::Setting::APP_NAME, "from launch");
  runtime::LaunchParameters::set(Connect::Setting::GATEWAY, "");
  // Assigned before the settings are first read, so it wins over "from launch".
  Connect::appNAME = "from code";
  int ready = 0;
  // With an empty game id the call falls back on the launch parameter. The backend accepts only
  // "good-game", so reaching ready shows that the parameter was used.
  Connect::connectBackend("", [&](const Value&) { ++ready; });
  ASSERT_TRUE(testing_support::pollUntil([&] { return ready == 1; }));
  EXPECT_EQ(Connect::backend_id, "good-game");
  EXPECT_EQ(Connect::appNAME, "from code");
  // Read once: a later change of the parameters does not move the settings.
  runtime::LaunchParameters::set(Connect::Setting::BACKEND_ID, "other");
  Connect::readSettings();
  EXPECT_EQ(Connect::backend_id, "good-game");
}

TEST_F(ConnectTest, SaveStampsGameUserAndTime) {
  signIn();
  // A fixed clock lets the timestamp be compared exactly.
  Connect::epochClock = [] { return 1.5e12; };
  struct Case {
    std::string gameIdSetting;
    Value record;
    Value userInfo;
    std::string gameId, userId;
  };
  // The first case has neither a game id nor a user, so both fallbacks apply. In the second the
  // record's own userId "own" wins over "me" from USER_INFO; in the third the record has none and
  // takes "me".
  const std::vector<Case> cases = {
      {"", Value::record({{"score", 1}}), Value::node(), "duzizevuderod", "anon"},
      {"mine", Value::record({{"userId", "own"}}), Value::record({{"userId", "me"}}), "mine",
       "own"},
      {"mine", Value::record({{"score", 2}}), Value::record({{"userId", "me"}}), "mine", "me"},
  };
  for (const auto& c : cases) {
    Connect::gameId = c.gameIdSetting;
    Connect::USER_INFO = c.userInfo;
    Value created;
    Connect::save(c.record, "GameScore", [&](const Value& object) { created = object; });
    // created is undefined until the callback hands over the object, so being a node marks the end
    // of the save.
    ASSERT_TRUE(testing_support::pollUntil([&] { return created.isNode(); }));
    const Value sent = runtime::JSON::parse(requests().back().body);
    EXPECT_EQ(sent["table"].asString(), "GameScore");
    EXPECT_EQ(sent["record"]["gameId"].asString(), c.gameId);
    EXPECT_EQ(sent["record"]["userId"].asString(), c.userId);
    EXPECT_EQ(sent["record"]["timestamp"].asNumber(), 1.5e12);
    EXPECT_EQ(created["key"].asString(), "k1");
    EXPECT_EQ(created["table"].asString(), "GameScore");  // the table asked for, not the reply's
  }
}

TEST_F(ConnectTest, LoadAndEraseSendTheirRangesAndDistinctKeys) {
  signIn();
  Value list;
  Connect::load(
      "GameScore", "byUserId", Value::list({"g", "u"}), [&](const Value& v) { list = v; }, Value(),
      Value(), 5);
  ASSERT_TRUE(testing_support::pollUntil([&] { return list.isNode(); }));
  ASSERT_EQ(list.length(), 2u);
  // The table asked for is put on each loaded object, which lets erase work later from the records
  // alone.
  EXPECT_EQ(list[0]["table"].asString(), "GameScore");
  const Value sent = runtime::JSON::parse(requests().back().body);
  // Compared as text, which also fixes the order of the fields. The two Value() arguments become
  // null for start and end, and the 5 becomes the limit.
  EXPECT_EQ(runtime::JSON::stringify(sent).value_or(""),
            R"({"table":"GameScore","index":"byUserId","path":["g","u"],"start":null,)"
            R"("end":null,"limit":5})");

  const std::size_t before = requests().size();
  // An empty list sends nothing; settling first gives a stray request time to show up.
  Connect::erase(Value::list({}));
  settle();
  EXPECT_EQ(requests().size(), before);

  // Record "a" is listed twice but its key must be sent once. With true as second argument, the
  // comments on each distinct key go too, so this makes three requests: one delete and two range
  // deletes.
  Value twice = Value::list({list[0], list[1], list[0]});
  int erased = 0;
  Connect::erase(twice, true, [&](const Value&) { ++erased; });
  ASSERT_TRUE(testing_support::pollUntil([&] { return erased == 1; }));
  // The callback may come before the last of the three requests is done.
  settle();
  std::vector<std::string> bodies;
  for (const auto& r : requests()) {
    if (r.path == "/api/objects/delete" || r.path == "/api/objects/deleteRange")
      bodies.push_back(r.path + " " + r.body);
  }
  // The requests may arrive in any order. Sorting puts the plain delete first, because the space
  // after "delete" sorts before the "R" of "deleteRange".
  std::sort(bodies.begin(), bodies.end());
  EXPECT_EQ(bodies, (std::vector<std::string>{
                        R"(/api/objects/delete {"table":"GameScore","keys":["a","b"]})",
                        R"(/api/objects/deleteRange {"table":"Comment","index":"byTargetId",)"
                        R"("path":["a"],"start":null,"end":null})",
                        R"(/api/objects/deleteRange {"table":"Comment","index":"byTargetId",)"
                        R"("path":["b"],"start":null,"end":null})"}));
}

TEST_F(ConnectTest, SocialSignInTakesTheServersUserAndTheMeReplyOnce) {
  // The call below passes an empty game id and token, so both are taken from these variables.
  plox::Data::vars[Connect::PARAM_ACCESS_TOKEN] = "good-token";
  plox::Data::vars[Connect::PARAM_GAME_ID] = "good-game";
  // This id must give way to the one the backend returns for the token.
  Connect::user_id = "claimed-by-client";
  runtime::TraceCapture trace;
  int ready = 0;
  Connect::facebook("", "", [&](const Value&) { ++ready; });
  ASSERT_TRUE(testing_support::pollUntil([&] { return ready == 1; }));
  settle();
  EXPECT_EQ(Connect::user_id, "server-user");
  // The graph's "name" becomes the title, and its id 1234 builds the picture addresses under
  // graph_url.
  EXPECT_EQ(Connect::USER_INFO["title"].asString(), "Ann");
  EXPECT_EQ(Connect::USER_INFO["thumbnail"].asString(),
            "http://127.0.0.1:" + std::to_string(server.port()) + "/graph/1234/picture");
  EXPECT_EQ(Connect::USER_INFO["picture"].asString(),
            Connect::USER_INFO["thumbnail"].asString() + "?type=large");
  EXPECT_EQ(countPath("/graph/me/"), 1u);
  EXPECT_EQ(requests().front().path, "/api/authenticate");
  for (const auto& r : requests())
    if (r.path == "/graph/me/") {
      // The graph gets the token in its query, which is why the trace is searched for it further
      // down.
      EXPECT_EQ(r.query, "good-token");
    }
  EXPECT_FALSE(trace.contains("good-token"));
  // The same graph address again is answered at once from the first reply.
  Value again;
  Connect::graph("me", [&](const Value& v) { again = v; });
  EXPECT_EQ(again["name"].asString(), "Ann");
  EXPECT_EQ(countPath("/graph/me/"), 1u);
}

TEST_F(ConnectTest, SocialSignInWithoutATokenOrWithABadOneIsAnError) {
  runtime::TraceCapture trace;
  auto browser = std::make_shared<runtime::RecordingBrowserOpener>();
  auto previous = runtime::Browser::setOpener(browser);
  int ready = 0;
  // Without a token the sign-in page is needed, and no address of it is set.
  Connect::app_id = "123456789012345";
  Connect::token_url = server.url("/token");
  Connect::facebook("good-game", "", [&](const Value&) { ++ready; });
  runtime::Browser::setOpener(previous);
  EXPECT_TRUE(trace.contains("not_configured: no sign-in page address is set"));
  EXPECT_TRUE(browser->opened.empty());
  EXPECT_TRUE(requests().empty());

  plox::Data::vars[Connect::PARAM_ACCESS_TOKEN] = "stolen-token";
  Connect::facebook("good-game", "", [&](const Value&) { ++ready; });
  ASSERT_TRUE(testing_support::pollUntil([] { return runtime::BackendClient::active() == 0; }));
  EXPECT_TRUE(trace.contains("http_401"));
  EXPECT_EQ(ready, 0);
  EXPECT_FALSE(Connect::client());
  EXPECT_EQ(Connect::user_id, "ORVANDI");
}

TEST_F(ConnectTest, BothSignInsOpenOneGatewayAndAskTheServerTimeOnce) {
  Connect::gateway = server.url("/amfphp/gateway.php");
  plox::Data::vars[Connect::PARAM_ACCESS_TOKEN] = "good-token";
  int ready = 0;
  Connect::connectBackend("good-game", [&](const Value&) { ++ready; });
  // Started without waiting for the first sign-in, so both are under way together and must still
  // share one gateway connection.
  Connect::facebook("good-game", "", [&](const Value&) { ++ready; });
  ASSERT_TRUE(testing_support::pollUntil([&] { return ready == 2; }));
  settle();
  ASSERT_TRUE(Connect::remote());
  EXPECT_EQ(countPath("/amfphp/gateway.php"), 1u);
  for (const auto& r : requests())
    if (r.path == "/amfphp/gateway.php") {
      // For gateway requests, body is the decoded call target.
      EXPECT_EQ(r.body, "Remote.serverTime");
    }
  EXPECT_EQ(Connect::remote()->callsUnderWay(), 0u);
}

TEST_F(ConnectTest, GatewayFailuresGoToTheErrorHandler) {
  struct Case {
    const char* path;
    const char* traced;
  };
  server.http.Post("/gw/garbage", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("<html>not here</html>", "text/html");
  });
  server.http.Post("/gw/other", [](const httplib::Request&, httplib::Response& res) {
    const auto reply = *runtime::AMF::encodeEnvelope({{"/9/onResult", "", Value::list({1})}});
    res.set_content(std::string(reply.begin(), reply.end()), "application/x-amf");
  });
  server.http.Post("/gw/broken",
                   [](const httplib::Request&, httplib::Response& res) { res.status = 500; });
  // A status whose code is forty levels that each name the one below twice by reference: a few
  // hundred bytes that a walk (its text in the error report) would never finish.
  server.http.Post("/gw/amplified", [](const httplib::Request&, httplib::Response& res) {
    std::string reply("\x00\x03\x00\x00\x00\x01\x00\x0B/1/onStatus\x00\x00\xFF\xFF\xFF\xFF", 25);
    // A list of one status object {code: [empty list, then the forty levels]}.
    reply += std::string(
        "\x0A\x00\x00\x00\x01\x11\x0A\x0B\x01\x09"
        "code\x09\x53\x01\x09\x01\x01",
        20);
    for (int k = 1; k <= 40; ++k) {
      const char ref = static_cast<char>((k + 1) << 1);  // the object is 0, the top array 1
      reply += std::string("\x09\x05\x01\x09") + ref + '\x09' + ref;
    }
    reply += '\x01';
    res.set_content(reply, "application/x-amf");
  });
  const std::vector<Case> cases = {
      {"/gw/garbage", "not a remoting envelope"},
      {"/gw/other", "does not answer the call"},
      {"/gw/broken", "transfer error at http://127.0.0.1"},
      {"/gw/amplified", "not a remoting envelope (the value expands past 1048576 units)"},
      {"/gw/garbage?key=hidden", "not an http or https address"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    plox::resetServices();
    Connect::gateway = server.url(c.path);
    runtime::TraceCapture trace;
    Connect::connectRemote();
    ASSERT_TRUE(Connect::remote());
    ASSERT_TRUE(testing_support::pollUntil([] { return Connect::remote()->callsUnderWay() == 0; }));
    EXPECT_TRUE(trace.contains("[Connect::onError()] online service error: gateway"));
    EXPECT_TRUE(trace.contains(c.traced));
    EXPECT_FALSE(trace.contains("hidden"));
  }
}

TEST_F(ConnectTest, DatesUsersAndPaths) {
  std::tm march{};
  // tm_year counts from 1900 and tm_mon from 0, so this is 5 March 2027. Noon keeps the date clear
  // of midnight, and -1 leaves daylight saving to mktime, which reads the fields as local time.
  march.tm_year = 2027 - 1900;
  march.tm_mon = 2;
  march.tm_mday = 5;
  march.tm_hour = 12;
  march.tm_isdst = -1;
  const double ms = static_cast<double>(std::mktime(&march)) * 1000;
  Connect::epochClock = [ms] { return ms; };
  EXPECT_EQ(Connect::currentDate(), "2027-03-05");
  EXPECT_EQ(Connect::currentTime(), ms);

  Connect::graph_url = "https://graph.example/";
  // The record has a title but no name, so "Bo" also fills firstName. The picture addresses come
  // out as http although graph_url is https, and the user is stored in USERS under its id.
  const Value user = Connect::processUser(Value::record({{"title", "Bo"}, {"userId", "77"}}));
  EXPECT_EQ(user["userId"].asString(), "77");
  EXPECT_EQ(user["firstName"].asString(), "Bo");
  EXPECT_EQ(user["thumbnail"].asString(), "http://graph.example/77/picture");
  EXPECT_EQ(Connect::USERS["77"]["title"].asString(), "Bo");
  // The extracted copy keeps the picture address but drops firstName.
  const Value copy = Connect::extractUser(user);
  EXPECT_EQ(copy["picture"].asString(), "http://graph.example/77/picture?type=large");
  EXPECT_FALSE(copy.has("firstName"));

  // An id from a reply stays a value: it cannot reach another path or add to the query.
  EXPECT_EQ(Connect::graphAddress("../x?y=1/friends"),
            "https://graph.example/%2E%2E/x%3Fy%3D1/friends/?access_token=");
}

}  // namespace
