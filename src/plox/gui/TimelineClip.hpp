#pragma once
// Plays the frames of an authored clip on the framework's clock: one step of the frame index
// per frame-loop tick (at `frameRate` steps per tick), over the whole timeline or the segment of
// one frame label, a number of times or endlessly, with a callback when the count is used up.
//
// Wrapping past the end subtracts `lastFrame` (not the segment length), so later passes of a
// segment start at index 1; backward play wraps at 0 the same way.
//
// The player alone sets the clip's frame: it holds the clip's playhead for its life, so the
// stage's frame step does not move the clip on as well (its frames' "play" actions included).
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "plox/canvas/Clip.hpp"
#include "runtime/display/MovieClip.hpp"

namespace plox {

class TimelineClip : public Clip {
 public:
  using Reach = std::function<void()>;

  // Builds the frame table and shows frame 1, stopped.
  explicit TimelineClip(const std::shared_ptr<runtime::MovieClip>& clip,
                        bool selfControlled = true);
  ~TimelineClip() override;

  // Frames 1..N.
  std::vector<std::int32_t> _timeline;
  std::map<std::string, std::int32_t> labelFrame;
  std::map<std::string, std::vector<std::int32_t>> labels;
  // The current segment, its label (none: the whole timeline), index and last index.
  std::vector<std::int32_t> timeline;
  std::optional<std::string> label;
  double frame = 0;
  std::uint32_t lastFrame = 0;
  // Plays left; below 0: endless.
  std::int32_t loops = -1;
  Reach onReach;
  double frameRate = 1;
  bool isBackwards = false;

  // playFrom(0, label, loops, onReach).
  void gotoLabel(const std::string& name, std::int32_t loops = -1, Reach onReach = nullptr);
  // Makes the label's segment current (the whole timeline when the clip has no such label),
  // shows the frame at `index` (-1: a random index other than the one held) and plays.
  void playFrom(double index, const std::optional<std::string>& name = std::nullopt,
                std::int32_t loops = -1, Reach onReach = nullptr);
  // Chooses segment and index as playFrom does, shows that frame and stops; count and callback
  // stay as they were.
  void stopAt(double index, const std::optional<std::string>& name = std::nullopt);

  void show() override;
  void hide() override;
  void stop() override;
  // A uniform index in (0, max], or (0, lastFrame] when max is 0; shown at the next render.
  void random(double max = 0);
  // One index on / back (wrapping at the segment's ends), shown at once.
  void nextFrame();
  void prevFrame();

  void update() override;
  void render() override;

 private:
  void chooseSegment(const std::optional<std::string>& name);
  void setIndex(double index, double previous);
  // Shows the frame at the index; an index outside the segment shows its last frame.
  void showFrame();
  // The count is used up: hold the end frame, stop, call back.
  void reach();

  std::weak_ptr<runtime::MovieClip> held_;  // the clip whose playhead this player holds
};

using TimelineClipPtr = std::shared_ptr<TimelineClip>;

}  // namespace plox
