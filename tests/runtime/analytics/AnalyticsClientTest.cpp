/*
 * Runs the analytics client against a temporary folder, a manual clock and a local HTTP server.
 * Without a usable endpoint, events are appended to a log file as JSON lines; with one, they wait
 * in a queue that is posted in batches while the network is polled. What is still unsent when a
 * client is destroyed goes to a queue file, which the next client takes over in its constructor.
 * The tests therefore often put a client in its own block, so that its destructor has run before
 * the files are read. Server answers are recorded under a mutex, because the handler and the test
 * body run on different threads.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "runtime/analytics/AnalyticsClient.hpp"
#include "runtime/core/Clock.hpp"
#include "runtime/core/Trace.hpp"
#include "runtime/io/SharedObject.hpp"
#include "support/FullDisk.hpp"
#include "support/LoopbackServer.hpp"
#include "support/NetTestSupport.hpp"

namespace runtime {
namespace {
namespace fs = std::filesystem;
using nlohmann::json;
using testing_support::FullDisk;
using testing_support::LoopbackServer;
using testing_support::pollUntil;

// A missing file gives an empty list, while a line that is not whole JSON makes parse throw.
// Reading a file through this function thus also checks that no line in it is torn.
std::vector<json> readLines(const fs::path& file) {
  std::vector<json> out;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) out.push_back(json::parse(line));
  return out;
}

class AnalyticsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "analytics-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's in place, which is why it gets the string's own
    // buffer and why root is set only afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root = pattern;
    // Neither of these two levels exists yet, so the client has to create the folders itself.
    folder = root / "data" / "nested";
    setProgramClock(clock);
  }
  void TearDown() override {
    // The server has to stop first. Its handler uses the mutex and the vectors, which are declared
    // after the server and so are destroyed before it.
    server.stop();
    Network::reset();
    setProgramClock(nullptr);
    fs::remove_all(root);
  }
  // A server that answers with the next status of `statuses` (then 200) and records the bodies.
  void serve(std::vector<int> statuses = {}) {
    replies = std::move(statuses);
    server.http.Post("/track", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard<std::mutex> lock(mutex);
      bodies.push_back(req.body);
      auth.push_back(req.get_header_value("Authorization"));
      contentTypes.push_back(req.get_header_value("Content-Type"));
      // The index moves only while scripted replies remain: with {500, 503, 400} the fourth
      // request and those after it get 200.
      res.status = next < replies.size() ? replies[next++] : 200;
    });
    ASSERT_TRUE(server.start());
  }
  AnalyticsSettings endpointSettings(const std::string& token = "tok-5ecret") {
    return {server.url("/track"), token, folder};
  }
  std::size_t requests() {
    std::lock_guard<std::mutex> lock(mutex);
    return bodies.size();
  }
  // Parses the recorded text under the lock, so the handler cannot grow the vector meanwhile. An
  // index without a request throws.
  json body(std::size_t i) {
    std::lock_guard<std::mutex> lock(mutex);
    return json::parse(bodies.at(i));
  }

  fs::path root, folder;
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(1000);
  LoopbackServer server;
  std::mutex mutex;
  std::vector<std::string> bodies, auth, contentTypes;
  std::vector<int> replies;
  std::size_t next = 0;
};

TEST_F(AnalyticsTest, WithoutAnEndpointEventsAreAppendedAsJsonLines) {
  {
    AnalyticsClient client(AnalyticsSettings{"", "", folder});
    EXPECT_FALSE(client.usesEndpoint());
    client.registerSuperProperties(Value::record({{"highest_level", 3}, {"total_coins_spent", 0}}));
    client.track("event_app_opened");
    client.track("event_store_button", Value::record({{"from_screen", "title_screen"}}));
    // Replaces one shared property and leaves the others: the third event still carries
    // total_coins_spent.
    client.registerSuperProperties(Value::record({{"highest_level", 4}}));
    client.track("event_items_button", Value::record({{"highest_level", "own"}, {"ratio", 0.5}}));
  }
  auto lines = readLines(folder / AnalyticsClient::kLogFile);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0]["event"], "event_app_opened");
  EXPECT_EQ(lines[0]["properties"], json({{"highest_level", 3}, {"total_coins_spent", 0}}));
  EXPECT_EQ(lines[1]["properties"]["from_screen"], "title_screen");
  // The value is fixed when the event is tracked, so the later change to 4 does not reach this
  // one.
  EXPECT_EQ(lines[1]["properties"]["highest_level"], 3);
  EXPECT_EQ(lines[2]["properties"]["highest_level"], "own") << "an event's own property wins";
  EXPECT_EQ(lines[2]["properties"]["total_coins_spent"], 0);
  EXPECT_EQ(lines[2]["properties"]["ratio"], 0.5);
  for (const auto& l : lines) EXPECT_TRUE(l["time"].is_number_integer());

  // A second run appends; without a folder of its own it uses the stores' (--data-dir).
  SharedObject::setStorageDirectory(folder.string());
  AnalyticsClient again(AnalyticsSettings{});
  // The client took its folder in the constructor, so changing the stores' folder now does not
  // move its log, as the check on logFile() shows.
  SharedObject::setStorageDirectory("");
  again.track("event_app_opened");
  EXPECT_EQ(again.logFile(), folder / AnalyticsClient::kLogFile);
  EXPECT_EQ(readLines(folder / AnalyticsClient::kLogFile).size(), 4u);
}

TEST_F(AnalyticsTest, PostsQueuedEventsWithTheTokenInAHeaderOnly) {
  serve();
  TraceCapture capture;
  AnalyticsClient client(endpointSettings());
  ASSERT_TRUE(client.usesEndpoint());
  client.registerSuperProperties(Value::record({{"highest_level", 7}}));
  client.track("event_app_opened");
  client.track("event_not_enough_coins", Value::record({{"Item_False", "Bomb_Big"}}));
  // track() only queues. Both events are still waiting here, which is why they later share one
  // request.
  EXPECT_EQ(client.queued(), 2u);
  EXPECT_EQ(requests(), 0u) << "nothing is sent outside the network poll";
  // pollUntil keeps the network turning until its condition holds. The queue empties only once the
  // server has accepted the batch, so the recorded request is complete by then.
  ASSERT_TRUE(pollUntil([&] { return client.queued() == 0; }));
  ASSERT_EQ(requests(), 1u);
  json sent = body(0);
  ASSERT_TRUE(sent.is_array());
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0]["event"], "event_app_opened");
  EXPECT_EQ(sent[1]["properties"], json({{"highest_level", 7}, {"Item_False", "Bomb_Big"}}));
  EXPECT_EQ(auth[0], "Bearer tok-5ecret");
  EXPECT_EQ(contentTypes[0], "application/json");
  EXPECT_EQ(bodies[0].find("tok-5ecret"), std::string::npos);
  for (const auto& line : capture.lines())
    EXPECT_EQ(line.find("tok-5ecret"), std::string::npos) << line;
  EXPECT_FALSE(fs::exists(folder / AnalyticsClient::kLogFile));
}

TEST_F(AnalyticsTest, FailedBatchesAreRetriedLaterAndRefusedOnesDropped) {
  // 500 and 503 count as passing failures and keep the batch, while 400 is a refusal. The fourth
  // request, for "c", has no scripted reply and gets 200.
  serve({500, 503, 400});
  TraceCapture capture;
  AnalyticsClient client(endpointSettings());
  client.track("a");
  client.track("b");
  // Counting requests is not enough: the server records one before the client has seen its answer,
  // and only then is the retry time set.
  ASSERT_TRUE(pollUntil([&] { return requests() == 1 && !client.sending(); }));
  EXPECT_EQ(client.queued(), 2u);
  // The retry waits for the delay on the program clock, then doubles it.
  clock->advance(AnalyticsClient::kFirstRetryMs - 1);
  Network::poll();
  EXPECT_FALSE(client.sending());
  clock->advance(1);
  ASSERT_TRUE(pollUntil([&] { return requests() == 2 && !client.sending(); }));
  EXPECT_EQ(body(1), body(0)) << "the same events, in the same order";
  // The second wait is twice the first, so after one more kFirstRetryMs only half of it has
  // passed. The same step again completes it.
  clock->advance(AnalyticsClient::kFirstRetryMs);
  Network::poll();
  EXPECT_FALSE(client.sending());
  clock->advance(AnalyticsClient::kFirstRetryMs);
  // The third answer is a refusal: the batch is dropped, not retried.
  ASSERT_TRUE(pollUntil([&] { return requests() == 3 && !client.sending(); }));
  EXPECT_EQ(client.queued(), 0u);
  EXPECT_TRUE(capture.contains("[Analytics] 2 events refused (HTTP status 400)"));
  client.track("c");
  // A refusal leaves no delay behind: the new event goes out without the clock being advanced.
  ASSERT_TRUE(pollUntil([&] { return requests() == 4 && client.queued() == 0; }));
  EXPECT_EQ(body(3)[0]["event"], "c");
}

TEST_F(AnalyticsTest, LargeQueuesGoOutInOrderedBatches) {
  serve();
  AnalyticsClient client(endpointSettings(""));
  for (int i = 0; i < 120; ++i) client.track("e" + std::to_string(i));
  ASSERT_TRUE(pollUntil([&] { return client.queued() == 0; }));
  // Three requests for 120 events hold only while kBatchSize lies between 40 and 59. A size
  // outside that range needs other numbers in this test.
  ASSERT_EQ(requests(), 3u);
  std::vector<std::string> order;
  for (std::size_t r = 0; r < 3; ++r) {
    for (const auto& e : body(r)) order.push_back(e["event"]);
  }
  ASSERT_EQ(order.size(), 120u);
  for (int i = 0; i < 120; ++i)
    EXPECT_EQ(order[static_cast<std::size_t>(i)], "e" + std::to_string(i));
  EXPECT_EQ(body(0).size(), AnalyticsClient::kBatchSize);
  EXPECT_EQ(auth[0], "") << "no token, no header";
}

TEST_F(AnalyticsTest, UnsentEventsAreKeptForTheNextClient) {
  // Starting and stopping a server yields a URL whose port was free a moment ago and has no
  // listener now, so connecting fails at once.
  LoopbackServer closed;
  ASSERT_TRUE(closed.start());
  const std::string deadEndpoint = closed.url("/track");
  closed.stop();
  // The client lives only inside the lambda, so each call ends with its destructor saving the two
  // events to the queue file.
  auto leaveTwoUnsent = [&] {
    AnalyticsClient client(AnalyticsSettings{deadEndpoint, "t", folder});
    client.track("kept1");
    client.track("kept2", Value::record({{"n", 1}}));
    // Waits for the failed attempt to end, so the client is destroyed with both events back in its
    // queue and no load under way.
    ASSERT_TRUE(pollUntil([&] { return !client.sending() && Network::activeLoads() == 0; }));
  };

  // The next client writes to the file...
  leaveTwoUnsent();
  ASSERT_EQ(readLines(folder / AnalyticsClient::kQueueFile).size(), 2u);
  { AnalyticsClient fileClient(AnalyticsSettings{"", "", folder}); }
  // The client in between tracked nothing: its constructor alone moved the saved events into the
  // log, in their order.
  auto written = readLines(folder / AnalyticsClient::kLogFile);
  ASSERT_EQ(written.size(), 2u);
  EXPECT_EQ(written[1]["event"], "kept2");
  EXPECT_FALSE(fs::exists(folder / AnalyticsClient::kQueueFile));

  // ... or sends them.
  leaveTwoUnsent();
  serve();
  {
    AnalyticsClient client(endpointSettings());
    EXPECT_EQ(client.queued(), 2u);
    ASSERT_TRUE(pollUntil([&] { return client.queued() == 0; }));
  }
  EXPECT_EQ(body(0)[1]["properties"]["n"], 1);
  // The queue file must be gone once its events have been taken over, or the following client
  // would send them again.
  EXPECT_FALSE(fs::exists(folder / AnalyticsClient::kQueueFile));
}

// Reduces a file to its event names, so that order and loss can be compared in one step. A torn
// line still throws in readLines.
std::vector<std::string> eventsIn(const fs::path& file) {
  std::vector<std::string> out;
  for (const json& line : readLines(file)) out.push_back(line["event"]);
  return out;
}

TEST_F(AnalyticsTest, AFullDiskLosesEventsButNeverTearsALine) {
  TraceCapture capture;
  {
    AnalyticsClient client(AnalyticsSettings{"", "", folder});
    client.track("before");
    {
      // The disk counts as full only while this object lives, so "after" is written normally once
      // the block closes.
      FullDisk disk(0, 10);
      client.track("lost1");
      client.track("lost2");
    }
    client.track("after");
  }
  EXPECT_EQ(eventsIn(folder / AnalyticsClient::kLogFile),
            (std::vector<std::string>{"before", "after"}));
  std::vector<std::string> lost;
  for (const auto& line : capture.lines())
    if (line.find("lost") != std::string::npos) lost.push_back(line);
  // Two events were lost but one line is expected: repeated failures to write the log are not
  // traced again.
  EXPECT_EQ(lost, std::vector<std::string>{"[Analytics] an event was lost: cannot write " +
                                           (folder / AnalyticsClient::kLogFile).string() +
                                           ": No space left on device"})
      << "traced once, not for every event";

  // Unsent events kept for the next client: the one the disk cut is not left half written.
  LoopbackServer closed;
  ASSERT_TRUE(closed.start());
  const std::string deadEndpoint = closed.url("/track");
  closed.stop();
  // Declared outside the block because the queue file is written by the client's destructor, and
  // the disk must still be full at that moment.
  std::optional<FullDisk> disk;  // until the client has gone
  {
    AnalyticsClient client(AnalyticsSettings{deadEndpoint, "t", folder});
    client.track("kept");
    client.track("cut");
    ASSERT_TRUE(pollUntil([&] { return !client.sending() && Network::activeLoads() == 0; }));
    // Set up only after the sending attempt is over, so nothing but the destructor's own write
    // meets it. The first event still fits and the second is cut.
    disk.emplace(1, 10);
    capture.clear();
  }
  // Lifted before the files are read. The cut event has to be removed whole, leaving a queue file
  // that the next client can parse.
  disk.reset();
  EXPECT_TRUE(capture.contains("[Analytics] 1 unsent events lost: cannot write " +
                               (folder / AnalyticsClient::kQueueFile).string() +
                               ": No space left on device"));
  EXPECT_EQ(eventsIn(folder / AnalyticsClient::kQueueFile), std::vector<std::string>{"kept"});
}

TEST_F(AnalyticsTest, TheNextStartDoesNotJoinATornLine) {
  // As a crash (or a writer before this one) left them: the last line without its newline,
  // which may be cut anywhere, even just before it.
  fs::create_directories(folder);
  // The log ends in a fragment that does not parse, and the queue file in an event that is whole
  // JSON but lacks its newline.
  std::ofstream(folder / AnalyticsClient::kLogFile, std::ios::binary)
      << R"({"event":"old","properties":{},"time":1})"
      << "\n"
      << R"({"event":"to)";
  std::ofstream(folder / AnalyticsClient::kQueueFile, std::ios::binary)
      << R"({"event":"unsent","properties":{},"time":2})"
      << "\n"
      << R"({"event":"cut","properties":{},"time":3})";
  {
    AnalyticsClient client(AnalyticsSettings{"", "", folder});
    client.track("new");
  }
  // The newline is what makes a line count, so "cut" is dropped although it would parse. The
  // fragment is gone as well, and "unsent" comes before "new" because the constructor moves it.
  EXPECT_EQ(eventsIn(folder / AnalyticsClient::kLogFile),
            (std::vector<std::string>{"old", "unsent", "new"}));
}

TEST_F(AnalyticsTest, TheLogRotatesPastItsLimit) {
  AnalyticsSettings settings{"", "", folder};
  settings.logLimitBytes = 1000;
  AnalyticsClient client(settings);
  std::vector<std::string> tracked;
  for (int i = 0; i < 40; ++i) {
    tracked.push_back("event_" + std::to_string(i));
    client.track(tracked.back(), Value::record({{"from_screen", "title_screen"}}));
    // Checked after each event, so the log has to rotate before the write that would pass the
    // limit, not after it.
    EXPECT_LE(fs::file_size(client.logFile()), settings.logLimitBytes);
  }
  EXPECT_EQ(client.rotatedLogFile(), folder / "analytics.jsonl.1");
  EXPECT_LE(fs::file_size(client.rotatedLogFile()), settings.logLimitBytes);
  // The two files hold the newest events, in order, and the oldest are gone.
  std::vector<std::string> kept = eventsIn(client.rotatedLogFile());
  for (const auto& e : eventsIn(client.logFile())) kept.push_back(e);
  ASSERT_FALSE(kept.empty());
  // A line here takes over 70 bytes, so 40 of them need more than 2800, while the two files hold
  // 2000 at most. Some events must therefore have been dropped.
  ASSERT_LT(kept.size(), tracked.size());
  // Compares with the tail of the same length, which rules out gaps and wrong order as well as
  // missing new events.
  EXPECT_EQ(kept, std::vector<std::string>(tracked.end() - static_cast<long>(kept.size()),
                                           tracked.end()));
}

TEST_F(AnalyticsTest, EndpointsThatWouldExposeTheTokenAreRefused) {
  // https is accepted for a named host, whatever the case of the scheme, and plain http only for
  // the machine itself. A name that merely begins like a loopback address does not count, and an
  // "@" after the first slash belongs to the path, so the host is the one before that slash.
  const std::vector<std::pair<std::string, bool>> cases = {
      {"https://analytics.example/track", true},
      {"HTTPS://analytics.example", true},
      {"http://127.0.0.1:8080/t", true},
      {"http://localhost/t", true},
      {"http://[::1]:9/t", true},
      {"http://analytics.example/track", false},
      {"http://127.example.com/t", false},
      {"http://user@evil.example/@127.0.0.1", false},
      {"ftp://analytics.example", false},
      {"https://", false},
      {"analytics/track", false},
  };
  for (const auto& [url, allowed] : cases)
    EXPECT_EQ(AnalyticsSettings::endpointAllowed(url), allowed) << url;

  TraceCapture capture;
  AnalyticsClient client(
      AnalyticsSettings{"http://analytics.example/track?key=k3y", "tok-5ecret", folder});
  // A refused endpoint does not lose events: the client falls back to the log file.
  EXPECT_FALSE(client.usesEndpoint());
  client.track("event_app_opened");
  EXPECT_EQ(readLines(folder / AnalyticsClient::kLogFile).size(), 1u);
  // Exactly one line tells of the refusal, and it must show neither the query part of the endpoint
  // nor the token.
  ASSERT_EQ(capture.lines().size(), 1u);
  EXPECT_EQ(capture.lines()[0].find("k3y"), std::string::npos);
  EXPECT_EQ(capture.lines()[0].find("tok-5ecret"), std::string::npos);
}

TEST_F(AnalyticsTest, SettingsComeFromAFileAndTheEnvironment) {
  const fs::path file = root / "analytics.json";
  // A missing file is not an error: it gives settings with an empty endpoint. Only a file that
  // exists and cannot be used gives no settings at all.
  EXPECT_EQ(AnalyticsSettings::fromFile(file)->endpoint, "") << "no file: nothing configured";
  std::ofstream(file) << R"({"endpoint": "https://a.example/t", "token": "from-file"})";
  auto fromFile = AnalyticsSettings::fromFile(file);
  ASSERT_TRUE(fromFile.has_value());
  EXPECT_EQ(fromFile->endpoint, "https://a.example/t");
  EXPECT_EQ(fromFile->token, "from-file");

  setenv("PLOXTEST_ANALYTICS_TOKEN", "from-env", 1);
  // Cleared in case the surrounding environment defines it, since the endpoint has to come from
  // the file here. The variables replace single fields: the token changes and the endpoint stays.
  unsetenv("PLOXTEST_ANALYTICS_ENDPOINT");
  AnalyticsSettings merged = AnalyticsSettings::load(file, "PLOXTEST");
  EXPECT_EQ(merged.endpoint, "https://a.example/t");
  EXPECT_EQ(merged.token, "from-env");
  // The environment belongs to the whole process, so the variable would otherwise reach later
  // tests.
  unsetenv("PLOXTEST_ANALYTICS_TOKEN");

  // One text is not JSON, the other is valid JSON but not an object. Both must give no settings
  // and a reason in error.
  for (const char* bad : {"{not json", "[1, 2]"}) {
    std::ofstream(file) << bad;
    std::string error;
    EXPECT_FALSE(AnalyticsSettings::fromFile(file, &error).has_value()) << bad;
    EXPECT_FALSE(error.empty());
  }
}

TEST(AnalyticsJsonTest, ValuesBecomeJson) {
  // In a list, an empty Value() turns into null so that the entries after it keep their positions.
  // In a record, the same value and a function are left out with their keys. NaN has no JSON form
  // and becomes null.
  Value list = Value::list({1, "two", Value::null(), Value()});
  Value record = Value::record({{"n", 2.5},
                                {"i", -3},
                                {"b", true},
                                {"nan", std::nan("")},
                                {"list", list},
                                {"skip", Value()},
                                {"fn", Value::function([](const Args&) { return Value(); })}});
  EXPECT_EQ(AnalyticsClient::toJson(record),
            json({{"n", 2.5},
                  {"i", -3},
                  {"b", true},
                  {"nan", nullptr},
                  {"list", json::array({1, "two", nullptr, nullptr})}}));
  // A node that holds itself ends in null instead of recursing without end.
  Value loop = Value::node();
  loop.set("self", loop);
  json j = AnalyticsClient::toJson(loop);
  int depth = 0;
  // Follows the "self" links until something other than an object turns up. The loop ends only
  // because the conversion cut the chain, and the check after it asks for more than ten levels
  // before that.
  for (const json* p = &j; p->is_object(); p = &(*p)["self"]) ++depth;
  EXPECT_GT(depth, 10);
  // The node holds a reference to itself and would never be freed otherwise.
  loop.remove("self");
}

}  // namespace
}  // namespace runtime
