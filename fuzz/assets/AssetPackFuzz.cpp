// Feeds arbitrary bytes to the asset-pack reader as the library document and, after a line
// "--root--", as the root document. Any input must end in a pack or an AssetError, never a crash,
// a hang or a leak.
#include <cstddef>
#include <cstdint>
#include <string>

#include "runtime/assets/AssetError.hpp"
#include "runtime/assets/AssetPackReader.hpp"
#include "runtime/assets/AssetSource.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  std::string root;
  const std::string mark = "\n--root--\n";
  auto at = input.find(mark);
  if (at != std::string::npos) {
    root = input.substr(at + mark.size());
    input.resize(at);
  }
  runtime::AssetMemory source;
  source.add("library.xml", input);
  source.add("widgets.xml", "<library><symbol name=\"W\"><frame/></symbol></library>");
  source.add("art/a.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\"/>");
  source.add("config.xml", "<data/>");
  if (at != std::string::npos) source.add("root.xml", root);
  try {
    runtime::AssetPack pack = runtime::AssetPackReader::read(
        source, "library.xml", at != std::string::npos ? "root.xml" : "");
    // Whatever was accepted must be consistent: every placed symbol exists.
    for (const auto& [name, s] : pack.symbols)
      for (const auto& f : s.frames)
        for (const auto& c : f.children)
          if (c.kind == runtime::AssetChild::Kind::Place && !pack.symbol(c.symbol))
            __builtin_trap();
  } catch (const runtime::AssetError&) {
  }
  return 0;
}
