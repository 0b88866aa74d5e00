// The game's reset: every class-wide value of the game back to how a fresh process finds it, so
// the next test or run starts clean whatever the last level, screen or helper left.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "game/com/brevonic/TapJoyHelper.hpp"
#include "game/project/Destructible.hpp"
#include "game/project/GPUWrapper.hpp"
#include "game/project/Game.hpp"
#include "game/project/GameReset.hpp"
#include "game/project/Launcher.hpp"
#include "game/project/SaveData.hpp"
#include "game/project/Screen_Game.hpp"
#include "game/project/Screen_Splash.hpp"
#include "game/project/Standalone.hpp"
#include "runtime/display/Shape.hpp"
#include "runtime/display/Sprite.hpp"
#include "support/GameFixture.hpp"

namespace {

using namespace project;

// One class-wide value: how a test changes it and how its default looks.
struct Piece {
  const char* what;
  std::function<void()> change;
  std::function<bool()> isDefault;
};

class GameReset : public testsupport::GameTest {};

TEST_F(GameReset, PutsEveryClassWideValueBack) {
  auto host = std::make_shared<runtime::Sprite>();
  auto screen = std::make_shared<runtime::Sprite>();
  auto base = std::make_shared<runtime::Shape>();
  base->setName("base");
  base->graphics().beginFill(0xFF0000);
  base->graphics().drawRect(0, 0, 10, 10);
  screen->addChild(base);

  const Piece pieces[] = {
      {"outside a level", [] { Screen_Splash::AT_SPLASH_SCREEN = false; },
       [] { return Screen_Splash::AT_SPLASH_SCREEN; }},
      {"shown percentage", [] { Screen_Game::percentComplete = 42; },
       [] { return Screen_Game::percentComplete == 0; }},
      {"document class",
       [] {
         Standalone::mSaveData0 = std::make_shared<SaveData>();
         Standalone::NETWORK_AVAILABLE = true;
       },
       [] { return !Standalone::mSaveData0 && !Standalone::NETWORK_AVAILABLE; }},
      {"rules' hooks",
       [] {
         Game::saveRecord = [] { return std::shared_ptr<SaveData>(); };
         Game::onPercent = [](std::int32_t) {};
       },
       [] { return !Game::saveRecord && !Game::onPercent; }},
      {"launcher",
       [] {
         Launcher::controller = "splicer";
         Launcher::power = 50;
       },
       [] { return Launcher::controller.empty() && Launcher::power == 0; }},
      {"picture",
       [] {
         Destructible::totalPixels = 100;
         Destructible::percentDestroyed = 40;
       },
       [] { return Destructible::totalPixels == 0 && Destructible::percentDestroyed == 0; }},
      {"GPU layer",
       [&] {
         GPUWrapper::init(*host, screen);
         GPUWrapper::start();
       },
       [&] {
         return !GPUWrapper::renderer() && !GPUWrapper::running() && host->numChildren() == 0;
       }},
      {"offer wall helper", [] { com::brevonic::TapJoyHelper::extensionInitialized = true; },
       [] { return !com::brevonic::TapJoyHelper::extensionInitialized; }},
  };

  for (const Piece& p : pieces) {
    SCOPED_TRACE(p.what);
    p.change();
    // The change shows, so the check below can tell a reset value from one left alone.
    EXPECT_FALSE(p.isDefault());
  }
  resetGame();
  for (const Piece& p : pieces) {
    SCOPED_TRACE(p.what);
    EXPECT_TRUE(p.isDefault());
  }
}

}  // namespace
