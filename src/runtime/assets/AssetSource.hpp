#pragma once
// Where the pack's files come from. Every path is relative to the asset folder and confined to
// it; AssetFolder reads a directory, AssetMemory a map of files (tests, fuzzing).
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace runtime {

class AssetSource {
 public:
  virtual ~AssetSource() = default;
  // The file as named in messages, e.g. "assets/library.xml".
  virtual std::string displayName(const std::string& path) const = 0;
  // The file's bytes; nullopt when it does not exist or cannot be read. `path` must have
  // passed pathProblem().
  virtual std::optional<std::string> read(const std::string& path) const = 0;
  virtual bool exists(const std::string& path) const = 0;

  // Why a path may not be used (absolute, "..", a scheme, backslashes, empty segments), or an
  // empty text when it is fine.
  static std::string pathProblem(std::string_view path);
};

class AssetFolder : public AssetSource {
 public:
  explicit AssetFolder(std::filesystem::path dir);
  const std::filesystem::path& dir() const { return dir_; }
  std::string displayName(const std::string& path) const override;
  std::optional<std::string> read(const std::string& path) const override;
  bool exists(const std::string& path) const override;

 private:
  // The file's real location, or nullopt when it is missing or a link leads outside the folder.
  std::optional<std::filesystem::path> locate(const std::string& path) const;
  std::filesystem::path dir_;
};

class AssetMemory : public AssetSource {
 public:
  explicit AssetMemory(std::string prefix = "assets") : prefix_(std::move(prefix)) {}
  void add(const std::string& path, std::string bytes) { files_[path] = std::move(bytes); }
  std::string displayName(const std::string& path) const override;
  std::optional<std::string> read(const std::string& path) const override;
  bool exists(const std::string& path) const override;

 private:
  std::string prefix_;
  std::map<std::string, std::string> files_;
};

}  // namespace runtime
