#pragma once
// A point of a 3D mesh: a position with a normal, projected coordinates and a transform slot.
#include <limits>

#include "plox/system/math/Vector3.hpp"

namespace plox {

class Vertex : public Vector3 {
 public:
  static constexpr double UNSET = std::numeric_limits<double>::quiet_NaN();

  explicit Vertex(double ax = 0, double ay = 0, double az = 0) : Vector3(ax, ay, az) {}

  double nx = 0, ny = 0, nz = 0;
  Vector3 normal;
  // Projected position and texture coordinates; not a number until set.
  double px = UNSET, py = UNSET, pz = UNSET, pu = UNSET, pv = UNSET, pw = UNSET;
  Vector3 trans;

  // Same position, a copy of the normal, the same n and p values; trans starts at zero.
  Vertex clone() const;
};

}  // namespace plox
