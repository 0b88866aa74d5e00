// Reads arbitrary text as an input script. It must end in events or in one error naming the file
// and a line of it; every event read is in tick order, with a tick of 1 or more, a finite
// position for the pointer and a key code the key events can carry.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "app/InputScript.hpp"
#include "runtime/services/NativeApplication.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 65536) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    long tick = 1;
    for (const app::InputEvent& e : app::InputScript::parse(text, "in.txt")) {
      if (e.tick < tick || e.line < 1) __builtin_trap();
      tick = e.tick;
      using Kind = app::InputEvent::Kind;
      if (e.kind == Kind::KeyDown || e.kind == Kind::KeyUp) {
        if (!(e.keyCode >= 1 && e.keyCode <= 255) &&
            e.keyCode != runtime::NativeApplication::BACK &&
            e.keyCode != runtime::NativeApplication::HOME)
          __builtin_trap();
      } else if (!std::isfinite(e.x) || !std::isfinite(e.y)) {
        __builtin_trap();
      }
    }
  } catch (const std::runtime_error& e) {
    if (std::string(e.what()).rfind("in.txt:", 0) != 0) __builtin_trap();
  }
  return 0;
}
