#pragma once
// Scripted input for headless runs: pointer and key events at given ticks, one a line.
//   TICK down|move|up X Y      TICK menu X Y      TICK keydown|keyup KEY      # comment
// "menu" is a secondary (right) click: it opens the context menu at (X, Y).
// KEY is a key name (A, SPACE, LEFT, ...), DEVICE_BACK or DEVICE_HOME (a phone's keys), or a code.
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace app {

struct InputEvent {
  enum class Kind { PointerDown, PointerMove, PointerUp, ContextMenu, KeyDown, KeyUp };
  long tick = 0;
  Kind kind = Kind::PointerDown;
  double x = 0, y = 0;   // pointer events
  unsigned keyCode = 0;  // key events
  int line = 0;
};

class InputScript {
 public:
  // Events in file order, ticks never going back (lines of one tick keep their order). The
  // text is UTF-8 (a leading byte-order mark is skipped). Throws std::runtime_error naming the
  // file (`name`) and line of a bad line: a tick smaller than the one before (both named), text
  // in another encoding (UTF-16 and UTF-32 by name), a malformed event.
  static std::vector<InputEvent> parse(const std::string& text, const std::string& name);
  static std::vector<InputEvent> load(const std::filesystem::path& file);
};

}  // namespace app
