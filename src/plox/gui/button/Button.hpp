#pragma once
// A control: an authored clip that becomes a button by its instance name. Pointer gestures on the
// clip call the owner's handlers with the button, play the clip's state labels ("over", "down",
// "out", "select") on the frame loop, and select the button in its group (`Button_Group`).
//
// One tap delivers, in pointer order: roll-over (callback, then label), press (label and
// selection, then callback), release (label, then callback; the release is armed on the stage,
// so it comes wherever the pointer is let go), roll-out (callback, then label). A button held
// down keeps its "down" look when the pointer leaves; the release then plays "out".
//
// Buttons live in a registry by clip for as long as the program runs (at most one per clip).
// A button over a clip with a "thumbnail" or "picture" child shows it through a media view: fill
// fills the thumbnail's view with the record, select starts it and deselect stops it.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "plox/gui/TimelineClip.hpp"
#include "plox/gui/button/Button_Group.hpp"
#include "runtime/core/Event.hpp"
#include "runtime/core/Value.hpp"
#include "runtime/display/DisplayObjectContainer.hpp"
#include "runtime/display/MovieClip.hpp"

namespace plox {

class Picture;

class Button : public TimelineClip {
 public:
  using Ptr = std::shared_ptr<Button>;
  using ClipPtr = std::shared_ptr<runtime::MovieClip>;
  // Handlers receive the button that fired.
  using Handler = std::function<void(Button&)>;

  // Started on a pointer press / roll-over when set (never for calls made by code).
  static inline std::optional<std::string> downSound;
  static inline std::optional<std::string> overSound;

  // ---- class-wide ----

  // Buttons of the clip's direct child clips whose lower-cased names hold "btn". Each gets the
  // press handler and its own copy of the options (an empty record without options), so each
  // has its own `data` record. No fixed order.
  static std::vector<Ptr> scan(const runtime::DisplayObjectContainerPtr& clip,
                               const Handler& press = nullptr,
                               const runtime::Value& options = runtime::Value());
  // The same buttons by name.
  static std::unordered_map<std::string, Ptr> scanNames(
      const runtime::DisplayObjectContainerPtr& clip, const Handler& press = nullptr,
      const runtime::Value& options = runtime::Value());
  // Buttons of every direct child clip, whatever its name.
  static std::vector<Ptr> force(const runtime::DisplayObjectContainerPtr& clip,
                                const Handler& press = nullptr,
                                const runtime::Value& options = runtime::Value());
  // Buttons of the given clips, made as scan makes them.
  static std::vector<Ptr> array(const std::vector<ClipPtr>& clips, const Handler& press = nullptr,
                                const runtime::Value& options = runtime::Value());
  static std::vector<Ptr> array(const std::unordered_map<std::string, ClipPtr>& clips,
                                const Handler& press = nullptr,
                                const runtime::Value& options = runtime::Value());
  // The clip's button, or a new one; a given press handler replaces its press callback and the
  // options are applied with extract.
  static Ptr getInstance(const ClipPtr& clip, Handler press = nullptr,
                         const runtime::Value& options = runtime::Value());
  // A new button over the clip (a clip that has one already: a trace line, and the registry then
  // holds the new one). Nothing for no clip.
  static Ptr make(const ClipPtr& clip, Handler press = nullptr,
                  const runtime::Value& options = runtime::Value());
  // The registered button of the clip, or nothing.
  static Ptr find(const runtime::MovieClip* clip);
  // Forgets every button and group (tests).
  static void clearInstances();
  // Forgets every button and group and the press and roll-over sounds (tests).
  static void reset();

  // A handler as the callback type of the clip base.
  static Callback callback(Handler handler);

  // ---- instance ----

  // Every member of the options is set on the button (see setMember), then fill with the
  // options' "data" when present, else with the options. Nothing without options.
  void extract(const runtime::Value& options);
  // Known members: the callbacks mouseDown, mouseUp, mouseOver, mouseOut, doubleClick (callable
  // values called with the button), choice, isOnOff, isUnique, isSelectable, fillAlign, name,
  // frameRate and debugMode; any other name is kept in `vars`.
  void setMember(const std::string& member, const runtime::Value& value);
  // data = the record (a new empty one without); the clip's children are filled from it, text
  // aligned by `align` or `fillAlign`; the clip shows.
  void fill(const runtime::Value& record = runtime::Value(),
            const std::optional<std::string>& align = std::nullopt);
  void setEvents(Handler over = nullptr, Handler out = nullptr, Handler up = nullptr);
  // Joins the key's group and makes it `group`; groups joined before keep the button.
  void setGroup(const Button_Group::Key& key);
  // isUnique, then setGroup with the key.
  void choice(const Button_Group::Key& key);

  bool isSelected() const;
  bool isUnique() const { return isUnique_; }
  void isUnique(bool on);
  bool isOnOff() const { return isOnOff_; }
  void isOnOff(bool on);

  void select();
  void deselect();
  // As deselect, through the group's unselect.
  void unselect();
  // Pointer input and full opacity back; the frame stays.
  void enable();
  // Deselected, frame 1 of the whole timeline, no pointer input, opacity 0.5.
  void disable();
  // No pointer input (an armed release is dropped); not down, not over.
  void block();
  // Plays the whole timeline endlessly from the index (a clip of one frame ignores it).
  void goTo(double index);

  // Gesture handlers; the forms without an event are presses and the like by code.
  void _mouseDown(runtime::MouseEvent& e) override;
  void _mouseOver(runtime::MouseEvent& e) override;
  void _mouseUp(runtime::MouseEvent& e) override;
  void _mouseOut(runtime::MouseEvent& e) override;
  void _doubleClick(runtime::MouseEvent& e) override;
  void _mouseDown();
  void _mouseOver();
  void _mouseUp();
  void _mouseOut();
  void _doubleClick();

  std::string name;
  Button_Group::Ptr group;
  // Media views over the children "thumbnail" and "picture", when the clip has them.
  std::shared_ptr<Picture> thumbnail;
  std::shared_ptr<Picture> picture;
  bool isSelectable = false;
  bool isDown = false;
  bool isOver = false;
  std::string fillAlign = "left";
  runtime::Value data = runtime::Value::node();
  // Members set by options that the button does not know.
  runtime::Value vars = runtime::Value::node();

  struct Token {};
  Button(Token, const ClipPtr& clip);
  ~Button() override;

 private:
  void bind(Handler press, const runtime::Value& options);
  void press(runtime::MouseEvent* e);
  void over(runtime::MouseEvent* e);
  void release(runtime::MouseEvent* e);
  void out(runtime::MouseEvent* e);
  void call(const Callback& cb);

  bool isUnique_ = false;
  bool isOnOff_ = false;
};

}  // namespace plox
