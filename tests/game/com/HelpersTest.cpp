// The offer-wall and analytics helpers: settings read at run time, nothing connected away from
// ARM devices, and the account values never in the trace.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "game/com/brevonic/MixPanelHelper.hpp"
#include "game/com/brevonic/TapJoyHelper.hpp"
#include "runtime/core/Trace.hpp"
#include "runtime/io/SharedObject.hpp"
#include "runtime/services/Capabilities.hpp"
#include "runtime/services/LaunchParameters.hpp"
#include "support/GameFixture.hpp"

namespace {

using com::brevonic::MixPanelHelper;
using com::brevonic::TapJoyHelper;

// The identifiers and keys differ between the platforms, so what the scripted wall recorded shows
// which pair a connect really used.
const char* ANDROID_ID = "0a1b2c3d-4e5f-6789-abcd-ef0123456789";
const char* ANDROID_KEY = "Abcdefghij0123456789";
const char* IOS_ID = "ffffffff-0000-1111-2222-333333333333";
const char* IOS_KEY = "ZYXWVUTSRQ9876543210";
const char* TOKEN = "0123456789abcdef0123456789abcdef";

class HelpersTest : public testsupport::GameTest {
 protected:
  // The storage folder carries the running test's name, so tests do not share saved data, and it
  // is emptied first in case an earlier run ended before TearDown. The test keeps its own pointer
  // to the scripted wall, to steer its answer and read back what it was given.
  void SetUp() override {
    GameTest::SetUp();
    dir =
        std::filesystem::path(PLOX_BINARY_DIR) / "tests" /
        ("helpers-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    runtime::SharedObject::setStorageDirectory(dir.string());
    wall = std::make_shared<runtime::ScriptedOfferWall>();
    runtime::OfferWall::setInstance(wall);
  }
  void TearDown() override {
    GameTest::TearDown();
    std::filesystem::remove_all(dir);
  }
  // Puts all four settings in place, so a test that then fails to connect does so for the one
  // thing it changed. A second call also repairs a setting that a test has spoiled.
  void offerWallSettings() {
    runtime::LaunchParameters::set(TapJoyHelper::ANDROID_APP_ID, ANDROID_ID);
    runtime::LaunchParameters::set(TapJoyHelper::ANDROID_SECRET_KEY, ANDROID_KEY);
    runtime::LaunchParameters::set(TapJoyHelper::IOS_APP_ID, IOS_ID);
    runtime::LaunchParameters::set(TapJoyHelper::IOS_SECRET_KEY, IOS_KEY);
  }

  std::filesystem::path dir;
  std::shared_ptr<runtime::ScriptedOfferWall> wall;
};

TEST_F(HelpersTest, ConnectOnAnAndroidPhoneKeepsTheInstance) {
  EXPECT_EQ(TapJoyHelper::TapJoy(), nullptr);
  EXPECT_FALSE(TapJoyHelper::extensionInitialized);
  offerWallSettings();
  runtime::Capabilities::setCpuArchitecture("ARM");
  runtime::TraceCapture trace;
  TapJoyHelper::Connect();
  EXPECT_EQ(TapJoyHelper::TapJoy(), wall);
  EXPECT_TRUE(TapJoyHelper::extensionInitialized);
  EXPECT_TRUE(trace.contains("[TapJoyHelper::Connect]...CONNECTED ANDROID"));
  EXPECT_EQ(wall->lastAppId, ANDROID_ID);
  EXPECT_EQ(wall->lastSecretKey, ANDROID_KEY);
  EXPECT_EQ(wall->transitionEffect(), runtime::OfferWall::TRANSITION_EXPAND);
  for (const std::string& line : trace.lines())
    EXPECT_EQ(line.find(ANDROID_KEY), std::string::npos);

  // The first connect left an instance and the flag behind; the reset comes before the iOS connect
  // so that it does not start from them.
  TapJoyHelper::reset();
  TapJoyHelper::Connect(TapJoyHelper::TAPJOY_IOS);
  EXPECT_EQ(wall->lastAppId, IOS_ID);
  EXPECT_TRUE(trace.contains("[TapJoyHelper::Connect]...CONNECTED IOS"));
}

TEST_F(HelpersTest, NothingConnectsAwayFromArmOnPcOrWithoutValidSettings) {
  offerWallSettings();
  runtime::Capabilities::setCpuArchitecture("x86");
  TapJoyHelper::Connect();
  runtime::Capabilities::setCpuArchitecture("ARM");
  TapJoyHelper::Connect(TapJoyHelper::TAPJOY_PC);
  // One count covers both attempts above: valid settings on x86, then ARM with the PC platform.
  // Zero means that neither got as far as the service.
  EXPECT_EQ(wall->connectCalls, 0);

  // This is the valid identifier in capitals, with the key left valid, so the refusal can only
  // come from the identifier's form: letter case counts.
  runtime::LaunchParameters::set(TapJoyHelper::ANDROID_APP_ID,
                                 "0A1B2C3D-4E5F-6789-ABCD-EF0123456789");
  runtime::TraceCapture trace;
  TapJoyHelper::Connect();
  EXPECT_EQ(wall->connectCalls, 0);
  EXPECT_TRUE(trace.contains("NOT CONNECTED ANDROID"));
  for (const std::string& line : trace.lines())
    EXPECT_EQ(line.find(ANDROID_KEY), std::string::npos);

  // A service that refuses: no instance, and the buttons open nothing.
  offerWallSettings();
  // The processor is still ARM and the settings are valid again, so this attempt fails by the
  // service's own answer.
  wall->acceptConnect = false;
  TapJoyHelper::Connect();
  EXPECT_EQ(TapJoyHelper::TapJoy(), nullptr);
  EXPECT_FALSE(TapJoyHelper::extensionInitialized);
}

TEST_F(HelpersTest, AnalyticsPostOnlyFromArmWithValidSettings) {
  struct Case {
    const char* arch;
    const char* token;
    bool posts;
  };
  // The first case has everything right, and each of the others departs from it in one point, the
  // processor or the token.
  for (const Case& k : {Case{"ARM", TOKEN, true}, Case{"x86", TOKEN, false},
                        Case{"ARM", "not-a-token", false}, Case{"ARM", "", false}}) {
    // The helper hands out one shared object, so each case resets it and has its settings in place
    // before the first call to mixPanel().
    MixPanelHelper::reset();
    runtime::Capabilities::setCpuArchitecture(k.arch);
    runtime::LaunchParameters::set(MixPanelHelper::TOKEN, k.token);
    runtime::LaunchParameters::set(MixPanelHelper::ENDPOINT, "http://127.0.0.1:9/track");
    runtime::TraceCapture trace;
    EXPECT_EQ(MixPanelHelper::mixPanel().usesEndpoint(), k.posts) << k.arch << " " << k.token;
    EXPECT_EQ(&MixPanelHelper::mixPanel(), &MixPanelHelper::mixPanel());
    for (const std::string& line : trace.lines()) {
      // A search for empty text succeeds at position 0 of any line, so the leak check is made only
      // for a token that has characters.
      if (*k.token) {
        EXPECT_EQ(line.find(k.token), std::string::npos);
      }
    }
  }
}

}  // namespace
