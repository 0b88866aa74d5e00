#include "plox/system/util/Utils.hpp"

#include <utility>

#include "plox/system/util/MathUtil.hpp"

namespace plox {

namespace {
std::string& swfFolder() {
  static std::string folder;
  return folder;
}
}  // namespace

runtime::Value Utils::getValueFromString(std::string_view text) {
  if (MathUtil::isNumber(text)) return runtime::Value(MathUtil::toNumber(text));
  if (text == "true") return runtime::Value(true);
  if (text == "false") return runtime::Value(false);
  return runtime::Value(text);
}

std::optional<std::string> Utils::addSWFURL(const std::optional<std::string>& path) {
  if (!path || path->empty()) return std::nullopt;
  if (path->find("http") != std::string::npos) return *path;
  return getSWFFolder() + *path;
}

std::string Utils::getSWFFolder() { return swfFolder(); }

void Utils::setSWFFolder(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  swfFolder() = std::move(folder);
}

}  // namespace plox
