#include "runtime/assets/AssetError.hpp"

namespace runtime {

namespace {
std::string describe(const std::string& file, int line, const std::string& message) {
  if (line > 0) return file + ":" + std::to_string(line) + ": " + message;
  return file + ": " + message;
}
}  // namespace

// The base class is initialised before the members, so describe() reads both strings before they
// are moved from.
AssetError::AssetError(std::string file, int line, std::string message)
    : std::runtime_error(describe(file, line, message)),
      file_(std::move(file)),
      line_(line),
      message_(std::move(message)) {}

}  // namespace runtime
