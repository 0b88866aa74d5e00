#pragma once
// Small helpers the game's screens share.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "plox/screen/GameScreen.hpp"
#include "runtime/core/Clock.hpp"
#include "runtime/core/Event.hpp"
#include "runtime/display/DisplayObjectContainer.hpp"
#include "runtime/display/MovieClip.hpp"

namespace project::ScreenKit {

// The screens wait for their transitions on the program clock: the wait is over at the first
// tick at which the clock reads more than its start plus TRANSITION_TIME, compared in
// milliseconds (transitions are cuts, so that is the next tick).
inline double now() { return runtime::programClock().nowMs(); }

inline bool transitionOver(double startMs) {
  return now() > startMs + plox::GameScreen::TRANSITION_TIME;
}

// The whole number a text starts with (after spaces, an optional sign), or none without digits.
inline std::optional<long long> wholeNumber(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  long long n = 0;
  std::size_t digits = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9' && digits < 15; ++i, ++digits)
    n = n * 10 + (text[i] - '0');
  if (digits == 0) return std::nullopt;
  return negative ? -n : n;
}

template <class T>
std::shared_ptr<T> child(const runtime::DisplayObjectContainer& parent, std::string_view name) {
  return std::dynamic_pointer_cast<T>(parent.getChildByName(name));
}

// A child of the screen's "panel" (the featured-games screens keep everything there).
inline std::shared_ptr<runtime::MovieClip> panelChild(const runtime::DisplayObjectContainer& screen,
                                                      std::string_view name) {
  auto panel = child<runtime::MovieClip>(screen, "panel");
  return panel ? child<runtime::MovieClip>(*panel, name) : nullptr;
}

// The waiting spinner of a panel turns 8 degrees a tick.
inline void turnHexes(const runtime::DisplayObjectContainer& screen) {
  auto spinner = panelChild(screen, "loadingHex");
  if (auto hexes = spinner ? spinner->getChildByName("hexes") : nullptr)
    hexes->setRotation(hexes->rotation() + 8);
}

// One click listener on a clip, added once: adding it again while it listens does nothing.
struct ClickListener {
  std::weak_ptr<runtime::DisplayObject> on;
  runtime::ListenerId id = 0;

  void listen(const std::shared_ptr<runtime::DisplayObject>& clip, std::function<void()> fn) {
    if (!on.expired() || !clip) return;
    on = clip;
    id = clip->addEventListener(runtime::MouseEvent::CLICK,
                                [fn = std::move(fn)](runtime::Event&) { fn(); });
  }
  void remove() {
    if (auto o = on.lock()) o->removeEventListener(id);
    on.reset();
    id = 0;
  }
};

}  // namespace project::ScreenKit
