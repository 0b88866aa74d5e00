/*
 * Numbers and encodes each call as an AMF envelope, posts it through a loader of its own and
 * matches the reply to it by that number. call() puts the pending Call into calls_; the loader's
 * events then lead to finish() or to the error listener, and both take the Call out of the list
 * before they report, so a later event for it finds nothing. The listeners hold a weak pointer to
 * alive_, which expires with the connection, and test it before they touch a member.
 */
#include "runtime/online/RemotingConnection.hpp"

#include <algorithm>
#include <utility>

#include "runtime/core/Event.hpp"
#include "runtime/net/Network.hpp"
#include "runtime/net/URLLoader.hpp"
#include "runtime/net/URLLoaderDataFormat.hpp"
#include "runtime/net/URLRequest.hpp"
#include "runtime/net/URLRequestMethod.hpp"
#include "runtime/online/AMF.hpp"
#include "runtime/online/BackendClient.hpp"

namespace runtime {

struct RemotingConnection::Call {
  URLLoader loader;
  std::string response;
  Result onResult;
  Result onStatus;
};

RemotingConnection::RemotingConnection(std::string gateway) : gateway_(std::move(gateway)) {}

RemotingConnection::~RemotingConnection() { close(); }

void RemotingConnection::close() {
  // The list is emptied before a loader is closed, so an event raised by the closing finds no call
  // and reports nothing.
  auto dropped = std::move(calls_);
  calls_.clear();
  for (auto& call : dropped) call->loader.close();
}

void RemotingConnection::fail(const std::string& why) {
  if (onError) onError(why);
}

void RemotingConnection::finish(Call* call) {
  auto it = std::find_if(calls_.begin(), calls_.end(),
                         [call](const auto& held) { return held.get() == call; });
  if (it == calls_.end()) return;
  // Kept alive until the end of the report that called this.
  std::shared_ptr<Call> keep(std::move(*it));
  calls_.erase(it);
  std::weak_ptr<char> alive = alive_;
  const std::string& text = keep->loader.text();
  if (text.size() > MAX_REPLY_BYTES) {
    fail("the gateway's reply is too large");
    return;
  }
  std::string why;
  auto messages = AMF::decodeEnvelope(keep->loader.bytes(), &why);
  if (!messages) {
    fail("the gateway's reply is not a remoting envelope (" + why + ")");
    return;
  }
  // With response "/1", the target "/1/onResult" leaves the kind "onResult". The slash added to
  // the prefix keeps "/1" from matching "/12/onResult". Another kind is passed over, and a reply
  // without a match ends in onError.
  for (const auto& message : *messages) {
    const std::string& target = message.target;
    if (target.rfind(keep->response + "/", 0) != 0) continue;
    const std::string kind = target.substr(keep->response.size() + 1);
    if (kind == "onResult") {
      if (keep->onResult) keep->onResult(message.body);
      return;
    }
    if (kind == "onStatus") {
      if (keep->onStatus) keep->onStatus(message.body);
      return;
    }
  }
  if (!alive.expired()) fail("the gateway's reply does not answer the call");
}

bool RemotingConnection::call(const std::string& operation, const Value& arguments, Result onResult,
                              Result onStatus) {
  if (!BackendClient::isBaseAddress(gateway_)) {
    fail("the gateway is not an http or https address");
    return false;
  }
  auto call = std::make_unique<Call>();
  call->response = "/" + std::to_string(next_++);
  call->onResult = std::move(onResult);
  call->onStatus = std::move(onStatus);
  std::string why;
  // Arguments that are not a node, such as null or a number, go out as an empty list.
  const auto bytes = AMF::encodeEnvelope(
      {{operation, call->response, arguments.isNode() ? arguments : Value::list({})}}, &why);
  if (!bytes) {
    fail("the call " + operation.substr(0, 100) + " cannot be sent: " + why);
    return false;
  }
  URLRequest request(gateway_);
  request.method = URLRequestMethod::POST;
  request.contentType = "application/x-amf";
  request.data = std::string(bytes->begin(), bytes->end());
  call->loader.dataFormat = URLLoaderDataFormat::BINARY;
  Call* raw = call.get();
  std::weak_ptr<char> alive = alive_;
  call->loader.addEventListener(Event::COMPLETE, [this, raw, alive](Event&) {
    if (!alive.expired()) finish(raw);
  });
  for (const char* type : {ErrorEvent::IO_ERROR, ErrorEvent::SECURITY_ERROR}) {
    call->loader.addEventListener(type, [this, raw, alive, type](Event&) {
      if (alive.expired()) return;
      auto it = std::find_if(calls_.begin(), calls_.end(),
                             [raw](const auto& held) { return held.get() == raw; });
      if (it == calls_.end()) return;
      std::shared_ptr<Call> keep(std::move(*it));
      calls_.erase(it);
      // type is a C string, so it is compared as a std::string, by its text and not by its
      // address.
      fail(std::string(type == std::string(ErrorEvent::SECURITY_ERROR) ? "security error"
                                                                       : "transfer error") +
           " at " + Network::addressForLog(gateway_));
    });
  }
  // Listed before the load starts, since both listeners look the call up here. raw stays valid
  // when the vector grows, because only the owning pointers move.
  calls_.push_back(std::move(call));
  raw->loader.load(request);
  return true;
}

}  // namespace runtime
