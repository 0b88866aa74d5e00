#pragma once
// A particle that swings around its parent's origin on an undamped spring. It listens to its own
// frame event rather than to the frame loop, and starts afresh (new size and place, at rest)
// whenever it comes onto the stage again.
#include "game/symbols/InertClip.hpp"
#include "runtime/core/EventDispatcher.hpp"

namespace symbols {

class SpringParticle final : public InertClip {
 public:
  SpringParticle();
  ~SpringParticle() override;

  // One frame of the spring (the frame event's handler).
  void step();

  bool enabled = false;
  double vx = 0;
  double vy = 0;

 private:
  void respawn();
  bool listening_ = false;
};

}  // namespace symbols
