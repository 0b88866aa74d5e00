#pragma once
// A display object with ordered children: index 0 is drawn first (at the back), the last index
// on top. Adding a child that has another parent moves it here. Events: ADDED/REMOVED on the child
// (bubbling), ADDED_TO_STAGE/REMOVED_FROM_STAGE on the child and each of its descendants when
// the change puts them on or takes them off the stage.
#include <memory>
#include <string_view>
#include <vector>

#include "runtime/display/DisplayObject.hpp"

namespace runtime {

class DisplayObjectContainer : public DisplayObject {
 public:
  DisplayObjectContainer();
  ~DisplayObjectContainer() override;

  bool isInteractive() const override { return true; }
  // Off: no child becomes a pointer target; a hit on any child makes this object the target
  // (when mouseEnabled).
  bool mouseChildren() const { return mouseChildren_; }
  void setMouseChildren(bool on) { mouseChildren_ = on; }

  int numChildren() const { return static_cast<int>(children_.size()); }
  const std::vector<DisplayObjectPtr>& children() const { return children_; }
  // nullptr when out of range / not found.
  DisplayObjectPtr getChildAt(int index) const;
  // The first child (lowest index) with that name.
  DisplayObjectPtr getChildByName(std::string_view name) const;
  // -1 when `child` is not a child of this container.
  int getChildIndex(const DisplayObject* child) const;
  // Whether `obj` is this container or one of its descendants.
  bool contains(const DisplayObject* obj) const;

  // Adds on top (moving it when it already is a child, or taking it from its previous parent).
  // Refuses (returns nullptr) nullptr, this container itself and any of its ancestors.
  DisplayObjectPtr addChild(DisplayObjectPtr child);
  // index is clamped to 0..numChildren.
  DisplayObjectPtr addChildAt(DisplayObjectPtr child, int index);
  // index is clamped to 0..numChildren-1; false when `child` is not a child here.
  bool setChildIndex(const DisplayObject* child, int index);
  bool swapChildren(const DisplayObject* a, const DisplayObject* b);
  bool swapChildrenAt(int a, int b);
  // nullptr when `child` is not a child here / the index is out of range.
  DisplayObjectPtr removeChild(const DisplayObject* child);
  DisplayObjectPtr removeChildAt(int index);
  // Removes children beginIndex..endIndex (inclusive, clamped); all by default.
  std::vector<DisplayObjectPtr> removeChildren(int beginIndex = 0, int endIndex = 0x7fffffff);

  Rectangle localBounds(const Matrix& toTarget, bool withStrokes) const override;
  bool hitTestLocal(double localX, double localY) const override;

 protected:
  // Subclasses that build children themselves (timelines) add without re-checking.
  DisplayObjectPtr insertChild(DisplayObjectPtr child, int index);

 private:
  std::vector<DisplayObjectPtr> children_;
  bool mouseChildren_ = true;
};

using DisplayObjectContainerPtr = std::shared_ptr<DisplayObjectContainer>;

}  // namespace runtime
