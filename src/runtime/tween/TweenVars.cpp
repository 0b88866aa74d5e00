/*
 * Builds the description of a tween, by chained calls or from a record. Both ways store end values
 * through one helper, so a name occurs once and its latest value wins.
 */
#include "runtime/tween/TweenVars.hpp"

namespace runtime {
namespace {
// A replaced value keeps its place: x=1, y=2, x=5 gives x=5, y=2.
void setIn(TweenVars::Values& values, std::string_view name, double v) {
  for (auto& [k, old] : values) {
    if (k == name) {
      old = v;
      return;
    }
  }
  values.emplace_back(std::string(name), v);
}

TweenVars::Values numbersOf(const Value& record) {
  TweenVars::Values out;
  if (!record.isNode()) return out;
  for (const auto& [k, v] : record.asNode()->members()) {
    if (v.isNumber()) setIn(out, k, v.asNumber());
  }
  return out;
}

std::function<void()> callbackOf(const Value& v) {
  if (!v.isCallable()) return {};
  return [f = v.asFunction()] { (*f)(Args{}); };
}
}  // namespace

// A duration of 0 or less gives the end value instead of dividing by it. With b=10, c=20, d=2,
// t=0.5 the result is 15.
double linearEase(double t, double b, double c, double d) { return d <= 0 ? b + c : b + c * t / d; }

TweenVars& TweenVars::set(std::string_view name, double value) {
  setIn(to, name, value);
  return *this;
}

TweenVars& TweenVars::via(Values point) {
  bezierThrough.push_back(std::move(point));
  return *this;
}

TweenVars TweenVars::fromRecord(const Value& record) {
  TweenVars vars;
  if (!record.isNode()) return vars;
  for (const auto& [k, v] : record.asNode()->members()) {
    if (k == "ease") {
      // Anything not callable leaves the ease empty, which means linear.
      if (v.isCallable()) {
        FunctionPtr f = v.asFunction();
        vars.ease = [f](double t, double b, double c, double d) {
          return (*f)(Args{Value(t), Value(b), Value(c), Value(d)}).toNumber();
        };
      }
    } else if (k == "onComplete") {
      vars.onComplete = callbackOf(v);
    } else if (k == "onUpdate") {
      vars.onUpdate = callbackOf(v);
    } else if (k == "delay") {
      // Delay and visible are converted from whatever kind they have, while end values must
      // already be numbers.
      vars.delay = v.toNumber();
    } else if (k == "visible") {
      vars.visible = v.toBoolean();
    } else if (k == "bezierThrough") {
      if (v.isNode()) {
        // An entry that is not a record still adds a via point, an empty one.
        for (const Value& point : v.asNode()->list())
          vars.bezierThrough.push_back(numbersOf(point));
      }
    } else if (v.isNumber()) {
      setIn(vars.to, k, v.asNumber());
    }
  }
  return vars;
}

}  // namespace runtime
