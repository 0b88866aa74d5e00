// A screen from an external asset package (the sample package: "Screen_Bonus" with its star),
// with the loading pop-up up while it loads.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "plox/system/Load.hpp"
#include "runtime/core/Trace.hpp"
#include "runtime/net/Network.hpp"
#include "support/NetTestSupport.hpp"
#include "support/SamplePackage.hpp"
#include "support/ScreensFixture.hpp"

namespace screentest {
namespace {

namespace fs = std::filesystem;
using plox::GameScreen;

// Adds no behaviour to GameScreen. Its separate type is what lets a dynamic cast tell a screen
// made through the class registry from a plain GameScreen.
class Screen_Bonus : public GameScreen {
 public:
  using GameScreen::GameScreen;
};

class GameScreenLoadTest : public ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    std::string pattern = (fs::temp_directory_path() / "screen-load-XXXXXX").string();
    // mkdtemp writes the unique name over the six X's in place, so the pattern must be a writable
    // string and dir may be taken from it only after the call.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    // The stream is a temporary, destroyed at the end of this statement, so the package is flushed
    // and closed before a load can read it.
    std::ofstream(dir / "bonus.assets", std::ios::binary) << testing_support::packageBytes();
    runtime::Network::setAssetFolder(dir);
    // A billion milliseconds is over eleven days, so the total timeout cannot end a load on a slow
    // machine.
    runtime::Network::setTotalTimeoutMs(1e9);
    GameScreen::create<GameScreen>(clip("Popup_Loader", 200, 80));
    GameScreen::create<GameScreen>(clip("Screen_Home", 300, 300));
    // Gives the "Screen" layer a current screen, so the failure test can check that a load which
    // comes to nothing leaves it in place.
    GameScreen::show("Screen_Home");
  }
  void TearDown() override {
    // The registry is global and would carry the class into later tests.
    runtime::ClassRegistry::global().remove("Screen_Bonus");
    ScreensTest::TearDown();
    runtime::Network::reset();
    fs::remove_all(dir);
  }
  static GameScreen::Ptr current(const std::string& layer) {
    return GameScreen::layers.at(layer)->current;
  }
  // True once the load for uri is in the pool and has left both PENDING and LOADING. A failed load
  // counts as finished too, so callers must check the outcome themselves; a uri that never enters
  // the pool is never finished.
  bool loadFinished(const std::string& uri) {
    return testing_support::pollUntil([&] {
      auto it = plox::Load::pool.find(uri);
      return it != plox::Load::pool.end() && it->second->state() != plox::Load::State::PENDING &&
             it->second->state() != plox::Load::State::LOADING;
    });
  }

  fs::path dir;
};

TEST_F(GameScreenLoadTest, ShowsTheLoaderThenTheLoadedScreen) {
  GameScreen::registerClass<Screen_Bonus>("Screen_Bonus");
  GameScreen::load("bonus.assets", "Screen_Bonus", GameScreen::FADE_IN);
  EXPECT_EQ(current("Popup"), GameScreen::getInstance("Popup_Loader"));
  // The loader is up while the requested screen does not exist yet: it is made only when the
  // package has arrived.
  EXPECT_FALSE(GameScreen::getInstance("Screen_Bonus"));

  ASSERT_TRUE(loadFinished("bonus.assets"));
  auto bonus = std::dynamic_pointer_cast<Screen_Bonus>(GameScreen::getInstance("Screen_Bonus"));
  ASSERT_TRUE(bonus);  // the game's class of that name
  EXPECT_TRUE(bonus->target->getChildByName("star"));
  EXPECT_EQ(current("Screen"), bonus);
  EXPECT_FALSE(current("Popup"));
  // Further frames must not bring the loader back.
  tick(2);
  EXPECT_FALSE(current("Popup"));

  // Again: the screen is there already and is shown at once.
  GameScreen::show("Screen_Home");
  // There is no wait before the next check, so this passes only if load shows the existing screen
  // within the call.
  GameScreen::load("bonus.assets", "Screen_Bonus");
  EXPECT_EQ(current("Screen"), bonus);
}

TEST_F(GameScreenLoadTest, AFailedOrWrongPackageTakesTheLoaderDown) {
  runtime::TraceCapture trace;
  GameScreen::load("missing.assets", "Screen_Bonus");
  EXPECT_EQ(current("Popup"), GameScreen::getInstance("Popup_Loader"));
  ASSERT_TRUE(loadFinished("missing.assets"));
  tick();
  EXPECT_FALSE(current("Popup"));
  EXPECT_TRUE(trace.contains("[GameScreen::load] missing.assets did not load"));
  EXPECT_EQ(current("Screen"), GameScreen::getInstance("Screen_Home"));

  // The package holds no clip of that name.
  GameScreen::load("bonus.assets", "Screen_Missing");
  // This package does load; the failure comes afterwards, when the clip is looked up in it. The
  // loader must come down on that path as well.
  ASSERT_TRUE(loadFinished("bonus.assets"));
  EXPECT_FALSE(current("Popup"));
  EXPECT_FALSE(GameScreen::getInstance("Screen_Missing"));
  EXPECT_TRUE(trace.contains("[GameScreen::load] no screen Screen_Missing in bonus.assets"));

  // A location that climbs out of the program's folder is not loaded at all.
  GameScreen::load("../bonus.assets", "Screen_Bonus");
  EXPECT_FALSE(current("Popup"));
  // No pool entry means the location was refused before a load was made, which is why this case
  // does not wait with loadFinished.
  EXPECT_EQ(plox::Load::pool.count("../bonus.assets"), 0u);
  EXPECT_TRUE(trace.contains("[GameScreen::load] cannot load ../bonus.assets"));
}

}  // namespace
}  // namespace screentest
