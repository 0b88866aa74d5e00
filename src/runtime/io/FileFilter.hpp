#pragma once
// A file type filter of an open dialog: a description and patterns such as "*.jpg;*.png".
#include <string>
#include <string_view>

namespace runtime {

class FileFilter {
 public:
  FileFilter() = default;
  FileFilter(std::string desc, std::string patterns)
      : description(std::move(desc)), extension(std::move(patterns)) {}

  // Patterns are "*" / "*.*" (anything) or "*.ext" (compared without regard to case).
  bool matches(std::string_view fileName) const;

  std::string description;
  std::string extension;
};

}  // namespace runtime
