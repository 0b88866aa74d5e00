#pragma once
// Reads the pack's documents (library with its includes, root) into an AssetPack, checking
// everything it can without building: names, numbers, paths, files, references, cycles.
// Every fault is an AssetError naming the file and line.
#include <cstddef>
#include <cstdint>
#include <string>

#include "runtime/assets/AssetPack.hpp"
#include "runtime/assets/AssetSource.hpp"

namespace runtime {

class AssetPackReader {
 public:
  static constexpr const char* LIBRARY = "library.xml";
  static constexpr const char* ROOT = "root.xml";
  // Limits that keep a pack from outside from asking for unbounded time, memory or stack.
  static constexpr int MAX_FRAMES = 10000;  // per symbol, spans included
  // Symbols placed in symbols, the outermost counting as one level.
  static constexpr int MAX_NESTING = 64;
  // Documents including documents, the library counting as one.
  static constexpr std::size_t MAX_INCLUDE_DEPTH = 32;
  // Elements in elements within one document.
  static constexpr int MAX_ELEMENT_DEPTH = 128;
  // The objects one instance of a symbol (or the root) can hold at once, nested ones included.
  static constexpr std::uint64_t MAX_INSTANCE_OBJECTS = 50000;
  // Over the whole pack, the sum of frames x children of every keyframe.
  static constexpr std::uint64_t MAX_FRAME_CHILDREN = 1000000;
  // The bytes of one text field's text, written inline or read from its file.
  static constexpr std::size_t MAX_TEXT_BYTES = 256u << 10;
  // The root's width and height.
  static constexpr int MAX_STAGE_SIDE = 4096;

  // Reads the library document and, unless `root` is empty, the root document.
  static AssetPack read(const AssetSource& source, const std::string& library = LIBRARY,
                        const std::string& root = ROOT);
};

}  // namespace runtime
