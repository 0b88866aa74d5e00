/*
 * Runs a URLMonitor against a loopback HTTP server while a hand-moved clock replaces real time.
 * The server's handler counts HEAD requests and answers with a status the test can change. Each
 * test advances the clock, polls the network, and then checks how many loads are active and, where
 * it matters, what availability was reported.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

#include "runtime/core/Clock.hpp"
#include "runtime/net/StatusEvent.hpp"
#include "runtime/net/URLMonitor.hpp"
#include "support/LoopbackServer.hpp"
#include "support/NetTestSupport.hpp"

namespace runtime {
namespace {
using testing_support::LoopbackServer;
using testing_support::pollUntil;

class URLMonitorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setProgramClock(clock);
    server.http.Get("/ping", [this](const httplib::Request& req, httplib::Response& res) {
      // httplib sends HEAD requests to GET handlers too, so the method is checked to count probes
      // alone. Handlers run on server threads, hence the atomics.
      if (req.method == "HEAD") ++heads;
      res.status = status.load();
    });
    ASSERT_TRUE(server.start());
  }
  void TearDown() override {
    // The handler uses heads and status, which are destroyed before server, so the server is
    // stopped while both still exist.
    server.stop();
    Network::reset();
    setProgramClock(nullptr);
  }

  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
  LoopbackServer server;
  std::atomic<int> heads{0};
  std::atomic<int> status{200};
};

TEST_F(URLMonitorTest, ProbesEveryPeriodOfTheProgramClockAndReportsChanges) {
  URLMonitor monitor(URLRequest(server.url("/ping")));
  monitor.setPollInterval(1000);
  std::vector<bool> reports;
  std::vector<bool> callbacks;
  monitor.addEventListener(StatusEvent::STATUS, [&](Event& e) {
    reports.push_back(static_cast<StatusEvent&>(e).available);
  });
  monitor.onStatus = [&](bool available) { callbacks.push_back(available); };
  monitor.start();

  ASSERT_TRUE(pollUntil([&] { return !reports.empty(); }));
  EXPECT_EQ(reports, std::vector<bool>{true});
  EXPECT_TRUE(monitor.available());
  EXPECT_EQ(heads.load(), 1);

  // Within the period no second probe goes out, however often the loop ticks.
  clock->advance(999);
  Network::poll();
  EXPECT_EQ(Network::activeLoads(), 0u);

  // The next period: the same answer is not reported again.
  clock->advance(1);
  // The server counts a probe before its answer reaches the client; waiting for the load to end as
  // well ensures the answer was handled before reports is checked.
  ASSERT_TRUE(pollUntil([&] { return heads.load() == 2 && Network::activeLoads() == 0; }));
  EXPECT_EQ(reports.size(), 1u);

  // The service fails, then the server goes away altogether: one report for the change.
  status = 503;
  clock->advance(1000);
  ASSERT_TRUE(pollUntil([&] { return reports.size() == 2; }));
  server.stop();
  clock->advance(1000);
  Network::poll();
  // The probe goes out although nobody listens; its failure means false again, so no third report
  // follows.
  EXPECT_EQ(Network::activeLoads(), 1u);
  ASSERT_TRUE(pollUntil([&] { return Network::activeLoads() == 0; }));
  EXPECT_EQ(reports, (std::vector<bool>{true, false}));
  EXPECT_EQ(callbacks, reports);
  EXPECT_FALSE(monitor.available());

  monitor.stop();
  clock->advance(5000);
  Network::poll();
  EXPECT_EQ(Network::activeLoads(), 0u) << "a stopped monitor sends nothing";
}

TEST_F(URLMonitorTest, DestroyingAMonitorMidProbeIsSafe) {
  auto monitor = std::make_unique<URLMonitor>(URLRequest(server.url("/ping")));
  monitor->start();
  Network::poll();
  EXPECT_EQ(Network::activeLoads(), 1u);
  monitor.reset();
  // Checked without a poll in between: destruction itself must end the load.
  EXPECT_EQ(Network::activeLoads(), 0u);
  clock->advance(10000);
  Network::poll();
  EXPECT_EQ(Network::activeLoads(), 0u);
}

}  // namespace
}  // namespace runtime
