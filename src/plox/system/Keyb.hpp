#pragma once
// The keyboard: which keys are down, one handler per key code called on a key's first press,
// and functions called on every key-down and key-up (repeats of a held key included).
//
// While the functions of a first press run, isHit is true for that key, so a key-down function
// can react once per press and ignore the repeats.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "runtime/core/EventDispatcher.hpp"
#include "runtime/core/Fn.hpp"
#include "runtime/core/Value.hpp"

namespace runtime {
class Stage;
class KeyboardEvent;
}  // namespace runtime

namespace plox {

class Keyb {
 public:
  using Function = runtime::Fn<void()>;
  // Called with its argument as the one entry when one was given, else with none.
  using Handler = runtime::Fn<void(const runtime::Args&)>;

  // ---- key names ----
  static constexpr unsigned A = 65, B = 66, C = 67, D = 68, E = 69, F = 70, G = 71, H = 72, I = 73,
                            J = 74, K = 75, L = 76, M = 77, N = 78, O = 79, P = 80, Q = 81, R = 82,
                            S = 83, T = 84, U = 85, V = 86, W = 87, X = 88, Y = 89, Z = 90;
  static constexpr unsigned NUMBER_0 = 48, NUMBER_1 = 49, NUMBER_2 = 50, NUMBER_3 = 51,
                            NUMBER_4 = 52, NUMBER_5 = 53, NUMBER_6 = 54, NUMBER_7 = 55,
                            NUMBER_8 = 56, NUMBER_9 = 57;
  static constexpr unsigned NUMPAD_0 = 96, NUMPAD_1 = 97, NUMPAD_2 = 98, NUMPAD_3 = 99,
                            NUMPAD_4 = 100, NUMPAD_5 = 101, NUMPAD_6 = 102, NUMPAD_7 = 103,
                            NUMPAD_8 = 104, NUMPAD_9 = 105;
  static constexpr unsigned F1 = 112, F2 = 113, F3 = 114, F4 = 115, F5 = 116, F6 = 117, F7 = 118,
                            F8 = 119, F9 = 120, F10 = 121, F11 = 122, F12 = 123, F13 = 124,
                            F14 = 125, F15 = 126;
  static constexpr unsigned ALTERNATE = 18, BACKQUOTE = 192, BACKSLASH = 220, BACKSPACE = 8,
                            CAPS_LOCK = 20, COMMA = 188, COMMAND = 19, CONTROL = 17, DELETE = 46,
                            DOWN = 40, END = 35, ENTER = 13, EQUAL = 187, ESCAPE = 27, HOME = 36,
                            INSERT = 45, LEFT = 37, LEFTBRACKET = 219, MINUS = 189, NUMPAD = 21,
                            NUMPAD_ADD = 107, NUMPAD_DECIMAL = 110, NUMPAD_DIVIDE = 111,
                            NUMPAD_ENTER = 108, NUMPAD_MULTIPLY = 106, NUMPAD_SUBTRACT = 109,
                            PAGE_DOWN = 34, PAGE_UP = 33, PERIOD = 190, QUOTE = 222, RIGHT = 39,
                            RIGHTBRACKET = 221, SEMICOLON = 186, SHIFT = 16, SLASH = 191,
                            SPACE = 32, TAB = 9, UP = 38;

  // The code of a key name exactly as written ("A", "SPACE", "NUMPAD_7"), or nothing.
  static std::optional<unsigned> codeOf(std::string_view name);

  // ---- service ----

  // Listens to the stage's key-down and key-up (Plox::stage; leaves an earlier stage first).
  static void init();

  // A function in at most one registry: adding takes it out of both first. Twice is once.
  static void addKeyDown(const Function& fn);
  static void addKeyUp(const Function& fn);
  static void remove(const Function& fn);

  // The handler of a code and its argument (undefined: none), replacing an earlier one.
  static void addKeyCode(unsigned code, Handler fn, runtime::Value argument = runtime::Value());
  // For each comma-separated name that is a key name (not trimmed): its code gets `fn` with the
  // name as the argument. Other names are skipped.
  static void addKeyCodes(std::string_view names, const Handler& fn);
  static void removeKeyCode(unsigned code);
  static void removeAllKeyCodes();

  static bool isDown(unsigned code);
  static bool isHit(unsigned code);

  // The stage's events land here; `repeat` marks a key-down sent again while the key is held.
  static void keyDown(unsigned code, bool repeat = false);
  static void keyUp(unsigned code);

  // Stops listening and forgets keys, handlers and registries (tests).
  static void reset();

 private:
  static void onKeyDown(runtime::Event& e);
  static void onKeyUp(runtime::Event& e);
};

}  // namespace plox
