#pragma once
// The sounds of the asset library by symbol name, filled by the asset reader: each name points
// at a file (read when a sound is made) or holds its bytes.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace runtime {

class SoundLibrary {
 public:
  using Bytes = std::shared_ptr<const std::vector<std::uint8_t>>;

  static void registerFile(const std::string& name, std::filesystem::path path);
  static void registerBytes(const std::string& name, std::vector<std::uint8_t> bytes);
  static bool contains(const std::string& name);
  // The symbol's bytes; null when the name is unknown or its file cannot be read.
  static Bytes read(const std::string& name);
  static void clear();
};

}  // namespace runtime
