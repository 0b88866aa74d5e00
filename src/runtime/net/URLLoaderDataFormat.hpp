#pragma once
// How a URLLoader hands over what it received.

namespace runtime {

struct URLLoaderDataFormat {
  static constexpr const char* TEXT = "text";            // text()
  static constexpr const char* BINARY = "binary";        // bytes()
  static constexpr const char* VARIABLES = "variables";  // variables(), decoded from the text
};

}  // namespace runtime
