/*
 * Turns presses on the title into screen changes and, through hasMember() and callMember(), lets
 * on_tutorial() be called by name. show() marks the player as outside a level, and init() clears
 * the flag that keeps the tutorial toggle silent until then.
 */
#include "game/project/Screen_Splash.hpp"

#include "game/com/brevonic/MixPanelHelper.hpp"
#include "game/com/brevonic/TapJoyHelper.hpp"
#include "plox/game/GameLogic.hpp"
#include "plox/system/Music.hpp"
#include "plox/system/Sounds.hpp"
#include "runtime/core/Node.hpp"

namespace project {

using com::brevonic::MixPanelHelper;
using com::brevonic::TapJoyHelper;

void Screen_Splash::init() {
  plox::Music::play("Music_GUI");
  firstTime_ = false;
}

void Screen_Splash::show() {
  GameScreen::show();
  AT_SPLASH_SCREEN = true;
}

void Screen_Splash::on_tutorial(const runtime::Value&) {
  if (!firstTime_) plox::Sounds::start("Sound_Press");
}

bool Screen_Splash::hasMember(std::string_view member) const { return member == "on_tutorial"; }

runtime::Value Screen_Splash::callMember(std::string_view member, const runtime::Args& args) {
  // A call without arguments passes an empty value on, so args[0] is not read from an empty list.
  if (member == "on_tutorial") on_tutorial(args.empty() ? runtime::Value() : args[0]);
  return runtime::Value();
}

void Screen_Splash::_mouseDown(plox::Button& button) {
  // This runs before the name is looked at, so any button here resets the game logic, even one
  // that opens the store or the offer wall.
  plox::GameLogic::reset();
  if (button.name == "play") {
    GameScreen::show("Screen_LevelSelect", FADE_IN);
  } else if (button.name == "store") {
    runtime::Value props = runtime::Value::node();
    props.asNode()->set("from_screen", runtime::Value("title_screen"));
    MixPanelHelper::mixPanel().track(MixPanelHelper::EVENT_STORE_BUTTON, props);
    GameScreen::show("Popup_StoreMain", FADE_IN);
  } else if (button.name == "get_coins") {
    if (TapJoyHelper::extensionInitialized) {
      if (auto wall = TapJoyHelper::TapJoy()) wall->showOffers();
    }
  }
}

}  // namespace project
