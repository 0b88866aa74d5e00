#pragma once
// Display-tree helpers: removing without caring whether an object is attached, restacking,
// listing children by instance-name keys (how authored content is bound), converting points
// between two objects' spaces and sorting children by position.
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "runtime/bitmap/Geometry.hpp"
#include "runtime/core/Value.hpp"
#include "runtime/display/DisplayObject.hpp"
#include "runtime/display/DisplayObjectContainer.hpp"
#include "runtime/display/MovieClip.hpp"

namespace plox {

class Depth {
 public:
  using DisplayObjectPtr = runtime::DisplayObjectPtr;
  using ContainerPtr = runtime::DisplayObjectContainerPtr;
  using ClipPtr = std::shared_ptr<runtime::MovieClip>;
  using Keys = std::optional<std::string_view>;

  // The instance-name keys content is bound by (matched in the lower-cased name, so written in
  // lower case): screens, buttons, two-state toggles, value displays, screen texts, media views
  // and pop-up messages.
  static constexpr std::string_view KEY_SCREEN = "_";
  static constexpr std::string_view KEY_BUTTON = "btn";
  static constexpr std::string_view KEY_BOOLEAN = "_boolean";
  static constexpr std::string_view KEY_DISPLAYER = "_displayer";
  static constexpr std::string_view KEY_TEXT = "_text";
  static constexpr std::string_view KEY_PICTURE = "picture";
  static constexpr std::string_view KEY_MESSAGE = "_message";

  // Detaches the object and returns it; nothing for nothing or an object without a parent.
  static DisplayObjectPtr removeChild(const DisplayObjectPtr& object);
  static std::vector<DisplayObjectPtr> removeChilds(const ContainerPtr& container);
  static std::vector<DisplayObjectPtr> removeChilds(const std::vector<DisplayObjectPtr>& list);
  // On top of the container, else of its own parent.
  static void toFront(const DisplayObjectPtr& object, const ContainerPtr& container = nullptr);
  // Into the container first when given, then to child index 0 of its parent.
  static void toBack(const DisplayObjectPtr& object, const ContainerPtr& container = nullptr);

  // Without a key: every child. With one: clips and sprites whose name holds the key (case
  // respected) with at least one character before it.
  static std::vector<DisplayObjectPtr> getChilds(const ContainerPtr& container,
                                                 Keys key = std::nullopt);
  // Clip children in stacking order: dropped when the name matches an exclude key; with include
  // keys, taken only when it matches one (keys matched in the lower-cased name, as written).
  static std::vector<ClipPtr> getClips(const ContainerPtr& container, Keys include = std::nullopt,
                                       Keys exclude = std::nullopt);
  // The same by instance name; of two clips with one name the upper one wins.
  static std::unordered_map<std::string, ClipPtr> getClipsNames(const ContainerPtr& container,
                                                                Keys include = std::nullopt,
                                                                Keys exclude = std::nullopt);
  static std::vector<ClipPtr> removeClips(const ContainerPtr& container,
                                          Keys include = std::nullopt, Keys exclude = std::nullopt);
  static DisplayObjectPtr getFirstChild(const ContainerPtr& container);
  static void setChild(const DisplayObjectPtr& object, const ContainerPtr& container);

  // The object's origin in the space's coordinates (the framework root when no space is given).
  static runtime::Point localToLocal(const runtime::DisplayObject& object,
                                     const runtime::DisplayObject* space = nullptr);
  template <class Target>
  static void localToTarget(const runtime::DisplayObject& object,
                            const runtime::DisplayObject* space, Target& target) {
    runtime::Point p = localToLocal(object, space);
    target.x = p.x;
    target.y = p.y;
  }

  // Restack all children by ascending y (x): the smallest at the back.
  static std::vector<DisplayObjectPtr> sortY(const ContainerPtr& container);
  static std::vector<DisplayObjectPtr> sortX(const ContainerPtr& container);
  // Highest z to the back: each entry to the child index of its position, in its own parent.
  static std::vector<DisplayObjectPtr> sortZ(const ContainerPtr& container);
  static std::vector<DisplayObjectPtr> sortZ(const std::vector<DisplayObjectPtr>& list);
  // Sorts the list itself by ascending z and restacks in the first entry's parent.
  static void sortZArray(std::vector<DisplayObjectPtr>& list);
  // Records holding a display object under "sprite": sorted copy by the key, highest first.
  static runtime::Value sortSprites(const runtime::Value& list, std::string_view key = "z");
  // Objects with `z` and a display `target` (particles), sorted in place, highest z first.
  template <class Ptr>
  static void sortZParticles(std::vector<Ptr>& list) {
    if (list.empty()) return;
    std::stable_sort(list.begin(), list.end(),
                     [](const Ptr& a, const Ptr& b) { return a->z > b->z; });
    std::vector<DisplayObjectPtr> targets;
    for (const Ptr& p : list) targets.push_back(p->target);
    restackInParentOf(targets);
  }
  // Isometric restacking of records with x, y, width, height, z and a display "target".
  static void sortISO(const runtime::Value& list, bool mirrored = false);
  // The clip children that no overlapping sibling covers; order not defined.
  static std::vector<ClipPtr> getTop(const ContainerPtr& clip);

 private:
  static void restackInParentOf(const std::vector<DisplayObjectPtr>& list);
};

}  // namespace plox
