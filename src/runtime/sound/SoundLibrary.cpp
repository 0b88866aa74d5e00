/*
 * Maps symbol names to either a file path or a shared byte array, in one table for the whole
 * process, next to the length from which sounds are streamed. Nothing read from a file is kept
 * here: each read() of such a symbol opens the file again, while a byte symbol hands out the same
 * array every time.
 */
#include "runtime/sound/SoundLibrary.hpp"

#include <fstream>
#include <iterator>
#include <map>
#include <variant>

#include "runtime/core/Trace.hpp"

namespace runtime {
namespace {
using Entry = std::variant<std::filesystem::path, SoundLibrary::Bytes>;
// Built on first use, so a call made during static initialisation finds a working table.
std::map<std::string, Entry, std::less<>>& entries() {
  static std::map<std::string, Entry, std::less<>> e;
  return e;
}
double& streamThreshold() {
  static double ms = SoundLibrary::kDefaultStreamFromMs;
  return ms;
}
}  // namespace

// Replaces an earlier entry of the same name, whether that held a path or bytes.
void SoundLibrary::registerFile(const std::string& name, std::filesystem::path path) {
  entries()[name] = std::move(path);
}

void SoundLibrary::registerBytes(const std::string& name, std::vector<std::uint8_t> bytes) {
  entries()[name] = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
}

bool SoundLibrary::contains(const std::string& name) { return entries().count(name) > 0; }

SoundLibrary::Bytes SoundLibrary::read(const std::string& name) {
  auto it = entries().find(name);
  if (it == entries().end()) return nullptr;
  if (const auto* bytes = std::get_if<Bytes>(&it->second)) return *bytes;
  const auto& path = std::get<std::filesystem::path>(it->second);
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    // Only a registered file that fails to open is traced; an unknown name returns null silently.
    trace("[SoundLibrary] cannot read the sound " + name);
    return nullptr;
  }
  auto data = std::make_shared<std::vector<std::uint8_t>>((std::istreambuf_iterator<char>(in)),
                                                          std::istreambuf_iterator<char>());
  if (in.bad()) {
    trace("[SoundLibrary] cannot read the sound " + name);
    return nullptr;
  }
  return data;
}

std::optional<std::filesystem::path> SoundLibrary::file(const std::string& name) {
  auto it = entries().find(name);
  if (it == entries().end()) return std::nullopt;
  if (const auto* path = std::get_if<std::filesystem::path>(&it->second)) return *path;
  return std::nullopt;
}

void SoundLibrary::setStreamFromMs(double ms) { streamThreshold() = ms; }
double SoundLibrary::streamFromMs() { return streamThreshold(); }

void SoundLibrary::clear() {
  // Arrays already handed out live on through their shared pointers.
  entries().clear();
  streamThreshold() = kDefaultStreamFromMs;
}

}  // namespace runtime
