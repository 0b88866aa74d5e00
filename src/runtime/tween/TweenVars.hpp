#pragma once
// What a tween does: end values, easing, via points, delay, the visibility to set at the end and
// the callbacks. Build it in code, or read it from a record (fromRecord).
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/core/Value.hpp"

namespace runtime {

// An easing curve: the value at `t` seconds of a move from `b` by `c` over `d` seconds.
using Ease = std::function<double(double t, double b, double c, double d)>;
double linearEase(double t, double b, double c, double d);

struct TweenVars {
  using Values = std::vector<std::pair<std::string, double>>;

  Values to;                          // end values, by property name
  Ease ease;                          // empty: linear
  std::vector<Values> bezierThrough;  // via points, in order
  double delay = 0;                   // seconds before the tween begins
  std::optional<bool> visible;        // visible while running, then this value
  std::function<void()> onComplete;   // once, at the end (never for a removed tween)
  std::function<void()> onUpdate;     // after every step

  // Sets (or replaces) an end value.
  TweenVars& set(std::string_view name, double value);
  // Appends a via point.
  TweenVars& via(Values point);

  // Reads a record: the keys "ease" (a callable taking t, b, c, d), "onComplete" and "onUpdate"
  // (callables, called without arguments), "delay", "visible", "bezierThrough" (a list of
  // records of numbers); every other key with a number is an end value ("frame" included).
  // Keys of other kinds are ignored.
  static TweenVars fromRecord(const Value& record);
};

}  // namespace runtime
