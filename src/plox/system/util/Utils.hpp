#pragma once
// Name and text helpers of the framework: the data tree's text-to-value rule and addresses made
// absolute against the program's own folder.
#include <optional>
#include <string>
#include <string_view>

#include "runtime/core/Value.hpp"

namespace plox {

class Utils {
 public:
  // A number when the text converts to one (MathUtil::isNumber), true/false for exactly "true" and
  // "false", otherwise the text itself.
  static runtime::Value getValueFromString(std::string_view text);

  // Nothing for a missing or empty path; the path unchanged when it holds "http" anywhere;
  // otherwise the program's own folder followed by the path.
  static std::optional<std::string> addSWFURL(const std::optional<std::string>& path);
  // The folder of the program's main file, ending in "/" (empty when none was set: relative
  // paths then stay relative to the working directory).
  static std::string getSWFFolder();
  // Set by the program at start: the folder its content was loaded from. A trailing "/" is added.
  static void setSWFFolder(std::string folder);
};

}  // namespace plox
