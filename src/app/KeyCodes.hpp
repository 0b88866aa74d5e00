#pragma once
// Key codes the runtime's keyboard events carry, by name, and the translation of SDL's keys.
#include <SDL_keycode.h>

#include <optional>
#include <string>

namespace app {

// The code of a key name (A..Z, NUMBER_0..9, NUMPAD_0..9, F1..F15, SPACE, LEFT, ...), or nothing.
std::optional<unsigned> keyCodeOfName(const std::string& name);
// The code of an SDL key, 0 for keys without one.
unsigned keyCodeOfSdl(SDL_Keycode key);
// The character a key types (0 when none), for the events' charCode.
unsigned charCodeOfSdl(SDL_Keycode key, bool shift);

}  // namespace app
