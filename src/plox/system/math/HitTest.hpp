#pragma once
// Two hit tests on drawn shapes: the pointer over an object, and one object touching another
// through its probe points (the children of its child "points", each an origin tested against
// the other object's shape).
namespace runtime {
class DisplayObject;
}

namespace plox {

class HitTest {
 public:
  // The stage's current pointer position on the object's drawn shape; false off the stage.
  static bool mouse(const runtime::DisplayObject& object);
  // With a "points" child: the first probe, in child order, whose origin in the framework
  // root's coordinates (taken as stage coordinates) lies on b's shape; none (an empty "points"
  // too) is false. Without one: whether the two bounding boxes on the stage overlap.
  static bool targetPoints(const runtime::DisplayObject& a, const runtime::DisplayObject& b);
};

}  // namespace plox
