#include "runtime/assets/AssetSource.hpp"

#include <cctype>
#include <fstream>
#include <sstream>
#include <system_error>

namespace runtime {

namespace fs = std::filesystem;

std::string AssetSource::pathProblem(std::string_view path) {
  if (path.empty()) return "empty path";
  if (path.find('\0') != std::string_view::npos) return "path holds a NUL character";
  if (path.front() == '/') return "absolute path \"" + std::string(path) + "\" is not allowed";
  if (path.find('\\') != std::string_view::npos)
    return "path \"" + std::string(path) + "\" holds a backslash; use /";
  // A scheme ("http:", "file:") or a drive letter: anything with a colon before the first slash.
  auto colon = path.find(':');
  if (colon != std::string_view::npos && colon < path.find('/'))
    return "path \"" + std::string(path) +
           "\" names a scheme; only files of the asset folder are allowed";
  std::size_t start = 0;
  while (start <= path.size()) {
    auto end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    auto seg = path.substr(start, end - start);
    if (seg == "..") return "path \"" + std::string(path) + "\" leaves the asset folder";
    if (seg.empty()) return "path \"" + std::string(path) + "\" has an empty segment";
    start = end + 1;
  }
  return {};
}

AssetFolder::AssetFolder(fs::path dir) : dir_(std::move(dir)) {}

std::string AssetFolder::displayName(const std::string& path) const {
  return (dir_ / path).lexically_normal().string();
}

std::optional<fs::path> AssetFolder::locate(const std::string& path) const {
  if (!pathProblem(path).empty()) return std::nullopt;
  std::error_code ec;
  fs::path base = fs::canonical(dir_, ec);
  if (ec) return std::nullopt;
  fs::path real = fs::canonical(dir_ / path, ec);
  if (ec) return std::nullopt;
  // A symbolic link may not lead out of the folder.
  auto rel = real.lexically_relative(base);
  if (rel.empty() || *rel.begin() == "..") return std::nullopt;
  if (!fs::is_regular_file(real, ec)) return std::nullopt;
  return real;
}

std::optional<std::string> AssetFolder::read(const std::string& path) const {
  auto real = locate(path);
  if (!real) return std::nullopt;
  std::ifstream in(*real, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream out;
  out << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return out.str();
}

bool AssetFolder::exists(const std::string& path) const { return locate(path).has_value(); }

std::string AssetMemory::displayName(const std::string& path) const {
  return prefix_.empty() ? path : prefix_ + "/" + path;
}

std::optional<std::string> AssetMemory::read(const std::string& path) const {
  auto it = files_.find(path);
  if (it == files_.end()) return std::nullopt;
  return it->second;
}

bool AssetMemory::exists(const std::string& path) const { return files_.count(path) != 0; }

}  // namespace runtime
