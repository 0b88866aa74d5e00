#pragma once
// A remote-call connection to a gateway over HTTP(S) in AMF3 encoding: operations called by name
// with a list of arguments; the result goes to the result function, a status reply of the server
// to the status function. Transfer and security failures, and replies that are not an envelope
// answering the call, go to `onError` (a text without the address's query). Replies larger than
// MAX_REPLY_BYTES are refused. Reports arrive from the network step of the tick; close() drops
// every call under way without a report.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/core/Value.hpp"

namespace runtime {

class RemotingConnection : public std::enable_shared_from_this<RemotingConnection> {
 public:
  using Result = std::function<void(const Value& result)>;
  using Failure = std::function<void(const std::string& why)>;

  static constexpr std::size_t MAX_REPLY_BYTES = 1u << 20;

  explicit RemotingConnection(std::string gateway);
  ~RemotingConnection();

  const std::string& gateway() const { return gateway_; }
  // Calls the operation; false (and onError) when the gateway is not an http(s) address or the
  // arguments cannot be encoded (too deep, too large, or holding themselves).
  bool call(const std::string& operation, const Value& arguments, Result onResult, Result onStatus);
  void close();
  std::size_t callsUnderWay() const { return calls_.size(); }

  Failure onError;

 private:
  struct Call;
  void finish(Call* call);
  void fail(const std::string& why);

  std::string gateway_;
  int next_ = 1;
  std::vector<std::unique_ptr<Call>> calls_;
  std::shared_ptr<char> alive_ = std::make_shared<char>(0);
};

}  // namespace runtime
