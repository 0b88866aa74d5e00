/*
 * Wires the button's behaviour in the constructor: a press counts, switches frame, traces, clicks
 * and updates a sibling text, while a release or roll-out restores the frame.
 */
#include "app/SampleButton.hpp"

#include "runtime/core/Event.hpp"
#include "runtime/core/Trace.hpp"
#include "runtime/display/DisplayObjectContainer.hpp"
#include "runtime/display/TextField.hpp"
#include "runtime/sound/Sound.hpp"

namespace app {

SampleButton::SampleButton() {
  setButtonMode(true);
  addEventListener(runtime::MouseEvent::MOUSE_DOWN, [this](runtime::Event&) {
    ++presses_;
    gotoAndStop("down");
    runtime::trace("[SampleButton] " + name() + " pressed " + std::to_string(presses_));
    if (auto click = runtime::Sound::fromLibrary("Sound_Click")) click->play();
    if (auto* p = parent()) {
      // The cast gives null when the parent has no such child or it is no text field, and the text
      // is then skipped.
      if (auto status = std::dynamic_pointer_cast<runtime::TextField>(p->getChildByName("status")))
        status->setText("pressed " + std::to_string(presses_) +
                        (presses_ == 1 ? " time" : " times"));
    }
  });
  auto release = [this](runtime::Event&) { gotoAndStop("up"); };
  addEventListener(runtime::MouseEvent::MOUSE_UP, release);
  addEventListener(runtime::MouseEvent::ROLL_OUT, release);
}

}  // namespace app
