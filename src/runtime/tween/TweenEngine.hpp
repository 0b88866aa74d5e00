#pragma once
// The property tweening engine. A tween moves numeric properties of a target from their values
// at creation to end values over a time in seconds, along an ease of (elapsed, start, change,
// duration), optionally through via points on a smooth curve (a property with m via values
// passes the k-th at eased progress k / (m + 1)). A property named only in via points ends at its
// last via value. The end values are set exactly at the end.
//
// Properties: anything a Tweenable target offers (asked first); on display objects x, y, z,
// scaleX, scaleY, rotation, rotationX, rotationY, rotationZ, alpha, width, height; on movie
// clips `frame` (taken to the nearest whole frame at each step). Unknown names are skipped.
//
// update() steps every tween by the program clock; the framework calls it once per frame.
// Tweens made during an update are first stepped by the next one. Tweens hold their targets
// weakly: a target that died takes its tweens with it, without completion. Callbacks may make
// and remove tweens, their own included.
#include <cstddef>
#include <memory>

#include "runtime/core/Object.hpp"
#include "runtime/tween/Tween.hpp"
#include "runtime/tween/TweenVars.hpp"

namespace runtime {

class TweenEngine {
 public:
  // A tween of `seconds` (negative or NaN counts as 0). A 0-second tween without delay sets its
  // end values and completes before this returns. An empty target makes nothing (nullptr).
  static std::shared_ptr<Tween> to(const std::shared_ptr<Object>& target, double seconds,
                                   TweenVars vars);
  // Removes every tween of the target where it stands; none completes.
  static void killTweensOf(const Object* target);
  static void killTweensOf(const std::shared_ptr<Object>& target) { killTweensOf(target.get()); }
  // True while the target has an active tween (delayed and paused ones count).
  static bool isTweening(const Object* target);
  static bool isTweening(const std::shared_ptr<Object>& target) { return isTweening(target.get()); }
  static void pauseTweensOf(const Object* target);
  static void resumeTweensOf(const Object* target);

  static void update();
  static std::size_t activeCount();
  // Removes every tween without completing any (for tests and restarts).
  static void killAll();
};

}  // namespace runtime
