// The document class's class set-up, and its trace lines on a phone: the start, the life cycle,
// the offer wall's points (accepted and refused) and its failed balance request.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "PhoneFixture.hpp"
#include "plox/system/Benchmark.hpp"
#include "runtime/core/Trace.hpp"
#include "runtime/services/OfferWallEvent.hpp"

namespace {

using gamescreens::PhoneGameTest;

// Starts the game as on a phone and compares the captured trace with the lines expected for each
// outside event. Events are raised through the native application and the scripted offer wall, and
// the game's handlers answer them with trace lines. The cases share one running game, so their
// order matters and coins earned in one remain for the final balance check.
bool has(const runtime::TraceCapture& trace, const std::string& line) {
  return std::find(trace.lines().begin(), trace.lines().end(), line) != trace.lines().end();
}

TEST_F(PhoneGameTest, TheClassSetUpPutsTheBenchmarkOnTheMenu) {
  // Cleared first, so that a true left by an earlier test cannot satisfy the check.
  plox::Benchmark::ON_MENU = false;
  startOnPhone(false);
  EXPECT_TRUE(plox::Benchmark::ON_MENU);
  EXPECT_TRUE(plox::Benchmark::menuItem);
}

TEST_F(PhoneGameTest, TheDocumentClassTracesItsLifeCycleAndTheOfferWall) {
  // The capture must exist before the start, because the ARM line is traced during it.
  runtime::TraceCapture trace;
  startOnPhone(true);
  EXPECT_TRUE(has(trace, "[Standalone::Standalone] - ARM Detected."));
  auto& app = runtime::NativeApplication::nativeApplication();
  auto points = [this](const char* value) {
    runtime::OfferWallEvent e(runtime::OfferWallEvent::POINTS_EARNED, value);
    wall->dispatchEvent(e);
  };
  struct Case {
    const char* what;
    std::function<void()> act;
    std::vector<std::string> lines;
    const char* absent;  // "": nothing
  };
  const Case cases[] = {
      {"activate", [&] { app.activate(); }, {"[Standalone::handleActivate]"}, ""},
      {"a key", [&] { app.keyDown(65); }, {"[Standalone::handleKeys]"}, ""},
      {"25 points",
       [&] { points("25"); },
       {"[Standalone::tapPointsEarnedEvents]...POINTS EARNED 25", "[Standalone::addCoins] 25"},
       ""},
      {"points that are no whole number",
       [&] { points("2.5"); },
       {"[Standalone::tapPointsEarnedEvents]...POINTS EARNED 2.5"},
       "[Standalone::addCoins]"},
      {"a failed balance",
       [&] { wall->failBalance("timeout"); },
       {"[Standalone::tapEvents]:offerWallBalanceFailed, timeout"},
       ""},
      {"deactivate", [&] { app.deactivate(); }, {"[Standalone::handleDeactivate]"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Without this, the addCoins line of the 25 points would still be there when the 2.5 case
    // checks that none was written.
    trace.clear();
    c.act();
    for (const std::string& line : c.lines) EXPECT_TRUE(has(trace, line)) << line;
    if (*c.absent) {
      EXPECT_FALSE(trace.contains(c.absent));
    }
  }
  // 500 coins before plus the accepted 25; the refused 2.5 adds nothing.
  EXPECT_EQ(static_cast<double>(project::Standalone::mSaveData0->coinCount), 525);
}

}  // namespace
