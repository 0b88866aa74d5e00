#pragma once
// What to fetch: the address, the method, the data to send and extra headers.
// An address without a scheme names a file in the asset folder (see Network).
#include <string>
#include <variant>
#include <vector>

#include "runtime/net/URLRequestHeader.hpp"
#include "runtime/net/URLRequestMethod.hpp"
#include "runtime/net/URLVariables.hpp"

namespace runtime {

class URLRequest {
 public:
  // Nothing to send, URL-encoded variables, or a raw body (text or bytes).
  using Data = std::variant<std::monostate, URLVariables, std::string>;

  URLRequest() = default;
  explicit URLRequest(std::string address) : url(std::move(address)) {}

  std::string url;
  std::string method = URLRequestMethod::GET;
  // GET and HEAD append the data to the address's query; other methods send it as the body.
  Data data;
  std::string contentType = "application/x-www-form-urlencoded";
  std::vector<URLRequestHeader> requestHeaders;

  bool hasData() const { return !std::holds_alternative<std::monostate>(data); }
  // The data as it goes on the wire (variables encoded, a body as it is).
  std::string encodedData() const;
  // The address actually requested: for GET and HEAD with data, the data joined to the query.
  std::string effectiveUrl() const;
  // True when the method sends the data as a body.
  bool sendsBody() const;
};

}  // namespace runtime
