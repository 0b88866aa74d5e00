#pragma once
// A sprite with frames. The playhead moves one frame per enter-frame while playing (wrapping to
// frame 1). Timeline children keep their identity by key while they stay on consecutive frames;
// their transform is taken from the frame only when the placement differs from the one applied
// last, so code may move them meanwhile. Frame scripts run on entering a frame, after its
// children are placed.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "runtime/display/Sprite.hpp"
#include "runtime/display/Timeline.hpp"

namespace runtime {

class MovieClip : public Sprite {
 public:
  using FrameScript = std::function<void()>;
  using Factory = std::function<std::shared_ptr<MovieClip>()>;

  MovieClip();
  // Shows frame 1 of the timeline at once (children placed, frame 1's declarative stop/play
  // applied); frame 1's scripts run at the next enter-frame.
  explicit MovieClip(TimelinePtr timeline);
  ~MovieClip() override;

  // Binds a timeline after construction (subclasses made by name); restarts on frame 1.
  void setTimeline(TimelinePtr timeline);
  const TimelinePtr& timeline() const { return timeline_; }

  // The library symbol this clip was made from, and how to make another.
  void setSymbol(std::string name, Factory factory = nullptr);
  const std::string& symbolName() const { return symbolName_; }
  // A fresh copy of the symbol (the factory's, else a clip on the same timeline).
  std::shared_ptr<MovieClip> clone() const;

  int totalFrames() const;
  int currentFrame() const { return currentFrame_; }
  // The label of the current frame or of the nearest labelled frame before it ("" if none).
  std::string currentLabel() const;
  // The label standing on the current frame itself ("" if none).
  std::string currentFrameLabel() const;
  std::vector<FrameLabel> currentLabels() const;
  bool isPlaying() const { return playing_; }

  // Frame numbers below 1 show frame 1, above totalFrames the last frame. Unknown labels do
  // nothing and return false.
  void gotoAndStop(int frame);
  void gotoAndPlay(int frame);
  bool gotoAndStop(const std::string& label);
  bool gotoAndPlay(const std::string& label);
  void stop() { playing_ = false; }
  void play() { playing_ = true; }
  // One frame on (not past the last) / back (not before the first), and stop.
  void nextFrame();
  void prevFrame();

  // Scripts per frame, run in the order added, each time the frame is entered. Several per frame.
  void addFrameScript(int frame, FrameScript fn);
  void clearFrameScripts(int frame);

  // A player that sets the frames itself (the framework's timeline clip player) holds the clip:
  // while held, the stage's frame step never moves it on, whatever its frames' actions say.
  void holdPlayhead() { ++playheadHolds_; }
  void releasePlayhead() {
    if (playheadHolds_ > 0) --playheadHolds_;
  }
  bool playheadHeld() const { return playheadHolds_ > 0; }

  // --- driven by the stage each frame ---
  // Moves a playing clip one frame on (placing children); its scripts wait for runPendingScripts.
  // A clip whose current frame's scripts are still waiting, or whose playhead is held, stays
  // where it is.
  void advanceFrame();
  // Runs the scripts (and declarative actions) of a frame entered since the last call.
  void runPendingScripts();

 private:
  void enterFrame(int frame, bool runScriptsNow);
  void placeChildren(int from, int to);
  void runFrame();
  int clampFrame(int frame) const;

  TimelinePtr timeline_;
  std::string symbolName_;
  Factory factory_;
  int currentFrame_ = 1;
  bool playing_ = true;
  bool scriptsPending_ = false;
  int scriptDepth_ = 0;
  int playheadHolds_ = 0;
  std::map<int, std::vector<FrameScript>> scripts_;
  struct Placed {
    std::weak_ptr<DisplayObject> child;
    const FramePlacement* applied = nullptr;  // the placement last applied to it
    int frame = 0;                            // last frame it was placed on
  };
  std::map<std::string, Placed> placed_;
};

using MovieClipPtr = std::shared_ptr<MovieClip>;

}  // namespace runtime
