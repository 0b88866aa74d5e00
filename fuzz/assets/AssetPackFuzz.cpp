// Feeds arbitrary bytes to the asset pack as the library document and, after a line "--root--",
// as the root document, then opens the library and builds the root and a few symbols from it.
// Any input must end in a built pack or an AssetError, never a crash, a hang, a leak or a build
// that runs past the pack's limits; what is built is walked and its text fields laid out.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "../support/BuiltTree.hpp"
#include "runtime/assets/AssetError.hpp"
#include "runtime/assets/AssetLibrary.hpp"
#include "runtime/assets/AssetPackReader.hpp"
#include "runtime/assets/AssetSource.hpp"
#include "runtime/bitmap/BitmapData.hpp"
#include "runtime/display/DisplayObjectContainer.hpp"

namespace {

std::string smallPng() {
  runtime::BitmapData b(2, 2, true, 0x80ff0000);
  auto bytes = b.encodePNGToBytes();
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

// A valid, silent WAV: the header of 8-bit mono PCM and four samples.
std::string smallWav() {
  auto le = [](std::uint32_t v, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
    return s;
  };
  std::string fmt = le(1, 2) + le(1, 2) + le(8000, 4) + le(8000, 4) + le(1, 2) + le(8, 2);
  std::string body = "WAVEfmt " + le(16, 4) + fmt + "data" + le(4, 4) + std::string(4, '\x80');
  return "RIFF" + le(static_cast<std::uint32_t>(body.size()), 4) + body;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string png = smallPng();
  static const std::string wav = smallWav();
  std::string input(reinterpret_cast<const char*>(data), size);
  std::string root;
  const std::string mark = "\n--root--\n";
  auto at = input.find(mark);
  if (at != std::string::npos) {
    root = input.substr(at + mark.size());
    input.resize(at);
  }
  auto source = std::make_shared<runtime::AssetMemory>();
  source->add("library.xml", input);
  source->add("widgets.xml", "<library><symbol name=\"W\"><frame/></symbol></library>");
  source->add("art/a.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\"/>");
  source->add("bitmaps/a.png", png);
  source->add("sounds/a.wav", wav);
  source->add("text.txt", "some text");
  source->add("config.xml", "<data/>");
  const bool withRoot = at != std::string::npos;
  if (withRoot) source->add("root.xml", root);
  try {
    runtime::AssetPack pack =
        runtime::AssetPackReader::read(*source, "library.xml", withRoot ? "root.xml" : "");
    // Whatever was accepted must be consistent: every placed symbol exists.
    for (const auto& [name, s] : pack.symbols)
      for (const auto& f : s.frames)
        for (const auto& c : f.children)
          if (c.kind == runtime::AssetChild::Kind::Place && !pack.symbol(c.symbol))
            __builtin_trap();
    auto library = runtime::AssetLibrary::open(source, nullptr, withRoot);
    if (withRoot) {
      auto clip = library->createRoot();
      if (!clip) __builtin_trap();
      fuzzing::walkBuilt(clip);
    }
    fuzzing::walkSymbols(*library);
  } catch (const runtime::AssetError&) {
  }
  return 0;
}
