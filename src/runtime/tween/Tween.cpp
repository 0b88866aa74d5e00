/*
 * Moves numeric properties of an object from their present values to given ends over time. The
 * constructor resolves each name once into a start value, a change and a setter; step() then runs
 * per tick, works out the values through applyAt() and calls the callbacks, returning false when
 * the tween needs no more ticks. Because starts are read at construction, changes made to the
 * target during the delay are overwritten. The target is held weakly, so a tween ends with it.
 */
#include "runtime/tween/Tween.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

#include "runtime/core/Clock.hpp"
#include "runtime/core/Value.hpp"
#include "runtime/display/DisplayObject.hpp"
#include "runtime/display/MovieClip.hpp"
#include "runtime/tween/Tweenable.hpp"

namespace runtime {
namespace {
using Getter = double (*)(const DisplayObject&);
using DisplaySetter = void (*)(DisplayObject&, double);

struct DisplayProperty {
  const char* name;
  Getter get;
  DisplaySetter set;
};

// The display properties a tween can move, by name.
const DisplayProperty kDisplayProperties[] = {
    {"x", [](const DisplayObject& o) { return o.x(); },
     [](DisplayObject& o, double v) { o.setX(v); }},
    {"y", [](const DisplayObject& o) { return o.y(); },
     [](DisplayObject& o, double v) { o.setY(v); }},
    {"z", [](const DisplayObject& o) { return o.z(); },
     [](DisplayObject& o, double v) { o.setZ(v); }},
    {"scaleX", [](const DisplayObject& o) { return o.scaleX(); },
     [](DisplayObject& o, double v) { o.setScaleX(v); }},
    {"scaleY", [](const DisplayObject& o) { return o.scaleY(); },
     [](DisplayObject& o, double v) { o.setScaleY(v); }},
    {"rotation", [](const DisplayObject& o) { return o.rotation(); },
     [](DisplayObject& o, double v) { o.setRotation(v); }},
    {"rotationX", [](const DisplayObject& o) { return o.rotationX(); },
     [](DisplayObject& o, double v) { o.setRotationX(v); }},
    {"rotationY", [](const DisplayObject& o) { return o.rotationY(); },
     [](DisplayObject& o, double v) { o.setRotationY(v); }},
    {"rotationZ", [](const DisplayObject& o) { return o.rotationZ(); },
     [](DisplayObject& o, double v) { o.setRotationZ(v); }},
    {"alpha", [](const DisplayObject& o) { return o.alpha(); },
     [](DisplayObject& o, double v) { o.setAlpha(v); }},
    {"width", [](const DisplayObject& o) { return o.width(); },
     [](DisplayObject& o, double v) { o.setWidth(v); }},
    {"height", [](const DisplayObject& o) { return o.height(); },
     [](DisplayObject& o, double v) { o.setHeight(v); }},
};

const DisplayProperty* displayProperty(std::string_view name) {
  for (const auto& p : kDisplayProperties) {
    if (name == p.name) return &p;
  }
  return nullptr;
}

// Each setter finds its accessor again by name: the table is tiny and the target's type fixed.
void setTweenable(Object& o, const std::string& name, double v) {
  if (auto* t = dynamic_cast<Tweenable*>(&o)) t->setTweenProperty(name, v);
}
void setDisplay(Object& o, const std::string& name, double v) {
  // The cast holds because resolve() picks this setter only for a target it has found to be a
  // DisplayObject.
  if (const DisplayProperty* p = displayProperty(name)) p->set(static_cast<DisplayObject&>(o), v);
}
void setFrame(Object& o, const std::string&, double v) {
  // Converting a NaN or an infinity to int is undefined, so such a value leaves the clip where it
  // is.
  if (!std::isfinite(v)) return;
  auto& clip = static_cast<MovieClip&>(o);
  // Keeps the frame within the clip: 14 in a clip of 10 frames becomes 10. The inner max keeps the
  // bounds in order for a clip that reports no frames.
  int frame = static_cast<int>(
      std::clamp(roundHalfUp(v), 1.0, static_cast<double>(std::max(1, clip.totalFrames()))));
  // Many ticks round to the same frame, and the clip is left alone for those.
  if (frame != clip.currentFrame()) clip.gotoAndStop(frame);
}

void setVisibility(Object& o, bool visible) {
  if (auto* t = dynamic_cast<Tweenable*>(&o)) {
    // A Tweenable that does not take "visible" falls through to the display object's own flag.
    if (t->setTweenProperty("visible", visible ? 1 : 0)) return;
  }
  if (auto* d = dynamic_cast<DisplayObject*>(&o)) {
    if (d->visible() != visible) d->setVisible(visible);
  }
}

const double* valueIn(const TweenVars::Values& values, const std::string& name) {
  // The first match wins. The pointer leads into `values` and lasts only as long as that list is
  // unchanged.
  for (const auto& [k, v] : values) {
    if (k == name) return &v;
  }
  return nullptr;
}

// A smooth curve through equally spaced knots at progress 0, 1/n, ..., 1 (cubic Hermite pieces
// with central-difference slopes, one-sided at the ends). Progress outside [0, 1], as from an
// overshooting ease, extends the end pieces.
double throughKnots(const std::vector<double>& k, double p) {
  const int n = static_cast<int>(k.size()) - 1;
  if (n < 1) return k.empty() ? 0 : k[0];
  double u = p * n;
  // Limits the piece, not the progress, so progress 1 falls on the last piece with s = 1. For
  // knots 0, 10, 30, 60 and progress 0.5, u is 1.5, which gives piece 1 and s = 0.5.
  int i = static_cast<int>(std::clamp(std::floor(u), 0.0, static_cast<double>(n - 1)));
  double s = u - i;
  // Slopes are per piece, matching s, which runs from 0 to 1. Neighbouring pieces use the same
  // slope at their shared knot, so the curve has no corner there.
  auto slope = [&](int j) {
    if (j == 0) return k[1] - k[0];
    if (j == n) return k[n] - k[n - 1];
    return (k[j + 1] - k[j - 1]) / 2;
  };
  double s2 = s * s, s3 = s2 * s;
  // In the example above the slopes are 15 and 25, and the sum is 5 + 1.875 + 15 - 3.125 = 18.75.
  return (2 * s3 - 3 * s2 + 1) * k[i] + (s3 - 2 * s2 + s) * slope(i) +
         (-2 * s3 + 3 * s2) * k[i + 1] + (s3 - s2) * slope(i + 1);
}
}  // namespace

// A zero, negative or non-finite duration becomes 0, and the tween then finishes in its first step
// after the delay.
Tween::Tween(Private, const std::shared_ptr<Object>& target, double seconds, TweenVars vars,
             double nowMs)
    : target_(target),
      key_(target.get()),
      durationS_(std::isfinite(seconds) && seconds > 0 ? seconds : 0),
      vars_(std::move(vars)) {
  // applyAt() calls the ease without testing it, so one must be set here.
  if (!vars_.ease) vars_.ease = linearEase;
  double delay = std::isfinite(vars_.delay) && vars_.delay > 0 ? vars_.delay : 0;
  startMs_ = nowMs + delay * 1000;
  if (target) resolve(*target);
}

// The first source that knows a name supplies both start and setter: the Tweenable, then "frame"
// on a movie clip, then the display table. This order lets a Tweenable take over names such as
// "x".
void Tween::resolve(Object& target) {
  auto* tweenable = dynamic_cast<Tweenable*>(&target);
  auto* display = dynamic_cast<DisplayObject*>(&target);
  auto* clip = dynamic_cast<MovieClip*>(&target);

  // End-value properties first, then those named only in via points, each once.
  std::vector<std::string> names;
  for (const auto& [k, v] : vars_.to) names.push_back(k);
  for (const auto& point : vars_.bezierThrough) {
    for (const auto& [k, v] : point) {
      if (std::find(names.begin(), names.end(), k) == names.end()) names.push_back(k);
    }
  }

  for (const std::string& name : names) {
    Property p;
    p.name = name;
    std::optional<double> start;
    if (tweenable) {
      start = tweenable->tweenProperty(name);
      if (start) p.set = setTweenable;
    }
    if (!start && clip && name == "frame") {
      start = clip->currentFrame();
      p.set = setFrame;
    }
    if (!start && display) {
      if (const DisplayProperty* dp = displayProperty(name)) {
        start = dp->get(*display);
        p.set = setDisplay;
      }
    }
    if (!start) continue;  // the target has no such property

    std::vector<double> via;
    for (const auto& point : vars_.bezierThrough) {
      // Points that do not name this property are left out, and the remaining ones are spaced
      // evenly over the progress.
      if (const double* v = valueIn(point, name)) via.push_back(*v);
    }
    double end;
    if (const double* e = valueIn(vars_.to, name)) {
      end = *e;
    } else {
      // Without an end value the last via point serves as the end: points 10 and 30 leave 10 as
      // via and 30 as end. The list cannot be empty, since the name came from one of these points.
      end = via.back();
      via.pop_back();
    }
    p.start = *start;
    p.change = end - p.start;
    if (!via.empty()) {
      p.knots.push_back(p.start);
      p.knots.insert(p.knots.end(), via.begin(), via.end());
      p.knots.push_back(end);
    }
    props_.push_back(std::move(p));
  }
}

void Tween::pause() {
  // A second pause must not move pausedAtMs_, or the time already spent paused would count as
  // played.
  if (done_ || paused_) return;
  paused_ = true;
  pausedAtMs_ = programClock().nowMs();
}

void Tween::resume() {
  if (!paused_) return;
  paused_ = false;
  // Shifts the start by the length of the pause: started at 1000, paused at 3000 and resumed at
  // 4500, the start becomes 2500 and 2 seconds are still elapsed. This needs step() to be given
  // times of the same clock.
  startMs_ += programClock().nowMs() - pausedAtMs_;
}

// Values stay as they last were, and onComplete does not run.
void Tween::kill() { done_ = true; }

void Tween::applyAt(Object& target, double t) {
  const bool atEnd = t >= durationS_;
  std::optional<double> progress;
  for (const Property& p : props_) {
    double v;
    if (atEnd) {
      // The end value itself: start + change need not give it back exactly.
      const double* end = valueIn(vars_.to, p.name);
      // A property named in a single via point has neither an entry in `to` nor knots, so the sum
      // gives its end.
      v = end ? *end : p.start + p.change;
      if (!p.knots.empty()) v = p.knots.back();
    } else if (p.knots.empty()) {
      v = vars_.ease(t, p.start, p.change, durationS_);
    } else {
      // Eased once per tick as a 0 to 1 progress and shared by all properties with knots.
      if (!progress) progress = vars_.ease(t, 0, 1, durationS_);
      v = throughKnots(p.knots, *progress);
    }
    p.set(target, p.name, v);
  }
}

bool Tween::step(double nowMs) {
  if (done_) return false;
  // Keeps the target alive through the setters and callbacks below.
  std::shared_ptr<Object> target = target_.lock();
  if (!target) {
    done_ = true;  // died with its target, paused or waiting for its delay too
    return false;
  }
  if (paused_ || nowMs < startMs_) return true;
  // The target is shown while the tween runs, and the requested visibility is applied only in the
  // last step, so a fade to hidden can be seen.
  if (vars_.visible) setVisibility(*target, true);
  double elapsed = (nowMs - startMs_) / 1000;
  bool last = elapsed >= durationS_;
  applyAt(*target, last ? durationS_ : elapsed);
  if (last && vars_.visible) setVisibility(*target, *vars_.visible);
  if (vars_.onUpdate) vars_.onUpdate();
  if (done_) return false;  // removed by the callback
  if (!last) return true;
  // Set before the callback, so a step() made from within it returns at once.
  done_ = completed_ = true;
  if (vars_.onComplete) vars_.onComplete();
  return false;
}

}  // namespace runtime
