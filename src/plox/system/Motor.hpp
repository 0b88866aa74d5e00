#pragma once
// The frame loop and the tick countdown.
//
// Class-wide, Motor is the application's one clock: four registries (update functions, render
// functions, once-a-second functions, clips) run from a periodic timer, which the program's tick
// reads in its framework phase (poll), or from the stage's frame event. Each tick runs, in order:
// every clip's update, every update function, the once-a-second functions once for each whole
// second since init not yet delivered (catch-up after a stall), every clip's render, every render
// function. An entry is in at most one registry: registering moves it. Registries may be changed by
// the functions they call; an entry removed before its turn is not called in that walk.
//
// An instance is a countdown of ticks: a step function every `interval` ticks, `repeat` times
// (-1 forever), then `onFinish`. A self-controlled countdown ticks itself from the update
// registry while it runs; otherwise its owner calls update() once per tick.
#include <cstdint>
#include <memory>

#include "runtime/core/Fn.hpp"
#include "runtime/core/Value.hpp"

namespace plox {

class Tickable;

class Motor {
 public:
  using Step = runtime::Fn<void()>;
  // Called with no argument, or with onFinishParams as its one argument.
  using Finish = runtime::Fn<void(const runtime::Args&)>;

  static constexpr std::int32_t MODE_TIMER = 0;
  static constexpr std::int32_t MODE_FRAME = 1;

  // ---- class-wide: the frame loop ----

  // Sets the tick source up (again, when called again): MODE_FRAME ticks on every display frame,
  // any other mode on a periodic timer of 1000 / updateFPS ms. The stage frame rate becomes
  // renderFPS; the second count starts now.
  static void init(std::int32_t updateFPS = 60, std::int32_t renderFPS = 60,
                   std::int32_t mode = MODE_TIMER);
  // The timer's turn in the program's tick: one tick when at least one period has passed since
  // the last (however many passed). Nothing in frame mode or before init.
  static void poll();
  // Registering the same entry twice is once; each first takes the entry out of all registries.
  static void add(const Step& fn);
  static void addRender(const Step& fn);
  static void addTime(const Step& fn);
  static void addClip(Tickable* clip);
  // Out of every registry; unknown entries are ignored.
  static void remove(const Step& fn);
  static void remove(const Tickable* clip);
  static void removeKey(const runtime::FnKey& key);
  static bool has(const Step& fn);
  static bool has(const Tickable* clip);

  // One tick of the loop (the class-wide counterpart of the countdown's update).
  static void tick();

  static std::int32_t updateFPS();
  static std::int32_t renderFPS();
  static std::int32_t mode();
  // Whole seconds delivered to the once-a-second registry so far.
  static std::int32_t secondsDelivered();

  // Stops the tick source and forgets every registration and count (tests, program exit).
  static void reset();

  // ---- instance: the countdown ----

  explicit Motor(bool selfControlled = false);
  ~Motor();
  Motor(const Motor&) = delete;
  Motor& operator=(const Motor&) = delete;

  // Fractional repeat and interval are cut toward zero.
  void start(Step onUpdate = nullptr, double repeat = -1, double interval = 0,
             Finish onFinish = nullptr, runtime::Value onFinishParams = runtime::Value());
  // onFinish runs once, `ticks` updates from now (0 and 1 both mean the next update).
  void delay(Finish onFinish, double ticks = 100, runtime::Value params = runtime::Value());
  // For finish functions that take no argument.
  void delay(const Step& onFinish, double ticks = 100);
  // One tick of the countdown.
  void update();
  // Counting stops and the countdown leaves the registries; counters keep their values.
  void stop();
  // Counting resumes from where it stood.
  void play();

  // The registry entry of this countdown's update.
  Step updateFunction();
  bool selfControlled() const { return selfControlled_; }

  Step onUpdate;
  std::int32_t repeat = -1;
  std::int32_t interval = 0;
  std::int32_t bucle = 0;
  Finish onFinish;
  runtime::Value onFinishParams;
  bool playing = false;

 private:
  const bool selfControlled_;
  // Cleared when the countdown dies, so update() can tell that a callback destroyed it.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace plox
