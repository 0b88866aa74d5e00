/*
 * Connects playback widgets with a Picture in both directions. User actions go from a widget
 * through onToggle, onDrag or onRelease to the view, while changeStatus, goTo, setPercentLoaded
 * and reset bring the widgets up to date. The view is held weakly and locked anew for each action,
 * so it may disappear at any time. Objects come from create, because bind needs a shared owner for
 * its weak pointers.
 */
#include "plox/gui/Control_Stream.hpp"

#include <utility>

#include "plox/gui/Picture.hpp"
#include "plox/system/util/SpriteUtil.hpp"

namespace plox {

namespace {

std::shared_ptr<runtime::MovieClip> clipChild(const runtime::DisplayObjectContainer* parent,
                                              std::string_view name) {
  // A missing parent, a missing child and a child that is not a MovieClip all give null, which the
  // callers treat as an absent part.
  if (!parent) return nullptr;
  return std::dynamic_pointer_cast<runtime::MovieClip>(parent->getChildByName(name));
}

}  // namespace

Control_Stream::Control_Stream(Token, ClipPtr clip) : target(std::move(clip)) {}

Control_Stream::Ptr Control_Stream::create(const ClipPtr& clip,
                                           const std::shared_ptr<Picture>& view) {
  if (!clip) return nullptr;
  auto made = std::make_shared<Control_Stream>(Token{}, clip);
  // Cannot move into the constructor: weak_from_this() is still empty there, and the widget
  // handlers would never reach the controls.
  made->bind();
  if (view) made->setControlled(view);
  return made;
}

void Control_Stream::bind() {
  // The widgets outlive the controls in their registries, so they hold them weakly.
  std::weak_ptr<Control_Stream> weak = weak_from_this();
  // The toggle's handler goes on after its value is set, so making it never plays a view.
  if (auto clip = clipChild(target.get(), "play_pause_btn")) {
    play_pause_btn = Button_Boolean::create(clip);
    if (play_pause_btn) {
      play_pause_btn->value(false);
      play_pause_btn->onChange = [weak](bool v) {
        if (auto self = weak.lock()) self->onToggle(v);
      };
    }
  }
  if (auto clip = clipChild(target.get(), "slider")) {
    slider = Slider::create(clip, [weak](double p) {
      if (auto self = weak.lock()) self->onDrag(p);
    });
    if (slider) {
      slider->BAR_FRICTION = 1;
      // Dragging seeks and pauses, and letting go seeks and plays, so playback resumes after a
      // drag even if it was paused before.
      slider->mouseUp = [weak](double p) {
        if (auto self = weak.lock()) self->onRelease(p);
      };
    }
    // Looked up in the slider's clip and not through the Slider, so the load bar works even if no
    // Slider was made.
    loadbar = clipChild(clip.get(), "loadbar");
  }
  if (auto time = std::dynamic_pointer_cast<runtime::DisplayObjectContainer>(
          target->getChildByName("time")))
    time_ = std::dynamic_pointer_cast<runtime::TextField>(time->getChildByName("textField"));
}

void Control_Stream::setControlled(const std::shared_ptr<Picture>& view) {
  clear();
  controlled = view;
}

void Control_Stream::clear() { controlled.reset(); }

// Changes only what is displayed: the view stays attached and the toggle keeps its state.
void Control_Stream::reset() {
  setTime(NO_TIME);
  if (loadbar) loadbar->gotoAndStop(1);
  if (slider) slider->setPercent(0);
}

void Control_Stream::changeStatus(bool playing) {
  // The comparison avoids a round trip: after a press on the toggle has called play(), a view
  // reporting that it plays finds the toggle already set, and nothing is sent back.
  if (play_pause_btn && play_pause_btn->value() != playing) play_pause_btn->value(playing);
}

void Control_Stream::goTo(double percent) {
  if (slider) slider->setPercent(percent);
  updateTimeText();
}

void Control_Stream::updateTimeText() {
  // Without a view the last text stays; reset() is what returns it to NO_TIME.
  if (auto v = view()) setTime(v->timeText());
}

void Control_Stream::setPercentLoaded(double percent) {
  // One call covers only part of the way: from frame 10 toward frame 60 it reaches 20, so the bar
  // needs repeated calls to arrive.
  if (loadbar) SpriteUtil::goPercent(loadbar, percent, false, 5);
}

std::string Control_Stream::timeText() const { return time_ ? time_->text() : std::string(); }

void Control_Stream::onToggle(bool value) {
  auto v = view();
  if (!v) return;
  if (value) {
    v->play();
  } else {
    v->pause();
  }
}

void Control_Stream::onDrag(double percent) {
  auto v = view();
  if (!v) return;
  // The fraction is dropped, so 42.9 seeks to 42 and small movements within one percent ask for
  // the same place.
  v->seekAndPause(static_cast<double>(static_cast<std::int32_t>(percent)));
  // Asked for after the seek, so that the text can follow the new position.
  updateTimeText();
}

void Control_Stream::onRelease(double percent) {
  auto v = view();
  if (!v) return;
  // Cut in the same way as in onDrag, so a release at the last dragged position starts playing
  // from the place already sought.
  v->seekAndPlay(static_cast<double>(static_cast<std::int32_t>(percent)));
}

void Control_Stream::setTime(const std::string& text) {
  // The text field is optional, so goTo and reset can run on controls without one.
  if (time_) time_->setText(text);
}

}  // namespace plox
