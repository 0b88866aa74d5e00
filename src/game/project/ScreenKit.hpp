#pragma once
// Small helpers the game's screens share.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "plox/system/GameScreen.hpp"
#include "runtime/core/Clock.hpp"
#include "runtime/display/DisplayObjectContainer.hpp"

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

}  // namespace project::ScreenKit
