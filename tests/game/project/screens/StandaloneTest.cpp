// The document class on the game's pack: start-up, the life cycle of a phone and the offer
// wall's points.
#include "ScreensFixture.hpp"
#include "game/project/Popup_Menu.hpp"
#include "plox/game/GameLogic.hpp"
#include "plox/game/LevelEditor.hpp"
#include "plox/system/Data.hpp"
#include "plox/system/Music.hpp"
#include "runtime/services/OfferWallEvent.hpp"

namespace {

using gamescreens::GameTest;
using project::Standalone;

class PhoneTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    runtime::Capabilities::setCpuArchitecture("ARM");
    runtime::LaunchParameters::set("OFFER_WALL_APP_ID", "0123abcd-0123-4567-89ab-0123456789ab");
    runtime::LaunchParameters::set("OFFER_WALL_SECRET_KEY", "A1b2C3d4E5f6G7h8I9j0");
    // No test reaches the network: the probe points at a closed loopback port, never polled.
    runtime::LaunchParameters::set(Standalone::NETWORK_PROBE_SETTING, "http://127.0.0.1:9/");
    wall = std::make_shared<runtime::ScriptedOfferWall>();
    runtime::OfferWall::setInstance(wall);
  }
  std::shared_ptr<runtime::ScriptedOfferWall> wall;
};

TEST_F(GameTest, StartsWithTheLogoThenTheTitleAwayFromPhones) {
  start();
  EXPECT_EQ(plox::Data::COOKIE_ID, "Vantrel");
  EXPECT_FALSE(plox::LevelEditor::isEnabled);
  EXPECT_EQ(plox::Plox::stage->scaleMode(), "showAll");
  // A first start writes a new record.
  EXPECT_NE(storedText().find("\"coins\": 500"), std::string::npos) << storedText();
  EXPECT_FALSE(root->networkMonitor());
  EXPECT_FALSE(Standalone::NETWORK_AVAILABLE);
  ASSERT_TRUE(plox::GameLogic::inventoryHook);

  EXPECT_EQ(current("Screen"), "Screen_Studio");
  EXPECT_EQ(plox::GameScreen::screenSound.value_or(""), "Sound_Screen");
  tick(150);  // 2500 ms
  EXPECT_EQ(current("Screen"), "Screen_Studio");
  tick(1);
  EXPECT_EQ(current("Screen"), "");  // empty for one tick
  tick(1);
  EXPECT_EQ(current("Screen"), "Screen_WelcomeBack");
  tick(1);  // offline: straight on
  EXPECT_EQ(current("Screen"), "Screen_Splash");
  EXPECT_TRUE(project::Screen_Splash::AT_SPLASH_SCREEN);
  EXPECT_EQ(plox::Music::Current.value_or(""), "Music_GUI");

  // Not a phone: no life cycle.
  runtime::NativeApplication::nativeApplication().deactivate();
  EXPECT_EQ(current("Popup"), "");
}

TEST_F(PhoneTest, OfferWallPointsBecomeCoinsOnlyWhenTheyAreAWholeNumber) {
  start();
  ASSERT_TRUE(com::brevonic::TapJoyHelper::extensionInitialized);
  ASSERT_TRUE(root->networkMonitor());
  EXPECT_TRUE(root->networkMonitor()->running());
  wall->earnPoints(25);
  EXPECT_EQ(static_cast<double>(Standalone::mSaveData0->coinCount), 525);
  EXPECT_NE(storedText().find("\"coins\": 525"), std::string::npos);
  // Reports that are no positive whole number within the bound change nothing.
  for (const char* bad : {"-25", "0", "abc", "2.5", "1e9", "", "99999999", "12abc", " "}) {
    runtime::OfferWallEvent e(runtime::OfferWallEvent::POINTS_EARNED, bad);
    wall->dispatchEvent(e);
    EXPECT_EQ(static_cast<double>(Standalone::mSaveData0->coinCount), 525) << bad;
  }
  EXPECT_EQ(Standalone::parsePoints(" 40 "), 40);
  EXPECT_EQ(Standalone::parsePoints("1000000"), 1000000);
  EXPECT_FALSE(Standalone::parsePoints("1000001"));
}

TEST_F(PhoneTest, DeactivationWritesTheRecordAndPausesOutsideTheTitle) {
  start();
  auto& app = runtime::NativeApplication::nativeApplication();
  app.activate();
  EXPECT_EQ(wall->balanceRequests, 1);
  EXPECT_EQ(app.systemIdleMode(), runtime::SystemIdleMode::KEEP_AWAKE);
  plox::Music::play("Music_GUI");

  // On the title: the record is written and the music stops, no pop-up.
  Standalone::mSaveData0->coinCount = 321;
  app.deactivate();
  EXPECT_NE(storedText().find("\"coins\": 321"), std::string::npos);
  EXPECT_EQ(current("Popup"), "");
  EXPECT_FALSE(plox::Music::Current);
  EXPECT_EQ(plox::Music::PlayedLast.value_or(""), "Music_GUI");
  EXPECT_EQ(app.systemIdleMode(), runtime::SystemIdleMode::NORMAL);

  // In a level: the pause pop-up.
  app.activate();
  project::Screen_Splash::AT_SPLASH_SCREEN = false;
  app.deactivate();
  EXPECT_EQ(current("Popup"), "Popup_Menu");
}

TEST_F(PhoneTest, BackOrHomeWritesTheRecordAndExits) {
  start();
  auto& app = runtime::NativeApplication::nativeApplication();
  int exitCode = -1;
  app.setExitHook([&](int code) { exitCode = code; });
  app.activate();
  app.keyDown(65);  // any other key: nothing
  EXPECT_EQ(exitCode, -1);
  Standalone::mSaveData0->coinCount = 777;
  app.keyDown(runtime::NativeApplication::BACK);
  EXPECT_EQ(exitCode, 0);
  EXPECT_NE(storedText().find("\"coins\": 777"), std::string::npos);
  // The exit leaves the life cycle alone: a later deactivation shows nothing.
  project::Screen_Splash::AT_SPLASH_SCREEN = false;
  app.deactivate();
  EXPECT_EQ(current("Popup"), "");
  // The offer wall's points no longer reach the record.
  wall->earnPoints(5);
  EXPECT_EQ(static_cast<double>(Standalone::mSaveData0->coinCount), 777);
}

}  // namespace
