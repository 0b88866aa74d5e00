#pragma once
// The sounds of the asset library by symbol name, filled by the asset reader: each name points
// at a file (read when a sound is made) or holds its bytes. Sounds at least streamFromMs() long
// (the music tracks) are made as streams (see Sound).
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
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
  // The file the symbol points at (nullopt for unknown names and for bytes).
  static std::optional<std::filesystem::path> file(const std::string& name);

  static constexpr double kDefaultStreamFromMs = 10000;
  static void setStreamFromMs(double ms);
  static double streamFromMs();

  // Forgets every symbol and restores the default stream length.
  static void clear();
};

}  // namespace runtime
