/*
 * Drives a level from preparation to its end screen, with static state shared by the whole flow
 * and events sent to one hook object and the tutorial. A level goes through prepare and getReady,
 * whose big message leads to start; start runs the clock, and play registers tick. win, lose and
 * loseAndRetry stop everything first, then show a message that leads on to endGame or retryLevel.
 * pause and play also cover a level still waiting for its get-ready message.
 */
#include "plox/game/GameLogic.hpp"

#include <utility>

#include "plox/Plox.hpp"
#include "plox/game/AnimOverlay.hpp"
#include "plox/game/Dust.hpp"
#include "plox/game/GameObject.hpp"
#include "plox/game/Level.hpp"
#include "plox/game/Score.hpp"
#include "plox/game/Tutorial.hpp"
#include "plox/gui/Displayer.hpp"
#include "plox/gui/Message.hpp"
#include "plox/screen/GameScreen.hpp"
#include "plox/system/Data.hpp"
#include "plox/system/Music.hpp"
#include "plox/system/Sounds.hpp"

namespace plox {

namespace {

// Null when the child is missing or is not a T.
template <class T = runtime::MovieClip>
std::shared_ptr<T> childOf(const runtime::DisplayObjectContainer& parent, std::string_view name) {
  return std::dynamic_pointer_cast<T>(parent.getChildByName(name));
}

}  // namespace

// ---- the hook ----

GameLogic::GameLogic(ClipPtr clip) : target(std::move(clip)) {
  init(target);
  // Set after init, so an event raised during init would still go to the earlier hook, if there is
  // one.
  instance_ = this;
}

GameLogic::~GameLogic() {
  // A newer hook may have taken over already, and it must stay registered.
  if (instance_ == this) instance_ = nullptr;
}

void GameLogic::onHookEvent(std::string_view name, const runtime::Value& argument) {
  if (!hasMember(name)) return;
  runtime::Args args;
  if (!argument.isNullish()) args.push_back(argument);
  callMember(name, args);
}

void GameLogic::onMouseDown(Button&) {}

bool GameLogic::hasMember(std::string_view) const { return false; }

runtime::Value GameLogic::callMember(std::string_view, const runtime::Args&) {
  return runtime::Value();
}

// ---- class-wide ----

void GameLogic::onEvent(std::string_view name, const runtime::Value& argument) {
  if (GameLogic* h = instance_) h->onHookEvent(name, argument);
  Tutorial::onEvent(name, argument);
}

void GameLogic::_mouseDown(Button& button) {
  if (GameLogic* h = instance_) h->onMouseDown(button);
}

void GameLogic::init(const ClipPtr& clip) {
  container = clip;
  area = clip ? clip->getChildByName("area") : nullptr;
  static const runtime::Value none;
  time = Time::create(
      globalTime != 0 ? globalTime : 120, [] { onTimeOut(none); }, "time");
  time->isMute = true;
  time->onUpdate = [] { onEvent("onTime"); };
  if (auto display = Displayer::getInstance("time")) display->autoReach(true);
  if (clip) {
    AnimOverlay::init(childOf(*clip, "animoverlay"));
    Tutorial::init(childOf(*clip, "tutorial"));
    Level::init(childOf(*clip, "level"));
    Message::scan(clip);
    Dust::scan(clip);
  }
  // Without an area both sizes are 0. A 640 by 480 area with no big message puts the position at
  // (320, 240); a big message replaces the 240 with its own y.
  const double w = area ? area->width() : 0, h = area ? area->height() : 0;
  messagePos.x = w / 2;
  messagePos.y = Message::big ? Message::big->y : h / 2;
}

void GameLogic::increaseTime(double seconds) {
  auto it = Time::pool.find("time");
  if (it == Time::pool.end()) return;
  it->second->increaseMax(seconds);
  // The maximum is read back from the clock, so the record gets the value the clock really holds.
  if (Level::current) Level::current->record.set("time", it->second->max());
}

void GameLogic::prepareLevel() {
  Data::set("lives", 3);
  prepare();
  onEvent("prepareLevel");
}

void GameLogic::prepare() {
  GameObject::clear();
  stop();
  // Has to follow stop, which sets isEnded.
  isEnded = false;
  Music::stop();
  Level::show();
  Score::resetLevel();
  if (inventoryHook) inventoryHook();
  // A shared clock is refilled on level 0 only; later levels go on with what is left.
  if (globalTime != 0 && Data::get("level") == 0 && time) time->reset(globalTime);
  onEvent("prepare");
}

void GameLogic::reset() {
  Score::reset();
  Level::setLevel(0, false);
  Tutorial::reset();
}

std::string GameLogic::message(const runtime::Value& text, const char* key) {
  // Only null or undefined falls back to the configuration: an empty string is used as it is.
  if (!text.isNullish()) return text.toString();
  const runtime::Value& configured = Data::config["messages"][key];
  return configured.isNullish() ? std::string() : configured.toString();
}

void GameLogic::showBig(const std::string& text, bool atMessagePos, void (*then)()) {
  if (!Message::big) {
    // Without a big message there is nothing to wait for: the flow goes on at once rather than
    // standing still.
    then();
    return;
  }
  if (atMessagePos) {
    Message::big->show(text, messagePos.x, messagePos.y, nullptr, then);
  } else {
    Message::big->show(text, std::nullopt, std::nullopt, nullptr, then);
  }
}

void GameLogic::getReady() {
  // Lets pause recognise a level that is waiting for its message and not yet playing.
  readying_ = true;
  Score::reset();
  Sounds::start("Sound_GetReady");
  if (Message::big) Message::big->duration = 2;
  const runtime::Value& configured = Data::config["messages"]["getready"];
  // Levels count from 0, so level 0 reads "LEVEL 1".
  const std::string text = configured.isNullish()
                               ? "LEVEL " + runtime::numberToString(Data::get("level") + 1)
                               : configured.toString();
  // Without a big message showBig calls start at once. Blocking and "getReady" must then come
  // first, or the block would undo the unblock in start and "getReady" would follow "start".
  if (Message::big) {
    showBig(text, true, &GameLogic::start);
    Plox::block();
    onEvent("getReady");
  } else {
    Plox::block();
    onEvent("getReady");
    showBig(text, true, &GameLogic::start);
  }
}

void GameLogic::retryLevel() {
  // Read before prepare and getReady, which can reset or restart the clock.
  const std::int32_t kept = time ? time->seconds : 0;
  Score::reset();
  prepare();
  getReady();
  // A clock that ran out starts again from the level's time: 0 seconds would time out at once.
  if (!isResetTimeRetry && time && kept > 0) time->max(kept);
  onEvent("retryLevel");
}

void GameLogic::start() {
  // A pause during the get-ready message keeps the level from starting under the pause screen.
  if (isPaused) {
    startHeld_ = true;
    return;
  }
  readying_ = false;
  Music::play("Music_Game");
  if (time) {
    // A shared clock resumes where it stood; a level's own clock starts anew.
    if (globalTime != 0) {
      time->play();
    } else {
      time->start();
    }
  }
  play();
  Plox::unblock();
  onEvent("start");
}

// Both flags are cleared before start is called: with isPaused set, start would hold itself again,
// and with startHeld_ set, start and play would call each other without end.
void GameLogic::play() {
  isPaused = false;
  if (startHeld_) {
    startHeld_ = false;
    start();
    return;
  }
  isPlaying = true;
  Motor::add(Motor::Step(&GameLogic::tick));
}

// Objects move first, then the level, so the hook's "update" sees both after their step.
void GameLogic::tick() {
  GameObject::update();
  Level::update();
  onEvent("update");
}

void GameLogic::pause() {
  // Tested before isPlaying is cleared. A repeated pause leaves isPaused set, while a level that
  // has ended is never marked as paused.
  if (!isEnded && (isPlaying || readying_)) isPaused = true;
  isPlaying = false;
  Motor::remove(Motor::Step(&GameLogic::tick));
}

void GameLogic::stop() {
  Motor::remove(Motor::Step(&GameLogic::tick));
  // Set before the call to pause below, which would otherwise mark the stopped level as paused.
  isEnded = true;
  isPaused = readying_ = startHeld_ = false;
  if (GameLogic* h = instance_) h->ownMotor.stop();
  motor.stop();
  if (time) time->pause();
  Music::stop();
  Plox::block();
  Level::disableDrag();
  pause();
  onEvent("stop");
}

void GameLogic::win(const runtime::Value& text) {
  stop();
  // Set before showBig, which calls endGame at once when there is no big message; endGame picks
  // the screen by this flag.
  isWinner = true;
  if (Message::big) Message::big->duration = 2;
  showBig(message(text, "win"), true, &GameLogic::endGame);
  Sounds::start("Sound_Win");
}

void GameLogic::lose(const runtime::Value& text) {
  stop();
  isWinner = false;
  showBig(message(text, "lose"), true, &GameLogic::endGame);
  Sounds::start("Sound_Lose");
}

void GameLogic::loseAndRetry(const runtime::Value& text) {
  stop();
  // Leads back into the level and not to the end screen, so isWinner keeps its earlier value.
  showBig(message(text, "retry"), false, &GameLogic::retryLevel);
  Sounds::start("Sound_Lose");
}

void GameLogic::endGame() {
  // Quit to the title while the end message showed: the player is not pulled back.
  if (screenLeft()) return;
  GameScreen::show(isWinner ? screenWin : screenLose, static_cast<std::uint32_t>(transitionEnd));
}

bool GameLogic::screenLeft() {
  if (!container) return false;
  // The first screen whose clip is the container decides. A screen without a layer counts as left.
  for (const auto& [name, screen] : GameScreen::pool) {
    if (!screen || screen->target != container) continue;
    return !screen->screenLayer || screen->screenLayer->current != screen;
  }
  return false;
}

void GameLogic::countDown() {
  if (!AnimOverlay::target) {
    getReady();
    return;
  }
  AnimOverlay::countdown([] { getReady(); });
  Sounds::start("Sound_Intro");
  // Input stays blocked through the overlay and the get-ready message, until start unblocks it.
  Plox::block();
  onEvent("countDown");
}

void GameLogic::onTimeOut(const runtime::Value&) {}

void GameLogic::clear() {
  // pause and not stop, so no "stop" event is raised. It may set isPaused, which is why the flags
  // are cleared after it.
  pause();
  motor.stop();
  instance_ = nullptr;
  isWinner = false;
  isEnded = false;
  isPaused = readying_ = startHeld_ = false;
  time.reset();
  container.reset();
  area.reset();
  globalTime = 0;
  isResetTimeRetry = false;
  messagePos = runtime::Point();
  screenWin = "Screen_Resume";
  screenLose = "Screen_Lose";
  transitionEnd = 5;
  lastPlayedLevel.clear();
  gameType.clear();
  zOrder = runtime::Value::node();
  isDeathByTime = true;
  inventoryHook = nullptr;
}

}  // namespace plox
