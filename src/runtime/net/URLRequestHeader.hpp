#pragma once
// One extra header of a request. Names must be HTTP tokens and values single-line; a request
// with any other header is refused when it is sent.
#include <string>

namespace runtime {

struct URLRequestHeader {
  std::string name;
  std::string value;

  // True when the name is a non-empty HTTP token and the value has no CR, LF or NUL.
  bool valid() const;
};

}  // namespace runtime
