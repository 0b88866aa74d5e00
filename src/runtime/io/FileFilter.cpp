/*
 * Tells whether a file name fits a semicolon-separated pattern list: matches cuts off one pattern
 * at a time, trims it and stops at the first that fits.
 */
#include "runtime/io/FileFilter.hpp"

#include <cctype>

namespace runtime {
namespace {

bool endsWithNoCase(std::string_view s, std::string_view suffix) {
  if (s.size() < suffix.size()) return false;
  s.remove_prefix(s.size() - suffix.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(s[i])) !=
        std::tolower(static_cast<unsigned char>(suffix[i]))) {
      return false;
    }
  }
  return true;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

}  // namespace

bool FileFilter::matches(std::string_view fileName) const {
  std::string_view rest = extension;
  while (true) {
    std::size_t semi = rest.find(';');
    // When no ";" is left, semi is npos and substr takes the remainder, so the last pattern is
    // tested too.
    std::string_view pattern = trim(rest.substr(0, semi));
    if (pattern == "*" || pattern == "*.*") return true;
    // "*.jpg" is compared as the ending ".jpg"; an empty pattern or one without a leading star
    // fits nothing.
    if (pattern.size() > 1 && pattern[0] == '*' && endsWithNoCase(fileName, pattern.substr(1))) {
      return true;
    }
    if (semi == std::string_view::npos) return false;
    rest.remove_prefix(semi + 1);
  }
}

}  // namespace runtime
