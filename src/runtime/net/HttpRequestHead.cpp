/*
 * Decides whether a byte buffer begins with a whole HTTP/1.x request head and, if so, takes it
 * apart. The blank line is looked for first; then the lines before it are walked, the first going
 * to requestLine, which fills the result, and the rest to headerLine, which checks them and keeps
 * nothing. No state survives between calls, so a caller with a growing buffer passes it from its
 * first byte again.
 */
#include "runtime/net/HttpRequestHead.hpp"

namespace runtime {
namespace {

constexpr std::size_t MAX_METHOD = 16;

bool visible(char c) { return c > ' ' && c < '\x7f'; }

bool tokenChar(char c) {
  if (c >= 'A' && c <= 'Z') return true;
  if (c >= 'a' && c <= 'z') return true;
  if (c >= '0' && c <= '9') return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

// A space is not a token character, so "Host : x" and a folded line that starts with a space are
// refused. The value may be empty or hold bytes above 0x7f.
bool headerLine(std::string_view line) {
  const std::size_t colon = line.find(':');
  if (colon == 0 || colon == std::string_view::npos) return false;
  for (std::size_t i = 0; i < colon; ++i) {
    if (!tokenChar(line[i])) return false;
  }
  for (std::size_t i = colon + 1; i < line.size(); ++i) {
    const auto c = static_cast<unsigned char>(line[i]);
    if ((c < ' ' && c != '\t') || c == 0x7f) return false;
  }
  return true;
}

bool requestLine(std::string_view line, HttpRequestHead& out) {
  const std::size_t first = line.find(' ');
  if (first == std::string_view::npos || first == 0 || first > MAX_METHOD) return false;
  const std::size_t second = line.find(' ', first + 1);
  if (second == std::string_view::npos || second == first + 1) return false;
  const std::string_view method = line.substr(0, first);
  const std::string_view target = line.substr(first + 1, second - first - 1);
  const std::string_view version = line.substr(second + 1);
  for (const char c : method) {
    if (c < 'A' || c > 'Z') return false;
  }
  if (target.front() != '/') return false;
  for (const char c : target) {
    if (!visible(c) || c == '#') return false;
  }
  if (version != "HTTP/1.1" && version != "HTTP/1.0") return false;
  const std::size_t question = target.find('?');
  out.method = std::string(method);
  out.target = std::string(target);
  // For "/cb?code=a" the question mark is at 3, so the path is "/cb" and the query text "code=a";
  // without one, the npos count makes the path the whole target.
  out.path = std::string(target.substr(0, question));
  out.query.clear();
  if (question != std::string_view::npos && !out.query.decode(target.substr(question + 1)))
    return false;
  out.version = std::string(version);
  return true;
}

}  // namespace

HttpRequestHead::Status HttpRequestHead::parse(std::string_view bytes, HttpRequestHead& out,
                                               std::size_t maxBytes) {
  const std::size_t end = bytes.find("\r\n\r\n");
  if (end == std::string_view::npos)
    return bytes.size() < maxBytes ? Status::Incomplete : Status::Malformed;
  const std::size_t length = end + 4;
  if (length > maxBytes) return Status::Malformed;
  const std::string_view head = bytes.substr(0, end);
  std::size_t start = 0;
  bool first = true;
  // With "<=", an empty head still gets one round, in which requestLine refuses the empty line.
  // The last line sets start to head.size() + 2, which ends the loop.
  while (start <= head.size()) {
    std::size_t stop = head.find("\r\n", start);
    if (stop == std::string_view::npos) stop = head.size();
    const std::string_view line = head.substr(start, stop - start);
    // A bare CR or LF inside a line would let two readers see different lines.
    if (line.find_first_of("\r\n") != std::string_view::npos) return Status::Malformed;
    if (first ? !requestLine(line, out) : !headerLine(line)) return Status::Malformed;
    first = false;
    start = stop + 2;
  }
  out.length = length;
  return Status::Complete;
}

}  // namespace runtime
