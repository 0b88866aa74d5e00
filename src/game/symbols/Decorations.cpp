#include "game/symbols/Decorations.hpp"

#include "plox/system/util/Random.hpp"

namespace symbols {

RandomStartDecoration::RandomStartDecoration() {
  addFrameScript(1, [this] {
    // Frame 0 reads as frame 1; a draw is below 1, so the frame is below 120.
    gotoAndPlay(static_cast<int>(plox::Random::draw() * 120));
  });
}

}  // namespace symbols
