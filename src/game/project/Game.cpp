/*
 * Answers the level flow's named events through a table of member names, and ties the bomb panel,
 * the launcher, the destructible picture and the save record together. One shot runs in a circle:
 * `reload` puts a bomb on the launcher or ends the level, `onLaunch` charges for it, and
 * `onExplode` measures the picture and then ends the level or reloads. `prepare` clears `ended_`
 * and `onEndLevel` sets it, so scores and unlocks are settled once per prepared level.
 */
#include "game/project/Game.hpp"

#include <algorithm>
#include <utility>

#include "game/project/Destructible.hpp"
#include "game/project/GameClasses.hpp"
#include "game/project/Launcher.hpp"
#include "game/project/Standalone.hpp"
#include "game/project/behavior/Behavior_Mine.hpp"
#include "plox/game/GameObject.hpp"
#include "plox/game/Level.hpp"
#include "plox/game/LevelEditor.hpp"
#include "plox/game/Score.hpp"
#include "plox/game/Tutorial.hpp"
#include "plox/gui/Component.hpp"
#include "plox/gui/Displayer.hpp"
#include "plox/gui/Message.hpp"
#include "plox/screen/GameScreen.hpp"
#include "plox/system/Data.hpp"
#include "plox/system/util/SpriteUtil.hpp"
#include "runtime/core/Trace.hpp"

namespace project {

using plox::Data;
using plox::GameObject;
using runtime::Args;
using runtime::Value;

namespace {

// Null when the parent is null, no child has the name, or the child is not a T, so callers test a
// single result for all three cases.
template <class T = runtime::MovieClip>
std::shared_ptr<T> childOf(const std::shared_ptr<runtime::MovieClip>& parent,
                           std::string_view name) {
  if (!parent) return nullptr;
  return std::dynamic_pointer_cast<T>(parent->getChildByName(name));
}

double scoring(const char* key) { return Data::config["scoring"][key].toNumber(); }

std::string messageText(const char* key) {
  const Value& text = Data::config["messages"][key];
  return text.isNullish() ? std::string() : text.toString();
}

std::string percentText(std::int32_t p) { return std::to_string(p) + "%"; }

}  // namespace

// Expects the level flow to be set up already, since the picture is taken from
// plox::Level::background. A clip without an "inventory" child leaves `inventory` null; later uses
// allow for that, and `reload` then treats the player as out of bombs.
Game::Game(ClipPtr clip) : GameLogic(std::move(clip)) {
  transitionEnd = static_cast<std::int32_t>(plox::GameScreen::FADE_IN);
  if (auto lives = plox::Displayer::getInstance("lives")) {
    lives->autoReach(true);
    lives->prefix = "x";
  }
  registerBehaviors();
  plox::Level::isDraggable = false;
  messagePos.y -= 50;
  if (auto panel = childOf(target, "inventory")) {
    inventory = plox::Component::create<plox::Inventory>(
        panel, [this](const Value& kind) { onInventory(kind.toString()); });
    inventory->setEvents([this](plox::Button& b) { onInventoryOver(b); },
                         [this](plox::Button& b) { onInventoryOut(b); });
  }
  Destructible::init(plox::Level::background);
  Launcher::init(childOf(target, "launcher"));
}

Game::~Game() {
  // The panel's callbacks point at this object; the panel itself may outlive it.
  if (inventory) {
    inventory->onUpdate = nullptr;
    inventory->setEvents(nullptr, nullptr);
  }
}

// ---- members by name ----

const plox::Members::Table<Game>& Game::members() {
  // Built on the first call and shared by all Game objects. The flow finds an operation by these
  // strings alone, so a hook that is renamed or added without its entry here is not found by its
  // event.
  static const plox::Members::Table<Game> table = [] {
    plox::Members::Table<Game> t;
    t.add("prepareLevel", &Game::prepareLevel)
        .add("prepare", &Game::prepare)
        .add("getReady", &Game::getReady)
        .add("start", &Game::start)
        .add("retryLevel", &Game::retryLevel)
        .add("stop", &Game::stop)
        .add("onLaunch", &Game::onLaunch)
        .add("onExplode", &Game::onExplode)
        .add("reload", &Game::reload)
        .add("onPickup", &Game::onPickup)
        .add("onEndLevel", &Game::onEndLevel)
        .add("onInventory", &Game::onInventory);
    return t;
  }();
  return table;
}

bool Game::hasMember(std::string_view name) const { return members().has(name); }

Value Game::callMember(std::string_view name, const Args& args) {
  return members().call(*this, name, args);
}

// ---- helpers ----

std::shared_ptr<SaveData> Game::record() {
  return saveRecord ? saveRecord() : Standalone::saveRecord();
}

// The level number is a zero-based index: level 3 takes the fourth name. Negative numbers are
// turned away before the cast to std::size_t, which would make a huge index of them.
std::string Game::levelName() {
  const Value& names = Data::config["messages"]["levelnames"];
  const std::int32_t level = runtime::toInt32(Data::get("level"));
  if (!names.isNode() || level < 0) return std::string();
  const Value& name = names[static_cast<std::size_t>(level)];
  return name.isNullish() ? std::string() : name.toString();
}

bool Game::levelOver() const {
  // Quitting from the pause pop-up leaves the level paused and its screen no longer current.
  return ended_ || isEnded || screenLeft();
}

void Game::setInventoryInput(bool on) {
  if (!inventory || !inventory->target) return;
  plox::SpriteUtil::allowMouse(inventory->target, on);
}

void Game::showSecondMessage(const std::string& text, double seconds) {
  if (!plox::Message::big2) return;
  plox::Message::big2->duration = seconds;
  plox::Message::big2->show(text, messagePos.x, messagePos.y + 70);
}

// ---- hooks ----

void Game::prepareLevel() {
  if (auto retry = plox::Button::find(childOf(target, "retry_btn").get())) retry->enable();
}

void Game::prepare() {
  // An "onExplode" still counting from the attempt before belongs to no level any more.
  Destructible::motor.stop();
  ended_ = false;
  Destructible::draw();
  // A retry starts the picture over: the percentage shown (and the finish button it unlocks)
  // must not carry the attempt before.
  if (onPercent) onPercent(0);
  GameObject::call("enablePickup");
  GameObject::call("hideRemoveButton");
  Launcher::hide();
  if (auto saved = record()) saved->getCurrentLevelInventory();
  // Bombs picked up in the attempt before must not load, or launch free of charge, in this one.
  pikedup = false;
  specialBombs.clear();
}

void Game::getReady() { showSecondMessage(levelName(), 2); }

void Game::start() {
  reload();
  plox::Tutorial::onEvent("firstload");
}

// Only the score and editor side of a retry. The restart itself is GameLogic::retryLevel, which
// `onMouseDown` calls by its qualified name because the plain name would find this hook.
void Game::retryLevel() {
  plox::Score::increase(runtime::toInt32(scoring("retry")));
  if (plox::LevelEditor::instance) plox::LevelEditor::instance->hide();
}

void Game::stop() { Launcher::hide(); }

// The panel is deaf from launch until `reload` opens it again. A paid bomb lowers both the count
// in Data (5 becomes 4) and the record's; a picked-up one touches neither. The flag is then
// cleared, so a free launch covers one bomb.
void Game::onLaunch(const std::string& kind) {
  setInventoryInput(false);
  if (!pikedup) {
    Data::set(kind, Data::get(kind) - 1);
    if (auto saved = record()) saved->useBomb(kind);
  }
  pikedup = false;
}

void Game::onExplode() {
  if (levelOver()) return;
  const std::int32_t p = Destructible::getPercent();
  if (onPercent) onPercent(p);
  // The percentage is cut toward zero, so 97.9 counts as 97 and play goes on. From 98 the level
  // ends at once, even with bombs left.
  if (p >= 98) {
    onEndLevel();
    return;
  }
  const std::string text = percentText(p);
  if (auto display = target ? target->getChildByName("percentDestroyed_displayer") : nullptr) {
    // It rises over the bar that shows it, from just inside the field's bottom wall: from the
    // bar itself it would sit on the wall.
    const auto& mini = plox::Message::mini;
    const double half = mini && mini->target ? mini->target->height() / 2 : 0;
    plox::Message::showMini(text, display->x() + display->width() / 2,
                            std::min(display->y(), Behavior_Mine::WALL_BOTTOM - half - 4));
  } else {
    plox::Message::showMini(text);
  }
  if (plox::Message::medium) plox::Message::medium->show(text, messagePos.x);
  reload();
}

void Game::reload() {
  if (levelOver()) return;
  setInventoryInput(false);
  if (inventory && inventory->target) inventory->target->setAlpha(0.5);
  // Tested before the panel's total, so a queued pickup keeps the level going when the panel is
  // empty.
  if (!specialBombs.empty()) {
    pikedup = true;
    const std::string kind = specialBombs.front();
    specialBombs.erase(specialBombs.begin());
    // Launcher::show does nothing while a bomb is loaded, so the old one has to go first.
    Launcher::hide();
    Launcher::show(kind);
    return;
  }
  if (!inventory || inventory->total == 0) {
    onEndLevel();
    return;
  }
  // A bomb from the panel is paid for, even when a picked-up one was loaded and is replaced.
  pikedup = false;
  setInventoryInput(true);
  inventory->target->setAlpha(1);
  // "basic" is preferred while any are left; otherwise the panel chooses. Nothing is shown on the
  // launcher from here: that is done by `onInventory`, the panel's callback.
  if (inventory->values["basic"].toNumber() != 0) {
    inventory->select("basic");
  } else {
    inventory->autoSelect(true);
  }
}

// `reload` takes from the front, so after picking up "cloud" and then "splicer" the splicer is
// loaded first.
void Game::onPickup(const std::string& kind) { specialBombs.insert(specialBombs.begin(), kind); }

void Game::onEndLevel() {
  if (ended_) return;
  // Set before any scoring, so a second call, from `reload` or a late explosion, returns at the
  // test above.
  ended_ = true;
  const std::int32_t left = inventory ? inventory->total : 0;
  Data::set("minescore", left * scoring("mineleft"));
  const std::int32_t p = Destructible::getPercent();
  const std::string name = levelName();
  // At 85 the level is passed with a clear score of 0, at 98 the clear bonus is added, and at 79
  // it is lost.
  if (p >= 80) {
    Data::set("clearscore", p >= 98 ? scoring("clear") : 0);
    if (auto saved = record()) {
      const double current = saved->currentLevel;
      // Progress only moves forward: finishing level 4 when lastPassedLevel is 4 raises it to 5,
      // while replaying level 2 leaves it at 5. The record is saved in both cases.
      if (current >= static_cast<double>(saved->lastPassedLevel)) {
        runtime::trace("[Game::onEndLevel] " + runtime::numberToString(Data::get("level")));
        saved->lastPassedLevel = current + 1;
      }
      saved->SetSavedData();
    }
    win(Value(name));
    showSecondMessage(messageText(p >= 98 ? "win" : "passed"), 4);
  } else {
    lastPlayedLevel = runtime::numberToString(Data::get("level"));
    lose(Value(name));
    showSecondMessage(messageText("lose"), 4);
  }
}

// ---- the inventory panel ----

void Game::onInventory(const std::string& kind) {
  // Choosing another kind swaps the loaded bomb; without the `hide`, `show` would keep the old
  // one.
  Launcher::hide();
  Launcher::show(kind);
}

void Game::onInventoryOver(plox::Button& button) { plox::Tutorial::tooltip(button.name); }

void Game::onInventoryOut(plox::Button&) { plox::Tutorial::hide(); }

void Game::onMouseDown(plox::Button& button) {
  if (button.name == "retry") GameLogic::retryLevel();
}

}  // namespace project
