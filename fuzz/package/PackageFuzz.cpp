// Feeds arbitrary bytes to the reader of asset packages in one archive (tar, gzip-compressed tar,
// zip), then opens what it read as a library and builds its root. Any input must end in a built
// pack or a refusal, never a crash, a hang, a leak or memory past the package's limits.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "runtime/assets/AssetLibrary.hpp"
#include "runtime/assets/AssetPackage.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string error;
  auto lib =
      runtime::AssetPackage::open(std::span<const std::uint8_t>(data, size), nullptr, &error);
  if (lib && lib->hasRoot()) (void)lib->createRoot();
  return 0;
}
