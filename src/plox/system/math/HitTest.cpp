/*
 * Finds the point to ask about, the stage pointer or the origin of each probe in turn, and hands
 * it to hitTestPoint; hitTestObject answers instead when the first object has no "points" child.
 */
#include "plox/system/math/HitTest.hpp"

#include "plox/system/util/Depth.hpp"
#include "runtime/display/DisplayObjectContainer.hpp"
#include "runtime/display/Stage.hpp"

namespace plox {

bool HitTest::mouse(const runtime::DisplayObject& object) {
  runtime::Stage* stage = object.stage();
  if (!stage) return false;
  return object.hitTestPoint(stage->pointerX(), stage->pointerY(), true);
}

bool HitTest::targetPoints(const runtime::DisplayObject& a, const runtime::DisplayObject& b) {
  auto* container = dynamic_cast<const runtime::DisplayObjectContainer*>(&a);
  runtime::DisplayObjectPtr points = container ? container->getChildByName("points") : nullptr;
  if (!points) return a.hitTestObject(b);
  auto* probes = dynamic_cast<const runtime::DisplayObjectContainer*>(points.get());
  // A "points" child that cannot hold children still rules out the bounding-box test, so the
  // answer is false.
  if (!probes) return false;
  for (const runtime::DisplayObjectPtr& probe : probes->children()) {
    const runtime::Point p = Depth::localToLocal(*probe);
    if (b.hitTestPoint(p.x, p.y, true)) return true;
  }
  return false;
}

}  // namespace plox
