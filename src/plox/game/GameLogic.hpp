#pragma once
// The level flow: prepares a level, shows the get-ready message, starts the clock, the music and
// the per-tick update, pauses and stops, and ends the level with a win or lose message followed
// by the end screen.
//
// There is one hook object, the last GameLogic made (the game's subclass with its rules): every
// flow event is a call of the hook's member of the event's name, then the same event goes to the
// tutorial. An event the hook has no member for reaches only the tutorial. "No argument" (an
// undefined or null value) is kept apart from 0 and "": members are called with the argument, or
// with none.
//
// Events: "stop", "prepare", "prepareLevel", "getReady", "start", "update" (each tick while
// playing), "onTime" (each counted second), "retryLevel", "countDown", and those of game code
// ("onLaunch", "onExplode", "reload", "onPickup").
//
// Before each level the flow asks the game for its inventory (the save record's counts copied
// into named values) through `inventoryHook`, which the game installs.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "plox/game/Time.hpp"
#include "plox/gui/Members.hpp"
#include "plox/gui/button/Button.hpp"
#include "plox/system/Motor.hpp"
#include "runtime/bitmap/Geometry.hpp"
#include "runtime/core/Value.hpp"
#include "runtime/display/DisplayObject.hpp"
#include "runtime/display/MovieClip.hpp"

namespace plox {

class GameLogic : public Members {
 public:
  using ClipPtr = std::shared_ptr<runtime::MovieClip>;

  // The last level end was a win.
  static inline bool isWinner = false;
  // The per-tick update is registered.
  static inline bool isPlaying = false;
  // Set by stop, cleared by prepare.
  static inline bool isEnded = false;
  // A level under way (playing, or waiting for its get-ready message) was paused and not yet
  // resumed; a start that comes while it is set waits for the next play.
  static inline bool isPaused = false;
  static inline Time::Ptr time;
  // The game screen's clip, and its child "area" (the play field).
  static inline ClipPtr container;
  static inline runtime::DisplayObjectPtr area;
  // Non-zero: one clock of that many seconds runs across levels (reset on level 0, resumed at
  // each start, not set by the levels).
  static inline std::int32_t globalTime = 0;
  // A countdown for game code; stop stops it.
  static inline Motor motor{true};
  // Set: a retry starts the clock from the level's time instead of the seconds that were left.
  static inline bool isResetTimeRetry = false;
  // Where the big messages show.
  static inline runtime::Point messagePos;
  static inline std::string screenWin = "Screen_Resume";
  static inline std::string screenLose = "Screen_Lose";
  // The end screen's transition (PAN_UP).
  static inline std::int32_t transitionEnd = 5;
  // The game keeps the number of the level just lost here.
  static inline std::string lastPlayedLevel;
  // Settings for game code; the flow does not read them.
  static inline std::string gameType;
  static inline runtime::Value zOrder = runtime::Value::node();
  static inline bool isDeathByTime = true;

  // Copies the game's inventory into named values before each level; installed by the game.
  static inline std::function<void()> inventoryHook;

  // ---- class-wide ----

  // The hook's member of that name, then the tutorial.
  static void onEvent(std::string_view name, const runtime::Value& argument = runtime::Value());
  // A game-screen button, passed to the hook's onMouseDown.
  static void _mouseDown(Button& button);
  // The container, its area, the clock "time", the overlay, tutorial and level children, the
  // pop-up messages and the message position.
  static void init(const ClipPtr& clip);
  // The clock's maximum grows by the seconds (held at 10 or more); the current level's record
  // keeps the new time. Nothing without a clock named "time".
  static void increaseTime(double seconds = 5);

  static void prepareLevel();
  static void prepare();
  // Scores 0, the first level current (not shown), the tutorial armed again.
  static void reset();
  static void getReady();
  // Prepared and made ready again, the clock carrying the seconds that were left.
  static void retryLevel();
  // Held while paused: the level starts at the next play instead.
  static void start();
  // Resumes the per-tick update, or runs the start that a pause held.
  static void play();
  static void stop();
  // The per-tick update stops; the clock keeps counting.
  static void pause();
  // The text, or the configuration's "messages" entry; then the end screen.
  static void win(const runtime::Value& text = runtime::Value());
  static void lose(const runtime::Value& text = runtime::Value());
  static void loseAndRetry(const runtime::Value& text = runtime::Value());
  // The end screen, unless the player left the level's screen meanwhile.
  static void endGame();
  // The level's screen (the screen whose clip is the container) is no longer current in its
  // layer, as after quitting from a pause pop-up; false when the container is no screen's clip.
  static bool screenLeft();
  // The overlay's count-down before getReady; without an overlay just getReady.
  static void countDown();
  // The clock's time-out; nothing happens on it.
  static void onTimeOut(const runtime::Value& reason = runtime::Value());

  // The hook object, or nullptr.
  static GameLogic* hook() { return instance_; }
  // Forgets the hook, the clock, the clips and every setting (tests).
  static void clear();

  // ---- instance: the hook ----

  // target = clip; init with it; then this object is the hook. A subclass's own construction
  // follows init.
  explicit GameLogic(ClipPtr clip);
  ~GameLogic() override;
  GameLogic(const GameLogic&) = delete;
  GameLogic& operator=(const GameLogic&) = delete;

  // The member of that name when there is one: with the argument unless it is none.
  void onHookEvent(std::string_view name, const runtime::Value& argument = runtime::Value());
  // The game's button handler; the base does nothing.
  virtual void onMouseDown(Button& button);

  // The base has no members; the game's subclass answers the events it handles.
  bool hasMember(std::string_view name) const override;
  runtime::Value callMember(std::string_view name, const runtime::Args& args = {}) override;

  ClipPtr target;
  // A countdown of the hook's own; stop stops it.
  Motor ownMotor{true};

 private:
  static void tick();
  static void showBig(const std::string& text, bool atMessagePos, void (*then)());
  static std::string message(const runtime::Value& text, const char* key);

  static inline GameLogic* instance_ = nullptr;
  // Between getReady and start.
  static inline bool readying_ = false;
  static inline bool startHeld_ = false;
};

}  // namespace plox
