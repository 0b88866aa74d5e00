// Feeds arbitrary bytes to the reader of asset packages in one archive (tar, gzip-compressed tar,
// zip), then opens what it read as a library and builds its root and a few symbols, walked with
// their text fields laid out. Any input must end in a built pack or a refusal, never a crash, a
// hang, a leak or memory past the package's limits.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "../support/BuiltTree.hpp"
#include "runtime/assets/AssetLibrary.hpp"
#include "runtime/assets/AssetPackage.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string error;
  auto lib =
      runtime::AssetPackage::open(std::span<const std::uint8_t>(data, size), nullptr, &error);
  if (!lib) return 0;
  if (lib->hasRoot()) fuzzing::walkBuilt(lib->createRoot());
  fuzzing::walkSymbols(*lib);
  return 0;
}
