#pragma once
// The runtime's class-wide state back to how a fresh process finds it (tests, restarts): one call
// over each class's own reset. A runtime class that gains class-wide state joins here.

namespace runtime {

// Closes every load, connection and sign-in under way; stops every timer, tween and sound;
// forgets the registered classes, class aliases and sounds, the open stores and their folder, the
// launch parameters and the overridden architecture; and puts the installed parts (trace sink,
// link handler, file dialog, browser opener, offer wall, memory source, video decoder, sound
// device) and the network's settings back to their defaults. The program clock stays: whoever
// installed it (the shell, a test fixture) puts the earlier one back. Counters that number objects
// (revisions, listener ids, temporary names) go on, so a number is never given twice.
void resetRuntime();

}  // namespace runtime
