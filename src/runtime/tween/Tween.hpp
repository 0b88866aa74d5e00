#pragma once
// One running tween of one target. Made by TweenEngine::to; the engine steps it. Holding the
// handle keeps neither the target nor the tween running: a finished or removed tween just
// reports so.
#include <memory>
#include <string>
#include <vector>

#include "runtime/core/Object.hpp"
#include "runtime/tween/TweenVars.hpp"

namespace runtime {

class TweenEngine;

class Tween {
 public:
  // Holds and resumes the tween (its delay included); pausing a finished tween does nothing.
  void pause();
  void resume();
  bool paused() const { return paused_; }
  // Stops the tween where it is, without completing it.
  void kill();
  // Neither finished nor removed (a paused or delayed tween is active).
  bool active() const { return !done_; }
  bool completed() const { return completed_; }
  std::shared_ptr<Object> target() const { return target_.lock(); }
  double duration() const { return durationS_; }

  // Made by the engine only.
  struct Private {};
  Tween(Private, const std::shared_ptr<Object>& target, double seconds, TweenVars vars,
        double nowMs);

 private:
  friend class TweenEngine;
  using Setter = void (*)(Object&, const std::string&, double);

  struct Property {
    std::string name;
    Setter set;
    double start = 0;
    double change = 0;
    std::vector<double> knots;  // start, via values, end (only with via values)
  };

  void resolve(Object& target);
  // Sets the values for the eased time; at the end, the exact end values. False when done.
  bool step(double nowMs);
  void applyAt(Object& target, double t);
  void begin(Object& target);
  void finish(Object& target);

  std::weak_ptr<Object> target_;
  const Object* key_;  // identity of the target, for removal by target
  double durationS_;
  TweenVars vars_;
  double startMs_;  // when the tween proper begins (after the delay)
  double pausedAtMs_ = 0;
  bool paused_ = false;
  bool begun_ = false;
  bool done_ = false;
  bool completed_ = false;
  std::vector<Property> props_;
};

}  // namespace runtime
