#pragma once
// The frames of a clip as data: per frame, the children placed on it (in stacking order, back
// first), its labels and declarative actions. Built by the asset-pack reader (or by code) and
// shared, read-only, by every clip made from the same symbol.
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "runtime/bitmap/BitmapFilter.hpp"
#include "runtime/bitmap/BlendMode.hpp"
#include "runtime/bitmap/ColorTransform.hpp"
#include "runtime/display/Matrix.hpp"

namespace runtime {

class DisplayObject;

// One child on one frame. A placement with the same key on consecutive frames is the same
// object; the key is the identity when one is set, else the instance name, or "#" + id for
// unnamed children.
struct FramePlacement {
  std::string instanceName;
  int id = 0;  // identity of an unnamed child across frames (the authoring tool's depth/id)
  // Set when one name stands for different objects on different frames (a copy of another
  // symbol under the same name): those are told apart by it.
  std::string identity;
  // Makes the child when it first appears (a copy of a symbol, a shape, a text field...).
  std::function<std::shared_ptr<DisplayObject>()> create;
  Matrix matrix;
  double alpha = 1;
  bool visible = true;
  ColorTransform colorTransform;
  BlendMode blendMode = BlendMode::NORMAL;
  std::vector<BitmapFilter> filters;

  std::string key() const {
    if (!identity.empty()) return identity;
    return instanceName.empty() ? "#" + std::to_string(id) : instanceName;
  }
  // Same appearance (the factory is not compared).
  bool samePlacement(const FramePlacement& o) const {
    return matrix == o.matrix && alpha == o.alpha && visible == o.visible &&
           colorTransform == o.colorTransform && blendMode == o.blendMode && filters == o.filters;
  }
};

struct FrameAction {
  enum Kind { STOP, PLAY, GOTO_AND_STOP, GOTO_AND_PLAY };
  Kind kind = STOP;
  int frame = 0;      // for the gotos when label is empty
  std::string label;  // for the gotos
};

struct FrameLabel {
  std::string name;
  int frame = 1;
  bool operator==(const FrameLabel&) const = default;
};

// The children placed on one frame, read-only once made. Copies share one list, so a keyframe
// held for many frames keeps its content once however long it is held.
class FramePlacements {
 public:
  FramePlacements() = default;
  FramePlacements(std::vector<FramePlacement> items)  // NOLINT: a list is its placements
      : items_(std::make_shared<const std::vector<FramePlacement>>(std::move(items))) {}
  FramePlacements(std::initializer_list<FramePlacement> items)
      : FramePlacements(std::vector<FramePlacement>(items)) {}

  std::vector<FramePlacement>::const_iterator begin() const { return list().begin(); }
  std::vector<FramePlacement>::const_iterator end() const { return list().end(); }
  std::size_t size() const { return list().size(); }
  bool empty() const { return list().empty(); }
  const FramePlacement& operator[](std::size_t i) const { return list()[i]; }
  // Adds a child on top. The list is copied first, so frames sharing it keep theirs.
  void push_back(FramePlacement p) {
    auto grown = items_ ? std::make_shared<std::vector<FramePlacement>>(*items_)
                        : std::make_shared<std::vector<FramePlacement>>();
    grown->push_back(std::move(p));
    items_ = std::move(grown);
  }
  // True when both hold the very same list (a held keyframe).
  bool shares(const FramePlacements& o) const { return items_ && items_ == o.items_; }

 private:
  const std::vector<FramePlacement>& list() const {
    static const std::vector<FramePlacement> none;
    return items_ ? *items_ : none;
  }
  std::shared_ptr<const std::vector<FramePlacement>> items_;
};

struct Frame {
  FramePlacements placements;
  std::vector<std::string> labels;
  std::vector<FrameAction> actions;
};

struct Timeline {
  std::vector<Frame> frames;  // frames[0] is frame 1

  int totalFrames() const { return frames.empty() ? 1 : static_cast<int>(frames.size()); }
  // Every label with its frame number, in frame order.
  std::vector<FrameLabel> labels() const;
  // The frame of a label, 0 when there is none (the first one wins when a name repeats).
  int frameOfLabel(const std::string& name) const;
};

using TimelinePtr = std::shared_ptr<const Timeline>;

}  // namespace runtime
