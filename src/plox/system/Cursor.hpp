#pragma once
// The pointer service. Pointer events of the stage arrive between ticks and set the press flags
// at once (then reach the functions registered for them); the position and its movement are
// taken once per tick in the frame loop's update phase, so all code of one tick sees the same
// pointer. Beside that: one drag at a time (an object following the pointer with the offset it
// had at the start, optionally held inside an area, with a function after each step) and an
// optional custom cursor clip that follows the pointer.
//
// Drag target, drag area and the custom cursor's area are held weakly: the pointer service
// keeps none of them alive. The custom cursor clip itself is owned here once taken.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "plox/system/math/Vector2.hpp"
#include "runtime/bitmap/Geometry.hpp"
#include "runtime/core/Event.hpp"
#include "runtime/core/Fn.hpp"
#include "runtime/display/DisplayObject.hpp"
#include "runtime/display/DisplayObjectContainer.hpp"
#include "runtime/display/MovieClip.hpp"

namespace plox {

class Cursor {
 public:
  using Listener = runtime::Fn<void(runtime::MouseEvent&)>;

  // Registry keys of add/remove.
  static constexpr const char* MOUSE_DOWN = "mouseDown";
  static constexpr const char* MOUSE_UP = "mouseUp";
  static constexpr const char* MOUSE_WHEEL = "mouseWheel";
  static constexpr const char* MOUSE_MOVE = "mouseMove";

  // Pointer position in the root's coordinates and its movement since the previous tick.
  static inline double x = 0;
  static inline double y = 0;
  static inline Vector2 velocity;
  static inline bool isDown = false;
  static inline bool isUp = true;

  // The custom cursor: its clip, where it shows (none: everywhere), the label it shows, the
  // point left of which it mirrors itself, and whether it is in use.
  static inline std::shared_ptr<runtime::MovieClip> target;
  static inline std::weak_ptr<runtime::DisplayObject> area;
  static inline std::optional<std::string> label;
  static inline std::optional<runtime::Point> flipPoint;
  static inline bool isCustom = false;

  // The area that holds the drag target, and the function run after each drag step and once at
  // stopDrag (set by the caller, never cleared here).
  static inline std::weak_ptr<runtime::DisplayObject> constrainArea;
  static inline std::function<void()> onUpdate;
  // The drag target and the custom cursor move by the remaining distance divided by this each
  // tick: 1 follows the pointer exactly. Not above 0 counts as 1.
  static inline double SMOOTH_DRAG_VEL = 1;

  // Takes the position from the root, listens to the stage's press, release, wheel and
  // double-click events and registers the per-tick step with Motor. Again: listens afresh.
  static void init();
  // One per-tick step (registered by init).
  static void update();

  // Once per function; keys other than the four are ignored.
  static void add(const std::string& key, const Listener& fn);
  static void remove(const std::string& key, const Listener& fn);

  // Takes the clip off its parent as the custom cursor (mouse input off), then show().
  static void setCustom(const std::shared_ptr<runtime::MovieClip>& clip,
                        const std::shared_ptr<runtime::DisplayObject>& inArea = nullptr,
                        std::optional<runtime::Point> flip = std::nullopt);
  // The system pointer; with a label and a custom clip, the clip at that label instead.
  static void show(const std::optional<std::string>& withLabel = std::nullopt);
  // Hides the system pointer.
  static void hide();

  // Drags the object (replacing any drag) and hides the system pointer.
  static void startDrag(const std::shared_ptr<runtime::DisplayObject>& object,
                        const std::shared_ptr<runtime::DisplayObject>& inArea = nullptr);
  // Ends the drag, runs onUpdate once, then shows the pointer: the custom cursor at `label`
  // when the cookie's "cursor" is on, else the system pointer.
  static void stopDrag();
  static std::shared_ptr<runtime::DisplayObject> dragTarget();
  static runtime::Point dragOffset();

  // Shape hit test of the object under the pointer.
  static bool hitTest(const runtime::DisplayObject& object);
  // The object's local pointer position within 0..width, 0..height of the rectangle.
  static bool hitTestRectangle(const runtime::Rectangle& rect,
                               const runtime::DisplayObject& object);
  // From the object's position to the container's pointer position (the container: the
  // object's parent by default, the root for an object without one).
  static double distance(const runtime::DisplayObject& object,
                         const runtime::DisplayObjectContainer* container = nullptr);

  // 1 after a press, 0 after a release; reading resets it to 0.
  static std::int32_t mouseHit();
  static void mouseHit(std::int32_t value);
  // 1 after a double click; reading resets it to 0.
  static std::int32_t mouseDobleClick();
  // The last wheel delta cut to a whole number (0 when none); reading resets it to 0.
  static std::int32_t wheel();

  // Stops listening and forgets all state and registrations (tests, restarts).
  static void reset();

 private:
  class Pools;
  static Pools& pools();
  static void onPress(runtime::Event& e);
  static void onRelease(runtime::Event& e);
  static void onWheel(runtime::Event& e);
  static void onDoubleClick(runtime::Event& e);
  static void setSystemPointer(bool visible);
  static runtime::Point rootPointer();
};

}  // namespace plox
