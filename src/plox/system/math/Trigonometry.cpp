/*
 * Leaves its answers in static fields that the next call overwrites; getFace returns an empty
 * object because face already holds the result.
 */
#include "plox/system/math/Trigonometry.hpp"

#include "runtime/display/DisplayObject.hpp"

namespace plox {

double Trigonometry::distanceMouse(double ax, double ay, const runtime::DisplayObject& object) {
  dx = object.mouseX() - ax;
  dy = object.mouseY() - ay;
  return std::sqrt(dx * dx + dy * dy);
}

Trigonometry Trigonometry::getFace(double hx, double vy, double threshold, bool normalize) {
  if (normalize) {
    const double length = std::sqrt(hx * hx + vy * vy);
    if (length > 0) {
      hx /= length;
      vy /= length;
    }
  }
  // With threshold 0.75, (0.6, 0.8) gives "DOWN" and (0.8, 0.6) gives "RIGHT".
  if (hx > -threshold && hx < threshold) {
    face = vy < 0 ? "UP" : "DOWN";
  } else {
    face = hx < 0 ? "LEFT" : "RIGHT";
  }
  return {};
}

void Trigonometry::reset() {
  resetResults();
  face.clear();
}

}  // namespace plox
