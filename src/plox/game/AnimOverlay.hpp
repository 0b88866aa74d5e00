#pragma once
// An optional count-down overlay played before the get-ready step: an authored clip kept off the
// display until shown, with a timeline whose "countDown" segment plays once.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "plox/gui/TimelineClip.hpp"
#include "runtime/display/DisplayObjectContainer.hpp"
#include "runtime/display/MovieClip.hpp"

namespace plox {

class AnimOverlay {
 public:
  using Finish = std::function<void()>;

  static inline std::shared_ptr<runtime::MovieClip> target;
  static inline TimelineClipPtr timeline;
  // The callback waiting for the end of the overlay.
  static inline Finish onFinish;

  // Nothing without a clip; else the overlay is taken off the display (its parent kept for
  // later shows) and made deaf to the mouse.
  static void init(const std::shared_ptr<runtime::MovieClip>& clip = nullptr);
  // show of "countdown", once.
  static void countdown(Finish onEnd = nullptr,
                        const runtime::DisplayObjectContainerPtr& in = nullptr);
  // The overlay on top of the container (the one it came from when none), faded in, playing
  // the label's segment when the timeline has that label, else "countDown"; at its end hide,
  // then the callback. Without an overlay the end comes at once.
  static void show(const std::string& label, std::int32_t loops = 1, Finish onEnd = nullptr,
                   const runtime::DisplayObjectContainerPtr& in = nullptr);
  // Faded out at once and taken off the display.
  static void hide();

  // Forgets the overlay (tests).
  static void clear();

 private:
  static void end();

  static inline std::weak_ptr<runtime::DisplayObjectContainer> _container;
};

}  // namespace plox
