/*
 * Carries what happened from the code that raises an event to the listeners that receive it. The
 * base holds the type string listeners are matched by, the routing state a dispatcher writes
 * before calling them, and flags that listeners set to influence what follows. Subclasses add
 * plain public fields for their payload and choose the bubbling and cancelling options. The stop
 * and prevent calls only record a wish; the dispatching code has to read the flags and act on
 * them.
 */
#pragma once
// Events of the runtime: a type name, phases for display-tree dispatch, and the common kinds
// (pointer, keyboard, progress, errors, display state). Dispatch lives in EventDispatcher.
#include <cstdint>
#include <string>

namespace runtime {

// A forward declaration is enough for the pointers below, and EventDispatcher.hpp includes this
// header, so including it back would be circular.
class EventDispatcher;

class Event {
 public:
  enum Phase : int { NONE = 0, CAPTURING_PHASE = 1, AT_TARGET = 2, BUBBLING_PHASE = 3 };

  // Event type names.
  static constexpr const char* ENTER_FRAME = "enterFrame";
  static constexpr const char* EXIT_FRAME = "exitFrame";
  static constexpr const char* ADDED = "added";
  static constexpr const char* ADDED_TO_STAGE = "addedToStage";
  static constexpr const char* REMOVED = "removed";
  static constexpr const char* REMOVED_FROM_STAGE = "removedFromStage";
  static constexpr const char* RESIZE = "resize";
  static constexpr const char* COMPLETE = "complete";
  static constexpr const char* OPEN = "open";
  static constexpr const char* INIT = "init";
  static constexpr const char* CHANGE = "change";
  static constexpr const char* CANCEL = "cancel";
  static constexpr const char* SELECT = "select";
  static constexpr const char* ACTIVATE = "activate";
  static constexpr const char* DEACTIVATE = "deactivate";
  static constexpr const char* SOUND_COMPLETE = "soundComplete";
  static constexpr const char* TIMER = "timer";
  static constexpr const char* TIMER_COMPLETE = "timerComplete";
  static constexpr const char* MOUSE_LEAVE = "mouseLeave";

  explicit Event(std::string type, bool bubbles = false, bool cancelable = false)
      : type_(std::move(type)), bubbles_(bubbles), cancelable_(cancelable) {}
  // Virtual so that a subclass with its own members, such as ErrorEvent with its text, is
  // destroyed properly through an Event pointer.
  virtual ~Event() = default;
  // A copy takes the routing state and flags too, so a copy of a stopped event is already stopped.
  Event(const Event&) = default;
  Event& operator=(const Event&) = default;

  const std::string& type() const { return type_; }
  bool bubbles() const { return bubbles_; }
  bool cancelable() const { return cancelable_; }
  // Not owned: null until a dispatcher sets it, and nothing here keeps the object alive or clears
  // the pointer when it dies.
  EventDispatcher* target() const { return target_; }
  EventDispatcher* currentTarget() const { return currentTarget_; }
  Phase eventPhase() const { return phase_; }

  // Listeners left on the current object still run, since notifyListeners checks only the
  // immediate flag.
  void stopPropagation() { stopped_ = true; }
  // Sets both flags, because halting the current object's listeners also means going no further
  // along the tree.
  void stopImmediatePropagation() { stopped_ = immediateStopped_ = true; }
  // Does nothing on a non-cancelable event, so the plain dispatchEvent then still returns true.
  void preventDefault() {
    if (cancelable_) defaultPrevented_ = true;
  }
  bool isDefaultPrevented() const { return defaultPrevented_; }
  bool propagationStopped() const { return stopped_; }
  bool immediatePropagationStopped() const { return immediateStopped_; }

  // Set by the dispatcher.
  void setTarget(EventDispatcher* t) { target_ = t; }
  void setCurrentTarget(EventDispatcher* t) { currentTarget_ = t; }
  void setPhase(Phase p) { phase_ = p; }

 private:
  std::string type_;
  bool bubbles_ = false;
  bool cancelable_ = false;
  EventDispatcher* target_ = nullptr;
  EventDispatcher* currentTarget_ = nullptr;
  Phase phase_ = NONE;
  bool stopped_ = false;
  bool immediateStopped_ = false;
  bool defaultPrevented_ = false;
};

class MouseEvent : public Event {
 public:
  static constexpr const char* MOUSE_DOWN = "mouseDown";
  static constexpr const char* MOUSE_UP = "mouseUp";
  static constexpr const char* MOUSE_MOVE = "mouseMove";
  static constexpr const char* MOUSE_OVER = "mouseOver";
  static constexpr const char* MOUSE_OUT = "mouseOut";
  static constexpr const char* ROLL_OVER = "rollOver";
  static constexpr const char* ROLL_OUT = "rollOut";
  static constexpr const char* CLICK = "click";
  static constexpr const char* DOUBLE_CLICK = "doubleClick";
  static constexpr const char* MOUSE_WHEEL = "mouseWheel";

  // Leaves cancelable false, so preventDefault has no effect on mouse events.
  explicit MouseEvent(std::string type, bool bubbles = true) : Event(std::move(type), bubbles) {}
  double stageX = 0, stageY = 0;  // pointer on the stage
  double localX = 0, localY = 0;  // pointer in the current target's space (set per listener)
  bool buttonDown = false;
  int delta = 0;  // wheel steps
  bool shiftKey = false, ctrlKey = false, altKey = false;
  EventDispatcher* relatedObject = nullptr;
};

class KeyboardEvent : public Event {
 public:
  static constexpr const char* KEY_DOWN = "keyDown";
  static constexpr const char* KEY_UP = "keyUp";
  // Bubbles and is cancelable, so a listener can make the plain dispatchEvent return false.
  explicit KeyboardEvent(std::string type) : Event(std::move(type), true, true) {}
  unsigned keyCode = 0;
  unsigned charCode = 0;
  bool repeat = false;  // a key-down sent again while the key is held
  bool shiftKey = false, ctrlKey = false, altKey = false;
};

class ProgressEvent : public Event {
 public:
  static constexpr const char* PROGRESS = "progress";
  // Doubles count whole bytes exactly up to 2^53, far beyond 32-bit sizes.
  explicit ProgressEvent(std::string type, double loaded = 0, double total = 0)
      : Event(std::move(type)), bytesLoaded(loaded), bytesTotal(total) {}
  double bytesLoaded = 0;
  double bytesTotal = 0;
};

// I/O, security and asynchronous errors: the type says which, `text` says what.
class ErrorEvent : public Event {
 public:
  static constexpr const char* IO_ERROR = "ioError";
  static constexpr const char* SECURITY_ERROR = "securityError";
  static constexpr const char* ERROR = "error";
  ErrorEvent(std::string type, std::string message, int id = 0)
      : Event(std::move(type)), text(std::move(message)), errorID(id) {}
  std::string text;
  int errorID = 0;
};

class HTTPStatusEvent : public Event {
 public:
  static constexpr const char* HTTP_STATUS = "httpStatus";
  // The type is fixed, so the sender chooses only the code; the event neither bubbles nor can be
  // cancelled.
  explicit HTTPStatusEvent(int code) : Event(HTTP_STATUS), status(code) {}
  int status = 0;
};

class FullScreenEvent : public Event {
 public:
  static constexpr const char* FULL_SCREEN = "fullScreen";
  explicit FullScreenEvent(bool on) : Event(FULL_SCREEN), fullScreen(on) {}
  bool fullScreen = false;
};

}  // namespace runtime
