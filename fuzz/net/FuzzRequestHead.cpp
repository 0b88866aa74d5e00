// Reads arbitrary bytes as the head of a request to the loopback listener. A head that reads
// must have the shape the reader promises (method, origin-form path, version, a query that
// encodes and decodes to the same pairs), end where the blank line is, read the same from its own
// bytes alone, and be no more than incomplete when cut short.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/net/HttpRequestHead.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using runtime::HttpRequestHead;
  using Status = HttpRequestHead::Status;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::size_t max = size % 2 ? HttpRequestHead::DEFAULT_MAX_BYTES : 64;
  HttpRequestHead head;
  const Status status = HttpRequestHead::parse(bytes, head, max);
  if (status == Status::Incomplete) {
    if (size >= max || bytes.find("\r\n\r\n") != std::string_view::npos) __builtin_trap();
    return 0;
  }
  if (status != Status::Complete) return 0;
  if (head.length > size || head.length > max || head.length < 4) __builtin_trap();
  if (bytes.substr(head.length - 4, 4) != "\r\n\r\n") __builtin_trap();
  if (head.method.empty() || head.method.size() > 16) __builtin_trap();
  for (const char c : head.method) {
    if (c < 'A' || c > 'Z') __builtin_trap();
  }
  if (head.path.empty() || head.path.front() != '/' ||
      head.path.find_first_of("?# \r\n") != std::string::npos)
    __builtin_trap();
  if (head.target != head.path && head.target.rfind(head.path + "?", 0) != 0) __builtin_trap();
  if (head.version != "HTTP/1.1" && head.version != "HTTP/1.0") __builtin_trap();
  const runtime::URLVariables again(head.query.encode());
  if (again.pairs() != head.query.pairs()) __builtin_trap();
  // The head alone reads the same; cut short it is only incomplete.
  HttpRequestHead alone;
  if (HttpRequestHead::parse(bytes.substr(0, head.length), alone, max) != Status::Complete ||
      alone.target != head.target || alone.method != head.method || alone.length != head.length)
    __builtin_trap();
  HttpRequestHead cut;
  if (HttpRequestHead::parse(bytes.substr(0, head.length - 1), cut, max) != Status::Incomplete)
    __builtin_trap();
  return 0;
}
