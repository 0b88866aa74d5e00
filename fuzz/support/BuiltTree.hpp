#pragma once
// Walks the display trees that a fuzz target builds from a pack: every object once, without
// recursion, trapping past the pack's limit of objects per instance; text fields are laid out,
// which is work the display does only when it is asked for a size or draws.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "runtime/assets/AssetLibrary.hpp"
#include "runtime/assets/AssetPackReader.hpp"
#include "runtime/display/DisplayObjectContainer.hpp"
#include "runtime/display/TextField.hpp"

// The font libraries keep caches for the process, which the leak check would report at exit.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace fuzzing {

inline void walkBuilt(const runtime::DisplayObjectPtr& top) {
  std::uint64_t seen = 0;
  std::vector<runtime::DisplayObjectPtr> stack{top};
  while (!stack.empty()) {
    auto at = std::move(stack.back());
    stack.pop_back();
    if (++seen > runtime::AssetPackReader::MAX_INSTANCE_OBJECTS) __builtin_trap();
    if (auto text = std::dynamic_pointer_cast<runtime::TextField>(at)) {
      if (text->numLines() < 1) __builtin_trap();
      (void)text->textWidth();
    }
    if (auto c = std::dynamic_pointer_cast<runtime::DisplayObjectContainer>(at))
      for (int i = 0; i < c->numChildren(); ++i) stack.push_back(c->getChildAt(i));
  }
}

// A few of the library's symbols, each walked on its first and on its last frame.
inline void walkSymbols(runtime::AssetLibrary& library) {
  int made = 0;
  for (const auto& [name, s] : library.pack().symbols) {
    if (++made > 4) break;
    auto clip = library.createInstance(name);
    if (!clip) __builtin_trap();
    walkBuilt(clip);
    clip->gotoAndStop(std::max(1, s.frameCount));
    walkBuilt(clip);
  }
}

}  // namespace fuzzing
