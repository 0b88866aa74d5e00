#pragma once
// A two-state toggle over a clip holding the child clips "true_btn" and "false_btn". Its value
// lives in the cookie under the toggle's name; the visible button is the one that switches (the
// true button shows while the value is false). A toggle may also switch full screen or the
// sounds with its value.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "plox/gui/Members.hpp"
#include "plox/gui/button/Button.hpp"
#include "runtime/core/Object.hpp"
#include "runtime/display/DisplayObjectContainer.hpp"
#include "runtime/display/MovieClip.hpp"

namespace plox {

class Button_Boolean : public runtime::Object {
 public:
  using Ptr = std::shared_ptr<Button_Boolean>;
  using Handler = std::function<void(bool)>;

  // A toggle for every direct child clip whose lower-cased name holds "_boolean". The handler is
  // the owner's member "on_" + name when it has one; a name holding "fullscreen" switches full
  // screen, one holding "mute" the sounds.
  static std::map<std::string, Ptr> scan(const runtime::DisplayObjectContainerPtr& clip,
                                         const std::shared_ptr<Members>& owner = nullptr);
  // Registers the toggle under its name, makes its two buttons and sets the value from the
  // cookie (true without an entry), which calls the handler once. Nothing (and a trace line)
  // for a clip lacking either button.
  static Ptr create(const std::shared_ptr<runtime::MovieClip>& clip, Handler onChange = nullptr,
                    bool fullScreen = false, bool mute = false);
  // The newest toggle of that name.
  static Ptr getInstance(const std::string& name);
  static void clearPool();

  bool value() const { return value_; }
  void value(bool v);
  // Presses the true / false button by code.
  void on();
  void off();
  void switchValue() { value(!value_); }
  void onFullScreen(bool full);

  std::shared_ptr<runtime::MovieClip> target;
  // The instance name before "_boolean", lower-cased: the cookie key.
  std::string name;
  Handler onChange;
  Button::Ptr trueButton;
  Button::Ptr falseButton;
  bool fullScreen = false;
  bool mute = false;

  struct Token {};
  Button_Boolean(Token, std::shared_ptr<runtime::MovieClip> clip, Handler handler, bool full,
                 bool muting);

 private:
  void pressed(Button& button);

  bool value_ = true;
};

}  // namespace plox
