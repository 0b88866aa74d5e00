#pragma once
// The controls of a media view: a play/pause toggle ("play_pause_btn"), a seek bar on a slider
// ("slider", with its "loadbar" child for the share loaded) and a time text ("time" holding a
// "textField"). Each part is optional. The controls drive one view at a time; with none, their
// handlers do nothing.
#include <cstdint>
#include <memory>
#include <string>

#include "plox/gui/Slider.hpp"
#include "plox/gui/button/Button_Boolean.hpp"
#include "runtime/display/MovieClip.hpp"
#include "runtime/display/TextField.hpp"

namespace plox {

class Picture;

class Control_Stream : public std::enable_shared_from_this<Control_Stream> {
 public:
  using Ptr = std::shared_ptr<Control_Stream>;
  using ClipPtr = std::shared_ptr<runtime::MovieClip>;

  static constexpr const char* NO_TIME = "00:00 / 00:00";

  static Ptr create(const ClipPtr& clip, const std::shared_ptr<Picture>& view = nullptr);

  // Clears, then drives the view.
  void setControlled(const std::shared_ptr<Picture>& view);
  // Drives nothing.
  void clear();
  // "00:00 / 00:00", the load bar on its first frame, the seek bar at 0.
  void reset();
  // The toggle shows playing (true) or paused.
  void changeStatus(bool playing);
  // The seek bar shows the percentage (no call back) and the time text is renewed.
  void goTo(double percent);
  void updateTimeText();
  // The load bar moves a fifth of the way toward the percentage's frame.
  void setPercentLoaded(double percent);
  std::shared_ptr<Picture> view() const { return controlled.lock(); }
  std::string timeText() const;

  ClipPtr target;
  Button_Boolean::Ptr play_pause_btn;
  Slider::Ptr slider;
  ClipPtr loadbar;
  std::weak_ptr<Picture> controlled;

  struct Token {};
  Control_Stream(Token, ClipPtr clip);

 private:
  void bind();
  void onToggle(bool value);
  void onDrag(double percent);
  void onRelease(double percent);
  void setTime(const std::string& text);

  std::shared_ptr<runtime::TextField> time_;
};

}  // namespace plox
