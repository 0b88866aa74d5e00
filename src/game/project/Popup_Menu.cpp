/*
 * Wires the two answers of the pause pop-up and carries them out. init attaches one click listener
 * per button, which calls onYes or onNo; the destructor takes the listeners off again. Both
 * answers hide the pop-up, and only "no" touches the music and the level.
 */
#include "game/project/Popup_Menu.hpp"

#include "game/project/Screen_Splash.hpp"
#include "plox/game/GameLogic.hpp"
#include "plox/system/Music.hpp"
#include "runtime/core/Event.hpp"
#include "runtime/display/TextField.hpp"

namespace project {

Popup_Menu::~Popup_Menu() {
  if (auto b = yes_.lock()) b->removeEventListener(yesId_);
  if (auto b = no_.lock()) b->removeEventListener(noId_);
}

void Popup_Menu::init() {
  if (!target) return;
  if (auto msg = std::dynamic_pointer_cast<runtime::TextField>(target->getChildByName("screenMsg")))
    msg->setText(MESSAGE);
  // The listeners hold the pop-up weakly, so a button that outlives it does not keep it alive, and
  // a late click does nothing.
  std::weak_ptr<Popup_Menu> weak = self<Popup_Menu>();
  auto listen = [&](const char* child, std::weak_ptr<runtime::DisplayObject>& held,
                    runtime::ListenerId& id, void (Popup_Menu::*answer)()) {
    auto button = target->getChildByName(child);
    // A repeated init skips a button that is already wired, so one click gives one answer.
    if (!button || (id && held.lock() == button)) return;
    held = button;
    id = button->addEventListener(runtime::MouseEvent::CLICK, [weak, answer](runtime::Event&) {
      if (auto me = weak.lock()) ((*me).*answer)();
    });
  };
  listen("yesBtn", yes_, yesId_, &Popup_Menu::onYes);
  listen("noBtn", no_, noId_, &Popup_Menu::onNo);
}

void Popup_Menu::onYes() {
  // Set before the title is shown, so the flag already holds when that screen starts.
  Screen_Splash::AT_SPLASH_SCREEN = true;
  GameScreen::hide("Popup_Menu", FADE_OUT);
  GameScreen::show("Screen_Splash", FADE_IN);
}

void Popup_Menu::onNo() {
  if (plox::Music::PlayedLast && !plox::Music::PlayedLast->empty())
    plox::Music::play(*plox::Music::PlayedLast);
  if (plox::GameLogic::isPaused && !plox::GameLogic::isEnded) plox::GameLogic::play();
  GameScreen::hide("Popup_Menu", FADE_OUT);
}

}  // namespace project
