#pragma once
// Whole-file reads and crash-safe whole-file writes. A write goes to a fresh temporary file in the
// target's folder, is synced, renamed over the target and the folder synced, so after a crash the
// target holds either the old or the new content, never a mix.
#include <optional>
#include <string>
#include <string_view>

namespace runtime {

class AtomicFile {
 public:
  // Temporary files are named target + TEMP_MARK + a unique suffix.
  static constexpr const char* TEMP_MARK = ".tmp-";

  // Replaces the file at `path` with `bytes`. On failure the old file is untouched, the temporary
  // file removed, and `error` (when given) says why.
  [[nodiscard]] static bool write(const std::string& path, std::string_view bytes,
                                  std::string* error = nullptr);

  // The file's bytes, or nullopt when it cannot be read (`error` says why; a missing file sets
  // `missing` when given).
  [[nodiscard]] static std::optional<std::string> read(const std::string& path,
                                                       std::string* error = nullptr,
                                                       bool* missing = nullptr);

  // While set to an errno value, every read of a file that exists fails with that error, as a
  // broken disk, a permission or a full descriptor table would make it; 0 ends it (tests).
  static void failReadsForTests(int error);

  // Makes the folder and its parents (mode 0700 for new ones). True when it exists afterwards.
  static bool makeDirectories(const std::string& path, std::string* error = nullptr);

  // Removes temporary files that writers killed midway left next to `path` (those whose
  // process is gone).
  static void removeStaleTemporaries(const std::string& path);
};

}  // namespace runtime
