#pragma once
// Operations on one clip: mouse switches, a percentage shown as a frame, the frames and labels
// read into a table, display properties reset, an oversized clip kept over a frame, named
// children filled from a data record (texts with link markup, pictures, frames) and the
// configuration's screen texts put into a screen. No state, apart from the media-view hook.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/bitmap/Geometry.hpp"
#include "runtime/core/Value.hpp"
#include "runtime/display/DisplayObject.hpp"
#include "runtime/display/DisplayObjectContainer.hpp"
#include "runtime/display/MovieClip.hpp"

namespace plox {

class SpriteUtil {
 public:
  using DisplayObjectPtr = runtime::DisplayObjectPtr;
  using ContainerPtr = runtime::DisplayObjectContainerPtr;
  using ClipPtr = std::shared_ptr<runtime::MovieClip>;

  // The media view of clips named "thumbnail" or "picture": load an address, or show a list.
  // The media view installs it; without one those clips only get their frames and texts.
  struct MediaView {
    std::function<void(const ClipPtr& clip, const std::string& url)> load;
    std::function<void(const ClipPtr& clip, const runtime::Value& list)> fill;
  };
  // Returns the hook it replaces.
  static MediaView setMediaView(MediaView view);

  // Both mouse switches of the object (mouseChildren only for containers).
  static void allowMouse(const DisplayObjectPtr& object, bool allow = true);
  // Moves toward the frame of `percent` by 1/divisor of the way and stops there; visible unless
  // hiding at the ends is on and percent is 0 or less, or 100 or more.
  static void goPercent(const ClipPtr& clip, double percent = 0, bool hideAtEnds = true,
                        double divisor = 1);
  // Label name -> frame number; an empty record for anything but a clip.
  static runtime::Value getLabels(const DisplayObjectPtr& object);
  // The list part holds one entry per frame (its number, or a bitmap drawn from it), beside
  // "width", "height", "labelFrame" (label -> frame) and "labels" (label -> its segment's
  // entries). The clip is left stopped on its last frame.
  static runtime::Value getTimeline(const ClipPtr& clip, bool drawBitmaps = false);
  // Identity transform, no filters, alpha 1, visible; any tween effect on it is replaced by an
  // empty one. Returns the clip.
  static DisplayObjectPtr clearProperties(const DisplayObjectPtr& clip);
  // Keeps the content's position such that it covers the frame (its "area" child's size stands
  // for its own when it has one).
  static void constrainOverflow(const DisplayObjectPtr& content, const DisplayObjectPtr& frame);

  // Fills the named clips of the container from the record: for every member whose key is the
  // exact name of a child, every clip whose lower-cased name holds the key.
  static void fillFields(const ContainerPtr& container, const runtime::Value& record,
                         bool hideUnfilled = false,
                         const std::optional<std::string>& autoSize = std::nullopt,
                         bool mouseOff = false);
  // Shows the clip and fills it with the value: nodes into its own children, the text form as
  // HTML with links and one space at the end into "textField" / "textField_norezise", a media
  // view for "thumbnail" / "picture", and a frame by number or label.
  static void fillField(const ClipPtr& clip, const runtime::Value& value,
                        const std::optional<std::string>& autoSize = std::string("left"),
                        bool mouseOff = false);
  // Puts texts unchanged into the "textField" of every "_text" child (key: the name before
  // "_text"); every such child stops taking the mouse.
  static void scan_text(const ContainerPtr& clip, const runtime::Value& texts = runtime::Value());
  // The key test of instance-name lookups: true without a key; false unless a clip or sprite
  // whose name holds the key; otherwise the name's text before the key.
  static runtime::Value getPrefix(const DisplayObjectPtr& object,
                                  std::optional<std::string_view> key = std::nullopt);

  // Hidden and stopped on frame 1.
  static void hide(const ClipPtr& clip);
  // x, y, alpha, scaleX, scaleY, visible and rotation into the record (a new one by default).
  static runtime::Value cloneProperties(const DisplayObjectPtr& object,
                                        runtime::Value record = runtime::Value());
  static void buttonMode(const DisplayObjectPtr& object, bool on = true);
  static void flip(const DisplayObjectPtr& object, double direction);
  // Stops on a random frame 1..totalFrames, other than the current one when asked (a clip of
  // one frame stays on it).
  static void random(const ClipPtr& clip, bool avoidCurrent = false);
  // Turns the transform around the rectangle's centre (the bounds in the parent by default).
  static void rotate(const DisplayObjectPtr& clip, double degrees,
                     const std::optional<runtime::Rectangle>& rect = std::nullopt);
  static runtime::Rectangle getRect(const DisplayObjectPtr& object);
  static runtime::Point getCenter(const DisplayObjectPtr& object);
  // Tints to the colour ("0x000000", "#000000" or decimal text).
  static void setRGB(const DisplayObjectPtr& object, std::string_view colour = "0x000000");
  static void pan2D(const DisplayObjectPtr& object, const runtime::Point& point);
  static void pan3D(const DisplayObjectPtr& object,
                    const std::optional<runtime::Point>& point = std::nullopt,
                    const DisplayObjectPtr& source = nullptr, double factor = 1);
  // The object's origin in the space's coordinates.
  static runtime::Point localToLocal(const runtime::DisplayObject& object,
                                     const runtime::DisplayObject* space);

  // The text form of a value in a text field: a node is its list entries joined by ",".
  static std::string textOf(const runtime::Value& value);
};

}  // namespace plox
