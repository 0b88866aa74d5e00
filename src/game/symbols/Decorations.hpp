#pragma once
// Symbol classes of the level and screen decorations, told by role.
#include "game/symbols/InertClip.hpp"

namespace symbols {

// Placed as "sign" on a frame of the level background; holds the picture clip "drawtarget".
class PictureHolder final : public InertClip {};

// A still decoration; the one with art on frame 5 keeps out of pointer input there too.
class StillDecoration final : public InertClip {
 public:
  StillDecoration() {
    addFrameScript(5, [this] { ignorePointer(); });
  }
};

// Rests on its first frame.
class StoppedDecoration final : public InertClip {
 public:
  StoppedDecoration() {
    addFrameScript(1, [this] { stop(); });
  }
};

// Plays its intro once, then loops the frames from label "a" to frame 116.
class LoopingDecoration final : public InertClip {
 public:
  static constexpr int LOOP_END = 116;
  LoopingDecoration() {
    addFrameScript(LOOP_END, [this] { gotoAndPlay(std::string("a")); });
  }
};

// Starts somewhere in its first 120 frames, so a row of copies does not move in step.
class RandomStartDecoration final : public InertClip {
 public:
  RandomStartDecoration();
};

}  // namespace symbols
