/*
 * Keeps a point's speed as the gap between its present and previous positions, so setting a speed
 * or bouncing means moving the previous position. velocity holds the last computed step, which the
 * bounces read.
 */
#include "plox/system/math/VerletPoint.hpp"

#include "runtime/core/Value.hpp"

namespace plox {

void VerletPoint::setPos(double px, double py) {
  x = oldx = px;
  y = oldy = py;
  velocity.x = velocity.y = velocity.z = 0;
}

void VerletPoint::setPosX(double v) {
  x = oldx = v;
  velocity.x = 0;
}

void VerletPoint::setPosY(double v) {
  y = oldy = v;
  velocity.y = 0;
}

void VerletPoint::setVelocity(double vx, double vy) {
  setVelocityX(vx);
  setVelocityY(vy);
}

void VerletPoint::setVelocityX(double v) {
  // The next update finds x − oldx equal to v and applies friction itself, so oldx takes v without
  // it.
  oldx = x - v;
  velocity.x = v * friction.x;
}

void VerletPoint::setVelocityY(double v) {
  oldy = y - v;
  velocity.y = v * friction.y;
}

// The velocities must be read before oldx and oldy are overwritten, or every step would be 0.
void VerletPoint::update() {
  updateVelX();
  updateVelY();
  oldx = x;
  oldy = y;
  x += velocity.x;
  y += velocity.y;
}

void VerletPoint::updateVelX() { velocity.x = (x - oldx) * friction.x; }

void VerletPoint::updateVelY() { velocity.y = (y - oldy) * friction.y; }

// With x = 10, velocity 4 and bounciness 0.3, x returns to 6 and oldx becomes 7.2, so the next
// step is −1.2 before friction.
void VerletPoint::bounceX() {
  const double vx = velocity.x;
  x -= vx;
  setVelocityX(-vx * bounciness);
}

void VerletPoint::bounceY() {
  const double vy = velocity.y;
  y -= vy;
  setVelocityY(-vy * bounciness);
}

void VerletPoint::bounce(double ox, double oy) {
  x += ox;
  y += oy;
  oldx = x + velocity.x * bounciness;
  oldy = y + velocity.y * bounciness;
}

std::string VerletPoint::toString() const {
  return "VerletPoint {x=" + runtime::numberToString(x) + " y=" + runtime::numberToString(y) + "}";
}

}  // namespace plox
