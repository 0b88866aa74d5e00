#pragma once
// Reads the pack's documents (library with its includes, root) into an AssetPack, checking
// everything it can without building: names, numbers, paths, files, references, cycles.
// Every fault is an AssetError naming the file and line.
#include <string>

#include "runtime/assets/AssetPack.hpp"
#include "runtime/assets/AssetSource.hpp"

namespace runtime {

class AssetPackReader {
 public:
  static constexpr const char* LIBRARY = "library.xml";
  static constexpr const char* ROOT = "root.xml";
  static constexpr int MAX_FRAMES = 10000;

  // Reads the library document and, unless `root` is empty, the root document.
  static AssetPack read(const AssetSource& source, const std::string& library = LIBRARY,
                        const std::string& root = ROOT);
};

}  // namespace runtime
