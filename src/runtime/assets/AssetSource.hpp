#pragma once
// Where the pack's files come from. Every path is relative to the asset folder and confined to
// it; AssetFolder reads a directory, AssetMemory a map of files (tests, fuzzing).
#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace runtime {

class AssetSource {
 public:
  // No file of a pack may be larger (documents, art, bitmaps, sounds, texts).
  static constexpr std::size_t MAX_FILE_BYTES = 16u << 20;

  virtual ~AssetSource() = default;
  // The file as named in messages, e.g. "assets/library.xml".
  virtual std::string displayName(const std::string& path) const = 0;

  // The file's bytes; nullopt when it cannot be used, and then `why` (when given) says so,
  // naming the file: missing, a folder or another thing that is no regular file, a symbolic link
  // that leads out of the folder, larger than `maxBytes`, or unreadable.
  [[nodiscard]] std::optional<std::string> read(const std::string& path, std::string* why = nullptr,
                                                std::size_t maxBytes = MAX_FILE_BYTES) const;
  // Why the file cannot be used (as `why` above), or an empty text when it can.
  std::string fileProblem(const std::string& path, std::size_t maxBytes = MAX_FILE_BYTES) const;
  bool exists(const std::string& path) const { return fileProblem(path).empty(); }

  // Why a path may not be used (absolute, "..", a scheme, backslashes, empty segments), or an
  // empty text when it is fine.
  static std::string pathProblem(std::string_view path);

 protected:
  // The file's bytes (an empty text when `wantBytes` is false), or nullopt with `problem` set.
  // `path` has passed pathProblem().
  [[nodiscard]] virtual std::optional<std::string> open(const std::string& path,
                                                        std::size_t maxBytes, bool wantBytes,
                                                        std::string& problem) const = 0;
};

class AssetFolder : public AssetSource {
 public:
  explicit AssetFolder(std::filesystem::path dir);
  const std::filesystem::path& dir() const { return dir_; }
  std::string displayName(const std::string& path) const override;

 protected:
  std::optional<std::string> open(const std::string& path, std::size_t maxBytes, bool wantBytes,
                                  std::string& problem) const override;

 private:
  std::filesystem::path dir_;
};

class AssetMemory : public AssetSource {
 public:
  explicit AssetMemory(std::string prefix = "assets") : prefix_(std::move(prefix)) {}
  void add(const std::string& path, std::string bytes) { files_[path] = std::move(bytes); }
  std::string displayName(const std::string& path) const override;

 protected:
  std::optional<std::string> open(const std::string& path, std::size_t maxBytes, bool wantBytes,
                                  std::string& problem) const override;

 private:
  std::string prefix_;
  std::map<std::string, std::string> files_;
};

}  // namespace runtime
