#pragma once
// The HTML subset of text fields turned into plain text with format runs and paragraphs:
// b, i, u, font (color, size, face), p (align), br, a (href, target), li, textformat (leading);
// entities &amp; &lt; &gt; &quot; &apos; &nbsp; and numeric ones. Anything else is skipped, never
// an error: unknown tags vanish, unclosed tags end with the text, a stray "<" or "&" stays text.
// A font face or link target over 256 bytes and a link address over 4096 are taken as not given.
// Reading is linear in the text, whatever it holds.
#include <cstddef>
#include <string>
#include <vector>

#include "runtime/display/TextFormat.hpp"

namespace runtime {

struct TextRun {
  std::size_t start = 0, end = 0;  // byte range in the plain text
  TextFormat format;
};

struct TextParagraph {
  std::size_t start = 0, end = 0;  // byte range, without the newline that ends it
  TextFormatAlign align = TextFormatAlign::LEFT;
};

struct StyledText {
  std::string plain;  // valid UTF-8; "\n" separates paragraphs
  std::vector<TextRun> runs;
  std::vector<TextParagraph> paragraphs;
};

class HtmlText {
 public:
  // `base` must have every character member set; its align is the paragraphs' default.
  static StyledText parse(const std::string& html, const TextFormat& base);
  // Plain text in one format ("\r\n" and "\r" become "\n").
  static StyledText fromPlain(const std::string& text, const TextFormat& base);
  // Escapes & < > " for markup.
  static std::string escape(const std::string& text);
  // Replaces invalid UTF-8 sequences and NUL with U+FFFD.
  static std::string sanitizeUtf8(const std::string& text);
};

}  // namespace runtime
