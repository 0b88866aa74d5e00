#pragma once
// Placing display objects relative to their holder or to a frame: centring on the own origin
// (how every screen's clip sits in its screen's holder), fitting or covering a frame, centring in
// a frame, rows, columns and lists. A clip named "area" inside an object stands for the object's
// logical size. Beside that, the margin system: the gaps between the children of a container are
// recorded once, and later the gaps of hidden children are closed up. Apart from that record
// Align keeps no state.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/bitmap/Geometry.hpp"
#include "runtime/display/DisplayObject.hpp"
#include "runtime/display/DisplayObjectContainer.hpp"

namespace plox {

class Align {
 public:
  using DisplayObjectPtr = runtime::DisplayObjectPtr;
  using ContainerPtr = runtime::DisplayObjectContainerPtr;

  // A display of a video stream: fit takes the stream's own size instead of the scale.
  class VideoSize {
   public:
    virtual ~VideoSize() = default;
    virtual double videoWidth() const = 0;
    virtual double videoHeight() const = 0;
  };

  // What the margin system recorded for one container.
  struct MarginData {
    std::string align;  // "x" or "y"
    double areaMargin = 0;
    std::vector<std::weak_ptr<runtime::DisplayObject>> childs;
    std::vector<double> margins;
    void push(const DisplayObjectPtr& child, double gap) {
      childs.push_back(child);
      margins.push_back(gap);
    }
  };

  // x = -w / 2, y = -h / 2 (w and h: the "area" child's size times the object's scale, else the
  // object's size); then onto the holder, on top, when one is given.
  static void selfCenter(const DisplayObjectPtr& object, const ContainerPtr& holder = nullptr);
  // As selfCenter, but standing on the origin (y = -h).
  static void selfCenterFoot(const DisplayObjectPtr& object, const ContainerPtr& holder = nullptr);
  // Scales the object to fit inside the frame (or, with fill, to cover it) and centres it there.
  // Without a frame: the "area" child of the object's parent (nothing happens without one).
  static void fit(const DisplayObjectPtr& object, const DisplayObjectPtr& frame = nullptr,
                  bool fill = false);
  // Centres the object in the frame (its "area" size, unscaled, stands for its own); with
  // reParent the object then moves on top of the frame's parent.
  static void center(const DisplayObjectPtr& object, const DisplayObjectPtr& frame,
                     bool reParent = false);
  // The object's origin at the frame's centre.
  static void centerPoint(const DisplayObjectPtr& object, const DisplayObjectPtr& frame,
                          bool reParent = false);
  static void centerOf(const DisplayObjectPtr& object, const DisplayObjectPtr& frame);
  static void centerX(const DisplayObjectPtr& object, const DisplayObjectPtr& frame);
  static void centerY(const DisplayObjectPtr& object, const DisplayObjectPtr& frame);
  // Keeps the object inside the frame less the margin or, when it is larger, covering it.
  static void constrainOverflow(const DisplayObjectPtr& object, const DisplayObjectPtr& frame,
                                std::int32_t margin = 0);
  // scaleX positive when the direction is above 0, else negative.
  static void flip(const DisplayObjectPtr& object, double direction);
  static runtime::Point localToLocal(const runtime::DisplayObject& object,
                                     const runtime::DisplayObject& space);

  // Stacks the entries' targets: the first at y 0, each next below the previous one's "area"
  // (its own height when it has none) and the gap.
  template <class Entry>
  static void arrangeList(const std::vector<Entry>& list, double gap) {
    std::vector<DisplayObjectPtr> targets;
    for (const Entry& e : list)
      if (e && e->target) targets.push_back(e->target);
    stack(targets, gap);
  }
  // A grid by sizes: columns of `columns` entries (rows with byRows).
  static void toColumns(const std::vector<DisplayObjectPtr>& list, double gapX = 5, double gapY = 5,
                        std::int32_t columns = 1, bool byRows = false);
  // A grid of fixed cells.
  static void toColumnsForced(const std::vector<DisplayObjectPtr>& list, double cellWidth = 20,
                              double cellHeight = 20, std::int32_t columns = 1);
  // The midpoints of the entries' x and y values, into the point given (or a new one).
  static runtime::Point getPointsAxis(const std::vector<DisplayObjectPtr>& list,
                                      std::optional<runtime::Point> point = std::nullopt);

  // ---- margins ----
  // Records the container's clip children (not "area") in the axis order with their gaps; once
  // per container.
  static void getMargins(const ContainerPtr& container, const std::string& axis = "y");
  // getMargins for every clip child (except "area", "_btn" and "thumbnail" ones) whose name
  // matches the keys, descending into every such child.
  static void getMarginsRecursive(const ContainerPtr& container, const std::string& axis,
                                  const std::optional<std::string>& keys);
  // Closes up the gaps of the recorded children that are hidden now, depth first; the "area"
  // child then ends below the last visible one. Nothing moves when none is visible.
  static void setMargins(const ContainerPtr& container);
  // The record of a container, or nothing.
  static const MarginData* marginsOf(const runtime::DisplayObjectContainer* container);
  // Forgets every record (tests).
  static void clearMargins();

 private:
  static void stack(const std::vector<DisplayObjectPtr>& targets, double gap);
};

}  // namespace plox
