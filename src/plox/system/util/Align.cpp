/*
 * Places and scales display objects against a frame, a list or their own origin, by setting x, y
 * and size directly. Where a child named "area" exists, many of the methods measure it instead of
 * the whole object. Margins work in two phases: getMargins records the gaps between a container's
 * clips in a shared table, and setMargins later lays the clips out again from that record, closing
 * up around hidden ones. A record stays until clearMargins is called or its container is found to
 * be gone.
 */
#include "plox/system/util/Align.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <utility>

#include "plox/system/util/Depth.hpp"
#include "plox/system/util/StringUtil.hpp"
#include "runtime/display/MovieClip.hpp"

namespace plox {

namespace {

using runtime::DisplayObject;
using runtime::DisplayObjectContainer;
using runtime::DisplayObjectPtr;

// Null for an object that is not a container as well as for a container without such a child, so
// callers fall back on the object's own size.
DisplayObjectPtr areaOf(const DisplayObject& object) {
  auto* c = dynamic_cast<const DisplayObjectContainer*>(&object);
  return c ? c->getChildByName("area") : nullptr;
}

struct Size {
  double w = 0;
  double h = 0;
};

// The "area" child's size (unscaled) when there is one, else the object's own.
Size logicalSize(const DisplayObject& object) {
  if (DisplayObjectPtr area = areaOf(object)) return {area->width(), area->height()};
  return {object.width(), object.height()};
}

// The "area" child's size times the object's scale, else the object's own size.
Size scaledSize(const DisplayObject& object) {
  if (DisplayObjectPtr area = areaOf(object))
    return {area->width() * object.scaleX(), area->height() * object.scaleY()};
  return {object.width(), object.height()};
}

void onTopOf(const DisplayObjectPtr& object, DisplayObjectContainer* parent) {
  // The second test keeps an object from being added to itself when it is also the given parent.
  if (parent && parent != object.get()) parent->addChild(object);
}

// The upper limit counts only when it lies above the lower one.
double constrain(double v, double lo, double hi) {
  // With lo 10 and hi 4 the upper limit is ignored, so a v of 5 becomes 10.
  v = std::max(v, lo);
  if (hi > lo) v = std::min(v, hi);
  return v;
}

double position(const DisplayObject& o, bool xAxis) { return xAxis ? o.x() : o.y(); }
double extent(const DisplayObject& o, bool xAxis) { return xAxis ? o.width() : o.height(); }
void place(DisplayObject& o, bool xAxis, double v) { xAxis ? o.setX(v) : o.setY(v); }

// The weak pointer keeps the table from holding the container alive, and tells when the raw
// address used as key no longer belongs to it.
struct Record {
  std::weak_ptr<DisplayObjectContainer> container;
  Align::MarginData data;
};

// std::map does not move its elements, so a pointer from recordOf stays good while other records
// are added, until its own is erased.
std::map<const DisplayObjectContainer*, Record>& records() {
  static std::map<const DisplayObjectContainer*, Record> r;
  return r;
}

// The record of a live container; a record left by a dead one at the same address is dropped.
Record* recordOf(const DisplayObjectContainer* container) {
  auto& all = records();
  auto it = all.find(container);
  if (it == all.end()) return nullptr;
  if (it->second.container.expired()) {
    all.erase(it);
    return nullptr;
  }
  return &it->second;
}

}  // namespace

// Puts the middle of the object on its parent's origin, for content drawn right and down from the
// object's own origin. An area 100 wide at scale 2 gives x = −100.
void Align::selfCenter(const DisplayObjectPtr& object, const ContainerPtr& holder) {
  if (!object) return;
  const Size s = scaledSize(*object);
  object->setX(-s.w / 2);
  object->setY(-s.h / 2);
  if (holder) onTopOf(object, holder.get());
}

// Puts the middle of the bottom edge on the parent's origin, so the object stands on that point.
void Align::selfCenterFoot(const DisplayObjectPtr& object, const ContainerPtr& holder) {
  if (!object) return;
  const Size s = scaledSize(*object);
  object->setX(-s.w / 2);
  object->setY(-s.h);
  if (holder) onTopOf(object, holder.get());
}

// Matches the width first, then rescales by height only if the result breaks the rule: fill must
// cover the frame, otherwise the object must stay within it. A 100×100 object without an area in a
// 200×100 frame becomes 200×200; with fill it stays so, without it k2 = 0.5 brings it to 100×100.
// With no frame given, the area of the object's parent is used.
void Align::fit(const DisplayObjectPtr& object, const DisplayObjectPtr& frameGiven, bool fill) {
  if (!object) return;
  DisplayObjectPtr frame = frameGiven;
  if (!frame && object->parent()) frame = areaOf(*object->parent());
  if (!frame) return;
  // Goes back to the natural size before measuring, so the outcome does not depend on an earlier
  // fit. A video takes its natural size from the stream's dimensions instead of from scale 1.
  if (auto* video = dynamic_cast<const VideoSize*>(object.get())) {
    object->setWidth(video->videoWidth());
    object->setHeight(video->videoHeight());
  } else {
    object->setScaleX(1);
    object->setScaleY(1);
  }
  Size s = logicalSize(*object);
  if (s.w == 0 || s.h == 0) return;  // nothing to scale
  const double k = frame->width() / s.w;
  object->setWidth(object->width() * k);
  object->setHeight(object->height() * k);
  // Keeps the measured height in step with the object, since both the second factor and the test
  // below need the height after the first scaling.
  s.h *= k;
  const double k2 = frame->height() / s.h;
  if ((fill && s.h < frame->height()) || (!fill && s.h > frame->height())) {
    object->setWidth(object->width() * k2);
    object->setHeight(object->height() * k2);
  }
  center(object, frame);
}

// Uses the frame's x and y as they are, so the object and the frame must share one coordinate
// space; with reParent the object joins the frame's parent.
void Align::center(const DisplayObjectPtr& object, const DisplayObjectPtr& frame, bool reParent) {
  if (!object || !frame) return;
  const Size s = logicalSize(*object);
  object->setY(frame->y() + (frame->height() - s.h) / 2);
  object->setX(frame->x() + (frame->width() - s.w) / 2);
  if (reParent) onTopOf(object, frame->parent());
}

void Align::centerPoint(const DisplayObjectPtr& object, const DisplayObjectPtr& frame,
                        bool reParent) {
  centerOf(object, frame);
  if (object && frame && reParent) onTopOf(object, frame->parent());
}

// Puts the object's origin, not the middle of its box, at the centre of the frame.
void Align::centerOf(const DisplayObjectPtr& object, const DisplayObjectPtr& frame) {
  if (!object || !frame) return;
  object->setX(frame->x() + frame->width() / 2);
  object->setY(frame->y() + frame->height() / 2);
}

void Align::centerX(const DisplayObjectPtr& object, const DisplayObjectPtr& frame) {
  if (!object || !frame) return;
  object->setX(frame->x() + (frame->width() - logicalSize(*object).w) / 2);
}

void Align::centerY(const DisplayObjectPtr& object, const DisplayObjectPtr& frame) {
  if (!object || !frame) return;
  object->setY(frame->y() + (frame->height() - object->height()) / 2);
}

void Align::constrainOverflow(const DisplayObjectPtr& object, const DisplayObjectPtr& frame,
                              std::int32_t margin) {
  if (!object || !frame) return;
  const double m = margin;
  const double left = frame->x() + m;
  const double right = frame->x() + frame->width() - m - object->width();
  const double top = frame->y() + m;
  const double bottom = frame->y() + frame->height() - m - object->height();
  // An object wider than the frame has its limits swapped, so it can slide but keeps the frame
  // covered. In a frame from 0 to 100 with margin 0, a width of 150 allows x from −50 to 0, and a
  // width of 40 allows 0 to 60.
  if (object->width() > frame->width()) {
    object->setX(constrain(object->x(), right, left));
  } else {
    object->setX(constrain(object->x(), left, right));
  }
  if (object->height() > frame->height()) {
    object->setY(constrain(object->y(), bottom, top));
  } else {
    object->setY(constrain(object->y(), top, bottom));
  }
}

void Align::flip(const DisplayObjectPtr& object, double direction) {
  if (!object) return;
  // Taking the size of the scale first makes repeated calls with one direction harmless. A
  // direction of 0 counts as negative.
  const double s = std::abs(object->scaleX());
  object->setScaleX(direction > 0 ? s : -s);
}

runtime::Point Align::localToLocal(const runtime::DisplayObject& object,
                                   const runtime::DisplayObject& space) {
  return Depth::localToLocal(object, &space);
}

// Each entry is placed from the one before it, which must already have its final y. Heights 20 and
// 30 with gap 5 put the first three entries at 0, 25 and 60. Entries must not be null.
void Align::stack(const std::vector<DisplayObjectPtr>& targets, double gap) {
  const DisplayObject* previous = nullptr;
  for (const DisplayObjectPtr& t : targets) {
    if (!previous) {
      t->setY(0);
    } else {
      DisplayObjectPtr area = areaOf(*previous);
      const double h = area ? area->height() : previous->height();
      t->setY(previous->y() + h + gap);
    }
    previous = t.get();
  }
}

void Align::toColumns(const std::vector<DisplayObjectPtr>& list, double gapX, double gapY,
                      std::int32_t columns, bool byRows) {
  // At least one column, since i % n would otherwise divide by 0.
  const std::size_t n = static_cast<std::size_t>(std::max<std::int32_t>(columns, 1));
  for (std::size_t i = 0; i < list.size(); ++i) {
    DisplayObject& e = *list[i];
    const double c = static_cast<double>(i % n);
    // The entry above, or an empty rectangle at 0, 0 for the first row.
    double ax = 0, ay = 0, aw = 0, ah = 0;
    // The entry n places back is already in position because the list is walked in order. With 3
    // columns, entry 4 sits in column 1 beneath entry 1.
    if (i >= n) {
      const DisplayObject& above = *list[i - n];
      ax = above.x(), ay = above.y(), aw = above.width(), ah = above.height();
    }
    if (byRows) {
      e.setX(ax + aw + gapX);
      e.setY((e.height() + gapY) * c);
    } else {
      // The offset is a multiple of the entry's own width, so columns line up only when the
      // entries in a column are equally wide.
      e.setX((e.width() + gapX) * c);
      e.setY(ay + ah + gapY);
    }
  }
}

// Ignores the entries' own sizes. With 3 columns, entry 5 goes to column 2, row 1, at (2 ×
// cellWidth, cellHeight).
void Align::toColumnsForced(const std::vector<DisplayObjectPtr>& list, double cellWidth,
                            double cellHeight, std::int32_t columns) {
  const std::size_t n = static_cast<std::size_t>(std::max<std::int32_t>(columns, 1));
  for (std::size_t i = 0; i < list.size(); ++i) {
    list[i]->setX(cellWidth * static_cast<double>(i % n));
    list[i]->setY(cellHeight * static_cast<double>(i / n));
  }
}

// Takes the middle between the outermost origins, not the average and not the boxes: x values 0,
// 10 and 50 give 25. An empty list hands back the given point, or a default one.
runtime::Point Align::getPointsAxis(const std::vector<DisplayObjectPtr>& list,
                                    std::optional<runtime::Point> point) {
  runtime::Point p = point.value_or(runtime::Point());
  if (list.empty()) return p;
  double minX = std::numeric_limits<double>::infinity(), maxX = -minX;
  double minY = minX, maxY = -minX;
  for (const DisplayObjectPtr& e : list) {
    minX = std::min(minX, e->x()), maxX = std::max(maxX, e->x());
    minY = std::min(minY, e->y()), maxY = std::max(maxY, e->y());
  }
  p.x = minX + (maxX - minX) / 2;
  p.y = minY + (maxY - minY) / 2;
  return p;
}

// ---- margins ----

void Align::getMargins(const ContainerPtr& container, const std::string& axis) {
  // A container that already has a record is not measured again, even for another axis, so the
  // first layout stays the reference.
  if (!container || recordOf(container.get())) return;
  const bool xAxis = axis == "x";
  std::vector<Depth::ClipPtr> childs = Depth::getClips(container, std::nullopt, "area");
  if (childs.empty()) return;
  // The gaps are between neighbours on the axis, so the clips must be in order of position; the
  // stable sort keeps clips at equal positions in their given order.
  std::stable_sort(childs.begin(), childs.end(), [xAxis](const auto& a, const auto& b) {
    return position(*a, xAxis) < position(*b, xAxis);
  });
  Record r;
  r.container = container;
  r.data.align = xAxis ? "x" : "y";
  r.data.areaMargin = position(*childs.front(), xAxis);
  const DisplayObject* previous = nullptr;
  for (const auto& c : childs) {
    const double pos = position(*c, xAxis);
    // Clips at 10 (40 wide) and 60 give margins 10 and 10; overlapping clips give a negative one.
    // The first entry is the distance from the container's origin.
    r.data.push(c, previous ? pos - (position(*previous, xAxis) + extent(*previous, xAxis)) : pos);
    previous = c.get();
  }
  records()[container.get()] = std::move(r);
}

void Align::getMarginsRecursive(const ContainerPtr& container, const std::string& axis,
                                const std::optional<std::string>& keys) {
  if (!container) return;
  for (const Depth::ClipPtr& c : Depth::getClips(container)) {
    const std::string lower = StringUtil::toLowerCase(c->name());
    // Passes over the whole branch below such a clip, not just the clip itself.
    if (StringUtil::keysMatch(lower, "area,_btn,thumbnail")) continue;
    if (keys && StringUtil::keysMatch(lower, std::string_view(*keys))) getMargins(c, axis);
    getMarginsRecursive(c, axis, keys);
  }
}

void Align::setMargins(const ContainerPtr& container) {
  if (!container) return;
  // Nested containers come first, because their new layout can change the extents that this
  // container's row is built from.
  for (const Depth::ClipPtr& c : Depth::getClips(container)) setMargins(c);
  Record* r = recordOf(container.get());
  if (!r) return;
  const bool xAxis = r->data.align == "x";
  const DisplayObject* previous = nullptr;
  for (std::size_t i = 0; i < r->data.childs.size(); ++i) {
    DisplayObjectPtr c = r->data.childs[i].lock();
    if (!c || !c->visible()) continue;
    if (!previous) {
      // The first visible clip takes the first margin even if it was recorded later, so the row
      // keeps its starting offset when the leading clips are hidden.
      place(*c, xAxis, r->data.margins.front());
    } else {
      place(*c, xAxis, position(*previous, xAxis) + extent(*previous, xAxis) + r->data.margins[i]);
    }
    previous = c.get();
  }
  if (!previous) return;
  if (DisplayObjectPtr area = areaOf(*container)) {
    // The leading offset is repeated as the trailing one. With margins 10 and 10 and only a clip
    // 30 wide visible, it sits at 10 and the area ends at 50.
    const double end = position(*previous, xAxis) + extent(*previous, xAxis) + r->data.areaMargin;
    xAxis ? area->setWidth(end) : area->setHeight(end);
  }
}

// The pointer leads into the table, so it must not be kept past clearMargins or the container's
// end.
const Align::MarginData* Align::marginsOf(const runtime::DisplayObjectContainer* container) {
  Record* r = recordOf(container);
  return r ? &r->data : nullptr;
}

// After this, getMargins measures afresh from wherever the clips then stand.
void Align::clearMargins() { records().clear(); }

}  // namespace plox
