/*
 * Switches pointer input off for a clip and its children when frame 1 runs.
 */
#include "game/symbols/InertClip.hpp"

namespace symbols {

InertClip::InertClip() {
  addFrameScript(1, [this] { ignorePointer(); });
}

InertClip::~InertClip() = default;

void InertClip::ignorePointer() {
  setMouseEnabled(false);
  setMouseChildren(false);
}

}  // namespace symbols
