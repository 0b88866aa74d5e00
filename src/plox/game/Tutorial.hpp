#pragma once
// The one-shot tutorial: a panel that shows each text of the configuration's "tutorial" once,
// when the event of the same name first happens (between two resets, and only while the cookie's
// "tutorial" toggle is on), with a pointing cursor over a clip of the event's name; it hides 180
// ticks after the last text. Tooltips ("tooltip_" + name) show on demand, whatever the toggle.
//
// The panel is expected to hold the children "cursor" and "text" (with its "textField"); without
// a panel everything here does nothing. An instance of a subclass, when one is made, answers the
// shown events by name (its members, as the level flow's hook object does).
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "plox/gui/Members.hpp"
#include "plox/system/Motor.hpp"
#include "plox/system/math/Vector2.hpp"
#include "runtime/core/Value.hpp"
#include "runtime/display/DisplayObject.hpp"
#include "runtime/display/MovieClip.hpp"

namespace plox {

class GameObject;

class Tutorial : public Members {
 public:
  using ClipPtr = std::shared_ptr<runtime::MovieClip>;

  static inline ClipPtr target;
  static inline runtime::DisplayObjectPtr cursor;
  // The last argument given with a shown event.
  static inline runtime::Value params;
  // The clip the cursor points at (held weakly: it follows the clip only while the clip lives).
  static inline std::weak_ptr<runtime::DisplayObject> cursorPoint;
  // Tutorial key -> still pending.
  static inline std::map<std::string, bool, std::less<>> events;
  // The delayed hide.
  static inline Motor motor{true};

  // Nothing without a clip; else the panel (deaf to the mouse) and its cursor, then reset.
  static void init(const ClipPtr& clip = nullptr);
  // Every key of the configuration's "tutorial" pending again; the toggle read from the cookie;
  // hide.
  static void reset();
  // An event: its text once (see above). No argument (undefined or null) leaves `params` alone
  // and calls the instance's member without one; 0 and "" are arguments.
  static void onEvent(std::string_view name, const runtime::Value& argument = runtime::Value());
  static void tooltip(std::string_view name);
  static void hide();
  static void showCursor();
  static void hideCursor();
  // The cursor points at the clip and follows it every tick, at the offset; rotation 0 takes
  // the clip's own.
  static void cursorToMC(const runtime::DisplayObjectPtr& clip = nullptr, double rotation = 0,
                         double offsetX = 0, double offsetY = 0);
  // The cursor placed once, unturned, 10 below the object's clip.
  static void cursorToObject(const GameObject& object);

  static bool enabled() { return isEnabled_; }
  static bool pending(std::string_view name);
  // Forgets the panel, the instance, the events and the toggle (tests).
  static void clear();

  Tutorial();
  ~Tutorial() override;
  Tutorial(const Tutorial&) = delete;
  Tutorial& operator=(const Tutorial&) = delete;

  // The base answers nothing; a subclass answers the events it cares about.
  bool hasMember(std::string_view name) const override;
  runtime::Value callMember(std::string_view name, const runtime::Args& args = {}) override;

 private:
  static void showText(const runtime::Value& text);
  static void follow();
  static void placeCursor();

  static inline bool isEnabled_ = false;
  static inline Vector2 offsetCursor;
  static inline Tutorial* instance_ = nullptr;
};

}  // namespace plox
