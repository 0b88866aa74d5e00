/*
 * Tests the offer wall that the process currently uses: the one that stands in when none is
 * available, a scripted one for tests, and the settings needed to connect. The current wall and
 * the launch parameters are shared by the whole process, so tests that change them must put them
 * back. The scripted wall only counts requests; balances, earned points and failures are sent when
 * the test asks for them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "runtime/core/Trace.hpp"
#include "runtime/services/LaunchParameters.hpp"
#include "runtime/services/OfferWall.hpp"
#include "runtime/services/OfferWallSettings.hpp"

using runtime::Event;
using runtime::NullOfferWall;
using runtime::OfferWall;
using runtime::OfferWallEvent;
using runtime::OfferWallSettings;
using runtime::ScriptedOfferWall;
using runtime::TraceCapture;

TEST(OfferWall, DesktopHasNoneAndSaysSoWithoutTheKeys) {
  // Passing null selects the fallback wall, so instance() still returns an object.
  OfferWall::setInstance(nullptr);
  auto wall = OfferWall::instance();
  ASSERT_TRUE(std::dynamic_pointer_cast<NullOfferWall>(wall));
  TraceCapture trace;
  EXPECT_FALSE(wall->connect("0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0", "K3yK3yK3yK3yK3yK3yK3"));
  EXPECT_FALSE(wall->isConnected());
  wall->showOffers();
  wall->getBalance();
  // Three requests were refused but the notice appears once, and it holds no part of the id or
  // key.
  EXPECT_EQ(trace.lines(), (std::vector<std::string>{NullOfferWall::NOT_AVAILABLE}));
  for (const auto& l : trace.lines()) {
    EXPECT_EQ(l.find("0f1e2d3c"), std::string::npos);
    EXPECT_EQ(l.find("K3y"), std::string::npos);
  }
}

TEST(OfferWall, ScriptedWallRecordsCallsAndDispatchesReports) {
  auto wall = std::make_shared<ScriptedOfferWall>();
  // Keeps the wall in use so that the end of the test can restore it.
  auto previous = OfferWall::setInstance(wall);
  EXPECT_EQ(OfferWall::instance(), wall);
  std::vector<std::string> seen;
  for (const char* type :
       {OfferWallEvent::BALANCE, OfferWallEvent::POINTS_EARNED, OfferWallEvent::BALANCE_FAILED}) {
    wall->addEventListener(type, [&](Event& e) {
      // Amounts and failure reasons travel in the same text field, so one listener serves all
      // three types.
      seen.push_back(e.type() + ":" + static_cast<OfferWallEvent&>(e).value);
    });
  }
  wall->acceptConnect = false;
  // A refused attempt is counted too, which is why connectCalls reaches 2.
  EXPECT_FALSE(wall->connect("id", "key"));
  wall->acceptConnect = true;
  EXPECT_TRUE(wall->connect("id2", "key2"));
  EXPECT_TRUE(wall->isConnected());
  EXPECT_EQ(wall->connectCalls, 2);
  EXPECT_EQ(wall->lastAppId, "id2");
  wall->showOffers();
  // Sends no event by itself: the first entry in seen comes from reportBalance().
  wall->getBalance();
  wall->reportBalance(100);
  wall->earnPoints(25);
  wall->failBalance("timeout");
  EXPECT_EQ(wall->offersShown, 1);
  EXPECT_EQ(wall->balanceRequests, 1);
  EXPECT_EQ(seen, (std::vector<std::string>{"offerWallBalance:100", "offerWallPointsEarned:25",
                                            "offerWallBalanceFailed:timeout"}));
  OfferWall::setInstance(previous);
}

TEST(OfferWall, SettingsComeFromLaunchParameters) {
  runtime::LaunchParameters::reset();
  EXPECT_FALSE(OfferWallSettings::fromLaunchParameters().configured());
  const char* env[] = {"VANTREL_PARAM_OFFER_WALL_APP_ID=app", nullptr};
  runtime::LaunchParameters::readEnvironment(env);
  // The app id alone is not enough; the settings count as configured only once the secret key is
  // there as well.
  EXPECT_FALSE(OfferWallSettings::fromLaunchParameters().configured());
  runtime::LaunchParameters::set(OfferWallSettings::SECRET_KEY, "secret");
  auto s = OfferWallSettings::fromLaunchParameters();
  EXPECT_TRUE(s.configured());
  EXPECT_EQ(s.appId, "app");
  EXPECT_EQ(s.secretKey, "secret");
  runtime::LaunchParameters::reset();
}
