/*
 * Plays a level on screen. construct builds the rules and, where the clip has an "editor" child,
 * the level editor; init readies the level and show starts it. Progress travels one way: the rules
 * call the static hook Game::onPercent, which stores the figure in percentComplete, and update
 * reads it from there for the text and the finish button. While the level editor is enabled, init
 * and show skip the level's preparation, its listeners and its start.
 */
#include "game/project/Screen_Game.hpp"

#include <string>

#include "game/project/GPUWrapper.hpp"
#include "game/project/Game.hpp"
#include "plox/game/GameLogic.hpp"
#include "plox/game/LevelEditor.hpp"
#include "plox/system/Music.hpp"
#include "runtime/core/Event.hpp"
#include "runtime/display/TextField.hpp"

namespace project {

using plox::GameLogic;
using plox::LevelEditor;

Screen_Game::Screen_Game(ClipPtr clip, std::optional<std::string> screenName)
    : GameScreen(std::move(clip), std::move(screenName)) {}

Screen_Game::~Screen_Game() {
  Game::onPercent = nullptr;
  // The click handlers hold a bare this, so they must come off before the screen is gone. A child
  // that died first gives a null lock and is skipped.
  for (Listening* l : {&menuListener_, &finishListener_})
    if (auto on = l->on.lock()) on->removeEventListener(l->id);
}

void Screen_Game::construct() {
  game = std::make_shared<Game>(target);
  Game::onPercent = [](std::int32_t p) { percentComplete = p; };
  auto panel = std::dynamic_pointer_cast<runtime::MovieClip>(target->getChildByName("editor"));
  if (panel) editor = std::make_shared<LevelEditor>(panel);
}

void Screen_Game::listenOnce(const char* child, Listening& listening, void (Screen_Game::*fn)()) {
  // Expired covers both a listener not yet added and a child that has died, so init can run on
  // each visit without doubling a click, and a rebuilt child gets a new listener.
  if (!listening.on.expired()) return;
  auto clip = target->getChildByName(child);
  if (!clip) return;
  listening.on = clip;
  listening.id = clip->addEventListener(runtime::MouseEvent::CLICK,
                                        [this, fn](runtime::Event&) { (this->*fn)(); });
}

void Screen_Game::init() {
  GameScreen::init();
  GPUWrapper::start();
  percentComplete = 0;
  if (auto button = target->getChildByName("editor_btn"))
    button->setVisible(LevelEditor::isEnabled);
  if (LevelEditor::isEnabled) {
    if (editor) editor->show();
    return;
  }
  if (editor) editor->hide();
  GameLogic::prepareLevel();
  listenOnce("menu_btn", menuListener_, &Screen_Game::onPause);
  if (auto finish = target->getChildByName("finish_btn")) finish->setAlpha(FINISH_DIMMED);
  listenOnce("finish_btn", finishListener_, &Screen_Game::onFinish);
}

void Screen_Game::show() {
  GameScreen::show();
  if (!LevelEditor::isEnabled) GameLogic::getReady();
}

void Screen_Game::hide() {
  GameScreen::hide();
  GPUWrapper::stop();
}

void Screen_Game::update() {
  GameScreen::update();
  // Dimmed again below the mark, as after a retry.
  if (auto finish = target->getChildByName("finish_btn"))
    finish->setAlpha(percentComplete >= FINISH_AT ? 1 : FINISH_DIMMED);
  if (auto text =
          std::dynamic_pointer_cast<runtime::TextField>(target->getChildByName("pCompleted")))
    text->setText(std::to_string(percentComplete) + "%");
}

void Screen_Game::_mouseDown(plox::Button& button) {
  if (button.name == "editor" && LevelEditor::isEnabled) {
    if (editor) editor->show();
    return;
  }
  GameLogic::_mouseDown(button);
}

void Screen_Game::onPause() {
  // The track is noted before the stop, so the pause pop-up can start it again.
  plox::Music::PlayedLast = plox::Music::Current;
  plox::Music::stop();
  GameLogic::pause();
  GameScreen::show("Popup_Menu", FADE_IN);
}

void Screen_Game::onFinish() {
  auto finish = target->getChildByName("finish_btn");
  // The button's alpha doubles as its enabled state. At 79 percent update leaves it at 0.5 and the
  // click is dropped; at 80 it is 1 and the level ends.
  if (!finish || finish->alpha() < 1) return;
  if (game) game->onEndLevel();
}

}  // namespace project
