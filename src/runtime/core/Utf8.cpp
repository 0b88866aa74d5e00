/*
 * Walks text one UTF-8 sequence at a time, either to quote it for messages or to name what keeps
 * it from being UTF-8 text. Both walks rest on one strict decoder, which reports a bad sequence as
 * length 0; the quoting walk then escapes one byte and goes on, while the checking walk stops
 * there and gives the offset.
 */
#include "runtime/core/Utf8.hpp"

#include <algorithm>
#include <cstdint>

namespace runtime {
namespace {

// Length of the well-formed UTF-8 sequence at the start of `s`, or 0 for a bad byte.
std::size_t sequenceLength(std::string_view s, std::uint32_t& cp) {
  auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  unsigned char c = b(0);
  std::size_t n = c < 0x80           ? 1
                  : (c >> 5) == 0x6  ? 2
                  : (c >> 4) == 0xE  ? 3
                  : (c >> 3) == 0x1E ? 4
                                     : 0;
  if (n == 0 || n > s.size()) return 0;
  // Masks off the lead byte's length bits: C3 A9 gives 0x03, then 0x03 << 6 | 0x29 = 0xE9.
  cp = n == 1 ? c : c & (0x7Fu >> n);
  for (std::size_t i = 1; i < n; ++i) {
    if ((b(i) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b(i) & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
  static constexpr std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
  // For example, C0 AF decodes to 0x2F, below the least value 0x80 for two bytes, and is refused.
  if (cp < least[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return n;
}

void appendHex(std::string& out, unsigned char c) {
  static constexpr char digits[] = "0123456789abcdef";
  out += "\\x";
  out += digits[c >> 4];
  out += digits[c & 0xF];
}

}  // namespace

std::size_t cutPoint(std::string_view text, std::size_t maxBytes) {
  std::size_t end = std::min(text.size(), maxBytes);
  // For the bytes 61 C3 A9 cut at 2, text[2] is a continuation byte, so end moves back to 1 and
  // the split character is left out whole.
  while (end > 0 && end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
    --end;
  return end;
}

std::string excerpt(std::string_view text, std::size_t maxChars) {
  std::string out;
  std::size_t chars = 0;
  std::size_t i = 0;
  while (i < text.size() && chars < maxChars) {
    std::uint32_t cp = 0;
    std::size_t n = sequenceLength(text.substr(i), cp);
    if (n == 0) {
      appendHex(out, static_cast<unsigned char>(text[i]));
      // One bad byte counts as one character, and decoding tries again at the very next byte.
      n = 1;
    } else if (cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp < 0xA0)) {
      for (std::size_t k = 0; k < n; ++k) appendHex(out, static_cast<unsigned char>(text[i + k]));
    } else if (cp == '"' || cp == '\\') {
      out += '\\';
      out += static_cast<char>(cp);
    } else {
      out.append(text.substr(i, n));
    }
    i += n;
    ++chars;
  }
  if (i < text.size()) out += "...";
  return out;
}

std::string_view wideEncodingOf(std::string_view bytes) {
  auto starts = [&](std::string_view mark) { return bytes.substr(0, mark.size()) == mark; };
  using namespace std::string_view_literals;
  // UTF-32 goes first, since FF FE 00 00 also starts with the UTF-16 mark FF FE. The sv suffix
  // keeps the NULs that would end a plain literal.
  if (starts("\x00\x00\xfe\xff"sv) || starts("\xff\xfe\x00\x00"sv)) return "UTF-32";
  if (starts("\xfe\xff"sv) || starts("\xff\xfe"sv)) return "UTF-16";
  // Without a mark, UTF-16 shows as a NUL beside every ASCII character.
  if (bytes.size() >= 2 && (bytes[0] == '\0') != (bytes[1] == '\0')) return "UTF-16 or UTF-32";
  return {};
}

std::string utf8Problem(std::string_view bytes, std::size_t* offset) {
  auto at = [&](std::size_t i) {
    if (offset) *offset = i;
  };
  at(0);
  if (auto wide = wideEncodingOf(bytes); !wide.empty())
    return "the encoding is " + std::string(wide) + ", not UTF-8";
  for (std::size_t i = 0; i < bytes.size();) {
    std::uint32_t cp = 0;
    std::size_t n = sequenceLength(bytes.substr(i), cp);
    if (n == 0) {
      at(i);
      return "the encoding is not UTF-8 (byte " + std::to_string(i) + ")";
    }
    // NUL is well-formed UTF-8 but is still refused as text.
    if (cp == 0) {
      at(i);
      return "NUL character at byte " + std::to_string(i);
    }
    i += n;
  }
  return {};
}

std::string quote(std::string_view text, std::size_t maxChars) {
  return "\"" + excerpt(text, maxChars) + "\"";
}

}  // namespace runtime
