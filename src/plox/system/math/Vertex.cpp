/*
 * Copies a mesh vertex by value, so changing the copy's normal leaves the original's alone.
 */
#include "plox/system/math/Vertex.hpp"

namespace plox {

Vertex Vertex::clone() const {
  Vertex v(x, y, z);
  v.normal = normal;
  v.nx = nx;
  v.ny = ny;
  v.nz = nz;
  v.px = px;
  v.py = py;
  v.pz = pz;
  v.pu = pu;
  v.pv = pv;
  v.pw = pw;
  return v;
}

}  // namespace plox
