#pragma once
// The HTTP methods a request may use; any other method is refused when the request is sent.

namespace runtime {

struct URLRequestMethod {
  static constexpr const char* GET = "GET";
  static constexpr const char* POST = "POST";
  static constexpr const char* HEAD = "HEAD";
  static constexpr const char* PUT = "PUT";
  static constexpr const char* DELETE = "DELETE";
};

}  // namespace runtime
