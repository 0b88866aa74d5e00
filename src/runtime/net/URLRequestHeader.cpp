/*
 * Checks a header by scanning its name and then its value, stopping at the first refused
 * character.
 */
#include "runtime/net/URLRequestHeader.hpp"

#include <cstring>

namespace runtime {

bool URLRequestHeader::valid() const {
  if (name.empty()) return false;
  for (char c : name) {
    auto u = static_cast<unsigned char>(c);
    bool alnum = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9');
    if (!alnum && !std::strchr("!#$%&'*+-.^_`|~", c)) return false;
  }
  // An empty value passes; CR or LF would end the header line early.
  for (char c : value) {
    if (c == '\r' || c == '\n' || c == '\0') return false;
  }
  return true;
}

}  // namespace runtime
