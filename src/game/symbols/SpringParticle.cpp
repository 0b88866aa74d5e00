/*
 * Pulls a particle toward its parent's origin by one unit of velocity per frame on each axis,
 * however far out it is.
 */
#include "game/symbols/SpringParticle.hpp"

#include "plox/system/util/Random.hpp"
#include "runtime/core/Event.hpp"

namespace symbols {

using plox::Random;

SpringParticle::SpringParticle() {
  addFrameScript(1, [this] {
    // Frame 1 may run again when the clip loops; without the flag each pass would add a listener
    // and speed the motion up.
    if (listening_) return;
    listening_ = true;
    addEventListener(runtime::Event::ENTER_FRAME, [this](runtime::Event&) { step(); });
  });
}

SpringParticle::~SpringParticle() = default;

void SpringParticle::respawn() {
  enabled = true;
  double scale = Random::draw() + 0.1;
  setScaleX(scale);
  setScaleY(scale);
  setX(Random::draw() * 50 - 25);
  setY(Random::draw() * 50 - 25);
  vx = 0;
  vy = 0;
}

void SpringParticle::step() {
  if (!onStage()) {
    enabled = false;
    return;
  }
  if (!enabled) respawn();
  if (x() < 0) vx += 1;
  if (x() > 0) vx -= 1;
  if (y() < 0) vy += 1;
  if (y() > 0) vy -= 1;
  setX(x() + vx);
  setY(y() + vy);
}

}  // namespace symbols
