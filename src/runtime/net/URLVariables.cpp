/*
 * Turns URL-encoded text into an ordered list of name/value pairs and back. decode() splits the
 * text and runs unescape() on both halves of a part; encode() runs escape() on them and joins the
 * results. Lookups and edits scan pairs_ from the front and compare decoded names
 * case-sensitively.
 */
#include "runtime/net/URLVariables.hpp"

#include <algorithm>

namespace runtime {
namespace {
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
bool unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_' || c == '.' || c == '~';
}
}  // namespace

URLVariables::URLVariables(std::string_view text) { decode(text); }

std::string URLVariables::escape(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    // Unsigned, so that a byte above 0x7F gives table indexes from 0 to 15: 0xE9 splits into 14
    // and 9 and becomes "%E9".
    auto c = static_cast<unsigned char>(ch);
    if (unreserved(c)) {
      out.push_back(ch);
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
  return out;
}

std::optional<std::string> URLVariables::unescape(std::string_view text, bool plusIsBlank) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '%') {
      // Both digits must lie inside the text: for "%4", i + 2 equals the size 2, so the escape is
      // malformed.
      if (i + 2 >= text.size()) return std::nullopt;
      int hi = hexDigit(text[i + 1]);
      int lo = hexDigit(text[i + 2]);
      if (hi < 0 || lo < 0) return std::nullopt;
      // "%2B" gives 2 * 16 + 11 = 43, a literal "+" that the blank rule below does not touch.
      out.push_back(static_cast<char>(hi * 16 + lo));
      i += 2;
    } else if (c == '+' && plusIsBlank) {
      out.push_back(' ');
    } else {
      out.push_back(c);
    }
  }
  return out;
}

bool URLVariables::decode(std::string_view text) {
  // Pairs gather here first, so a bad escape in a later part leaves pairs_ as it was.
  std::vector<Pair> found;
  std::size_t start = 0;
  // After a trailing "&" start equals the size, which substr() accepts, giving an empty part that
  // is skipped. The last part moves start to size + 1 and ends the loop.
  while (start <= text.size()) {
    std::size_t end = text.find('&', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view part = text.substr(start, end - start);
    if (!part.empty()) {
      // Only the first "=" splits: "a=b=c" gives "a" and "b=c". Without one, the whole part is the
      // name and the value is empty.
      std::size_t eq = part.find('=');
      auto name = unescape(part.substr(0, eq));
      auto value = eq == std::string_view::npos ? std::optional<std::string>("")
                                                : unescape(part.substr(eq + 1));
      if (!name || !value) return false;
      found.emplace_back(std::move(*name), std::move(*value));
    }
    start = end + 1;
  }
  pairs_.insert(pairs_.end(), std::make_move_iterator(found.begin()),
                std::make_move_iterator(found.end()));
  return true;
}

std::string URLVariables::encode() const {
  std::string out;
  for (const auto& [name, value] : pairs_) {
    // The "=" is written even for an empty name and value, so out is empty only before the first
    // pair.
    if (!out.empty()) out.push_back('&');
    out += escape(name);
    out.push_back('=');
    out += escape(value);
  }
  return out;
}

std::optional<std::string> URLVariables::get(std::string_view name) const {
  for (const auto& p : pairs_) {
    if (p.first == name) return p.second;
  }
  return std::nullopt;
}

std::vector<std::string> URLVariables::getAll(std::string_view name) const {
  std::vector<std::string> out;
  for (const auto& p : pairs_) {
    if (p.first == name) out.push_back(p.second);
  }
  return out;
}

bool URLVariables::has(std::string_view name) const {
  return std::any_of(pairs_.begin(), pairs_.end(), [&](const Pair& p) { return p.first == name; });
}

void URLVariables::set(std::string_view name, std::string_view value) {
  auto first =
      std::find_if(pairs_.begin(), pairs_.end(), [&](const Pair& p) { return p.first == name; });
  if (first == pairs_.end()) {
    pairs_.emplace_back(std::string(name), std::string(value));
    return;
  }
  first->second = std::string(value);
  // Only duplicates after the first are erased, and the rest keep their order: a=1, b=2, a=3 with
  // a set to 9 leaves a=9, b=2.
  auto keep = first - pairs_.begin();
  pairs_.erase(std::remove_if(pairs_.begin() + keep + 1, pairs_.end(),
                              [&](const Pair& p) { return p.first == name; }),
               pairs_.end());
}

void URLVariables::append(std::string_view name, std::string_view value) {
  pairs_.emplace_back(std::string(name), std::string(value));
}

bool URLVariables::remove(std::string_view name) {
  return std::erase_if(pairs_, [&](const Pair& p) { return p.first == name; }) > 0;
}

}  // namespace runtime
