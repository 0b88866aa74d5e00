#include <gtest/gtest.h>

#include <string>

#include "runtime/core/Utf8.hpp"

using runtime::cutPoint;
using runtime::excerpt;
using runtime::quote;
using runtime::utf8Problem;

TEST(Utf8Test, ExcerptsArePrintableShortAndKeepUtf8) {
  struct Case {
    std::string text;
    std::size_t max;
    std::string want;
  } cases[] = {
      {"plain", 40, "plain"},
      {"", 40, ""},
      {"abcdef", 3, "abc..."},
      {std::string(1 << 20, 'x'), 5, "xxxxx..."},
      {"tab\there\n", 40, "tab\\x09here\\x0a"},
      {std::string("nul\0end", 7), 40, "nul\\x00end"},
      {"say \"hi\" \\o/", 40, "say \\\"hi\\\" \\\\o/"},
      {"Gr\xc3\xbc\xc3\x9f"
       "e",
       4, "Gr\xc3\xbc\xc3\x9f..."},             // cut counts characters
      {"\xff\xfe<\x00", 40, "\\xff\\xfe<"},     // the NUL is past the literal
      {"\xc3", 40, "\\xc3"},                    // cut-off sequence
      {"\xc0\xaf", 40, "\\xc0\\xaf"},           // overlong form
      {"\xed\xa0\x80", 40, "\\xed\\xa0\\x80"},  // surrogate
      {"\xc2\x85", 40, "\\xc2\\x85"},           // C1 control
      {"\x7f", 40, "\\x7f"},
  };
  // A failure prints the text's size, not the text, since one row is a mebibyte long and others
  // hold control bytes.
  for (const auto& c : cases) EXPECT_EQ(excerpt(c.text, c.max), c.want) << c.text.size();
  EXPECT_EQ(quote("a\"b"), "\"a\\\"b\"");
  // Without a length, quote keeps 40 characters, then adds three dots and two quote marks: 45 in
  // all.
  EXPECT_EQ(quote(std::string(100, 'q')).size(), 40u + 3 + 2);
}

TEST(Utf8Test, CutPointsFallBetweenCharacters) {
  const std::string euro = "\xe2\x82\xac";  // three bytes
  struct Case {
    std::string text;
    std::size_t max;
    std::size_t want;
  } cases[] = {
      {"abc", 10, 3},        // all of it
      {"abc", 2, 2},         // ASCII: exactly the bytes
      {"", 5, 0},            // nothing to keep
      {euro + "x", 3, 3},    // a cut just after a character stays
      {euro + "x", 2, 0},    // inside the first character: nothing is kept
      {"a" + euro, 3, 1},    // back to the character's first byte
      {"a" + euro, 4, 4},    // the whole text
      {"ab\xc3\xbc", 3, 2},  // two-byte character
      {"\x80\x80", 1, 0},    // stray continuation bytes: back to the start
  };
  for (const Case& c : cases) EXPECT_EQ(cutPoint(c.text, c.max), c.want) << c.text << " " << c.max;
}

TEST(Utf8Test, ProblemsNameTheEncodingOrTheByte) {
  using namespace std::string_literals;
  // Rows with NUL bytes inside need the s suffix; a plain literal would end at the first one.
  struct Case {
    std::string bytes;
    std::string want;
    std::size_t offset;
  } cases[] = {
      {"<a>gr\xc3\xbcn</a>", "", 0},
      {"\xef\xbb\xbf<a/>", "", 0},  // a UTF-8 mark is UTF-8
      {"\xff\xfe<\0a\0/\0>\0"s, "the encoding is UTF-16, not UTF-8", 0},
      {"\xfe\xff\0<\0a"s, "the encoding is UTF-16, not UTF-8", 0},
      {"<\0a\0/\0>\0"s, "the encoding is UTF-16 or UTF-32, not UTF-8", 0},
      {"\xff\xfe\0\0<\0\0\0"s, "the encoding is UTF-32, not UTF-8", 0},
      {"<a>\xe9t\xe9</a>", "the encoding is not UTF-8 (byte 3)", 3},
      {"<a>\0</a>"s, "NUL character at byte 3", 3},
  };
  for (const auto& c : cases) {
    // Starts at a value no row expects, so an offset that was never written shows up as 99.
    std::size_t at = 99;
    EXPECT_EQ(utf8Problem(c.bytes, &at), c.want) << excerpt(c.bytes);
    if (!c.want.empty()) {
      EXPECT_EQ(at, c.offset) << excerpt(c.bytes);
    }
  }
}
