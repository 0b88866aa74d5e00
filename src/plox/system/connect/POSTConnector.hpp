#pragma once
// One HTTP request with URL-encoded variables or a raw body; the reply's text goes to the
// callback. It sends as soon as it is made and keeps itself alive until the reply has come, so a
// caller need not hold it. A failed request (transfer error, an HTTP error status) calls nothing
// and reports nothing beyond the loader's own trace line.
//
// Without a body, the variables are the request body. With a body, the variables go into the
// address's query ("?" is added even when there are none) and the body is sent as it is.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "runtime/net/URLLoader.hpp"
#include "runtime/net/URLRequest.hpp"
#include "runtime/net/URLVariables.hpp"

namespace plox {

class POSTConnector : public std::enable_shared_from_this<POSTConnector> {
 public:
  using Ptr = std::shared_ptr<POSTConnector>;
  using Reply = std::function<void(const std::string& text)>;

  // Makes the connector and sends the request.
  static Ptr create(const std::string& address,
                    const std::optional<runtime::URLVariables>& variables = std::nullopt,
                    Reply callBack = nullptr, const std::string& method = "POST",
                    const std::optional<std::string>& body = std::nullopt);

  // Requests under way.
  static std::size_t active();
  // Drops every request under way without a reply (tests).
  static void reset();

  std::string uri;
  runtime::URLRequest request;
  Reply callBack;
  runtime::URLVariables variables;

  POSTConnector(std::string address, runtime::URLVariables vars, Reply reply);

 private:
  void send(const std::string& method, const std::optional<std::string>& body);
  void onComplete();
  void finished();

  runtime::URLLoader loader_;
};

}  // namespace plox
