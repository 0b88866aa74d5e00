#include "plox/gui/TimelineClip.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "plox/system/util/Random.hpp"
#include "plox/system/util/SpriteUtil.hpp"
#include "runtime/core/Trace.hpp"
#include "runtime/core/Value.hpp"

namespace plox {

namespace {
std::vector<std::int32_t> framesOf(const runtime::Value& list) {
  std::vector<std::int32_t> out;
  out.reserve(list.length());
  for (std::size_t i = 0; i < list.length(); ++i) out.push_back(list[i].toInt32());
  return out;
}
}  // namespace

TimelineClip::TimelineClip(const std::shared_ptr<runtime::MovieClip>& clip,
                           bool selfControlledClip) {
  selfControlled = selfControlledClip;
  target = clip;
  sprite = clip;
  if (clip) {
    const runtime::Value table = SpriteUtil::getTimeline(clip);
    _timeline = framesOf(table);
    const runtime::Value& lf = table["labelFrame"];
    for (const std::string& k : lf.keys()) labelFrame[k] = lf[k].toInt32();
    const runtime::Value& segments = table["labels"];
    for (const std::string& k : segments.keys()) labels[k] = framesOf(segments[k]);
  }
  timeline = _timeline;
  frame = 0;
  lastFrame = timeline.empty() ? 0 : static_cast<std::uint32_t>(timeline.size() - 1);
  if (clip) {
    clip->holdPlayhead();
    held_ = clip;
    clip->gotoAndStop(1);
  }
}

TimelineClip::~TimelineClip() {
  if (auto clip = held_.lock()) clip->releasePlayhead();
}

void TimelineClip::gotoLabel(const std::string& name, std::int32_t count, Reach callback) {
  playFrom(0, name, count, std::move(callback));
}

void TimelineClip::playFrom(double index, const std::optional<std::string>& name,
                            std::int32_t count, Reach callback) {
  const double previous = frame;
  onReach = std::move(callback);
  loops = count;
  chooseSegment(name);
  if (!label && debugMode)
    runtime::trace((name ? *name : std::string("null")) + " LABEL NOT FOUND");
  setIndex(index, previous);
  showFrame();
  play();
}

void TimelineClip::stopAt(double index, const std::optional<std::string>& name) {
  const double previous = frame;
  chooseSegment(name);
  setIndex(index, previous);
  showFrame();
  stop();
}

void TimelineClip::chooseSegment(const std::optional<std::string>& name) {
  auto it = name ? labels.find(*name) : labels.end();
  if (it != labels.end()) {
    label = it->first;
    timeline = it->second;
  } else {
    label.reset();
    timeline = _timeline;
  }
  lastFrame = timeline.empty() ? 0 : static_cast<std::uint32_t>(timeline.size() - 1);
}

void TimelineClip::setIndex(double index, double previous) {
  if (index == -1) {
    // Nearest whole index of a uniform draw, other than the one held (a one-frame segment: 0).
    frame = Random::range(0, lastFrame, true, runtime::Value(previous));
  } else {
    frame = index;
  }
}

void TimelineClip::showFrame() {
  if (!target || timeline.empty()) return;
  std::int32_t wanted = timeline.back();
  if (frame > -1 && frame < static_cast<double>(timeline.size()))
    wanted = timeline[static_cast<std::size_t>(std::trunc(frame))];
  target->gotoAndStop(wanted);
  if (target->currentFrame() != wanted) target->gotoAndStop(timeline.back());
}

void TimelineClip::show() {
  if (!target) return;
  target->setAlpha(1);
  target->setVisible(true);
}

void TimelineClip::hide() {
  stop();
  if (target) target->setVisible(false);
}

void TimelineClip::stop() { Clip::stop(); }

void TimelineClip::random(double max) {
  const double m = max != 0 ? max : static_cast<double>(lastFrame);
  frame = m * (1 - Random::draw());
}

void TimelineClip::nextFrame() {
  frame += 1;
  if (frame > lastFrame) frame = 0;
  showFrame();
}

void TimelineClip::prevFrame() {
  frame -= 1;
  if (frame < 0) frame = lastFrame;
  showFrame();
}

void TimelineClip::reach() {
  frame = isBackwards ? 0 : lastFrame;
  // The callback may replace it or destroy this clip: take it first, touch nothing after.
  Reach callback = onReach;
  stop();
  if (callback) callback();
}

void TimelineClip::update() {
  if (!playing) return;
  const double last = lastFrame;
  frame += isBackwards ? -frameRate : frameRate;
  // The number of wraps is worked out at once instead of one subtraction per wrap: the same
  // result, and a one-frame segment (whose wrap adds or subtracts 0) cannot loop forever.
  double wraps = 0;
  if (!isBackwards && frame > last) {
    if (last > 0) {
      wraps = std::max(1.0, std::ceil((frame - last) / last));
      // Rounding fix-ups, bounded: far out, a step of one wrap is below the real's precision.
      for (int i = 0; i < 2 && frame - wraps * last > last; ++i) ++wraps;
      for (int i = 0; i < 2 && wraps > 1 && frame - (wraps - 1) * last <= last; ++i) --wraps;
    }
  } else if (isBackwards && frame <= 0) {
    if (last > 0) {
      wraps = std::max(1.0, std::floor(-frame / last) + 1);
      for (int i = 0; i < 2 && frame + wraps * last <= 0; ++i) ++wraps;
      for (int i = 0; i < 2 && wraps > 1 && frame + (wraps - 1) * last > 0; ++i) --wraps;
    }
  } else {
    return;
  }
  if (loops < 0) {
    // Endless: a one-frame segment stays on its frame and keeps playing.
    frame = last > 0 ? frame + (isBackwards ? wraps : -wraps) * last : 0;
    return;
  }
  // Every play of this tick is counted: a one-frame segment uses up its whole count at once.
  const double needed = std::max<std::int32_t>(loops, 1);
  if (last == 0 || wraps >= needed) {
    loops -= static_cast<std::int32_t>(needed);
    reach();
    return;
  }
  loops -= static_cast<std::int32_t>(wraps);
  frame += (isBackwards ? wraps : -wraps) * last;
}

void TimelineClip::render() {
  if (playing) showFrame();
}

}  // namespace plox
