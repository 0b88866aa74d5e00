/*
 * Keeps the running tweens in one process-wide list and steps them by the program clock. New
 * tweens are appended, update() steps a copy of the list, and the kill calls mark tweens as done
 * before anything is erased. Erasing is held back while an update runs and is then left to the
 * purge at its end.
 */
#include "runtime/tween/TweenEngine.hpp"

#include <algorithm>
#include <vector>

#include "runtime/core/Clock.hpp"

namespace runtime {
namespace {
struct Registry {
  std::vector<std::shared_ptr<Tween>> tweens;  // in creation order
  bool updating = false;
};
Registry& registry() {
  static Registry r;
  return r;
}

void purge() {
  std::erase_if(registry().tweens, [](const std::shared_ptr<Tween>& t) { return !t->active(); });
}
}  // namespace

std::shared_ptr<Tween> TweenEngine::to(const std::shared_ptr<Object>& target, double seconds,
                                       TweenVars vars) {
  if (!target) return nullptr;
  double now = programClock().nowMs();
  auto tween = std::make_shared<Tween>(Tween::Private{}, target, seconds, std::move(vars), now);
  // Both must hold: with a delay, startMs_ lies after now and the tween has to wait in the list
  // even at zero duration.
  if (tween->durationS_ == 0 && tween->startMs_ <= now) {
    // Nothing to wait for: set the end values and complete now.
    tween->step(now);
    if (!tween->active()) return tween;
  }
  registry().tweens.push_back(tween);
  return tween;
}

void TweenEngine::killTweensOf(const Object* target) {
  if (!target) return;
  for (const auto& t : registry().tweens) {
    if (t->key_ == target) t->kill();
  }
  // Called from a callback during update(), this leaves the killed entries in the list.
  if (!registry().updating) purge();
}

bool TweenEngine::isTweening(const Object* target) {
  if (!target) return false;
  return std::any_of(registry().tweens.begin(), registry().tweens.end(),
                     [&](const std::shared_ptr<Tween>& t) {
                       // The key is only an address, which a new object may reuse after the old
                       // target died; the expired test keeps the dead target's tween from counting
                       // for it.
                       return t->key_ == target && t->active() && !t->target_.expired();
                     });
}

void TweenEngine::pauseTweensOf(const Object* target) {
  for (const auto& t : registry().tweens) {
    if (t->key_ == target) t->pause();
  }
}

void TweenEngine::resumeTweensOf(const Object* target) {
  for (const auto& t : registry().tweens) {
    if (t->key_ == target) t->resume();
  }
}

void TweenEngine::update() {
  Registry& r = registry();
  if (r.updating) return;  // a callback calling update again would step its own tween twice
  r.updating = true;
  double now = programClock().nowMs();
  // Tweens made meanwhile are not in the copy: they start with the next update.
  std::vector<std::shared_ptr<Tween>> snapshot = r.tweens;
  // Callbacks may append to the list here, which could invalidate iterators into it; the copy also
  // keeps each tween alive through its step.
  for (const auto& t : snapshot) t->step(now);
  r.updating = false;
  purge();
}

std::size_t TweenEngine::activeCount() {
  return static_cast<std::size_t>(std::count_if(
      registry().tweens.begin(), registry().tweens.end(),
      [](const std::shared_ptr<Tween>& t) { return t->active() && !t->target_.expired(); }));
}

void TweenEngine::killAll() {
  for (const auto& t : registry().tweens) t->kill();
  if (!registry().updating) registry().tweens.clear();
}

}  // namespace runtime
