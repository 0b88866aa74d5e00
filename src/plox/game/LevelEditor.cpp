/*
 * Drives the level editing panel: button presses arrive by name and become calls on the class-wide
 * level list, the spawned objects and the level flow. The editor keeps no level data of its own.
 * Edits live on the stage until Level::store or Level::getData copies them into the current
 * record, so a command that leaves the level has to store first. Showing a level spawns its
 * objects anew, which is why dragging is switched on again after it.
 */
#include "plox/game/LevelEditor.hpp"

#include <utility>

#include "plox/Plox.hpp"
#include "plox/game/GameLogic.hpp"
#include "plox/game/GameObject.hpp"
#include "plox/game/Level.hpp"
#include "plox/game/Tutorial.hpp"
#include "plox/gui/Controller.hpp"
#include "plox/gui/button/Button.hpp"
#include "plox/system/Data.hpp"
#include "plox/system/Music.hpp"
#include "plox/system/util/FileUtil.hpp"
#include "plox/system/util/encoder/XMLCodec.hpp"

namespace plox {

namespace {

using Command = void (LevelEditor::*)(const std::string&);

// The token is held weakly: once the editor and its alive_ are gone the lock fails, and the raw
// editor pointer is not used.
Button::Handler handlerOf(LevelEditor* editor, const std::shared_ptr<bool>& alive, Command cmd) {
  std::weak_ptr<bool> token = alive;
  return [editor, token, cmd](Button& button) {
    if (token.lock()) (editor->*cmd)(button.name);
  };
}

}  // namespace

LevelEditor::LevelEditor(ClipPtr panel) : panel_(std::move(panel)) {
  instance = this;
  if (!panel_) return;
  Button::scan(panel_, handlerOf(this, alive_, &LevelEditor::command));
  if (auto elements = std::dynamic_pointer_cast<runtime::DisplayObjectContainer>(
          panel_->getChildByName("elements")))
    Button::scan(elements, handlerOf(this, alive_, &LevelEditor::element));
  if (auto controllers = std::dynamic_pointer_cast<runtime::DisplayObjectContainer>(
          panel_->getChildByName("controllers")))
    Controller::scan(controllers);
}

LevelEditor::~LevelEditor() {
  *alive_ = false;
  // A newer editor may already have taken the pointer, and it must survive the older one's end.
  if (instance == this) instance = nullptr;
}

void LevelEditor::reset() { isEnabled = true; }

void LevelEditor::show() {
  GameLogic::stop();
  if (panel_) panel_->setVisible(true);
  Music::play("Music_GUI");
  // With no levels, one empty record is pushed and the list refilled. That only makes the level
  // current; Level::show below displays it.
  if (!Level::data.isNode() || Level::data.length() == 0) {
    if (!Level::data.isNode()) Level::data = runtime::Value::node();
    Level::data.push(emptyLevel());
    Level::fill(Level::data);
  }
  Level::show();
  GameObject::call("enableDragNDrop");
  Plox::unblock();
  if (Level::isDraggable) Level::enableDrag();
}

void LevelEditor::hide() {
  if (panel_) panel_->setVisible(false);
  Level::disableDrag();
}

// Not a pure query: it zeroes the live controller values, so store the current level before
// calling it.
runtime::Value LevelEditor::emptyLevel() {
  Controller::reset();
  runtime::Value record = runtime::Value::node();
  record.set("x", Level::container ? Level::container->x() : 0);
  record.set("y", Level::container ? Level::container->y() : 0);
  record.set("gameobjects", runtime::Value::node());
  record.set("controllers", runtime::Value::node());
  if (Level::background) record.set("background", Level::background->currentFrame());
  return record;
}

void LevelEditor::command(const std::string& name) {
  if (name == "play") {
    hide();
    Level::store();
    Tutorial::reset();
    GameLogic::prepareLevel();
    GameLogic::getReady();
    // Returns early so that the call at the end does not make the objects draggable during play.
    return;
  }
  if (name == "new") {
    Level::store();
    // Must precede emptyLevel, which records the current frame. With 3 levels the clip goes to
    // frame 4, and the new level gets index 3.
    if (Level::background) Level::background->gotoAndStop(static_cast<int>(Level::pool.size()) + 1);
    Level::pool.push_back(std::make_shared<Level>(emptyLevel()));
    Level::setLevel(static_cast<double>(Level::pool.size()) - 1, true);
  } else if (name == "save") {
    // getData stores the current level first, so edits still on the stage are saved too.
    Data::config.set("levels", Level::getData());
    FileUtil::saveTextFile(XMLCodec::enc(Data::config, "data"), "config.xml");
  } else if (name == "delete") {
    Level::remove();
  } else if (name == "prev") {
    Level::prev(true, true);
  } else if (name == "next") {
    Level::next(true, true);
  } else if (name == "pushback") {
    Level::pushBack();
  } else if (name == "pullfront") {
    Level::pullFront();
  } else if (name == "nextBackground") {
    Level::nextBackground();
  } else if (name == "prevBackground") {
    Level::prevBackground();
  } else if (name == "moretime") {
    GameLogic::increaseTime(10);
  } else if (name == "lesstime") {
    GameLogic::increaseTime(-10);
  }
  // Reached after every command but "play", even an unknown one.
  GameObject::call("enableDragNDrop");
}

void LevelEditor::element(const std::string& linkage) {
  if (auto object = GameObject::spawn(linkage)) object->callMember("spawnToMouse");
}

}  // namespace plox
