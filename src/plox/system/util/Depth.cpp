/*
 * Works on display containers and lists of display objects: it detaches them, raises or lowers
 * them, picks children by name, converts points and restacks by position. Methods that walk the
 * children use a copied list of shared pointers, so they can change the container while looping.
 * getClipsNames, removeClips and getTop build on the selection made by getClips. Sorts by a single
 * key order a list first and then write the positions back as child indexes, through restackEach
 * (each entry's own parent) or restackInParentOf (the first entry's parent for all). sortISO
 * derives its order from pairwise comparisons and sets the indexes itself.
 */
#include "plox/system/util/Depth.hpp"

#include <algorithm>
#include <functional>
#include <unordered_set>

#include "plox/Plox.hpp"
#include "plox/system/math/HitTest.hpp"
#include "plox/system/util/StringUtil.hpp"
#include "runtime/display/Sprite.hpp"

namespace plox {

namespace {

using runtime::DisplayObject;
using runtime::DisplayObjectContainer;
using runtime::DisplayObjectPtr;

// A null container counts as one without children, which is why the methods that list children
// through here accept null.
std::vector<DisplayObjectPtr> childrenOf(const Depth::ContainerPtr& c) {
  return c ? c->children() : std::vector<DisplayObjectPtr>{};
}

// Moves each entry, in its own parent, to the child index of its position.
void restackEach(const std::vector<DisplayObjectPtr>& list) {
  // Ascending order matters: once entry i sits at index i, pulling a later entry down from a
  // higher index leaves 0 to i untouched. A null or parentless entry is skipped but still uses up
  // its number.
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i] && list[i]->parent())
      list[i]->parent()->setChildIndex(list[i].get(), static_cast<int>(i));
}

std::vector<DisplayObjectPtr> sortChildrenBy(const Depth::ContainerPtr& container,
                                             double (DisplayObject::*key)() const) {
  std::vector<DisplayObjectPtr> list = childrenOf(container);
  // Stable, so children with equal keys keep their present stacking and do not swap places on
  // repeated sorts. With y values 30, 10, 20 the children end at indexes 2, 0, 1.
  std::stable_sort(list.begin(), list.end(),
                   [&](const DisplayObjectPtr& a, const DisplayObjectPtr& b) {
                     return ((*a).*key)() < ((*b).*key)();
                   });
  restackEach(list);
  return list;
}

}  // namespace

DisplayObjectPtr Depth::removeChild(const DisplayObjectPtr& object) {
  // The runtime has no loader display object, so no parent needs to be refused as one.
  if (!object || !object->parent()) return nullptr;
  return object->parent()->removeChild(object.get());
}

std::vector<DisplayObjectPtr> Depth::removeChilds(const ContainerPtr& container) {
  std::vector<DisplayObjectPtr> list = childrenOf(container);
  // The list holds its own references, so detaching children neither disturbs this loop nor
  // destroys the objects before the caller receives them.
  for (const auto& child : list) removeChild(child);
  return list;
}

std::vector<DisplayObjectPtr> Depth::removeChilds(const std::vector<DisplayObjectPtr>& list) {
  for (const auto& child : list) removeChild(child);
  return list;
}

void Depth::toFront(const DisplayObjectPtr& object, const ContainerPtr& container) {
  if (!object) return;
  if (container) {
    // Adding the object again is what raises it, even when it is already a child of this
    // container.
    container->addChild(object);
  } else if (DisplayObjectContainer* parent = object->parent()) {
    parent->addChild(object);
  }
}

void Depth::toBack(const DisplayObjectPtr& object, const ContainerPtr& container) {
  if (!object) return;
  if (container) container->addChild(object);
  // The parent is read only now, after the possible addChild, so the index is set in the new
  // container and not in the one the object came from. An object without any parent is left alone.
  if (DisplayObjectContainer* parent = object->parent()) parent->setChildIndex(object.get(), 0);
}

std::vector<DisplayObjectPtr> Depth::getChilds(const ContainerPtr& container, Keys key) {
  std::vector<DisplayObjectPtr> out;
  for (const auto& child : childrenOf(container)) {
    if (!key || key->empty()) {
      out.push_back(child);
      continue;
    }
    // Clips are sprites; the runtime has no plain button symbols.
    if (!dynamic_cast<runtime::Sprite*>(child.get())) continue;
    // Only the first occurrence counts, and it must not open the name: for the key "btn", "okbtn"
    // is found at 2 and kept, while "btnok" is found at 0 and dropped.
    auto at = child->name().find(*key);
    if (at != std::string::npos && at > 0) out.push_back(child);
  }
  return out;
}

std::vector<Depth::ClipPtr> Depth::getClips(const ContainerPtr& container, Keys include,
                                            Keys exclude) {
  std::vector<ClipPtr> out;
  for (const auto& child : childrenOf(container)) {
    auto clip = std::dynamic_pointer_cast<runtime::MovieClip>(child);
    if (!clip) continue;
    const std::string lower = StringUtil::toLowerCase(clip->name());  // once for both key lists
    // Exclusion is tested first, so a clip that matches both lists is dropped. An empty include
    // string is treated like an absent one and lets every remaining clip through.
    if (StringUtil::keysMatch(lower, exclude)) continue;
    if (include && !include->empty() && !StringUtil::keysMatch(lower, include)) continue;
    out.push_back(clip);
  }
  return out;
}

std::unordered_map<std::string, Depth::ClipPtr> Depth::getClipsNames(const ContainerPtr& container,
                                                                     Keys include, Keys exclude) {
  std::unordered_map<std::string, ClipPtr> out;
  // Later clips overwrite earlier ones under the same name, so the result can hold fewer entries
  // than getClips returns.
  for (const auto& clip : getClips(container, include, exclude)) out[clip->name()] = clip;
  return out;
}

std::vector<Depth::ClipPtr> Depth::removeClips(const ContainerPtr& container, Keys include,
                                               Keys exclude) {
  std::vector<ClipPtr> clips = getClips(container, include, exclude);
  // The selection is complete before the first removal, and the returned pointers keep the
  // detached clips alive for the caller.
  for (const auto& clip : clips) removeChild(clip);
  return clips;
}

DisplayObjectPtr Depth::getFirstChild(const ContainerPtr& container) {
  return container ? container->getChildAt(0) : nullptr;
}

void Depth::setChild(const DisplayObjectPtr& object, const ContainerPtr& container) {
  if (!container) return;
  // Clearing comes first and does not depend on object: a null object simply empties the
  // container, and an object that is already a child is detached and then added back as the only
  // one.
  removeChilds(container);
  if (object) container->addChild(object);
}

runtime::Point Depth::localToLocal(const DisplayObject& object, const DisplayObject* space) {
  if (!space) space = Plox::root.get();
  // Goes through global coordinates, so the two objects need no common parent below the stage. If
  // neither a space nor the framework root exists, the global point itself is returned.
  runtime::Point global = object.localToGlobal(runtime::Point(0, 0));
  return space ? space->globalToLocal(global) : global;
}

std::vector<DisplayObjectPtr> Depth::sortY(const ContainerPtr& container) {
  return sortChildrenBy(container, &DisplayObject::y);
}

std::vector<DisplayObjectPtr> Depth::sortX(const ContainerPtr& container) {
  return sortChildrenBy(container, &DisplayObject::x);
}

std::vector<DisplayObjectPtr> Depth::sortZ(const ContainerPtr& container) {
  return sortZ(childrenOf(container));
}

std::vector<DisplayObjectPtr> Depth::sortZ(const std::vector<DisplayObjectPtr>& list) {
  std::vector<DisplayObjectPtr> sorted;
  // Nulls are dropped before sorting because the comparison dereferences both entries, and because
  // a gap would shift the indexes handed out by restackEach. For z values 5, 1, 3 the indexes
  // become 0, 2, 1.
  for (const auto& o : list)
    if (o) sorted.push_back(o);
  std::stable_sort(
      sorted.begin(), sorted.end(),
      [](const DisplayObjectPtr& a, const DisplayObjectPtr& b) { return a->z() > b->z(); });
  restackEach(sorted);
  return sorted;
}

void Depth::sortZArray(std::vector<DisplayObjectPtr>& list) {
  // Besides protecting the comparison, this guarantees that a non-empty list starts with a real
  // object, which restackInParentOf needs to find the parent. The caller's list stays shortened.
  std::erase(list, nullptr);
  std::stable_sort(
      list.begin(), list.end(),
      [](const DisplayObjectPtr& a, const DisplayObjectPtr& b) { return a->z() < b->z(); });
  restackInParentOf(list);
}

// Expects all entries to be children of the first entry's parent, since that one parent is asked
// to move every one of them. A null first entry, or one without a parent, means nothing is
// restacked. Later nulls are skipped but still count as positions.
void Depth::restackInParentOf(const std::vector<DisplayObjectPtr>& list) {
  if (list.empty() || !list.front()) return;
  DisplayObjectContainer* parent = list.front()->parent();
  if (!parent) return;
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i]) parent->setChildIndex(list[i].get(), static_cast<int>(i));
}

runtime::Value Depth::sortSprites(const runtime::Value& list, std::string_view key) {
  // Anything that is not a node sorts as an empty list, so the result is an empty node and not a
  // null value.
  std::vector<runtime::Value> entries =
      list.isNode() ? list.asNode()->list() : std::vector<runtime::Value>{};
  std::stable_sort(entries.begin(), entries.end(),
                   [&](const runtime::Value& a, const runtime::Value& b) {
                     return a[key].toNumber() > b[key].toNumber();
                   });
  std::vector<DisplayObjectPtr> sprites;
  runtime::Value out = runtime::Value::node();
  for (const auto& e : entries) {
    out.push(e);
    // Pushed even when the record yields no sprite, so that the index in sprites stays equal to
    // the record's place in the sorted output.
    sprites.push_back(e["sprite"].object<DisplayObject>());
  }
  restackInParentOf(sprites);
  return out;
}

void Depth::sortISO(const runtime::Value& list, bool mirrored) {
  if (!list.isNode()) return;
  const std::vector<runtime::Value> entries = list.asNode()->list();
  for (const auto& e : entries) {
    // Turns position and size into inclusive ranges stored in the record: x 10 with width 4 gives
    // left 10 and right 13, and y 20 with height 5 gives bottom 16. Mirroring negates x before the
    // width is added, so the same record then spans -10 to -7.
    double left = e["x"].toNumber() * (mirrored ? -1 : 1);
    e.set("left", left);
    e.set("right", left + e["width"].toNumber() - 1);
    e.set("bottom", e["y"].toNumber() - (e["height"].toNumber() - 1));
  }
  std::size_t n = entries.size();
  std::vector<std::vector<std::size_t>> behind(n);
  for (std::size_t a = 0; a < n; ++a) {
    const auto& A = entries[a];
    for (std::size_t b = 0; b < n; ++b) {
      if (a == b) continue;
      const auto& B = entries[b];
      // True when b has to be stacked below a: a ends at or before b's left edge without lying
      // wholly under b's y range, or a's whole y range is at or past b's y while a does not start
      // beyond b's right. For 1 × 1 records at (0, 0) and (1, 0), the first depends on the second,
      // which therefore goes to the back.
      bool dep = (A["right"].toNumber() <= B["left"].toNumber() &&
                  A["y"].toNumber() >= B["bottom"].toNumber()) ||
                 (A["bottom"].toNumber() >= B["y"].toNumber() &&
                  A["left"].toNumber() <= B["right"].toNumber());
      if (dep) behind[a].push_back(b);
    }
  }
  std::vector<bool> visited(n, false);
  double depth = 0;
  // Depth-first placement: everything that belongs behind a record receives its depth before the
  // record does, so depth counts up from the back.
  std::function<void(std::size_t)> place = [&](std::size_t i) {
    if (visited[i]) return;
    // Marked before the recursion, so records that depend on each other end the walk instead of
    // looping forever. Two records in the same spot do this: starting at the first, the second
    // gets depth 0 and the first depth 1.
    visited[i] = true;
    for (std::size_t d : behind[i]) place(d);
    const auto& e = entries[i];
    // The stored z doubles as the last index given out, so a record whose depth is unchanged
    // causes no call on its target.
    if (e["z"].toNumber() != depth) {
      e.set("z", depth);
      auto target = e["target"].object<DisplayObject>();
      if (target && target->parent())
        target->parent()->setChildIndex(target.get(), static_cast<int>(depth));
    }
    ++depth;
  };
  for (std::size_t i = 0; i < n; ++i) place(i);
}

std::vector<Depth::ClipPtr> Depth::getTop(const ContainerPtr& clip) {
  std::vector<ClipPtr> clips = getClips(clip);
  std::vector<ClipPtr> out;
  // With a null clip this list is empty, so the loops below never reach the clip pointer.
  for (const auto& a : clips) {
    int indexA = clip->getChildIndex(a.get());
    bool covered = false;
    for (const auto& b : clips) {
      if (a == b || !HitTest::targetPoints(*a, *b)) continue;
      // Overlap alone is not enough: only a sibling with a higher child index covers a, so of two
      // overlapping clips the upper one stays in the result.
      if (clip->getChildIndex(b.get()) > indexA) covered = true;
    }
    if (!covered) out.push_back(a);
  }
  return out;
}

}  // namespace plox
