/*
 * Maps key names and SDL keys onto one set of numeric key codes, and SDL keys onto character
 * codes. Scripts come in by name and window keys by SDL value, so the name table and the SDL
 * translation must agree on each number; a code changed in one has to be changed in the other.
 */
#include "app/KeyCodes.hpp"

#include <map>

#include "runtime/services/NativeApplication.hpp"

namespace app {

namespace {

// Built on the first call and then shared, so callers get a reference to the same table each time.
const std::map<std::string, unsigned>& names() {
  static const std::map<std::string, unsigned> table = [] {
    std::map<std::string, unsigned> t = {
        {"ALTERNATE", 18},
        {"BACKQUOTE", 192},
        {"BACKSLASH", 220},
        {"BACKSPACE", 8},
        {"CAPS_LOCK", 20},
        {"COMMA", 188},
        {"COMMAND", 19},
        {"CONTROL", 17},
        {"DELETE", 46},
        {"DOWN", 40},
        {"END", 35},
        {"ENTER", 13},
        {"EQUAL", 187},
        {"ESCAPE", 27},
        {"HOME", 36},
        {"INSERT", 45},
        {"LEFT", 37},
        {"LEFTBRACKET", 219},
        {"MINUS", 189},
        {"NUMPAD", 21},
        {"NUMPAD_ADD", 107},
        {"NUMPAD_DECIMAL", 110},
        {"NUMPAD_DIVIDE", 111},
        {"NUMPAD_ENTER", 108},
        {"NUMPAD_MULTIPLY", 106},
        {"NUMPAD_SUBTRACT", 109},
        {"PAGE_DOWN", 34},
        {"PAGE_UP", 33},
        {"PERIOD", 190},
        {"QUOTE", 222},
        {"RIGHT", 39},
        {"RIGHTBRACKET", 221},
        {"SEMICOLON", 186},
        {"SHIFT", 16},
        {"SLASH", 191},
        {"SPACE", 32},
        {"TAB", 9},
        {"UP", 38},
    };
    // Letters use their capital's character code, A being 65 and Z 90.
    for (unsigned c = 'A'; c <= 'Z'; ++c) t[std::string(1, char(c))] = c;
    for (unsigned i = 0; i <= 9; ++i) {
      // NUMBER_7 becomes 55 and NUMPAD_7 becomes 103, so the two rows of digits stay distinct.
      t["NUMBER_" + std::to_string(i)] = 48 + i;
      t["NUMPAD_" + std::to_string(i)] = 96 + i;
    }
    // F1 is 112 and F15 is 126.
    for (unsigned i = 1; i <= 15; ++i) t["F" + std::to_string(i)] = 111 + i;
    return t;
  }();
  return table;
}

}  // namespace

// The match is exact and case-sensitive: "A" gives 65 and "a" gives nothing.
std::optional<unsigned> keyCodeOfName(const std::string& name) {
  auto it = names().find(name);
  if (it == names().end()) return std::nullopt;
  return it->second;
}

unsigned keyCodeOfSdl(SDL_Keycode k) {
  // SDL names letter keys by their small letters, so the offset from a is added to capital A: the
  // B key gives 66, with or without shift.
  if (k >= SDLK_a && k <= SDLK_z) return unsigned('A' + (k - SDLK_a));
  if (k >= SDLK_0 && k <= SDLK_9) return unsigned(48 + (k - SDLK_0));
  if (k >= SDLK_F1 && k <= SDLK_F12) return unsigned(112 + (k - SDLK_F1));
  // SDL's values for F13 onwards do not follow directly on F12, so they need their own range. The
  // results do run on: F12 is 123 and F13 is 124.
  if (k >= SDLK_F13 && k <= SDLK_F15) return unsigned(124 + (k - SDLK_F13));
  // SDL places keypad 0 after keypad 9, so only 1 to 9 can be computed, giving 97 to 105; 0 is
  // handled in the switch.
  if (k >= SDLK_KP_1 && k <= SDLK_KP_9) return unsigned(97 + (k - SDLK_KP_1));
  switch (k) {
    case SDLK_KP_0:
      return 96;
    case SDLK_KP_MULTIPLY:
      return 106;
    case SDLK_KP_PLUS:
      return 107;
    case SDLK_KP_ENTER:
      return 108;
    case SDLK_KP_MINUS:
      return 109;
    case SDLK_KP_PERIOD:
      return 110;
    case SDLK_KP_DIVIDE:
      return 111;
    // Left and right modifier keys share one code, here and below, so the side is lost.
    case SDLK_LALT:
    case SDLK_RALT:
      return 18;
    case SDLK_BACKQUOTE:
      return 192;
    case SDLK_BACKSLASH:
      return 220;
    case SDLK_BACKSPACE:
      return 8;
    case SDLK_CAPSLOCK:
      return 20;
    case SDLK_COMMA:
      return 188;
    case SDLK_LGUI:
    case SDLK_RGUI:
      return 19;
    case SDLK_LCTRL:
    case SDLK_RCTRL:
      return 17;
    case SDLK_DELETE:
      return 46;
    case SDLK_DOWN:
      return 40;
    case SDLK_END:
      return 35;
    // The main Enter key gives 13 and the keypad's gives 108, though both type character 13.
    case SDLK_RETURN:
      return 13;
    case SDLK_EQUALS:
      return 187;
    case SDLK_ESCAPE:
      return 27;
    case SDLK_HOME:
      return 36;
    case SDLK_INSERT:
      return 45;
    case SDLK_LEFT:
      return 37;
    case SDLK_LEFTBRACKET:
      return 219;
    case SDLK_MINUS:
      return 189;
    case SDLK_PAGEDOWN:
      return 34;
    case SDLK_PAGEUP:
      return 33;
    case SDLK_PERIOD:
      return 190;
    case SDLK_QUOTE:
      return 222;
    case SDLK_RIGHT:
      return 39;
    case SDLK_RIGHTBRACKET:
      return 221;
    case SDLK_SEMICOLON:
      return 186;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
      return 16;
    case SDLK_SLASH:
      return 191;
    case SDLK_SPACE:
      return 32;
    case SDLK_TAB:
      return 9;
    case SDLK_UP:
      return 38;
    // The device keys of phones, where SDL reports them.
    case SDLK_AC_BACK:
      return runtime::NativeApplication::BACK;
    case SDLK_AC_HOME:
      return runtime::NativeApplication::HOME;
    default:
      return 0;
  }
}

// Unlike the key code, the character depends on shift for letters: the A key gives 97 alone and 65
// with shift.
unsigned charCodeOfSdl(SDL_Keycode k, bool shift) {
  if (k >= SDLK_a && k <= SDLK_z) return unsigned(shift ? 'A' + (k - SDLK_a) : 'a' + (k - SDLK_a));
  if (k == SDLK_RETURN || k == SDLK_KP_ENTER) return 13;
  if (k == SDLK_BACKSPACE) return 8;
  if (k == SDLK_TAB) return 9;
  if (k == SDLK_ESCAPE) return 27;
  // 127 is left out because it is SDL's Delete key, which types nothing. Arrows and function keys
  // have far larger SDL values and also end up as 0.
  if (k >= 32 && k < 127)
    return unsigned(k);  // SDL's keys for printable characters are those characters
  return 0;
}

}  // namespace app
