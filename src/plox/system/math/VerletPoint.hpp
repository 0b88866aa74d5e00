#pragma once
// A 2D point moved by Verlet integration: the step is the difference to the previous position,
// scaled per axis by `friction` once per step, with bounces that undo the last step and reverse
// it scaled by `bounciness`. It is a runtime Point, so it goes wherever one is expected.
#include <string>

#include "plox/system/math/Vector3.hpp"
#include "runtime/bitmap/Geometry.hpp"

namespace plox {

class VerletPoint : public runtime::Point {
 public:
  explicit VerletPoint(double px = 0, double py = 0) { setPos(px, py); }

  double oldx = 0;
  double oldy = 0;
  // The last step with friction applied (x and y used).
  Vector3 velocity{0, 0, 0};
  Vector3 friction{1, 1, 1};
  double bounciness = 0.3;
  // Kept for the point's users; the point never reads them.
  bool isFixed = false;
  bool isDragging = false;

  // Position and previous position; no velocity.
  void setPos(double px, double py);
  // Stands still where it is.
  void stop() { setPos(x, y); }
  void setPosX(double v);
  void setPosY(double v);
  void setVelocity(double vx, double vy);
  void setVelocityX(double v);
  void setVelocityY(double v);
  // One Verlet step.
  void update();
  void updateVelX();
  void updateVelY();
  void bounceX();
  void bounceY();
  // Moves by (ox, oy), then reverses both axes.
  void bounce(double ox = 0, double oy = 0);
  // y += g; the next update turns the displacement into speed.
  void gravity(double g = 1) { y += g; }
  std::string toString() const;
};

}  // namespace plox
