// The level select and the coin store on the game's pack.
#include "ScreensFixture.hpp"
#include "game/project/Popup_StoreMain.hpp"
#include "game/project/Screen_LevelSelect.hpp"
#include "runtime/display/TextField.hpp"

namespace {

using gamescreens::GameTest;
using project::Standalone;

// Drives the level select and the store in a fully started game, where start() has to run before
// any screen is looked up. Each test changes Standalone::mSaveData0, shows a screen, sends clicks
// straight to its clips and compares labels, locks, positions and the stored file with the record.
// Those clicks are dispatched as events on the object itself, so pointer position and overlap do
// not matter here. This helper finds a child clip by name and gives null when the child is absent
// or is not a movie clip.
std::shared_ptr<runtime::MovieClip> clipIn(const runtime::DisplayObjectContainer& parent,
                                           const std::string& name) {
  return std::dynamic_pointer_cast<runtime::MovieClip>(parent.getChildByName(name));
}

TEST_F(GameTest, LevelSelectOpensTheLevelsPassedAndOneMore) {
  start();
  // The first locked number is lastPassed + 2: after 0 passed it is 2, and after 12 it is 14. With
  // 11 passed the border falls between the pages, and with 24 passed it lies beyond the last slot,
  // so 25 stands for none.
  struct Case {
    double lastPassed;
    int firstLocked;  // level number; 25: none
  } cases[] = {{0, 2}, {11, 13}, {12, 14}, {24, 25}};
  auto screen = std::dynamic_pointer_cast<project::Screen_LevelSelect>(
      plox::GameScreen::getInstance("Screen_LevelSelect"));
  ASSERT_TRUE(screen);
  for (const auto& c : cases) {
    Standalone::mSaveData0->lastPassedLevel = c.lastPassed;
    // Leaving for the title and coming back makes the level select set its locks again from the
    // changed record.
    plox::GameScreen::show("Screen_Splash");
    plox::GameScreen::show("Screen_LevelSelect");
    for (int n = 1; n <= 24; ++n) {
      auto page = clipIn(*screen->target, n <= 12 ? "page1" : "page2");
      // Slot names start again at level0 on the second page, so level 24 is level11 on page2.
      auto slot = clipIn(*page, "level" + std::to_string((n - 1) % 12));
      ASSERT_TRUE(slot) << n;
      auto lvl = std::dynamic_pointer_cast<runtime::TextField>(slot->getChildByName("lvl"));
      EXPECT_EQ(lvl->text(), std::to_string(n));
      EXPECT_EQ(slot->getChildByName("lock")->visible(), n >= c.firstLocked)
          << "level " << n << " after " << c.lastPassed;
    }
  }
  // A locked level refuses the click; an open one starts.
  Standalone::mSaveData0->lastPassedLevel = 0;
  // loadLevel() takes the number as text, counted from 1. With nothing passed "2" is refused and
  // "1" starts, while an empty string starts nothing.
  screen->loadLevel("2");
  EXPECT_EQ(current("Screen"), "Screen_LevelSelect");
  screen->loadLevel("");
  EXPECT_EQ(current("Screen"), "Screen_LevelSelect");
  // Set true so that the false below must come from starting the level.
  project::Screen_Splash::AT_SPLASH_SCREEN = true;
  screen->loadLevel("1");
  EXPECT_EQ(current("Screen"), "Screen_Game");
  EXPECT_FALSE(project::Screen_Splash::AT_SPLASH_SCREEN);
}

TEST_F(GameTest, LevelSelectPagesAndComesBackOnPageOne) {
  start();
  auto screen = std::dynamic_pointer_cast<project::Screen_LevelSelect>(
      plox::GameScreen::getInstance("Screen_LevelSelect"));
  plox::GameScreen::show("Screen_LevelSelect");
  auto left = screen->target->getChildByName("pageLeftBtn");
  auto right = screen->target->getChildByName("pageRightBtn");
  click(right);
  click(right);  // on page 2 already: nothing
  // Half a second, enough for the page slide to finish before positions are compared.
  tick(30);
  EXPECT_EQ(screen->mCurrentPage, 2);
  // The current page rests at x 57, and page 2 waits at 800, the stage's full width, when page 1
  // is shown. The arrow that leads nowhere is dimmed to half alpha.
  EXPECT_DOUBLE_EQ(clipIn(*screen->target, "page2")->x(), 57);
  EXPECT_DOUBLE_EQ(left->alpha(), 1);
  EXPECT_DOUBLE_EQ(right->alpha(), 0.5);
  // The page choice does not outlast the screen: showing it again returns to page 1, with the
  // positions and arrows to match.
  plox::GameScreen::show("Screen_Splash");
  plox::GameScreen::show("Screen_LevelSelect");
  tick(30);
  EXPECT_EQ(screen->mCurrentPage, 1);
  EXPECT_DOUBLE_EQ(clipIn(*screen->target, "page1")->x(), 57);
  EXPECT_DOUBLE_EQ(clipIn(*screen->target, "page2")->x(), 800);
  EXPECT_DOUBLE_EQ(left->alpha(), 0.5);
}

TEST_F(GameTest, StoreSellsWithEnoughCoinsOnly) {
  start();
  auto store = std::dynamic_pointer_cast<project::Popup_StoreMain>(
      plox::GameScreen::getInstance("Popup_StoreMain"));
  ASSERT_TRUE(store);
  auto& record = *Standalone::mSaveData0;
  // A reference to the inventory's own entry, so the counts read after each click are current.
  const auto& green =
      record.playerInventory->inventory[project::PlayerInventory::INVENTORY_GREEN_BOMB];
  auto quantity = [&] {
    return std::dynamic_pointer_cast<runtime::TextField>(
               clipIn(*store->target, "storeItem0")->getChildByName("bombQuantity"))
        ->text();
  };
  auto coins = [&] {
    return std::dynamic_pointer_cast<runtime::TextField>(
               store->target->getChildByName("coinsAmount"))
        ->text();
  };
  record.coinCount = 249;
  plox::GameScreen::show("Popup_StoreMain");
  tick(1);  // the listeners come after the transition wait
  click(clipIn(*store->target, "storeItem0"));
  EXPECT_EQ(static_cast<double>(green->itemCount), 0);
  EXPECT_EQ(coins(), "249");

  // The coins are raised while the pop-up stays open, so the purchase must check the record at the
  // click and not a value kept from opening. The price of 250 takes them to exactly 0.
  record.coinCount = 250;
  click(clipIn(*store->target, "storeItem0"));
  EXPECT_EQ(static_cast<double>(green->itemCount), 1);
  EXPECT_EQ(static_cast<double>(record.greenBombsPurchased), 1);
  EXPECT_EQ(static_cast<double>(record.totalCoinsSpent), 250);
  EXPECT_EQ(coins(), "0");
  EXPECT_EQ(quantity(), "1");
  // Read before the pop-up is closed, so the purchase itself must have written the file.
  EXPECT_NE(storedText().find("\"greenBombs\": 1"), std::string::npos);

  // Closing writes the record, bought or not, and leaves the screen under it as it was.
  record.coinCount = 42;
  click(store->target->getChildByName("backBtn"));
  EXPECT_EQ(current("Popup"), "");
  EXPECT_NE(storedText().find("\"coins\": 42"), std::string::npos);
}

}  // namespace
