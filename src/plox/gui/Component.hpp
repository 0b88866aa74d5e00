#pragma once
// The panel base: a clip whose buttons, toggles, choice buttons and value displays are bound by
// instance name, with fade-in and fade-out, a pop-up mode with "yes", "no" and "cancel" buttons,
// and a hide that waits while the pointer rests on the panel.
//
// A panel is an open object: members added with setMember (or by a subclass's own table through
// hasMember/callMember) are found by name; toggles in the panel find their handlers "on_" + name
// there. Construction has two phases so the scans reach a subclass's members and overrides: make
// panels with create<T>(...).
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>

#include "plox/gui/Displayer.hpp"
#include "plox/gui/Members.hpp"
#include "plox/gui/button/Button.hpp"
#include "plox/gui/button/Button_Boolean.hpp"
#include "plox/system/Motor.hpp"
#include "runtime/core/Object.hpp"
#include "runtime/core/Value.hpp"
#include "runtime/display/DisplayObjectContainer.hpp"
#include "runtime/display/MovieClip.hpp"

namespace plox {

class Component : public runtime::Object, public Members {
 public:
  using Ptr = std::shared_ptr<Component>;
  using ClipPtr = std::shared_ptr<runtime::MovieClip>;
  // Called with no argument (undefined) or with one value, depending on the kind of panel.
  using Update = std::function<void(const runtime::Value&)>;
  using Handler = Button::Handler;

  // Makes the panel and binds it (scans its clip).
  template <class T = Component, class... A>
  static std::shared_ptr<T> create(A&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "create makes panels");
    auto p = std::make_shared<T>(std::forward<A>(args)...);
    static_cast<Component&>(*p).bind();
    return p;
  }

  Component(ClipPtr clip, Update onUpdate = nullptr, bool isPopup = false);
  ~Component() override;

  // Roll-overs and roll-outs are forwarded to these; releases are not.
  void setEvents(Handler over = nullptr, Handler out = nullptr, Handler up = nullptr);
  // Fills the children from the record when given, replaces onUpdate when given, fades in.
  void show(const runtime::Value& record = runtime::Value(), Update withUpdate = nullptr);
  // show, then pop-up mode and on top of its container.
  void popup(const runtime::Value& record = runtime::Value(), Update withUpdate = nullptr);
  // Fades out over fadeTime / 2, then _onHide.
  void hide();
  void _onHide();
  // hide, or, while the pointer is over the panel, another look in 100 ticks.
  void hideDelayed();
  void delayHide();

  virtual void _mouseDown(const Button::Ptr& button);
  virtual void _mouseOver(const Button::Ptr& button);
  virtual void _mouseOut(const Button::Ptr& button);
  virtual void _mouseUp(const Button::Ptr& button);

  // Open-object members: callables by name.
  void setMember(const std::string& member, runtime::Function fn);
  bool hasMember(std::string_view member) const override;
  runtime::Value callMember(std::string_view member, const runtime::Args& args = {}) override;

  ClipPtr target;
  std::string name;
  std::weak_ptr<runtime::DisplayObjectContainer> container;
  ClipPtr area;
  std::unordered_map<std::string, Button::Ptr> buttons;
  std::map<std::string, Button_Boolean::Ptr> button_booleans;
  std::unordered_map<std::string, Button::Ptr> buttons_choice;
  std::map<std::string, Displayer::Ptr> displayers;
  Update onUpdate;
  Handler mouseDown;
  Handler mouseOver;
  Handler mouseOut;
  Handler mouseUp;
  bool isPopup = false;
  double fadeTime = 0.5;
  bool textFieldsDisabled = false;
  Motor motor{true};

 protected:
  // The scans; subclasses extend it (their own steps after the panel's).
  virtual void bind();
  // The panel's handler for its buttons (reaches the override of _mouseDown).
  Handler handler(void (Component::*method)(const Button::Ptr&));

 private:
  std::map<std::string, runtime::Function, std::less<>> members_;
};

}  // namespace plox
