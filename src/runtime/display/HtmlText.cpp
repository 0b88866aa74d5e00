/*
 * Turns a small HTML subset, or plain text, into one UTF-8 string with byte ranges for formats and
 * for paragraphs. The markup reader first repairs the encoding, then walks the text front to back:
 * characters and decoded entities gather in a buffer, and each tag it accepts sends that buffer to
 * the Builder under the format still in force before it changes anything. A stack remembers the
 * format found at each open tag, so a close can bring it back. The Builder holds the growing
 * result and cuts the paragraphs in its last step, which moves the result out.
 */
#include "runtime/display/HtmlText.hpp"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <unordered_set>
#include <utility>

namespace runtime {
namespace {
void appendUtf8(std::string& out, std::uint32_t cp) {
  // NUL, surrogates and values past the Unicode range become U+FFFD here, so callers may pass an
  // unchecked number and the output stays valid UTF-8.
  if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    // Three bytes carry 4, 6 and 6 bits: 0x2022 becomes E2 80 A2.
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Builds the plain text and its runs; paragraphs are cut at the end.
class Builder {
 public:
  explicit Builder(const TextFormat& base)
      : paraAlign_(base.align.value_or(TextFormatAlign::LEFT)) {
    // The entry at offset 0 means aligns_ is never empty, which paragraph() and finish() rely on.
    aligns_.emplace_back(0, paraAlign_);
  }

  void text(const std::string& s, const TextFormat& fmt) {
    std::size_t start = 0;
    while (start < s.size()) {
      std::size_t nl = s.find('\n', start);
      std::size_t end = nl == std::string::npos ? s.size() : nl;
      // Empty pieces between newlines put nothing and so do not trigger a waiting break. After a
      // closed paragraph the text "\nA" gives one line break, not two, as newline() uses up the
      // waiting one.
      if (end > start) {
        breakPending(fmt);
        put(s.substr(start, end - start), fmt);
      }
      if (nl == std::string::npos) break;
      newline(fmt);
      start = nl + 1;
    }
  }
  void newline(const TextFormat& fmt) {
    put("\n", fmt);
    // Recorded after the newline is in, so the offset is the first byte of the new line. Newlines
    // enter the text only through here, so each line start has its entry.
    aligns_.emplace_back(out_.plain.size(), paraAlign_);
    pendingBreak_ = false;
  }
  // A new paragraph with its own alignment (p): starts on a fresh line.
  void paragraph(TextFormatAlign align, const TextFormat& fmt) {
    if (!out_.plain.empty() && out_.plain.back() != '\n') newline(fmt);
    pendingBreak_ = false;
    paraAlign_ = align;
    // The last entry belongs to the line just started. It may still hold the previous alignment,
    // so it is overwritten rather than followed by a second one.
    aligns_.back().second = align;
  }
  // The break is only noted, and made when more text arrives, so a paragraph closed at the very
  // end leaves no empty line behind it.
  void endParagraph() { pendingBreak_ = !out_.plain.empty(); }
  // Affects lines started later; the entry of the current line keeps its alignment.
  void setParagraphAlign(TextFormatAlign a) { paraAlign_ = a; }
  TextFormatAlign paragraphAlign() const { return paraAlign_; }

  StyledText finish() {
    std::size_t start = 0;
    std::size_t ai = 0;
    const std::string& p = out_.plain;
    // Runs one past the last byte to close the final paragraph. "ab\nc" gives 0 to 2 and 3 to 4;
    // "a\n" gives 0 to 1 and an empty one at 2.
    for (std::size_t i = 0; i <= p.size(); ++i) {
      if (i == p.size() || p[i] == '\n') {
        while (ai + 1 < aligns_.size() && aligns_[ai + 1].first <= start) ++ai;
        out_.paragraphs.push_back({start, i, aligns_[ai].second});
        start = i + 1;
      }
    }
    if (p.empty()) out_.paragraphs.clear();
    return std::move(out_);
  }

 private:
  void breakPending(const TextFormat& fmt) {
    if (pendingBreak_) newline(fmt);
  }
  void put(const std::string& s, const TextFormat& fmt) {
    std::size_t at = out_.plain.size();
    out_.plain += s;
    // Runs follow one another without gaps, newlines included. A piece in the same format as the
    // last run lengthens that run instead of adding one.
    if (!out_.runs.empty() && out_.runs.back().end == at && out_.runs.back().format == fmt) {
      out_.runs.back().end = out_.plain.size();
    } else {
      out_.runs.push_back({at, out_.plain.size(), fmt});
    }
  }

  StyledText out_;
  TextFormatAlign paraAlign_;
  bool pendingBreak_ = false;
  std::vector<std::pair<std::size_t, TextFormatAlign>> aligns_;
};

std::optional<std::uint32_t> parseColor(const std::string& v) {
  std::string s = v;
  if (!s.empty() && s[0] == '#')
    s = s.substr(1);
  else if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X'))
    s = s.substr(2);
  // At most 8 hex digits fit in 32 bits. The mask below then drops the top two, so "80FF0000"
  // gives 0xFF0000.
  if (s.empty() || s.size() > 8) return std::nullopt;
  for (char c : s) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
  }
  return static_cast<std::uint32_t>(std::strtoul(s.c_str(), nullptr, 16)) & 0xFFFFFF;
}

// Longer font names and link targets are no names, and longer link addresses are not followed.
constexpr std::size_t kLongestName = 256;
constexpr std::size_t kLongestAddress = 4096;

struct Tag {
  std::string name;  // lower case
  bool closing = false;
  bool selfClosing = false;
  std::vector<std::pair<std::string, std::string>> attrs;  // names lower case, values decoded
  // The first of duplicate attributes wins. A missing one reads as an empty string, so use has()
  // where the two must differ.
  std::string attr(const char* n) const {
    for (const auto& [k, v] : attrs) {
      if (k == n) return v;
    }
    return {};
  }
  bool has(const char* n) const {
    for (const auto& kv : attrs) {
      if (kv.first == n) return true;
    }
    return false;
  }
};

// Decodes one entity at html[i] == '&'; on success appends and moves i past it.
bool decodeEntity(const std::string& html, std::size_t& i, std::string& out) {
  // Entities are short: the ';' is looked for only that far, so a run of '&' stays linear.
  constexpr std::size_t kLongest = 10;
  // The window is 11 bytes with the '&', so the name between '&' and ';' has at most 9, enough for
  // "#x10FFFF".
  std::size_t semi = std::string_view(html).substr(i, kLongest + 1).find(';');
  if (semi == std::string::npos) return false;
  semi += i;
  std::string name = html.substr(i + 1, semi - i - 1);
  if (name.empty()) return false;
  std::uint32_t cp = 0;
  if (name[0] == '#') {
    bool hex = name.size() > 1 && (name[1] == 'x' || name[1] == 'X');
    std::string digits = name.substr(hex ? 2 : 1);
    if (digits.empty()) return false;
    // Checked one by one because strtoul would also take signs, leading spaces and trailing junk.
    // "#8226" passes and gives 0x2022.
    for (char c : digits) {
      if (hex ? !std::isxdigit(static_cast<unsigned char>(c))
              : !std::isdigit(static_cast<unsigned char>(c))) {
        return false;
      }
    }
    unsigned long v = std::strtoul(digits.c_str(), nullptr, hex ? 16 : 10);
    cp = v > 0x10FFFF ? 0xFFFD : static_cast<std::uint32_t>(v);
  } else {
    std::string l = lower(name);
    if (l == "amp")
      cp = '&';
    else if (l == "lt")
      cp = '<';
    else if (l == "gt")
      cp = '>';
    else if (l == "quot")
      cp = '"';
    else if (l == "apos")
      cp = '\'';
    else if (l == "nbsp")
      cp = 0xA0;
    else
      return false;
  }
  appendUtf8(out, cp);
  // i moves only on success; after a failure the caller still stands on the '&' and keeps it as
  // text.
  i = semi + 1;
  return true;
}

// Used for attribute values. Decoded output is not read again, so "&amp;lt;" yields "&lt;" and not
// '<'.
std::string decodeText(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size();) {
    if (s[i] == '&' && decodeEntity(s, i, out)) continue;
    out.push_back(s[i++]);
  }
  return out;
}

// Where a scan of a tag's attributes may stand: at such a position the outcome (a '>' found, or
// the text ending first) depends on the position alone. A scan that found no end marks the
// positions it stood at, and a later '<' whose scan reaches a marked one gives up at once, so a
// text of many '<' that never close is read in linear time, not once per '<'.
class TagScan {
 public:
  explicit TagScan(const std::string& html) : html_(html) {}
  bool failsFrom(std::size_t p) const { return p < failed_.size() && failed_[p]; }
  void visit(std::size_t p) { visited_.push_back(p); }
  void fail() {
    // Allocated at the first failure, so a text whose tags all close never needs it; until then
    // failsFrom() answers false by the size check.
    if (failed_.empty()) failed_.resize(html_.size() + 1, false);
    for (std::size_t p : visited_) failed_[p] = true;
    visited_.clear();
  }
  // Positions of a scan that found its end must be forgotten, or the next failure would mark them
  // as dead ends.
  void succeed() { visited_.clear(); }

 private:
  const std::string& html_;
  std::vector<bool> failed_;
  std::vector<std::size_t> visited_;
};

// Reads a tag starting at html[i] == '<'. Returns false (and leaves i) when it is no tag. Without
// `tag` it only finds whether the tag ends, building nothing.
bool readTag(const std::string& html, std::size_t& i, Tag* tag, TagScan& scan) {
  std::size_t p = i + 1;
  bool closing = false;
  if (p < html.size() && html[p] == '/') {
    closing = true;
    ++p;
  }
  std::size_t nameStart = p;
  while (p < html.size() && (std::isalnum(static_cast<unsigned char>(html[p])) || html[p] == '_' ||
                             html[p] == '-' || html[p] == ':')) {
    ++p;
  }
  // A tag needs a name right after the '<' or the slash, so "a < b" stays text.
  if (p == nameStart) return false;
  if (tag) {
    tag->closing = closing;
    tag->name = lower(html.substr(nameStart, p - nameStart));
  }
  while (p < html.size()) {
    if (!tag) {
      // Stopping here leads to fail() below, which marks the positions this scan passed on its way
      // as well.
      if (scan.failsFrom(p)) break;
      scan.visit(p);
    }
    char c = html[p];
    if (c == '>') {
      i = p + 1;
      if (!tag) scan.succeed();
      return true;
    }
    if (c == '/') {
      // Any slash between attributes counts, not just one before the '>'. In an unquoted value it
      // is part of the value.
      if (tag) tag->selfClosing = true;
      ++p;
      continue;
    }
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++p;
      continue;
    }
    std::size_t an = p;
    while (p < html.size() && !std::isspace(static_cast<unsigned char>(html[p])) &&
           html[p] != '=' && html[p] != '>' && html[p] != '/') {
      ++p;
    }
    const std::size_t nameEnd = p;
    // An attribute without '=' keeps this empty range and gets an empty value.
    std::size_t valueStart = p, valueEnd = p;
    while (p < html.size() && std::isspace(static_cast<unsigned char>(html[p]))) ++p;
    if (p < html.size() && html[p] == '=') {
      ++p;
      while (p < html.size() && std::isspace(static_cast<unsigned char>(html[p]))) ++p;
      if (p < html.size() && (html[p] == '"' || html[p] == '\'')) {
        char q = html[p++];
        // A quoted value runs to the same kind of quote and may contain '>'. Without that quote
        // the whole thing is no tag.
        std::size_t end = html.find(q, p);
        if (end == std::string::npos) break;
        valueStart = p;
        valueEnd = end;
        p = end + 1;
      } else {
        valueStart = p;
        while (p < html.size() && !std::isspace(static_cast<unsigned char>(html[p])) &&
               html[p] != '>')
          ++p;
        valueEnd = p;
      }
    }
    // A stray '=' with no name before it is read past and dropped. Each round consumes at least
    // one byte, so the loop ends.
    if (tag && nameEnd > an)
      tag->attrs.emplace_back(lower(html.substr(an, nameEnd - an)),
                              decodeText(html.substr(valueStart, valueEnd - valueStart)));
  }
  if (!tag) scan.fail();
  return false;  // no closing '>': not a tag
}
}  // namespace

std::string HtmlText::sanitizeUtf8(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  // Includes the bounds check, so a sequence cut off by the end of the text counts as invalid.
  auto cont = [&](std::size_t k) {
    return k < s.size() && (static_cast<unsigned char>(s[k]) & 0xC0) == 0x80;
  };
  for (std::size_t i = 0; i < s.size();) {
    auto c = static_cast<unsigned char>(s[i]);
    std::uint32_t cp = 0;
    std::size_t n = 0;
    if (c < 0x80) {
      cp = c;
      n = 1;
    } else if (c >= 0xC2 && c <= 0xDF && cont(i + 1)) {
      cp = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(s[i + 1]) & 0x3Fu);
      n = 2;
    } else if (c >= 0xE0 && c <= 0xEF && cont(i + 1) && cont(i + 2)) {
      cp = ((c & 0x0Fu) << 12) | ((static_cast<unsigned char>(s[i + 1]) & 0x3Fu) << 6) |
           (static_cast<unsigned char>(s[i + 2]) & 0x3Fu);
      n = 3;
      // Overlong forms and surrogates are replaced as a unit: ED A0 80 decodes to 0xD800 and
      // becomes one U+FFFD.
      if (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    } else if (c >= 0xF0 && c <= 0xF4 && cont(i + 1) && cont(i + 2) && cont(i + 3)) {
      cp = ((c & 0x07u) << 18) | ((static_cast<unsigned char>(s[i + 1]) & 0x3Fu) << 12) |
           ((static_cast<unsigned char>(s[i + 2]) & 0x3Fu) << 6) |
           (static_cast<unsigned char>(s[i + 3]) & 0x3Fu);
      n = 4;
      if (cp < 0x10000 || cp > 0x10FFFF) cp = 0xFFFD;
    } else {
      cp = 0xFFFD;
      // Only the offending byte is consumed, so E2 41 gives U+FFFD and then a readable 'A'.
      n = 1;
    }
    appendUtf8(out, cp);
    i += n;
  }
  return out;
}

// Single quotes pass unchanged, so an escaped attribute value belongs in double quotes.
std::string HtmlText::escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out.push_back(c);
    }
  }
  return out;
}

StyledText HtmlText::fromPlain(const std::string& text, const TextFormat& base) {
  std::string t = sanitizeUtf8(text);
  std::string norm;
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (t[i] == '\r') {
      norm.push_back('\n');
      if (i + 1 < t.size() && t[i + 1] == '\n') ++i;
    } else {
      norm.push_back(t[i]);
    }
  }
  TextFormat fmt = base;
  // Alignment goes to the paragraphs through the Builder, which takes it from base; the runs carry
  // none.
  fmt.align.reset();
  Builder b(base);
  b.text(norm, fmt);
  return b.finish();
}

StyledText HtmlText::parse(const std::string& source, const TextFormat& base) {
  std::string html = sanitizeUtf8(source);
  Builder b(base);
  TextFormat cur = base;
  cur.align.reset();
  struct Open {
    std::string name;
    TextFormat before;
    TextFormatAlign alignBefore;
  };
  std::vector<Open> stack;
  // Counts duplicates, since the same tag may be nested in itself.
  std::unordered_multiset<std::string> open;  // the names on the stack
  TagScan scan(html);
  std::string pending;
  // Writes the gathered text in the current format, so it must run before cur changes. Decoded
  // entities are in the buffer too: "&#13;" becomes a line break, and a decoded '<' is never taken
  // for markup.
  auto flush = [&] {
    if (pending.empty()) return;
    std::string t;
    for (std::size_t k = 0; k < pending.size(); ++k) {
      if (pending[k] == '\r') {
        t.push_back('\n');
        if (k + 1 < pending.size() && pending[k + 1] == '\n') ++k;
      } else {
        t.push_back(pending[k]);
      }
    }
    b.text(t, cur);
    pending.clear();
  };

  for (std::size_t i = 0; i < html.size();) {
    char c = html[i];
    if (c == '&') {
      if (decodeEntity(html, i, pending)) continue;
      pending.push_back(c);
      ++i;
      continue;
    }
    if (c != '<') {
      pending.push_back(c);
      ++i;
      continue;
    }
    if (html.compare(i, 4, "<!--") == 0) {
      std::size_t end = html.find("-->", i + 4);
      // An unclosed comment swallows the rest of the text.
      i = end == std::string::npos ? html.size() : end + 3;
      continue;
    }
    Tag tag;
    std::size_t tagEnd = i;
    // The first pass only looks for the end, so a '<' that is no tag costs no strings; the second
    // fills the tag and moves i.
    if (!readTag(html, tagEnd, nullptr, scan)) {
      pending.push_back(c);
      ++i;
      continue;
    }
    readTag(html, i, &tag, scan);
    flush();
    const std::string& n = tag.name;
    if (tag.closing) {
      // A close of a tag that is not open passes without a look through the open ones.
      if (open.count(n) == 0) continue;
      // The nearest open tag of that name is closed along with everything opened inside it. With
      // b, then i open, closing b also ends i, and a later close of i is ignored.
      for (std::size_t k = stack.size(); k-- > 0;) {
        if (stack[k].name != n) continue;
        cur = stack[k].before;
        if (n == "p") {
          b.endParagraph();
          b.setParagraphAlign(stack[k].alignBefore);
        }
        if (n == "li") b.endParagraph();
        // Erases one entry per stacked tag; erasing by name would remove its outer namesakes too.
        for (std::size_t m = k; m < stack.size(); ++m) open.erase(open.find(stack[m].name));
        stack.resize(k);
        break;
      }
      continue;
    }
    if (n == "br" || n == "sbr") {
      b.newline(cur);
      continue;
    }
    bool known = n == "b" || n == "i" || n == "u" || n == "font" || n == "p" || n == "a" ||
                 n == "li" || n == "textformat" || n == "span";
    if (!known) continue;
    // Taken before any change below, as this is the state the closing tag restores.
    Open opened{n, cur, b.paragraphAlign()};
    if (n == "b") cur.bold = true;
    if (n == "i") cur.italic = true;
    if (n == "u") cur.underline = true;
    if (n == "font") {
      if (auto col = parseColor(tag.attr("color"))) cur.color = *col;
      std::string size = tag.attr("size");
      if (!size.empty()) {
        char* end = nullptr;
        double v = std::strtod(size.c_str(), &end);
        if (end != size.c_str() && v == v) {
          // A signed size is relative to the current one: "+2" on 12 gives 14, and nested tags add
          // up. The range check also turns away infinities.
          double s = (size[0] == '+' || size[0] == '-') ? cur.size.value_or(12) + v : v;
          if (s >= 1 && s <= 1000) cur.size = s;
        }
      }
      std::string face = tag.attr("face");
      if (!face.empty() && face.size() <= kLongestName) cur.font = face;
    }
    if (n == "a") {
      // Every run carries its own copy of the format, so these are bounded: a long address
      // over many short runs would otherwise cost its length for each of them.
      std::string href = tag.attr("href");
      std::string target = tag.attr("target");
      // Both fields are replaced even when the attributes are missing, so an inner link does not
      // inherit the outer address.
      cur.url = href.size() <= kLongestAddress ? href : "";
      cur.target = target.size() <= kLongestName ? target : "";
    }
    // Without the check a missing attribute would parse as 0 and overwrite the leading in force.
    if (n == "textformat" && tag.has("leading")) {
      double v = std::strtod(tag.attr("leading").c_str(), nullptr);
      if (v == v && v > -1000 && v < 1000) cur.leading = v;
    }
    if (n == "p") {
      auto align = textFormatAlignFromName(tag.attr("align"));
      // Without a usable name the paragraph takes the base alignment, not that of an enclosing
      // paragraph.
      b.paragraph(align.value_or(base.align.value_or(TextFormatAlign::LEFT)), cur);
    }
    if (n == "li") {
      // Starts a fresh line, keeping the current alignment, before the bullet is written.
      b.paragraph(b.paragraphAlign(), cur);
      b.text("\u2022 ", cur);
    }
    if (tag.selfClosing) {
      if (n == "p") b.endParagraph();
      cur = opened.before;
      continue;
    }
    // The set and the stack change together; the quick test for closing tags depends on their
    // agreement.
    open.insert(n);
    stack.push_back(std::move(opened));
  }
  // Text after the last tag is still in the buffer. Tags left open need no closing, as their
  // format is already in the runs.
  flush();
  return b.finish();
}

}  // namespace runtime
