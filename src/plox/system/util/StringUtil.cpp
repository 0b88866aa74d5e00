/*
 * Turns text into other text: it converts between UTF-8 and UTF-16, tests names, formats numbers
 * and times, dumps values and puts anchors around web addresses. Searches that report positions
 * convert to UTF-16 first, because lower-casing there keeps the unit count and a position found in
 * the lowered copy also fits the original. formatURLs is the longest path: it collects existing
 * anchors and candidate words from the unchanged text, then replaces from the end backwards. The
 * one state kept between calls is a locale handle used for lower-casing.
 */
#include "plox/system/util/StringUtil.hpp"

#include <locale.h>

#include <algorithm>
#include <cmath>
#include <cwctype>
#include <set>
#include <unordered_set>

#include "plox/system/util/MathUtil.hpp"

namespace plox {

namespace {

using U16 = std::u16string;
using U16View = std::u16string_view;

// The two halves of a UTF-16 pair use separate ranges, so one unit is enough to tell which half it
// is.
bool isHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// The lead byte carries the sequence length and the top bits, and each further byte carries six
// bits. U+00F1 gives C3 B1: 0xF1 >> 6 is 3, and the low six bits are 0x31. Surrogates are not
// filtered here, so fromUtf16 replaces lone ones before calling.
void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

void appendUtf16(U16& out, char32_t cp) {
  if (cp < 0x10000) {
    out += static_cast<char16_t>(cp);
  } else {
    // The offset leaves 20 bits, ten for each half. U+1F600 becomes 0xF600, which gives D83D and
    // DE00.
    cp -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (cp >> 10));
    out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
  }
}

char32_t lowerCodePoint(char32_t cp) {
  // Created on the first call and kept for the life of the process. The handle is null when the
  // system lacks this locale, and the code below then falls back to plain ranges. The program's
  // global locale is not touched.
  static locale_t loc = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  // ASCII is settled without the locale, so it lowers the same way whether or not the handle
  // exists.
  if (cp < 0x80) return (cp >= 'A' && cp <= 'Z') ? cp + 32 : cp;
  if (loc) return static_cast<char32_t>(towlower_l(static_cast<wint_t>(cp), loc));
  // Without the UTF-8 locale: Latin-1 capitals at least.
  if ((cp >= 0xC0 && cp <= 0xDE && cp != 0xD7)) return cp + 32;
  return cp;
}

std::u16string_view view(const U16& s) { return U16View(s); }

// Position of `part` in `text` from `from`, or -1.
std::int64_t find16(U16View text, U16View part, std::size_t from) {
  auto i = text.find(part, from);
  return i == U16View::npos ? -1 : static_cast<std::int64_t>(i);
}

bool isLinkBoundary(char16_t c) {
  switch (c) {
    case u' ':
    case u',':
    case u'\u00F1':
    case u'!':
    case u'|':
    case u'#':
    case u'$':
    case u'%':
    case u'&':
    case u'(':
    case u')':
    case u'=':
    case u'\u00A1':
    case u'\u00A0':
      return true;
    default:
      return false;
  }
}

// Needs 0 <= start <= end <= text.size(), in UTF-16 units. The text member is UTF-8, so its byte
// size can be larger than lenght.
StringUtil::Match makeMatch(U16View text, std::int64_t start, std::int64_t end) {
  StringUtil::Match m;
  m.start = start;
  m.end = end;
  m.lenght = end - start;
  m.text = StringUtil::fromUtf16(
      text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)));
  return m;
}

// An address copied into a single-quoted attribute must not end it or open markup.
std::string escapeForAttribute(std::string_view address) {
  // Percent signs pass through unchanged, so escapes already present in the address are not
  // encoded twice.
  std::string out;
  for (char c : address) {
    switch (c) {
      case '\'':
        out += "%27";
        break;
      case '"':
        out += "%22";
        break;
      case '<':
        out += "%3C";
        break;
      case '>':
        out += "%3E";
        break;
      case '\t':
        out += "%09";
        break;
      case '\n':
        out += "%0A";
        break;
      case '\r':
        out += "%0D";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Works on bytes, so a UTF-8 character sent as several escapes comes together again in the output.
// "a%20b+c" gives "a b c".
std::string urlDecode(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%') {
      auto hex = [](char h) {
        if (h >= '0' && h <= '9') return h - '0';
        if (h >= 'a' && h <= 'f') return h - 'a' + 10;
        if (h >= 'A' && h <= 'F') return h - 'A' + 10;
        return -1;
      };
      // A digit beyond the end counts as invalid, so a cut-off escape such as "%4" at the end is
      // kept as written.
      int hi = i + 1 < s.size() ? hex(s[i + 1]) : -1;
      int lo = i + 2 < s.size() ? hex(s[i + 2]) : -1;
      if (hi >= 0 && lo >= 0) {
        out += static_cast<char>(hi * 16 + lo);
        // Skips the two digits; the loop's own increment skips the percent sign.
        i += 2;
      } else {
        out += c;
      }
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

// --- UTF helpers ---

std::u16string StringUtil::toUtf16(std::string_view text) {
  U16 out;
  // The byte count is an upper bound for the units: one to three bytes give one unit, and four
  // bytes give two.
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    auto b0 = static_cast<unsigned char>(text[i]);
    // These defaults stand unless a branch below accepts a whole sequence. A rejected lead byte
    // therefore yields one U+FFFD and moves on by a single byte, so the loop always advances and
    // the bytes after it are examined afresh.
    char32_t cp = 0xFFFD;
    std::size_t n = 1;
    // Checks the bounds before reading, and the branches call it before at(), which does no check
    // of its own.
    auto cont = [&](std::size_t k) {
      return i + k < text.size() && (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
    };
    auto at = [&](std::size_t k) {
      return static_cast<char32_t>(static_cast<unsigned char>(text[i + k]) & 0x3F);
    };
    if (b0 < 0x80) {
      cp = b0;
    } else if (b0 >= 0xC2 && b0 <= 0xDF && cont(1)) {
      cp = (static_cast<char32_t>(b0 & 0x1F) << 6) | at(1);
      n = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF && cont(1) && cont(2)) {
      char32_t c = (static_cast<char32_t>(b0 & 0x0F) << 12) | (at(1) << 6) | at(2);
      // Rejects values that fit a shorter form as well as encoded surrogates, so the result holds
      // no lone half.
      if (c >= 0x800 && (c < 0xD800 || c > 0xDFFF)) {
        cp = c;
        n = 3;
      }
    } else if (b0 >= 0xF0 && b0 <= 0xF4 && cont(1) && cont(2) && cont(3)) {
      char32_t c = (static_cast<char32_t>(b0 & 0x07) << 18) | (at(1) << 12) | (at(2) << 6) | at(3);
      // Below 0x10000 the four-byte form is overlong, and above 0x10FFFF there is no code point.
      if (c >= 0x10000 && c <= 0x10FFFF) {
        cp = c;
        n = 4;
      }
    }
    appendUtf16(out, cp);
    i += n;
  }
  return out;
}

// Reverses toUtf16 for valid text. A half without its partner becomes U+FFFD, which keeps the
// output valid UTF-8.
std::string StringUtil::fromUtf16(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    if (isHighSurrogate(c) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) {
      // Undoes the split in appendUtf16: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
      char32_t cp = 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      appendUtf8(out, cp);
      ++i;
    } else if (isHighSurrogate(c) || isLowSurrogate(c)) {
      appendUtf8(out, 0xFFFD);
    } else {
      appendUtf8(out, c);
    }
  }
  return out;
}

// The result has exactly as many units as the input. indexesOf relies on this when its positions
// are applied to text that was not lowered.
std::u16string StringUtil::toLowerCase16(std::u16string_view text) {
  U16 out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    if (isHighSurrogate(c) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) {
      char32_t cp = 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      char32_t lower = lowerCodePoint(cp);
      appendUtf16(out, lower >= 0x10000 ? lower : cp);  // keep one unit for one unit
      ++i;
    } else if (isHighSurrogate(c) || isLowSurrogate(c)) {
      out += c;
    } else {
      char32_t lower = lowerCodePoint(c);
      // A mapping that would need two units or land in the surrogate range is dropped in favour of
      // the original unit, to keep the length.
      out += (lower < 0x10000 && !(lower >= 0xD800 && lower <= 0xDFFF))
                 ? static_cast<char16_t>(lower)
                 : c;
    }
  }
  return out;
}

std::string StringUtil::toLowerCase(std::string_view text) {
  // The byte length may change, since a lower-case letter can need a different number of bytes and
  // invalid bytes become U+FFFD. Byte offsets in the result must not be used on the input.
  return fromUtf16(toLowerCase16(toUtf16(text)));
}

int StringUtil::compareCodeUnits(std::string_view a, std::string_view b) {
  // Byte order would differ: characters above U+FFFF start with a D800 to DBFF unit here and so
  // sort before U+E000 to U+FFFF.
  U16 ua = toUtf16(a), ub = toUtf16(b);
  return ua < ub ? -1 : (ub < ua ? 1 : 0);
}

// Converts the whole text on every call, so its cost grows with the text.
std::size_t StringUtil::length(std::string_view text) { return toUtf16(text).size(); }

// --- name tests ---

std::string StringUtil::getPrefix(std::string_view text, std::string_view separator) {
  // Cuts at the first separator, matching case: "a_b_c" gives "a". Without a separator the whole
  // text is returned.
  auto i = text.find(separator);
  return std::string(i == std::string_view::npos ? text : text.substr(0, i));
}

bool StringUtil::containsKeys(std::string_view name, std::optional<std::string_view> keys) {
  if (!keys || keys->empty()) return false;
  // Only the name is lowered, so a key written with an ASCII capital cannot match here.
  return keysMatch(toLowerCase(name), keys);
}

bool StringUtil::keysMatch(std::string_view lower, std::optional<std::string_view> keys) {
  if (!keys || keys->empty()) return false;
  // Keys are matched exactly as written.
  std::string_view rest = *keys;
  // Takes one key per round and stops at the first hit. With "close,exit" the name "btn_close"
  // matches in round one. Blanks around a comma belong to the key.
  while (true) {
    auto comma = rest.find(',');
    std::string_view key = rest.substr(0, comma);
    if (lower.find(key) != std::string::npos) return true;
    if (comma == std::string_view::npos) return false;
    rest.remove_prefix(comma + 1);
  }
}

bool StringUtil::contains(std::string_view text, std::string_view part) {
  return toLowerCase(text).find(toLowerCase(part)) != std::string::npos;
}

std::string StringUtil::getFileExtension(std::string_view path) {
  // The last dot decides, so "a.tar.GZ" gives "gz". A path without a dot comes back whole in lower
  // case, and one ending in a dot gives an empty text.
  auto dot = path.rfind('.');
  return toLowerCase(dot == std::string_view::npos ? path : path.substr(dot + 1));
}

// --- formats ---

std::string StringUtil::formatText(double number, std::string_view format) {
  // An empty format is no format: the number as it is.
  if (format.empty()) return MathUtil::toText(number);
  // Cut to hundredths in 64-bit arithmetic (a 32-bit count would wrap above ~21.4 million).
  double cut = std::isnan(number) ? 0 : std::trunc(number * 100) / 100;
  if (format == "time") return seconds2Minutes(cut);
  if (format == "money") return "$" + commas(cut);
  return commas(cut);
}

std::string StringUtil::commas(double number, int groupSize) {
  double rounded = MathUtil::round(number * 100) / 100;
  // The sign is taken off first so that the minus is not counted as a digit in the grouping. It is
  // read after rounding, so a tiny negative that rounds to zero shows no minus.
  std::string sign = rounded < 0 ? "-" : "";
  std::string text = MathUtil::toText(std::fabs(rounded));
  auto dot = text.find('.');
  std::string whole = text.substr(0, dot);
  std::string fraction = dot == std::string::npos ? "" : text.substr(dot + 1);
  std::string grouped;
  int counter = 0;
  // Walks from the last digit to the first, inserting at the front, so groups are counted from the
  // decimal point: 1234567 gives "1,234,567".
  for (std::size_t i = whole.size(); i-- > 0;) {
    grouped.insert(grouped.begin(), whole[i]);
    ++counter;
    // The test on i stops a comma from appearing before the first digit, as in 123456, which gives
    // "123,456". A group size of 0 or less never equals the counter and leaves the digits
    // ungrouped.
    if (counter == groupSize && i != 0) {
      grouped.insert(grouped.begin(), ',');
      counter = 0;
    }
  }
  return sign + grouped + (dot == std::string::npos ? "" : "." + fraction);
}

std::string StringUtil::fillZero(const runtime::Value& value, int width) {
  std::string text = value.toString();
  std::size_t len = length(text);
  // The text is padded to width + 1 characters, so the default width of 1 turns 7 into "07".
  // Longer text is not cut, a negative width adds nothing, and a minus sign counts as a character.
  if (width >= 0 && len < static_cast<std::size_t>(width) + 1)
    text.insert(0, static_cast<std::size_t>(width) + 1 - len, '0');
  return text;
}

std::string StringUtil::seconds2Minutes(double seconds, bool forceMinutes) {
  std::int32_t s = MathUtil::toInt32(seconds);
  std::int32_t m = 0, h = 0;
  // A negative count skips the split and is written as plain seconds.
  if (s >= 0) {
    m = s / 60;
    s %= 60;
    h = m / 60;
    m %= 60;
  }
  std::string out;
  if (h != 0) out += fillZero(h) + ":";
  // Minutes get two digits after an hour or when forced, and are written unpadded otherwise: 3725
  // gives "01:02:05", 125 gives "2:05", 45 gives "45", and 45 with forced minutes gives "00:45".
  if (h != 0 || forceMinutes) {
    out += fillZero(m) + ":";
  } else if (m != 0) {
    out += std::to_string(m) + ":";
  }
  return out + fillZero(s);
}

namespace {

// The walk keeps runtime::WalkBudget's bounds and stops past Value::TEXT_LIMIT bytes: nodes may
// be shared many times over. What is left out is written as "...".
struct Dump {
  std::string out;
  // Holds just the nodes between the root and the current one, not all nodes seen, so it detects
  // cycles without hiding a node that appears twice side by side.
  std::unordered_set<const runtime::Node*> path;
  runtime::WalkBudget budget;
  // Once set, it stays set for the whole dump: the open levels add no more entries and only write
  // their closing brackets.
  bool cut = false;

  void value(const runtime::Value& value, int depth) {
    using runtime::Value;
    // Raised before the indent is built, so each nested level, which receives this depth, sits one
    // tab deeper.
    ++depth;
    switch (value.type()) {
      case Value::Type::STRING:
        out += "\"" + value.asString() + "\"";
        return;
      case Value::Type::NUMBER:
      case Value::Type::BOOL:
        out += value.toString();
        return;
      case Value::Type::FUNCTION:
        out += "(function) " + value.toString();
        return;
      default:
        break;
    }
    std::string indent = "\n" + std::string(static_cast<std::size_t>(depth), '\t');
    const runtime::NodePtr& node = value.asNode();
    bool list = node && node->isList();
    out += list ? "[" : "{";
    if (node) {
      // A node met again on its own path is not walked a second time; the path's length is the
      // nesting.
      if (path.size() >= static_cast<std::size_t>(runtime::WalkBudget::DEPTH) ||
          !path.insert(node.get()).second) {
        // Leaves without erasing: either nothing was inserted, or the entry belongs to an outer
        // call that still needs it.
        out += indent + "..." + indent + (list ? "]" : "}");
        return;
      }
      // Enumeration order: the list entries, then the members.
      auto entry = [&](const std::string& key, const Value& member) {
        if (cut) return;
        // Checked before an entry is written, so the output can pass the limit by what a single
        // entry adds.
        if (!budget.step() || out.size() > Value::TEXT_LIMIT) {
          out += indent + "...";
          cut = true;
          return;
        }
        out += indent + key + " : ";
        // The parameter named value hides the method, hence the explicit this.
        this->value(member, depth);
      };
      const auto& entries = node->list();
      for (std::size_t i = 0; i < entries.size() && !cut; ++i) entry(std::to_string(i), entries[i]);
      for (const auto& [name, member] : node->members()) entry(name, member);
      // Removed on the way out so that a sibling sharing this node is written in full again.
      path.erase(node.get());
    }
    out += indent + (list ? "]" : "}");
  }
};

}  // namespace

std::string StringUtil::toString(const runtime::Value& value, int depth) {
  Dump dump;
  dump.value(value, depth);
  // A member of a local object is not moved implicitly on return, so without the move the text
  // would be copied.
  return std::move(dump.out);
}

// --- link markup ---

std::vector<std::int64_t> StringUtil::indexesOf(std::string_view text, std::string_view part) {
  std::vector<std::int64_t> out;
  U16 t = toLowerCase16(toUtf16(text));
  U16 p = toLowerCase16(toUtf16(part));
  // An empty part would be found at the same position again and again, and the loop below would
  // not end.
  if (p.empty()) return out;
  std::size_t from = 0;
  for (std::int64_t i; (i = find16(view(t), view(p), from)) >= 0;) {
    out.push_back(i);
    // Continues after the hit, so hits do not overlap: "aa" in "aaaa" is found at 0 and 2.
    from = static_cast<std::size_t>(i) + p.size();
  }
  return out;
}

std::vector<std::int64_t> StringUtil::indexesOfChars(std::string_view text,
                                                     const std::vector<std::string>& parts) {
  std::vector<std::int64_t> out;
  // Different parts can hit the same position, which is then reported once. The result follows the
  // order of the parts and is not sorted by position.
  std::set<std::int64_t> seen;
  for (const auto& part : parts)
    for (std::int64_t i : indexesOf(text, part))
      if (seen.insert(i).second) out.push_back(i);
  return out;
}

StringUtil::Match StringUtil::getEndFromIndex(std::string_view text, std::int64_t position) {
  U16 t = toUtf16(text);
  auto n = static_cast<std::int64_t>(t.size());
  // A position outside the text is clamped to it, which keeps the unit accesses below in range.
  std::int64_t p = std::max<std::int64_t>(0, std::min(position, n));
  std::int64_t start = p;
  while (start > 0 && !isLinkBoundary(t[static_cast<std::size_t>(start - 1)])) --start;
  std::int64_t end = n;
  // The search begins after the given position, so the unit at the position itself is not tested
  // as a boundary.
  for (std::int64_t i = p + 1; i < n; ++i) {
    if (isLinkBoundary(t[static_cast<std::size_t>(i)])) {
      end = i;
      break;
    }
  }
  if (end < p) end = p;
  return makeMatch(view(t), start, end);
}

std::vector<StringUtil::Match> StringUtil::getIndexAndEnds(std::string_view text,
                                                           const std::vector<std::string>& parts) {
  std::vector<Match> out;
  std::set<std::int64_t> starts;
  std::vector<Match> all;
  for (std::int64_t i : indexesOfChars(text, parts)) all.push_back(getEndFromIndex(text, i));
  // One per start (the last wins), from the highest start to the lowest.
  for (auto it = all.rbegin(); it != all.rend(); ++it)
    if (starts.insert(it->start).second) out.push_back(*it);
  // formatURLs depends on this descending order when it replaces ranges in place.
  std::sort(out.begin(), out.end(),
            [](const Match& a, const Match& b) { return a.start > b.start; });
  return out;
}

std::vector<StringUtil::Match> StringUtil::getIndexesFromTo(std::string_view text,
                                                            std::string_view opening,
                                                            std::string_view closing) {
  std::vector<Match> out;
  U16 t = toUtf16(text);
  auto closeLen = static_cast<std::int64_t>(length(closing));
  std::vector<std::int64_t> opens = indexesOf(text, opening);
  std::vector<std::int64_t> closes = indexesOf(text, closing);
  // A closing mark serves one opening only, so two anchors in a row get separate ranges.
  std::vector<bool> taken(closes.size(), false);
  for (std::int64_t open : opens) {
    for (std::size_t j = 0; j < closes.size(); ++j) {
      if (!taken[j] && closes[j] >= open) {
        taken[j] = true;
        // The range includes the closing mark itself: "<a href='x'>y</a>" gives 0 to 17. An
        // opening without a free closing mark after it yields no range.
        out.push_back(makeMatch(view(t), open, closes[j] + closeLen));
        break;
      }
    }
  }
  return out;
}

std::string StringUtil::formatURLs(std::string_view text) {
  // Both lists are computed from the unchanged text, so their positions can be compared with each
  // other.
  std::vector<Match> links = getIndexesFromTo(text, "<a href=", "</a>");
  std::vector<Match> candidates = getIndexAndEnds(text, {".com", ".net", "http", "www"});
  U16 out = toUtf16(text);
  for (const Match& c : candidates) {
    const std::string& word = c.text;
    auto lastDot = word.rfind('.');
    // Drops words that hold a part but do not look like an address: shorter than five units,
    // without a dot, or with fewer than two units after the last dot. A bare "http" or "www" fails
    // here.
    if (c.lenght < 5 || lastDot == std::string::npos || length(word.substr(lastDot + 1)) < 2)
      continue;
    // A candidate wholly inside an existing anchor is left alone; wrapping it would nest one
    // anchor in another.
    bool inLink = false;
    for (const Match& l : links)
      if (c.start >= l.start && c.end <= l.end) inLink = true;
    if (inLink) continue;
    std::string address;
    if (word.find("http://") != std::string::npos) {
      address = word;
    } else if (word.find("www.") != std::string::npos) {
      address = "http://" + word;
    } else {
      address = "http://www." + word;
    }
    // The address is escaped because it sits between single quotes, while the visible word stays
    // as typed.
    std::string markup =
        "<a href='" + escapeForAttribute(address) + "' target='_blank' >" + word + "</a>";
    // Candidates come from the highest start down, so text that grows here lies behind the ones
    // still to do, and their positions remain valid.
    out.replace(static_cast<std::size_t>(c.start), static_cast<std::size_t>(c.lenght),
                toUtf16(markup));
  }
  return fromUtf16(out);
}

// --- further operations ---

std::string StringUtil::split(std::string_view text, std::string_view separator) {
  // Returns one piece, not a list: the text before the first separator, found without regard to
  // case and returned in lower case. Without a separator it is the whole text in lower case.
  std::string lower = toLowerCase(text);
  auto i = lower.find(toLowerCase(separator));
  return i == std::string::npos ? lower : lower.substr(0, i);
}

std::string StringUtil::displaySign(std::int32_t number, std::string_view unit) {
  // Zero gets no plus, and negative numbers bring their own minus: 5 with the unit "pts" gives "+5
  // pts".
  std::string out = (number > 0 ? "+" : "") + std::to_string(number);
  if (!unit.empty()) out += " " + std::string(unit);
  return out;
}

std::string StringUtil::trim(std::string_view text) { return lTrim(rTrim(text)); }

std::string StringUtil::lTrim(std::string_view text) {
  // Only the space character is removed; tabs and line breaks stay.
  auto i = text.find_first_not_of(' ');
  return i == std::string_view::npos ? "" : std::string(text.substr(i));
}

std::string StringUtil::rTrim(std::string_view text) {
  auto i = text.find_last_not_of(' ');
  return i == std::string_view::npos ? "" : std::string(text.substr(0, i + 1));
}

std::string StringUtil::string(std::string_view text, int count) {
  std::string out;
  // A count of 0 or less gives an empty text.
  for (int i = 0; i < count; ++i) out += text;
  return out;
}

std::string StringUtil::lFill(std::string_view text, std::string_view fill, std::size_t len) {
  std::string out(text);
  // An empty fill would never lengthen the text, and the loop below would not end.
  if (fill.empty()) return out;
  while (length(out) < len) out.insert(0, fill);
  // The fill is added whole, so the result can be longer than asked: "7" filled with "ab" to 4
  // gives "abab7".
  return out;
}

std::string StringUtil::rFill(std::string_view text, std::string_view fill, std::size_t len) {
  std::string out(text);
  if (fill.empty()) return out;
  while (length(out) < len) out += fill;
  return out;
}

bool StringUtil::validateEmail(std::string_view text) {
  auto isAlnum = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  };
  auto isLetter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  auto at = text.find('@');
  // At least one character must stand before the "@". A second "@" fails later, because the domain
  // checks do not accept it.
  if (at == std::string_view::npos || at == 0) return false;
  for (char c : text.substr(0, at))
    if (!isAlnum(c) && std::string_view("._%+-").find(c) == std::string_view::npos) return false;
  std::string_view domain = text.substr(at + 1);
  auto lastDot = domain.rfind('.');
  if (lastDot == std::string_view::npos || lastDot == 0) return false;
  std::string_view tld = domain.substr(lastDot + 1);
  // The last group must have two to four ASCII letters, so longer endings are refused.
  if (tld.size() < 2 || tld.size() > 4) return false;
  for (char c : tld)
    if (!isLetter(c)) return false;
  // Every group before the last one: one or more letters, digits or "-", each ending in ".".
  std::string_view groups = domain.substr(0, lastDot + 1);
  std::size_t run = 0;
  for (char c : groups) {
    if (c == '.') {
      if (run == 0) return false;
      run = 0;
    } else if (isAlnum(c) || c == '-') {
      ++run;
    } else {
      return false;
    }
  }
  return true;
}

bool StringUtil::beginsWith(std::string_view text, std::string_view part) {
  return text.starts_with(part);
}

bool StringUtil::endsWith(std::string_view text, std::string_view part) {
  return text.ends_with(part);
}

std::string StringUtil::replaceStr(std::string_view text, std::string_view search,
                                   std::string_view replacement) {
  // An empty search text would match without advancing, so the text is returned as it is.
  if (search.empty()) return std::string(text);
  std::string out;
  std::size_t from = 0;
  for (std::size_t i; (i = text.find(search, from)) != std::string_view::npos;) {
    out += text.substr(from, i - from);
    out += replacement;
    // Continues behind the match in the source, so a replacement that contains the search text is
    // not replaced again.
    from = i + search.size();
  }
  out += text.substr(from);
  return out;
}

// The text is the last argument here, but the first in replaceStr. With an empty search, "abc" and
// "-" give "a-b-c".
std::string StringUtil::strReplace(std::string_view search, std::string_view replacement,
                                   std::string_view text) {
  if (!search.empty()) return replaceStr(text, search, replacement);
  // Cut at every character and joined again.
  U16 t = toUtf16(text);
  std::string out;
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (i) out += replacement;
    // Keeps a surrogate pair together, since splitting it would turn both halves into U+FFFD.
    std::size_t n = (isHighSurrogate(t[i]) && i + 1 < t.size() && isLowSurrogate(t[i + 1])) ? 2 : 1;
    out += fromUtf16(view(t).substr(i, n));
    i += n - 1;
  }
  return out;
}

std::string StringUtil::excludeChars(std::string_view text, std::string_view characters) {
  // The comparison is by UTF-16 unit, so a non-ASCII character such as "ñ" is removed whole
  // instead of byte by byte.
  U16 t = toUtf16(text), set = toUtf16(characters), out;
  for (char16_t c : t)
    if (set.find(c) == U16::npos) out += c;
  return fromUtf16(out);
}

std::vector<std::string> StringUtil::extractKeywords(std::string_view text, std::size_t minimum) {
  std::vector<std::string> out;
  std::string lower = toLowerCase(text), run;
  // Runs one step past the end, where the zero character closes a word that reaches the end of the
  // text.
  for (std::size_t i = 0; i <= lower.size(); ++i) {
    char c = i < lower.size() ? lower[i] : '\0';
    if (c >= 'a' && c <= 'z') {
      run += c;
    } else {
      // Words must be longer than the minimum, not equal to it: with 2, "is" is dropped and "the"
      // is kept. Repeated words stay in the list, and anything outside a to z ends a word.
      if (run.size() > minimum) out.push_back(run);
      run.clear();
    }
  }
  return out;
}

runtime::Value StringUtil::decode(std::string_view variables, std::string_view fields) {
  runtime::Value vars = runtime::Value::node();
  std::string_view rest = variables;
  while (!rest.empty()) {
    auto amp = rest.find('&');
    // Names and values are decoded after cutting at "&" and "=", so an encoded separator stays
    // part of its text.
    std::string_view pair = rest.substr(0, amp);
    auto eq = pair.find('=');
    std::string name = urlDecode(pair.substr(0, eq));
    std::string value = eq == std::string_view::npos ? "" : urlDecode(pair.substr(eq + 1));
    if (!name.empty()) vars.set(name, value);
    if (amp == std::string_view::npos) break;
    rest.remove_prefix(amp + 1);
  }
  std::vector<std::string> names;
  // Adds a name before testing for the end, so the list has at least one entry and names[0] below
  // exists even when no fields are given.
  for (std::string_view f = fields;;) {
    auto comma = f.find(',');
    names.emplace_back(f.substr(0, comma));
    if (comma == std::string_view::npos) break;
    f.remove_prefix(comma + 1);
  }
  runtime::Value out = runtime::Value::node();
  for (std::size_t i = 0;; ++i) {
    std::string suffix = std::to_string(i);
    // The first field decides how many records there are: "name0=A&name1=B&name3=D" with the field
    // "name" gives two, because index 2 is missing. An empty value ends the list in the same way.
    const runtime::Value& first = vars[names[0] + suffix];
    if (first.isUndefined() || first.asString().empty()) break;
    runtime::Value record = runtime::Value::node();
    for (const auto& n : names) record.set(n, vars[n + suffix]);
    out.push(record);
  }
  return out;
}

std::optional<std::string> StringUtil::validate(const std::optional<std::string>& text) {
  // Lets callers test one condition, since an empty text is reported as no text.
  if (!text || text->empty()) return std::nullopt;
  return text;
}

std::string StringUtil::toDollars(double number, std::string_view sign, std::int32_t divisor) {
  double whole = MathUtil::round(number / divisor);
  // The minus goes before the currency sign, so the amount is formatted without its own: -1500
  // gives "-$1,500".
  return std::string(number < 0 ? "-" : "") + std::string(sign) + commas(std::fabs(whole));
}

std::string StringUtil::getTimeString(std::int32_t milliseconds, std::string_view separator) {
  std::int64_t ms = milliseconds;
  // Seconds are not split into minutes, and the rest is cut to hundredths: 61230 gives "61.23".
  return fillZero(static_cast<double>(ms / 1000)) + std::string(separator) +
         fillZero(static_cast<double>((ms % 1000) / 10));
}

std::string StringUtil::getFormatTime(std::int32_t milliseconds, bool fraction) {
  std::int64_t ms = milliseconds;
  // Minutes are not carried into hours: 125430 gives "02:05.43", and a full hour gives "60:00.00".
  std::string out = fillZero(static_cast<double>(ms / 60000)) + ":" +
                    fillZero(static_cast<double>((ms / 1000) % 60));
  if (fraction) out += "." + fillZero(static_cast<double>((ms % 1000) / 10));
  return out;
}

}  // namespace plox
