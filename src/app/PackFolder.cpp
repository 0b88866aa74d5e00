#include "app/PackFolder.hpp"

#include <system_error>

// The pack's place relative to the program's folder, from the install folders the build was
// configured with (bin and share by default).
#ifndef VANTREL_PACK_FROM_PROGRAM
#define VANTREL_PACK_FROM_PROGRAM "../share/vantrel/assets"
#endif

namespace app {

namespace fs = std::filesystem;

namespace {

bool holdsPack(const fs::path& dir) {
  std::error_code ec;
  return fs::is_regular_file(dir / "library.xml", ec);
}

}  // namespace

fs::path programFolder() {
  std::error_code ec;
  fs::path program = fs::read_symlink("/proc/self/exe", ec);
  if (ec || !program.is_absolute()) return {};
  return program.parent_path();
}

std::optional<fs::path> installedPack(const fs::path& programFolder) {
  if (programFolder.empty()) return std::nullopt;
  fs::path pack = (programFolder / VANTREL_PACK_FROM_PROGRAM).lexically_normal();
  if (!holdsPack(pack)) return std::nullopt;
  return pack;
}

std::optional<fs::path> defaultPack(const fs::path& programFolder) {
  if (auto pack = installedPack(programFolder)) return pack;
  if (holdsPack("assets")) return fs::path("assets");
  return std::nullopt;
}

}  // namespace app
