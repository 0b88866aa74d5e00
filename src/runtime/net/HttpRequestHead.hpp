#pragma once
// The head of one HTTP/1.x request as a client sent it to a listener of ours: the request line
// and the header lines up to the blank line. Only what a small loopback listener needs is kept
// (method, path, decoded query); the header lines are checked for shape and skipped.
//
// The bytes come from outside the program, so the reader is strict and bounded: CRLF line ends,
// a method of capital letters, an origin-form target of visible ASCII without a fragment, the
// version HTTP/1.0 or HTTP/1.1, header lines "name: value" without control characters, the whole
// head within `maxBytes`, a query that decodes as URL variables.
#include <cstddef>
#include <string>
#include <string_view>

#include "runtime/net/URLVariables.hpp"

namespace runtime {

struct HttpRequestHead {
  enum class Status { Incomplete, Complete, Malformed };

  static constexpr std::size_t DEFAULT_MAX_BYTES = 8192;

  std::string method;
  // The target as sent, the part before "?" and the decoded part after it.
  std::string target;
  std::string path;
  URLVariables query;
  std::string version;
  // Bytes of the head, the blank line included.
  std::size_t length = 0;

  // Reads the head at the start of `bytes`. Incomplete: no blank line yet and fewer than
  // `maxBytes` bytes; Malformed: anything else that is not a head of the shape above (`out` is
  // then left in an unspecified state).
  [[nodiscard]] static Status parse(std::string_view bytes, HttpRequestHead& out,
                                    std::size_t maxBytes = DEFAULT_MAX_BYTES);
};

}  // namespace runtime
