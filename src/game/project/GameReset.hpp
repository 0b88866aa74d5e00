#pragma once
// The game's class-wide state back to how a fresh process finds it (tests, restarts): one call
// over each class's own reset. A game class that gains class-wide state joins here.

namespace project {

// Forgets the level in play (launcher, picture, GPU layer), the document class's record and
// flags, the rules' hooks, the screens' class-wide values, the featured games' click-throughs,
// the offer wall and the analytics client. The framework and the runtime below keep theirs:
// `plox::resetServices` and `runtime::resetRuntime` reset those, in that order, after this.
void resetGame();

}  // namespace project
