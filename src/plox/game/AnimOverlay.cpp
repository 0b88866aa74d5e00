/*
 * Plays one shared overlay clip on demand and reports when it has finished. Init must run first to
 * supply the clip and remember its parent weakly; show then attaches it and starts a timeline
 * segment, whose end hides the clip and runs the waiting callback.
 */
#include "plox/game/AnimOverlay.hpp"

#include <utility>

#include "plox/system/Tweenr.hpp"
#include "plox/system/util/SpriteUtil.hpp"

namespace plox {

void AnimOverlay::init(const std::shared_ptr<runtime::MovieClip>& clip) {
  if (!clip) return;
  target = clip;
  timeline = std::make_shared<TimelineClip>(clip);
  if (auto* parent = clip->parent()) {
    _container = parent->self<runtime::DisplayObjectContainer>();
    parent->removeChild(clip.get());
  }
  SpriteUtil::allowMouse(clip, false);
}

void AnimOverlay::countdown(Finish onEnd, const runtime::DisplayObjectContainerPtr& in) {
  show("countdown", 1, std::move(onEnd), in);
}

void AnimOverlay::show(const std::string& label, std::int32_t loops, Finish onEnd,
                       const runtime::DisplayObjectContainerPtr& in) {
  // Showing again before the end replaces the waiting callback, and the earlier one is then never
  // called.
  onFinish = std::move(onEnd);
  if (!target) {
    end();
    return;
  }
  runtime::DisplayObjectContainerPtr into = in ? in : _container.lock();
  if (into) into->addChild(target);
  Tweenr::FADE_IN(target);
  const std::string segment = timeline->labels.count(label) ? label : "countDown";
  timeline->gotoLabel(segment, loops, [] { end(); });
}

void AnimOverlay::end() {
  hide();
  // Emptied before the call, so a callback that shows the overlay again keeps the new callback it
  // registers.
  Finish done = std::move(onFinish);
  onFinish = nullptr;
  if (done) done();
}

void AnimOverlay::hide() {
  if (!target) return;
  Tweenr::FADE_OUT(target, 0);
  if (auto* parent = target->parent()) parent->removeChild(target.get());
}

void AnimOverlay::clear() {
  if (timeline) timeline->stop();
  target.reset();
  timeline.reset();
  onFinish = nullptr;
  _container.reset();
}

}  // namespace plox
