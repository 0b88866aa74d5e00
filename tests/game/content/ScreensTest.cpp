// The framework's screen scan run on the game's own pack: every screen is made in its layer and
// centred on the stage, its widgets bind, the configuration is read, and every screen shows and
// ticks.
#include "plox/system/util/encoder/XMLCodec.hpp"
#include "runtime/assets/AssetLibrary.hpp"
#include "runtime/display/TextField.hpp"
#include "support/GameFixture.hpp"
#include "support/ScreensFixture.hpp"

namespace {

using PackScreens = testsupport::GameTestOn<screentest::ScreensTest>;

}  // namespace

TEST_F(PackScreens, TheFrameworkBindsEveryScreen) {
  auto lib = runtime::AssetLibrary::openFolder(PLOX_SOURCE_DIR "/assets", nullptr, true);
  lib->registerSounds();
  auto pack = lib->createRoot();
  root->addChild(pack);
  plox::GameScreen::scan(pack);

  // The configuration left the display and reads as the game reads it.
  EXPECT_FALSE(pack->getChildByName("config"));
  EXPECT_EQ(plox::Data::config["levels"].length(), 24u);
  EXPECT_EQ(plox::Data::config["messages"]["levelnames"][23].toString(), "The Boss");

  const std::pair<const char*, const char*> screens[] = {
      {"Screen_Studio", "Screen"},    {"Screen_WelcomeBack", "Screen"},
      {"Screen_Splash", "Screen"},    {"Screen_LevelSelect", "Screen"},
      {"Screen_Game", "Screen"},      {"Screen_Resume", "Screen"},
      {"Screen_Lose", "Screen"},      {"Screen_Win", "Screen"},
      {"Screen_MoreGames", "Screen"}, {"Screen_Cover", "Screen"},
      {"Popup_Menu", "Popup"},        {"Popup_StoreMain", "Popup"}};
  for (const auto& [name, layer] : screens) {
    auto screen = plox::GameScreen::getInstance(name);
    ASSERT_TRUE(screen) << name;
    EXPECT_EQ(screen->screenLayer->name(), layer) << name;
    plox::GameScreen::show(name);
    tick(3);
    EXPECT_TRUE(screen->sprite->visible()) << name;
    // The screen's top left sits on the stage's top left, less what the taller screen overhangs.
    runtime::Point corner = screen->target->localToGlobal({0, 0});
    EXPECT_DOUBLE_EQ(corner.x, stage->stageWidth() / 2.0 - 400) << name;
    EXPECT_DOUBLE_EQ(corner.y, stage->stageHeight() / 2.0 - 640) << name;
  }

  // Toggles and value displays made from the pack's children.
  for (const char* t : {"tutorial", "music", "sound"})
    EXPECT_TRUE(plox::Button_Boolean::getInstance(t)) << t;
  for (const char* d :
       {"percentDestroyed", "lives", "showlevel", "totalscore", "coinbonus", "totalscoreresume",
        "resumeclearscore", "resumeminescore", "resumescore", "totalscorescreen"})
    EXPECT_TRUE(plox::Displayer::getInstance(d)) << d;

  // The result screens take their texts from the configuration when they become current.
  plox::GameScreen::show("Screen_Resume");
  auto title = std::dynamic_pointer_cast<runtime::TextField>(
      std::dynamic_pointer_cast<runtime::MovieClip>(
          plox::GameScreen::getInstance("Screen_Resume")
              ->target->getChildByName("resumetitle_text"))
          ->getChildByName("textField"));
  ASSERT_TRUE(title);
  EXPECT_NE(title->text().find("LEVEL PASSED!"), std::string::npos) << title->text();
}
