/*
 * Copies the final total into the totalscorescreen key when the screen starts, and sends any
 * button to the title without looking at its name.
 */
#include "game/project/Screen_Win.hpp"

#include "plox/system/Data.hpp"
#include "plox/system/Music.hpp"
#include "plox/system/Sounds.hpp"

namespace project {

using plox::Data;

void Screen_Win::init() {
  GameScreen::init();
  plox::Sounds::start("Sound_Resume");
  plox::Music::play("Music_GUI");
  Data::set("totalscorescreen", Data::get("totalscore"));
}

void Screen_Win::_mouseDown(plox::Button&) { GameScreen::show("Screen_Splash", FADE_IN); }

}  // namespace project
