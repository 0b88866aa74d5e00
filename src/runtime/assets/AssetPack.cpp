/*
 * Looks things up in a loaded pack: frames by number or label within one symbol, symbols and
 * sounds by exact name, with a null pointer or 0 for a miss.
 */
#include "runtime/assets/AssetPack.hpp"

namespace runtime {

const AssetFrame* AssetSymbol::frameAt(int n) const {
  for (const auto& f : frames) {
    // A frame numbered 2 with span 4 covers 2 to 5.
    if (n >= f.number && n < f.number + f.span) return &f;
  }
  return nullptr;
}

int AssetSymbol::labelFrame(const std::string& label) const {
  for (const auto& f : frames) {
    if (!f.label.empty() && f.label == label) return f.number;
  }
  return 0;
}

const AssetSymbol* AssetPack::symbol(const std::string& name) const {
  auto it = symbols.find(name);
  return it == symbols.end() ? nullptr : &it->second;
}

const AssetSound* AssetPack::sound(const std::string& name) const {
  auto it = sounds.find(name);
  return it == sounds.end() ? nullptr : &it->second;
}

}  // namespace runtime
