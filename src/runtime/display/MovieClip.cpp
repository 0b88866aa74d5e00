/*
 * Moves a playhead along a timeline and keeps the clip's children matched to the current frame.
 * Jumps and stage steps both end in enterFrame, which places children first; a jump then runs the
 * frame's actions and scripts at once, while a step leaves them for runPendingScripts. Placed
 * children are remembered by key through weak pointers, so each use checks that the child still
 * lives and still belongs to this clip. Listeners and scripts may re-enter the clip, which is why
 * state is updated before calling out.
 */
#include "runtime/display/MovieClip.hpp"

#include <algorithm>
#include <set>

namespace runtime {
namespace {
// Frame scripts that keep jumping into frames whose scripts jump again stop here instead of
// exhausting the stack.
constexpr int kMaxScriptDepth = 32;

std::string anonymousName() {
  static unsigned counter = 0;
  return "instance" + std::to_string(++counter);
}
}  // namespace

MovieClip::MovieClip() { playing_ = false; }

MovieClip::MovieClip(TimelinePtr timeline) { setTimeline(std::move(timeline)); }

MovieClip::~MovieClip() = default;

// Rebinding drops the old timeline's children but leaves those that code has moved to another
// parent. Scripts added by addFrameScript survive it. placed_ must be emptied before timeline_
// changes, as its entries point into the old timeline's frames.
void MovieClip::setTimeline(TimelinePtr timeline) {
  for (auto& [key, p] : placed_) {
    if (auto c = p.child.lock(); c && c->parent() == this) removeChild(c.get());
  }
  placed_.clear();
  timeline_ = std::move(timeline);
  currentFrame_ = 1;
  playing_ = totalFrames() > 1;
  placeChildren(0, 1);
  if (timeline_ && !timeline_->frames.empty()) {
    // Only stop and play count here, the last one winning; jumps wait for runFrame, which goes
    // through the whole action list again.
    for (const auto& a : timeline_->frames[0].actions) {
      if (a.kind == FrameAction::STOP) playing_ = false;
      if (a.kind == FrameAction::PLAY) playing_ = true;
    }
  }
  scriptsPending_ = true;
  invalidate();  // the frame changes the children, not the clip's own drawing
}

void MovieClip::setSymbol(std::string name, Factory factory) {
  symbolName_ = std::move(name);
  factory_ = std::move(factory);
}

// Without a factory the copy starts on frame 1 with the same timeline and symbol name, but gets
// none of this clip's added scripts.
std::shared_ptr<MovieClip> MovieClip::clone() const {
  if (factory_) return factory_();
  auto copy = std::make_shared<MovieClip>(timeline_);
  copy->setSymbol(symbolName_);
  return copy;
}

int MovieClip::totalFrames() const { return timeline_ ? timeline_->totalFrames() : 1; }

std::string MovieClip::currentLabel() const {
  std::string label;
  for (const auto& l : currentLabels()) {
    // The last listed label not past the playhead wins: with labels on frames 3 and 8, frame 5
    // reports the one on 3.
    if (l.frame <= currentFrame_) label = l.name;
  }
  return label;
}

std::string MovieClip::currentFrameLabel() const {
  if (!timeline_ || timeline_->frames.empty()) return {};
  const auto& labels = timeline_->frames[static_cast<std::size_t>(currentFrame_ - 1)].labels;
  return labels.empty() ? std::string() : labels.front();
}

std::vector<FrameLabel> MovieClip::currentLabels() const {
  return timeline_ ? timeline_->labels() : std::vector<FrameLabel>{};
}

int MovieClip::clampFrame(int frame) const { return std::clamp(frame, 1, totalFrames()); }

void MovieClip::gotoAndStop(int frame) {
  playing_ = false;
  enterFrame(frame, true);
}

void MovieClip::gotoAndPlay(int frame) {
  playing_ = true;
  enterFrame(frame, true);
}

bool MovieClip::gotoAndStop(const std::string& label) {
  // Frame 0 stands for an unknown label and for a clip without a timeline; neither touches the
  // playing state.
  int f = timeline_ ? timeline_->frameOfLabel(label) : 0;
  if (f == 0) return false;
  gotoAndStop(f);
  return true;
}

bool MovieClip::gotoAndPlay(const std::string& label) {
  int f = timeline_ ? timeline_->frameOfLabel(label) : 0;
  if (f == 0) return false;
  gotoAndPlay(f);
  return true;
}

void MovieClip::nextFrame() {
  if (currentFrame_ < totalFrames()) {
    gotoAndStop(currentFrame_ + 1);
  } else {
    stop();
  }
}

void MovieClip::prevFrame() {
  if (currentFrame_ > 1) {
    gotoAndStop(currentFrame_ - 1);
  } else {
    stop();
  }
}

void MovieClip::addFrameScript(int frame, FrameScript fn) {
  if (!fn || frame < 1) return;
  scripts_[frame].push_back(std::move(fn));
}

void MovieClip::clearFrameScripts(int frame) { scripts_.erase(frame); }

void MovieClip::advanceFrame() {
  // A clip whose frame has not run its scripts yet (new this frame) shows it one frame first.
  if (!playing_ || totalFrames() <= 1 || scriptsPending_ || playheadHeld()) return;
  int next = currentFrame_ >= totalFrames() ? 1 : currentFrame_ + 1;
  enterFrame(next, false);
}

void MovieClip::runPendingScripts() {
  if (!scriptsPending_) return;
  // Cleared before the run, so that a script that rebinds the timeline can set it again for the
  // new frame 1.
  scriptsPending_ = false;
  runFrame();
}

// Callers set playing_ beforehand, so a jump to the current frame still starts or stops the clip
// although nothing else happens here.
void MovieClip::enterFrame(int frame, bool runScriptsNow) {
  frame = clampFrame(frame);
  if (frame == currentFrame_) return;  // staying on a frame neither re-places nor re-runs it
  auto keep = self<MovieClip>();
  int from = currentFrame_;
  // Set before placing, so that listeners called during placement already see the new frame.
  currentFrame_ = frame;
  placeChildren(from, frame);
  invalidate();  // the frame changes the children, not the clip's own drawing
  if (runScriptsNow) {
    // A jump also discards the wait of the frame it leaves: if a step reached frame 4 and a
    // listener then jumps to 7, frame 4's scripts do not run for that visit.
    scriptsPending_ = false;
    runFrame();
  } else {
    scriptsPending_ = true;
  }
}

void MovieClip::runFrame() {
  if (scriptDepth_ >= kMaxScriptDepth) return;
  auto keep = self<MovieClip>();
  ++scriptDepth_;
  int f = currentFrame_;
  if (timeline_ && f <= static_cast<int>(timeline_->frames.size())) {
    // Copied: an action may replace the timeline.
    std::vector<FrameAction> actions = timeline_->frames[static_cast<std::size_t>(f - 1)].actions;
    // A jump does not end the list: actions after it still run, so a stop following a gotoAndPlay
    // halts the clip where it landed.
    for (const auto& a : actions) {
      switch (a.kind) {
        case FrameAction::STOP:
          stop();
          break;
        case FrameAction::PLAY:
          play();
          break;
        case FrameAction::GOTO_AND_STOP:
          if (a.label.empty())
            gotoAndStop(a.frame);
          else
            gotoAndStop(a.label);
          break;
        case FrameAction::GOTO_AND_PLAY:
          if (a.label.empty())
            gotoAndPlay(a.frame);
          else
            gotoAndPlay(a.label);
          break;
      }
    }
  }
  // If an action moved the playhead, the nested enterFrame has dealt with the new frame, and the
  // scripts of the frame left behind are skipped.
  if (currentFrame_ == f) {
    auto it = scripts_.find(f);
    if (it != scripts_.end()) {
      std::vector<FrameScript> scripts = it->second;  // scripts may add or clear scripts
      for (const auto& s : scripts) s();
    }
  }
  --scriptDepth_;
}

// Matches the children to frame `to` in two passes, departures and then placements in list order.
// `from` is the frame being left and tells a placement that runs on from one met again later.
void MovieClip::placeChildren(int from, int to) {
  if (!timeline_ || timeline_->frames.empty()) return;
  auto keep = self<MovieClip>();
  TimelinePtr timeline = timeline_;  // stays alive even if a listener replaces it
  const Frame& frame = timeline->frames[static_cast<std::size_t>(to - 1)];

  std::set<std::string> keys;
  for (const auto& p : frame.placements) keys.insert(p.key());
  // Children of the timeline that the new frame does not hold go first.
  std::vector<DisplayObjectPtr> leaving;
  for (auto it = placed_.begin(); it != placed_.end();) {
    if (keys.count(it->first)) {
      ++it;
      continue;
    }
    // Gathered first and removed after the loop, because a removal can call listeners that change
    // placed_ and would upset the iterator.
    if (auto c = it->second.child.lock(); c && c->parent() == this) leaving.push_back(c);
    it = placed_.erase(it);
  }
  for (const auto& c : leaving) {
    if (c->parent() == this) removeChild(c.get());
  }

  DisplayObject* previous = nullptr;
  for (const FramePlacement& p : frame.placements) {
    if (timeline_ != timeline) return;  // a listener rebound the clip; its new frame 1 stands
    std::string key = p.key();
    DisplayObjectPtr child;
    const FramePlacement* applied = nullptr;
    bool known = false;
    if (auto it = placed_.find(key); it != placed_.end()) {
      known = true;
      child = it->second.child.lock();
      applied = it->second.applied;
      if (child && child->parent() != this) {
        // Taken away by code: it stays away while its placement runs on from the frame before.
        if (it->second.frame == from) {
          // For a child taken out on frame 3 but still held by code, a step to 4 finds 3 == from,
          // moves the entry on to 4 and places nothing.
          it->second.frame = to;
          continue;
        }
        child.reset();
      }
    }
    bool fresh = false;
    if (!child) {
      if (known && !p.create) continue;
      child = p.create ? p.create() : nullptr;
      if (!child) continue;
      child->setName(p.instanceName.empty() ? anonymousName() : p.instanceName);
      fresh = true;
      applied = nullptr;
    }
    if (fresh || !applied || !applied->samePlacement(p)) {
      child->setMatrix(p.matrix);
      child->setAlpha(p.alpha);
      child->setVisible(p.visible);
      child->setColorTransform(p.colorTransform);
      child->setBlendMode(p.blendMode);
      child->setFilters(p.filters);
    }
    // Recorded before addChildAt, whose listeners may rebind the clip: setTimeline then finds and
    // removes this child, and no stale entry is written into the new map.
    placed_[key] = Placed{child, &p, to};
    if (fresh) {
      // A new child goes just in front of the one placed before it, so a predecessor at index 2
      // gives 3; the first goes to the back at 0.
      int index = previous ? getChildIndex(previous) + 1 : 0;
      addChildAt(child, std::max(index, 0));  // checked: a factory could hand back an ancestor
    }
    if (child->parent() == this) previous = child.get();
  }
}

}  // namespace runtime
