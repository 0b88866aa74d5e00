/*
 * Decides whether a request's data travels as a body or in the query, and builds the address to
 * match.
 */
#include "runtime/net/URLRequest.hpp"

namespace runtime {

std::string URLRequest::encodedData() const {
  if (const auto* vars = std::get_if<URLVariables>(&data)) return vars->encode();
  if (const auto* body = std::get_if<std::string>(&data)) return *body;
  return {};
}

bool URLRequest::sendsBody() const {
  return method != URLRequestMethod::GET && method != URLRequestMethod::HEAD;
}

// Address "a?x=1#top" with data "b=2" gives "a?x=1&b=2#top"; a "?" or "&" already at the end of
// the query serves as the separator.
std::string URLRequest::effectiveUrl() const {
  if (sendsBody() || !hasData()) return url;
  std::string query = encodedData();
  if (query.empty()) return url;
  // The fragment, if any, stays last.
  std::string base = url;
  std::string fragment;
  if (auto hash = base.find('#'); hash != std::string::npos) {
    fragment = base.substr(hash);
    base.resize(hash);
  }
  if (base.find('?') == std::string::npos) {
    base += '?';
  } else if (base.back() != '?' && base.back() != '&') {
    base += '&';
  }
  return base + query + fragment;
}

}  // namespace runtime
