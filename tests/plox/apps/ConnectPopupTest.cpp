// The social sign-in without an access token: the sign-in page opens in a test browser behind
// the runtime's opener, which follows the page's redirect to the loopback listener from a thread
// of its own as a real browser would, while the test steps the ticks. One loopback server plays
// the sign-in page (it checks what it was asked for and redirects with a code, or a refusal), the
// token address (it checks the code, the redirect, the client id and the verifier against the
// challenge), the backend and the graph interface.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/LoopbackServer.hpp"
// after the HTTP library, which renames a resolver constant
#include "plox/apps/Connect.hpp"
#include "plox/apps/multiplayer/Room.hpp"
#include "plox/apps/multiplayer/RoomServer.hpp"
#include "plox/system/Data.hpp"
#include "plox/system/Motor.hpp"
#include "runtime/core/Node.hpp"
#include "runtime/core/Trace.hpp"
#include "runtime/io/Browser.hpp"
#include "runtime/io/JSON.hpp"
#include "runtime/net/LoopbackListener.hpp"
#include "runtime/net/Network.hpp"
#include "runtime/net/URLVariables.hpp"
#include "runtime/online/BackendClient.hpp"
#include "runtime/online/PopupSignIn.hpp"
#include "runtime/services/LaunchParameters.hpp"
#include "support/Fixture.hpp"
#include "support/NetTestSupport.hpp"

namespace {

using plox::Connect;
using runtime::Value;

constexpr const char* APP_ID = "123456789012345";
constexpr const char* CODE = "CODE-1";

// The port and target of an address "http://127.0.0.1:<port><target>".
bool splitLoopback(const std::string& url, int& port, std::string& target) {
  const std::string prefix = "http://127.0.0.1:";
  if (url.rfind(prefix, 0) != 0) return false;
  const std::size_t slash = url.find('/', prefix.size());
  if (slash == std::string::npos) return false;
  port = std::stoi(url.substr(prefix.size(), slash - prefix.size()));
  target = url.substr(slash);
  return true;
}

// A GET sent on a connection of its own; reply() reads the answer (bounded by a 5 s limit).
struct Get {
  Get(int port, const std::string& target) : client(static_cast<std::uint16_t>(port)) {
    sent = client.send("GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                       "\r\nAccept: text/html\r\n\r\n");
  }
  // The answer, or "refused" when the connection could not be made.
  std::string reply() const { return sent ? client.reply() : "refused"; }
  testing_support::LoopbackClient client;
  bool sent = false;
};

// The player's browser: asks the sign-in page, and follows its redirect as told.
class TestBrowser : public runtime::BrowserOpener {
 public:
  enum class Mode {
    Follow,       // once, as a browser does
    FollowTwice,  // the same redirect twice, on two connections at once
    StrayFirst,   // a request for another path first (a page's icon), then the redirect
    Stay,         // the player never finishes the page
  };
  explicit TestBrowser(Mode m) : mode(m) {}
  ~TestBrowser() override { join(); }

  bool open(const std::string& url) override {
    opened.push_back(url);
    if (!thread_.joinable()) thread_ = std::thread([this, url] { run(url); });
    return true;
  }
  void join() {
    if (thread_.joinable()) thread_.join();
  }
  // What it showed, in order (each an HTTP answer, or "refused").
  std::vector<std::string> pages() {
    std::lock_guard<std::mutex> lock(mutex_);
    return pages_;
  }

  const Mode mode;
  std::vector<std::string> opened;
  // Every request it means to make before the first answer is on its way.
  std::atomic<bool> sent{false};
  std::atomic<bool> done{false};

 private:
  void show(const std::string& page) {
    std::lock_guard<std::mutex> lock(mutex_);
    pages_.push_back(page);
  }
  void run(const std::string& url) {
    int port = 0;
    std::string target;
    std::string location;
    if (splitLoopback(url, port, target)) {
      httplib::Client page("127.0.0.1", port);
      page.set_follow_location(false);
      page.set_read_timeout(5, 0);
      if (auto res = page.Get(target.c_str()); res && res->status == 302)
        location = res->get_header_value("Location");
    }
    int back = 0;
    std::string answer;
    if (mode == Mode::Stay || !splitLoopback(location, back, answer)) {
      sent = true;
      done = true;
      return;
    }
    if (mode == Mode::FollowTwice) {
      Get first(back, answer), second(back, answer);
      sent = true;
      show(first.reply());
      show(second.reply());
    } else if (mode == Mode::StrayFirst) {
      Get stray(back, "/favicon.ico");
      sent = true;
      show(stray.reply());
      show(Get(back, answer).reply());
    } else {
      Get redirect(back, answer);
      sent = true;
      show(redirect.reply());
      // A reload of the answer page: the listener is gone.
      show(Get(back, answer).reply());
    }
    done = true;
  }

  std::thread thread_;
  std::mutex mutex_;
  std::vector<std::string> pages_;
};

// How the sign-in page answers; GarbledToken's code makes the token address answer no JSON.
enum class Dialog { Grant, Deny, ForgedState, NoState, WrongCode, GarbledToken };

class ConnectPopupTest : public testsupport::FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    runtime::LaunchParameters::reset();
    server.http.Get("/dialog", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard<std::mutex> lock(mutex);
      for (const auto& [name, value] : req.params) asked[name] = value;
      const std::string state = req.get_param_value("state");
      std::string query;
      switch (dialog) {
        case Dialog::Grant:
          query = std::string("code=") + CODE + "&state=" + state;
          break;
        case Dialog::Deny:
          query = "error=access_denied&error_reason=user_denied&state=" + state;
          break;
        case Dialog::ForgedState:
          query = std::string("code=") + CODE + "&state=" + state.substr(1) + "A";
          break;
        case Dialog::NoState:
          query = std::string("code=") + CODE;
          break;
        case Dialog::WrongCode:
          query = "code=OTHER&state=" + state;
          break;
        case Dialog::GarbledToken:
          query = "code=GARBLED&state=" + state;
          break;
      }
      res.status = 302;
      res.set_header("Location", req.get_param_value("redirect_uri") + "?" + query);
    });
    server.http.Post("/token", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard<std::mutex> lock(mutex);
      const runtime::URLVariables form(req.body);
      tokenForms.push_back(form);
      if (form.get("code") == "GARBLED") {
        res.set_content("<html>not json</html>", "text/html");
        return;
      }
      const bool good =
          form.get("grant_type") == "authorization_code" && form.get("code") == CODE &&
          form.get("redirect_uri") == asked["redirect_uri"] && form.get("client_id") == APP_ID &&
          runtime::PopupSignIn::codeChallenge(form.get("code_verifier").value_or("")) ==
              asked["code_challenge"];
      if (!good) {
        res.status = 400;
        res.set_content(R"({"error":"invalid_grant","error_description":"no"})",
                        "application/json");
        return;
      }
      res.set_content(R"({"access_token":"good-token","token_type":"bearer"})", "application/json");
    });
    server.http.Post(R"(/api/.*)", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard<std::mutex> lock(mutex);
      backendPaths.push_back(req.path);
      const Value body = runtime::JSON::parse(req.body);
      if (req.path == "/api/authenticate") {
        if (body["accessToken"].asString() != "good-token" ||
            body["gameId"].asString() != "good-game") {
          res.status = 401;
          return;
        }
        res.set_content(R"({"token":"sess-SECRET","userId":"server-user"})", "application/json");
      } else if (req.get_header_value("Authorization") != "Bearer sess-SECRET") {
        res.status = 403;
      } else if (req.path == "/api/vault/refresh") {
        res.set_content(R"({"coins":3,"items":[]})", "application/json");
      } else if (req.path == "/api/rooms/createJoin") {
        rooms.issue("key-1", "fbserver-user");
        res.set_content(runtime::JSON::stringify(Value::record({{"roomId", body["roomId"]},
                                                                {"joinKey", "key-1"},
                                                                {"endpoint", rooms.address()}}))
                            .value_or(""),
                        "application/json");
      } else {
        res.status = 404;
      }
    });
    server.http.Get(R"(/graph/.*)", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard<std::mutex> lock(mutex);
      graphTokens.push_back(req.path + " " + req.get_param_value("access_token"));
      res.set_content(R"({"id":"1234","name":"Ann"})", "application/json");
    });
    ASSERT_TRUE(server.start());
    ASSERT_TRUE(rooms.start());
    Connect::backend_url = server.url("/api");
    Connect::graph_url = server.url("/graph/");
    Connect::dialog_url = server.url("/dialog?display=popup");
    Connect::token_url = server.url("/token");
    Connect::developmentServer = rooms.address();
    Connect::app_id = APP_ID;
  }
  void TearDown() override {
    if (browser) browser->join();
    runtime::Browser::setOpener(nullptr);
    rooms.stop();
    server.stop();
    FrameworkTest::TearDown();
    runtime::LaunchParameters::reset();
    runtime::Network::reset();
  }

  // Starts the sign-in with the browser; the ticks start once the browser sent its requests.
  void signIn(TestBrowser::Mode mode) {
    browser = std::make_shared<TestBrowser>(mode);
    runtime::Browser::setOpener(browser);
    Connect::facebook("good-game", "", [this](const Value&) { ++ready; });
    ASSERT_EQ(browser->opened.size(), 1u);
    ASSERT_TRUE(testing_support::pollUntil([&] { return browser->sent.load(); }));
    // The requests sent are on the loopback connections by now; one more moment for the kernel.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // Ticks until the condition holds (bounded), then until nothing is under way.
  bool tickUntil(const std::function<bool()>& done) {
    const bool ok = testing_support::pollUntil([&] {
      plox::Motor::tick();
      return done();
    });
    testing_support::pollUntil([] {
      plox::Motor::tick();
      return runtime::BackendClient::active() == 0 && runtime::Network::activeLoads() == 0;
    });
    return ok;
  }
  bool errorLine(const runtime::TraceCapture& trace, const std::string& what) const {
    return trace.contains("[Connect::onError()] online service error: " + what);
  }
  std::size_t backendCalls(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex);
    return static_cast<std::size_t>(std::count(backendPaths.begin(), backendPaths.end(), path));
  }
  std::size_t tokenRequests() {
    std::lock_guard<std::mutex> lock(mutex);
    return tokenForms.size();
  }
  // Nothing signed in and nothing left listening.
  void expectNothingSignedIn() {
    EXPECT_EQ(ready, 0);
    EXPECT_FALSE(Connect::client());
    EXPECT_FALSE(Connect::hasAccessToken());
    EXPECT_EQ(Connect::user_id, Connect::DEFAULT_USER_ID);
    EXPECT_EQ(backendCalls("/api/authenticate"), 0u);
    EXPECT_EQ(runtime::PopupSignIn::active(), 0u);
    EXPECT_EQ(runtime::LoopbackListener::openCount(), 0u);
  }

  testing_support::LoopbackServer server;
  testing_support::RoomServer rooms;
  std::shared_ptr<TestBrowser> browser;
  std::mutex mutex;
  Dialog dialog = Dialog::Grant;
  std::map<std::string, std::string> asked;
  std::vector<runtime::URLVariables> tokenForms;
  std::vector<std::string> backendPaths;
  std::vector<std::string> graphTokens;
  int ready = 0;
};

TEST_F(ConnectPopupTest, TheSignInPageAnswersTheListenerAndTheSignInGoesOnAsWithAToken) {
  runtime::TraceCapture trace;
  Connect::HAS_LOBBY = true;
  signIn(TestBrowser::Mode::Follow);
  ASSERT_TRUE(tickUntil([&] { return ready == 1; }));
  browser->join();

  // What the page was asked for.
  std::map<std::string, std::string> request;
  {
    std::lock_guard<std::mutex> lock(mutex);
    request = asked;
  }
  EXPECT_EQ(request["display"], "popup");  // the setting's own query stays
  EXPECT_EQ(request["client_id"], APP_ID);
  EXPECT_EQ(request["response_type"], "code");
  EXPECT_EQ(request["scope"], "publish_stream,email,user_photos");
  EXPECT_EQ(request["code_challenge_method"], "S256");
  EXPECT_EQ(request["code_challenge"].size(), 43u);
  EXPECT_EQ(request["state"].size(), 43u);
  int port = 0;
  std::string path;
  ASSERT_TRUE(splitLoopback(request["redirect_uri"], port, path));
  EXPECT_EQ(path, runtime::PopupSignIn::REDIRECT_PATH);

  // The page the player saw, and the reload after it: the listener took one answer only.
  const auto pages = browser->pages();
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0].rfind("HTTP/1.1 200 OK", 0), 0u) << pages[0];
  EXPECT_NE(pages[0].find("go back to the game"), std::string::npos);
  EXPECT_EQ(pages[1], "refused");
  EXPECT_EQ(tokenRequests(), 1u);

  // Signed in as with a token: the server's user, "me", the vault, the lobby.
  EXPECT_TRUE(Connect::client());
  EXPECT_TRUE(Connect::hasAccessToken());
  EXPECT_EQ(Connect::user_id, "server-user");
  EXPECT_EQ(Connect::USER_INFO["title"].asString(), "Ann");
  EXPECT_EQ(Connect::coins(), 3);
  ASSERT_TRUE(Connect::lobby);
  EXPECT_TRUE(Connect::lobby->isConnected);
  EXPECT_TRUE(trace.contains("CONNECTED TO LOBBY"));
  {
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_EQ(graphTokens, (std::vector<std::string>{"/graph/me/ good-token"}));
  }
  EXPECT_EQ(backendCalls("/api/authenticate"), 1u);
  EXPECT_EQ(runtime::PopupSignIn::active(), 0u);
  EXPECT_EQ(runtime::LoopbackListener::openCount(), 0u);

  // The trace names the steps, never a secret of the flow.
  EXPECT_TRUE(trace.contains("PopupSignIn: answer received"));
  std::vector<std::string> secrets = {"good-token", CODE, "sess-SECRET", request["state"],
                                      request["code_challenge"]};
  {
    std::lock_guard<std::mutex> lock(mutex);
    secrets.push_back(tokenForms.front().get("code_verifier").value_or("?"));
  }
  for (const auto& line : trace.lines())
    for (const auto& secret : secrets) EXPECT_EQ(line.find(secret), std::string::npos) << line;
}

TEST_F(ConnectPopupTest, ASecondSignInWhileThePageIsOpenWaitsForTheSameAnswer) {
  runtime::TraceCapture trace;
  signIn(TestBrowser::Mode::Follow);
  Connect::facebook("good-game", "", [this](const Value&) { ++ready; });
  EXPECT_EQ(browser->opened.size(), 1u);
  EXPECT_TRUE(trace.contains("the sign-in page is open already"));
  ASSERT_TRUE(tickUntil([&] { return ready == 2; }));
  EXPECT_EQ(tokenRequests(), 1u);
  EXPECT_EQ(backendCalls("/api/authenticate"), 1u);
  // Signed in, a later call takes the token it holds: no page.
  Connect::facebook("good-game", "", nullptr);
  tickUntil([&] { return backendCalls("/api/authenticate") == 2; });
  EXPECT_EQ(backendCalls("/api/authenticate"), 2u);
  EXPECT_EQ(browser->opened.size(), 1u);
}

struct Failing {
  const char* name;
  Dialog dialog;
  TestBrowser::Mode mode;
  // The error handler's line, the first page's status line, what the page says.
  const char* error;
  const char* status;
  const char* page;
  std::size_t tokenRequests;
};

void PrintTo(const Failing& c, std::ostream* out) { *out << c.name; }

class ConnectPopupFailureTest : public ConnectPopupTest,
                                public ::testing::WithParamInterface<Failing> {};

TEST_P(ConnectPopupFailureTest, EndsWithAReasonAndSignsNothingIn) {
  const Failing& c = GetParam();
  runtime::TraceCapture trace;
  dialog = c.dialog;
  signIn(c.mode);
  ASSERT_TRUE(tickUntil([&] { return errorLine(trace, c.error); })) << c.error;
  ASSERT_TRUE(testing_support::pollUntil([&] { return browser->done.load(); }));
  browser->join();
  const auto pages = browser->pages();
  ASSERT_FALSE(pages.empty());
  EXPECT_EQ(pages[0].rfind(c.status, 0), 0u) << pages[0];
  EXPECT_NE(pages[0].find(c.page), std::string::npos) << pages[0];
  if (c.mode == TestBrowser::Mode::FollowTwice) {
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[1].rfind(c.status, 0), 0u) << pages[1];
  } else {
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[1], "refused");  // the listener closed on the first request
  }
  EXPECT_EQ(tokenRequests(), c.tokenRequests);
  expectNothingSignedIn();
}

INSTANTIATE_TEST_SUITE_P(
    Answers, ConnectPopupFailureTest,
    ::testing::Values(
        Failing{"Denied", Dialog::Deny, TestBrowser::Mode::Follow,
                "access_denied: the sign-in was refused", "HTTP/1.1 200", "cancelled", 0},
        Failing{"WrongState", Dialog::ForgedState, TestBrowser::Mode::Follow,
                "bad_state: the sign-in answer does not belong to this sign-in", "HTTP/1.1 400",
                "did not finish", 0},
        Failing{"NoState", Dialog::NoState, TestBrowser::Mode::Follow,
                "bad_state: the sign-in answer does not belong to this sign-in", "HTTP/1.1 400",
                "did not finish", 0},
        Failing{"SecondRedirect", Dialog::Grant, TestBrowser::Mode::FollowTwice,
                "second_request: more than one request came", "HTTP/1.1 400", "did not finish", 0},
        Failing{"StrayRequest", Dialog::Grant, TestBrowser::Mode::StrayFirst,
                "stray_request: a request for another address came to the sign-in listener",
                "HTTP/1.1 404", "Not found", 0},
        Failing{"CodeRefused", Dialog::WrongCode, TestBrowser::Mode::Follow,
                "token_refused: the token address answered HTTP 400 (invalid_grant)",
                "HTTP/1.1 200", "go back to the game", 1},
        Failing{"TokenReplyNotJson", Dialog::GarbledToken, TestBrowser::Mode::Follow,
                "malformed_reply: the token reply holds no access token", "HTTP/1.1 200",
                "go back to the game", 1}),
    [](const ::testing::TestParamInfo<Failing>& each) { return std::string(each.param.name); });

TEST_F(ConnectPopupTest, NoAnswerWithinTheTimeOutEndsTheSignIn) {
  runtime::TraceCapture trace;
  Connect::signin_timeout = 2;
  signIn(TestBrowser::Mode::Stay);
  for (int i = 0; i < 5; ++i) plox::Motor::tick();
  EXPECT_FALSE(errorLine(trace, "timed_out"));
  EXPECT_EQ(runtime::LoopbackListener::openCount(), 1u);
  clock_->advance(2001);
  ASSERT_TRUE(tickUntil([&] { return errorLine(trace, "timed_out: no answer came within 2 s"); }));
  EXPECT_EQ(tokenRequests(), 0u);
  expectNothingSignedIn();
}

TEST_F(ConnectPopupTest, SettingsComeFromLaunchParametersAndAMissingOneIsAClearError) {
  Connect::dialog_url.clear();
  Connect::token_url.clear();
  runtime::LaunchParameters::set(Connect::Setting::DIALOG_URL, server.url("/dialog"));
  runtime::LaunchParameters::set(Connect::Setting::TOKEN_URL, server.url("/token"));
  runtime::LaunchParameters::set(Connect::Setting::SIGNIN_TIMEOUT, "90");
  Connect::readSettings();
  EXPECT_EQ(Connect::dialog_url, server.url("/dialog"));
  EXPECT_EQ(Connect::token_url, server.url("/token"));
  EXPECT_EQ(Connect::signin_timeout, 90);

  struct Case {
    const char* timeout;
    double expected;
  };
  for (const Case& c : {Case{"0", 300}, Case{"-5", 300}, Case{"ten", 300}, Case{"5x", 300},
                        Case{"inf", 300}, Case{"86401", 300}, Case{"0.5", 0.5}}) {
    Connect::reset();
    runtime::TraceCapture trace;
    runtime::LaunchParameters::set(Connect::Setting::SIGNIN_TIMEOUT, c.timeout);
    Connect::readSettings();
    EXPECT_EQ(Connect::signin_timeout, c.expected) << c.timeout;
    EXPECT_EQ(trace.contains("ignored the launch parameter ONLINE_SIGNIN_TIMEOUT"),
              c.expected == 300)
        << c.timeout;
  }

  // Each setting the sign-in needs, missing: a reason, no browser, nothing sent.
  runtime::LaunchParameters::reset();
  struct Missing {
    std::string* setting;
    const char* error;
  };
  for (const Missing& m :
       {Missing{&Connect::dialog_url, "not_configured: no sign-in page address is set"},
        Missing{&Connect::token_url, "not_configured: no token address is set"},
        Missing{&Connect::app_id, "not_configured: no application id is set"},
        Missing{&Connect::backend_url, "not_configured: no valid backend address is set"}}) {
    Connect::reset();
    Connect::backend_url = server.url("/api");
    Connect::dialog_url = server.url("/dialog");
    Connect::token_url = server.url("/token");
    Connect::app_id = APP_ID;
    *m.setting = "";
    auto recorder = std::make_shared<runtime::RecordingBrowserOpener>();
    runtime::Browser::setOpener(recorder);
    runtime::TraceCapture trace;
    Connect::facebook("good-game", "", [this](const Value&) { ++ready; });
    EXPECT_TRUE(errorLine(trace, m.error)) << m.error;
    EXPECT_TRUE(recorder->opened.empty()) << m.error;
    expectNothingSignedIn();
  }
  std::lock_guard<std::mutex> lock(mutex);
  EXPECT_TRUE(asked.empty());
}

}  // namespace
