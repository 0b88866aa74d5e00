#pragma once
// The music, sound and pointer settings of a settings clip: three two-state toggles ("music",
// "sound", "cursor", each a child "<name>_boolean" whose value lives in the cookie) and the key
// M, which switches music and sound together. Music and sound set the volumes of the "music" and
// "fx" groups to 1 or 0; the pointer setting is read from the cookie every tick and hides the
// system pointer while it is on.
#include <map>
#include <memory>
#include <string>

#include "plox/gui/button/Button_Boolean.hpp"
#include "runtime/display/MovieClip.hpp"

namespace plox {

class SFXCursorControl {
 public:
  // The toggles of the settings clip given last, by name.
  static inline std::map<std::string, Button_Boolean::Ptr> toggles;

  // Registers the pointer hiding (frame loop) and the key handler (key-down), once, and binds
  // the clip's toggles, which apply their stored values at once (true when none is stored).
  // A later clip replaces the toggles.
  static void init(const std::shared_ptr<runtime::MovieClip>& clip);

  static void on_music(bool value);
  static void on_sound(bool value);
  static void on_cursor(bool value);
  // The "cursor" toggle off / on.
  static void showCursor();
  static void showCustomCursor();

  // Per tick: the system pointer hidden while the cookie's "cursor" is true.
  static void hidePointer();
  // On every key-down: a first press of M switches music, and sound follows it.
  static void onKeyDown();

  // Forgets the toggles and leaves the frame loop and the keyboard (tests).
  static void reset();
};

}  // namespace plox
