#pragma once
// Tween effects. Every animated object has one wrapper (made by its first effect) that holds the
// settings of its next tween and the tween running on it; the named effects fill those settings
// and start. Starting removes whatever runs on the target, and a removed tween never completes,
// so a new effect silently replaces the old one and its completion callback.
//
// Wrappers hold their targets weakly and leave the registry once their target died; a dead
// target's tween is dropped by the engine without completing. The engine is stepped from the
// frame loop's update registry (registered again by every start, so a Motor reset does not
// leave tweens standing still).
//
// Every effect except `to` and `EXPLODE` takes (target, seconds, completion) first, so any of
// them fits `Effect` (the form pop-up messages keep as their preset); the forms with further
// arguments take all of them.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "runtime/core/Object.hpp"
#include "runtime/core/Value.hpp"
#include "runtime/tween/Tween.hpp"
#include "runtime/tween/TweenVars.hpp"

namespace plox {

class Tweenr : public std::enable_shared_from_this<Tweenr> {
 public:
  using Ptr = std::shared_ptr<Tweenr>;
  using Target = std::shared_ptr<runtime::Object>;
  using Complete = std::function<void()>;
  using Effect = Ptr (*)(const Target& target, double seconds, Complete onComplete);

  // The wrapper of the target, made on first use. An empty target gets a wrapper of its own
  // that animates nothing and never completes.
  static Ptr get(const Target& target);

  // ---- effects ----

  // The record's keys over the defaults: numbers are end values; "ease", "bezierThrough",
  // "delay", "visible", "onUpdate" and "onComplete" are engine keys (an "onComplete" there
  // replaces the wrapper's own handler, so `onComplete` is then not called).
  static Ptr to(const Target& target, double seconds, const runtime::Value& record,
                Complete onComplete = nullptr);
  // The same with the settings in code: an empty ease, an empty via list and an empty
  // completion keep the defaults.
  static Ptr to(const Target& target, double seconds, runtime::TweenVars vars,
                Complete onComplete = nullptr);

  static Ptr FADE_IN(const Target& target, double seconds = 0.5, Complete onComplete = nullptr);
  // To alpha -0.1, hidden at the end.
  static Ptr FADE_OUT(const Target& target, double seconds = 0.5, Complete onComplete = nullptr);
  // One second to alpha 1, rotation `rotation` and a position drawn between the range ends.
  static Ptr EXPLODE(const Target& target, double xFrom = 100, double xTo = 0, double yFrom = 100,
                     double yTo = 0, double rotation = 0, Complete onComplete = nullptr);
  static Ptr FLICKER(const Target& target, double seconds = 2, Complete onComplete = nullptr);
  static Ptr FLICKER_OUT(const Target& target, double seconds = 4, Complete onComplete = nullptr);
  static Ptr FLICKER_OUT(const Target& target, double seconds, Complete onComplete,
                         double endAlpha);
  static Ptr FLICKER_SHAKE(const Target& target, double seconds = 1, Complete onComplete = nullptr);
  static Ptr SHAKE_X(const Target& target, double seconds = 1, Complete onComplete = nullptr);
  static Ptr SHAKE_X(const Target& target, double seconds, Complete onComplete, double amplitude);
  static Ptr SHAKE_Y(const Target& target, double seconds = 1, Complete onComplete = nullptr);
  static Ptr SHAKE_Y(const Target& target, double seconds, Complete onComplete, double amplitude);
  static Ptr PICK_UP(const Target& target, double seconds = 4, Complete onComplete = nullptr);
  static Ptr PICK_UP(const Target& target, double seconds, Complete onComplete, double rise);
  static Ptr PICK_UP_RANDOM(const Target& target, double seconds = 4,
                            Complete onComplete = nullptr);
  static Ptr PICK_UP_RANDOM(const Target& target, double seconds, Complete onComplete, double rise);
  static Ptr FADE_UP(const Target& target, double seconds = 2, Complete onComplete = nullptr);
  static Ptr FADE_UP(const Target& target, double seconds, Complete onComplete, double offset);
  // rotationY and alpha, named only in via points, end at their last via values (0 and 0).
  static Ptr PICK_SPIN(const Target& target, double seconds = 3, Complete onComplete = nullptr);
  static Ptr PICK_SPIN(const Target& target, double seconds, Complete onComplete, double offset);

  // Pairs of via points a flicker or shake of `seconds` makes: one per 0.2 s begun.
  static std::int64_t pairsFor(double seconds);

  // Live wrappers (dead targets' wrappers are dropped first).
  static std::size_t count();
  // Forgets every wrapper; their running tweens are removed without completing (tests).
  static void clear();

  // ---- instance ----

  // Sets duration and completion, empties from and the settings, then puts the defaults in:
  // ease easeInOutCirc, no via points, the wrapper's own completion handler.
  void reset(double seconds = 1, Complete onComplete = nullptr);
  // Appends a via point.
  void bezier(runtime::TweenVars::Values point);
  // Shows a display target, applies `from`, removes every tween of the target and starts the
  // next one with `toVars`.
  Tweenr& start();
  void pause();
  void play();
  void stop() { pause(); }
  void update() {}

  std::weak_ptr<runtime::Object> target;
  double duration = 1;
  // Values put on the target at start.
  runtime::TweenVars::Values from;
  // End values and engine keys of the next tween (the wrapper's `to`; that name is the effect's).
  runtime::TweenVars toVars;
  // The caller's completion; let go once it has run.
  Complete onComplete;
  // The tween made by the last start (finished or removed ones stay until the next start).
  std::shared_ptr<runtime::Tween> tween;

  struct Token;
  Tweenr(const Token&, const Target& target);
  Tweenr(const Tweenr&) = delete;
  Tweenr& operator=(const Tweenr&) = delete;

 private:
  void onTweenComplete();
  // The default completion: the wrapper's handler, held weakly (the tween may outlive it).
  std::function<void()> handler();

  std::uint64_t starts_ = 0;
};

}  // namespace plox
