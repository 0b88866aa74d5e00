/*
 * Settles a passed level and leads on from it. init adds the clear and mine bonuses to the total
 * score, turns a tenth of the result into coins and saves them; show then publishes the new total.
 * Data carries the figures to the displays under their own keys. "continue" moves to the next
 * level, or to the win screen after the last one.
 */
#include "game/project/Screen_Resume.hpp"

#include "game/com/brevonic/MixPanelHelper.hpp"
#include "game/com/brevonic/TapJoyHelper.hpp"
#include "game/project/Screen_Splash.hpp"
#include "game/project/Standalone.hpp"
#include "plox/game/Level.hpp"
#include "plox/game/Score.hpp"
#include "plox/gui/Displayer.hpp"
#include "plox/system/Data.hpp"
#include "plox/system/Music.hpp"
#include "plox/system/Sounds.hpp"
#include "runtime/core/Node.hpp"
#include "runtime/core/Trace.hpp"

namespace project {

using com::brevonic::MixPanelHelper;
using com::brevonic::TapJoyHelper;
using plox::Data;
using plox::Score;

void Screen_Resume::init() {
  GameScreen::init();
  Screen_Splash::AT_SPLASH_SCREEN = true;
  plox::Sounds::start("Sound_Resume");
  for (const char* display :
       {"coinbonus", "totalscoreresume", "resumeclearscore", "resumeminescore", "resumescore"}) {
    // A display that does not exist is skipped, so the clip need not hold all five.
    if (auto shown = plox::Displayer::getInstance(display)) shown->autoReachValue(0);
  }
  double clear = Data::get("clearscore");
  double mines = Data::get("minescore");
  Data::set("resumeclearscore", clear);
  Data::set("resumeminescore", mines);
  // Both keys take the score before the bonuses; show later replaces totalscoreresume with the
  // score after them. With a score of 900 and bonuses of 80 and 40, resumescore stays 900 and the
  // total ends at 1020.
  Data::set("resumescore", Score::totalscore());
  Data::set("totalscoreresume", Score::totalscore());
  Score::increase(clear);
  Score::increase(mines);
  // This must follow both increases, so the bonuses earn coins too. The division drops the
  // remainder: 1020 and 1029 both give 102 coins.
  std::int32_t bonus = Score::totalscore() / 10;
  // Retry penalties can leave the score below zero; a passed level never costs coins.
  if (bonus < 0) bonus = 0;
  if (auto save = Standalone::saveRecord()) {
    save->coinCount = static_cast<double>(save->coinCount) + bonus;
    // Written now: otherwise the coins wait for the next launch or purchase, and leaving the
    // program from this screen would lose them.
    save->SetSavedData();
  }
  Data::set("coinbonus", bonus);
}

void Screen_Resume::show() {
  GameScreen::show();
  plox::Music::play("Music_GUI");
  // Safe to repeat when the screen is shown again, as it copies the total and adds nothing to it.
  Data::set("totalscoreresume", Score::totalscore());
}

void Screen_Resume::_mouseDown(plox::Button& button) {
  runtime::trace("[Screen_Resume::_mouseDown] - label " + button.name);
  if (button.name == "continue") {
    if (!plox::Level::isLast()) {
      plox::Level::next(false);
      // Read after Level::next, so the record gets the level about to be played and not the one
      // just passed.
      if (auto save = Standalone::saveRecord()) save->currentLevel = Data::get("level");
      Screen_Splash::AT_SPLASH_SCREEN = false;
      GameScreen::show("Screen_Game", FADE_IN);
    } else {
      GameScreen::show("Screen_Win", PAN_DOWN);
    }
  } else if (button.name == "store") {
    GameScreen::show("Popup_StoreMain", FADE_IN);
  } else if (button.name == "get_coins") {
    if (TapJoyHelper::extensionInitialized) {
      if (auto wall = TapJoyHelper::TapJoy()) wall->showOffers();
    } else {
      runtime::trace("[Screen_Resume::earnFreeCoinsButtonClicked]...extension is null.");
    }
    // The press is tracked whether or not the offer wall could open.
    runtime::Value props = runtime::Value::node();
    props.asNode()->set("from_screen", runtime::Value("screen_resume"));
    MixPanelHelper::mixPanel().track(MixPanelHelper::EVENT_EARN_FREE_COINS_BUTTON, props);
  }
}

}  // namespace project
