/*
 * Keeps an ordered list of shared children and moves display objects in and out of it, with their
 * parent pointers in step. Adding or removing sends ADDED or REMOVED and then, on a stage, a stage
 * event to the whole subtree. Listeners run in the middle of these steps and may change the tree,
 * so parents and indices are read again after dispatch. Bounds and hit tests go down through the
 * children.
 */
#include "runtime/display/DisplayObjectContainer.hpp"

#include <algorithm>

namespace runtime {
namespace {
// obj and everything below it, parents before children.
void collect(const DisplayObjectPtr& obj, std::vector<DisplayObjectPtr>& out) {
  out.push_back(obj);
  if (auto* c = dynamic_cast<DisplayObjectContainer*>(obj.get())) {
    for (const auto& ch : c->children()) collect(ch, out);
  }
}

void dispatchStageEvent(const DisplayObjectPtr& obj, const char* type, bool wantOnStage) {
  std::vector<DisplayObjectPtr> all;
  // Listing the subtree first, with owning pointers, lets listeners change the tree without
  // upsetting the loop or destroying an object still to be told.
  collect(obj, all);
  for (const auto& o : all) {
    // A listener may have moved things meanwhile; only objects still in the stated place hear it.
    if (o->onStage() != wantOnStage) continue;
    // A fresh event per object keeps a stopped one from affecting the rest.
    Event e(type);
    o->dispatchEvent(e);
  }
}
}  // namespace

DisplayObjectContainer::DisplayObjectContainer() = default;

DisplayObjectContainer::~DisplayObjectContainer() {
  // Children may be held elsewhere and outlive this container, so they must not keep pointing to
  // it.
  for (auto& c : children_) c->setParent(nullptr);
}

DisplayObjectPtr DisplayObjectContainer::getChildAt(int index) const {
  if (index < 0 || index >= numChildren()) return nullptr;
  return children_[static_cast<std::size_t>(index)];
}

DisplayObjectPtr DisplayObjectContainer::getChildByName(std::string_view name) const {
  for (const auto& c : children_) {
    if (c->name() == name) return c;
  }
  return nullptr;
}

int DisplayObjectContainer::getChildIndex(const DisplayObject* child) const {
  for (std::size_t i = 0; i < children_.size(); ++i) {
    if (children_[i].get() == child) return static_cast<int>(i);
  }
  return -1;
}

bool DisplayObjectContainer::contains(const DisplayObject* obj) const {
  for (const DisplayObject* o = obj; o; o = o->parent()) {
    if (o == this) return true;
  }
  return false;
}

DisplayObjectPtr DisplayObjectContainer::addChild(DisplayObjectPtr child) {
  return addChildAt(std::move(child), numChildren());
}

DisplayObjectPtr DisplayObjectContainer::addChildAt(DisplayObjectPtr child, int index) {
  if (!child || child.get() == this) return nullptr;
  if (auto* c = dynamic_cast<DisplayObjectContainer*>(child.get()); c && c->contains(this)) {
    return nullptr;  // would make a cycle
  }
  return insertChild(std::move(child), index);
}

DisplayObjectPtr DisplayObjectContainer::insertChild(DisplayObjectPtr child, int index) {
  auto keep = weak_from_this().lock();  // a listener may drop the last outside reference
  // An existing child only moves and sends no events. addChild() passes numChildren(), so with
  // three children the index 3 is cut to 2, the last place.
  if (child->parent() == this) {
    setChildIndex(child.get(), std::min(index, numChildren() - 1));
    return child;
  }
  if (DisplayObjectContainer* old = child->parent()) {
    old->removeChild(child.get());
    // A listener of the removal may have put it somewhere else; it comes here all the same.
    if (child->parent() == this) return child;
    if (child->parent()) child->parent()->removeChild(child.get());
  }
  // Clamped only now, as listeners of the removal may have changed this list.
  index = std::clamp(index, 0, numChildren());
  children_.insert(children_.begin() + index, child);
  child->setParent(this);
  if (onStage()) treeChanged();
  // Comes after setParent() so that the new ancestors are stamped as well.
  child->invalidate();
  Event added(Event::ADDED, true);
  child->dispatchEvent(added);
  if (child->parent() == this && onStage()) dispatchStageEvent(child, Event::ADDED_TO_STAGE, true);
  return child;
}

bool DisplayObjectContainer::setChildIndex(const DisplayObject* child, int index) {
  int from = getChildIndex(child);
  if (from < 0) return false;
  index = std::clamp(index, 0, numChildren() - 1);
  if (index == from) return true;
  DisplayObjectPtr keep = children_[static_cast<std::size_t>(from)];
  // index is the final place: moving A to 2 in A, B, C leaves B, C, and the insert gives B, C, A.
  children_.erase(children_.begin() + from);
  children_.insert(children_.begin() + index, keep);
  if (onStage()) treeChanged();
  invalidate();
  return true;
}

bool DisplayObjectContainer::swapChildren(const DisplayObject* a, const DisplayObject* b) {
  // An object that is not a child gives -1, which swapChildrenAt() refuses.
  return swapChildrenAt(getChildIndex(a), getChildIndex(b));
}

bool DisplayObjectContainer::swapChildrenAt(int a, int b) {
  if (a < 0 || b < 0 || a >= numChildren() || b >= numChildren()) return false;
  std::swap(children_[static_cast<std::size_t>(a)], children_[static_cast<std::size_t>(b)]);
  if (onStage()) treeChanged();
  invalidate();
  return true;
}

DisplayObjectPtr DisplayObjectContainer::removeChild(const DisplayObject* child) {
  return removeChildAt(getChildIndex(child));
}

DisplayObjectPtr DisplayObjectContainer::removeChildAt(int index) {
  DisplayObjectPtr child = getChildAt(index);
  if (!child) return nullptr;
  auto keep = weak_from_this().lock();
  // Both events go out while the child is still in place, so they reach this container too.
  Event removed(Event::REMOVED, true);
  child->dispatchEvent(removed);
  if (child->parent() == this && onStage()) {
    dispatchStageEvent(child, Event::REMOVED_FROM_STAGE, true);
  }
  // Looked up again because listeners may have shifted the child or already taken it out.
  int at = getChildIndex(child.get());
  if (at >= 0) {
    if (onStage()) treeChanged();
    children_.erase(children_.begin() + at);
    child->setParent(nullptr);
    invalidate();
  }
  return child;
}

std::vector<DisplayObjectPtr> DisplayObjectContainer::removeChildren(int beginIndex, int endIndex) {
  std::vector<DisplayObjectPtr> out;
  if (children_.empty()) return out;
  auto keep = weak_from_this().lock();
  beginIndex = std::max(beginIndex, 0);
  // endIndex is inclusive and both ends are cut to the list: 3 to 100 of five children takes 3 and
  // 4.
  endIndex = std::min(endIndex, numChildren() - 1);
  if (beginIndex > endIndex) return out;
  std::vector<DisplayObjectPtr> targets(children_.begin() + beginIndex,
                                        children_.begin() + endIndex + 1);
  // Works on a copy, since removeChild() changes children_; a child that a listener already took
  // away is left out of the result.
  for (const auto& c : targets) {
    if (c->parent() == this) {
      removeChild(c.get());
      out.push_back(c);
    }
  }
  return out;
}

Rectangle DisplayObjectContainer::localBounds(const Matrix& toTarget, bool withStrokes) const {
  // Children get the full matrix to the target, because boxing a box again would inflate it: a
  // square of 100 turned 45 degrees in a parent turned -45 measures 100, not 200.
  Rectangle r = toTarget.transformRect(contentBounds(withStrokes));
  for (const auto& c : children_)
    r = r.unionWith(c->localBounds(c->matrix().then(toTarget), withStrokes));
  return r;
}

bool DisplayObjectContainer::hitTestLocal(double lx, double ly) const {
  if (hitTestContent(lx, ly)) return true;
  for (const auto& c : children_) {
    Matrix m = c->matrix();
    // A child without an inverse, such as one at scale 0, covers no area and cannot be hit.
    if (!m.invert()) continue;
    Point p = m.transformPoint({lx, ly});
    if (c->hitTestLocal(p.x, p.y)) return true;
  }
  return false;
}

}  // namespace runtime
