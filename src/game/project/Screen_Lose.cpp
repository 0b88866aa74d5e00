/*
 * Ends a failed level: init plays the sound and music and copies the score to the key this screen
 * displays, and _mouseDown routes the four buttons. Each branch sets AT_SPLASH_SCREEN, which
 * Standalone reads on deactivation: while it is true, no pause pop-up is opened. "continue" alone
 * sets it to false, since it leads back into a level.
 */
#include "game/project/Screen_Lose.hpp"

#include "game/com/brevonic/MixPanelHelper.hpp"
#include "game/com/brevonic/TapJoyHelper.hpp"
#include "game/project/ScreenKit.hpp"
#include "game/project/Screen_Splash.hpp"
#include "game/project/Standalone.hpp"
#include "plox/game/GameLogic.hpp"
#include "plox/game/Level.hpp"
#include "plox/system/Data.hpp"
#include "plox/system/Music.hpp"
#include "plox/system/Sounds.hpp"
#include "runtime/core/Node.hpp"

namespace project {

using com::brevonic::MixPanelHelper;
using com::brevonic::TapJoyHelper;
using plox::Data;

namespace {

// Tags the event with the screen it came from, so the same button can be told apart from its twin
// on other screens.
void trackFromLoseScreen(const char* event) {
  runtime::Value props = runtime::Value::node();
  props.asNode()->set("from_screen", runtime::Value("lose_screen"));
  MixPanelHelper::mixPanel().track(event, props);
}

}  // namespace

void Screen_Lose::init() {
  GameScreen::init();
  plox::Sounds::start("Sound_Resume");
  plox::Music::play("Music_GUI");
  Data::set("totalscorescreen", Data::get("totalscore"));
}

void Screen_Lose::_mouseDown(plox::Button& button) {
  if (button.name == "get_coins") {
    Screen_Splash::AT_SPLASH_SCREEN = true;
    // The press is tracked even when the offer wall is not initialized and nothing opens.
    trackFromLoseScreen(MixPanelHelper::EVENT_EARN_FREE_COINS_BUTTON);
    if (TapJoyHelper::extensionInitialized) {
      if (auto wall = TapJoyHelper::TapJoy()) wall->showOffers();
    }
  } else if (button.name == "continue") {
    // The level lost last; an empty or unreadable text means the first level.
    long long index = ScreenKit::wholeNumber(plox::GameLogic::lastPlayedLevel).value_or(0);
    if (index < 0) index = 0;
    Screen_Splash::AT_SPLASH_SCREEN = false;
    // The save record and Level::setLevel take the same index, counted from 0, and both are set
    // before the game screen's init prepares the level.
    if (auto save = Standalone::saveRecord()) save->currentLevel = static_cast<double>(index);
    plox::Level::setLevel(static_cast<double>(index), true);
    GameScreen::show("Screen_Game", FADE_IN);
  } else if (button.name == "store") {
    Screen_Splash::AT_SPLASH_SCREEN = true;
    trackFromLoseScreen(MixPanelHelper::EVENT_STORE_BUTTON);
    GameScreen::show("Popup_StoreMain", FADE_IN);
  } else if (button.name == "quit") {
    Screen_Splash::AT_SPLASH_SCREEN = true;
    GameScreen::show("Screen_Splash", FADE_IN);
  }
}

}  // namespace project
