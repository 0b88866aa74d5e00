/*
 * Sends one request through the connector's own loader and hands the reply text to the callback.
 * create builds the object and calls send, which adds the listeners, puts the connector on a
 * static list and starts the load. Completion or an error event takes it off that list, which is
 * its owner in between.
 */
#include "plox/system/connect/POSTConnector.hpp"

#include <algorithm>
#include <utility>
#include <vector>

#include "runtime/core/Event.hpp"
#include "runtime/net/URLLoaderDataFormat.hpp"

namespace plox {

namespace {

// Connectors whose reply has not come yet: nobody else need hold them.
std::vector<POSTConnector::Ptr>& underWay() {
  static std::vector<POSTConnector::Ptr> list;
  return list;
}

}  // namespace

POSTConnector::Ptr POSTConnector::create(const std::string& address,
                                         const std::optional<runtime::URLVariables>& variables,
                                         Reply callBack, const std::string& method,
                                         const std::optional<std::string>& body) {
  auto connector = std::make_shared<POSTConnector>(
      address, variables.value_or(runtime::URLVariables()), std::move(callBack));
  connector->send(method, body);
  return connector;
}

std::size_t POSTConnector::active() { return underWay().size(); }

void POSTConnector::reset() {
  // Moved into a local first, so the connectors outlive their loaders' closing and a change to the
  // list meanwhile can't disturb the loop.
  std::vector<Ptr> dropped = std::move(underWay());
  underWay().clear();
  for (const Ptr& connector : dropped) connector->loader_.close();
}

POSTConnector::POSTConnector(std::string address, runtime::URLVariables vars, Reply reply)
    : uri(std::move(address)), callBack(std::move(reply)), variables(std::move(vars)) {}

void POSTConnector::send(const std::string& method, const std::optional<std::string>& body) {
  if (body) {
    request.url = uri + "?" + variables.encode();
    request.data = *body;
  } else {
    request.url = uri;
    request.data = variables;
  }
  request.method = method;
  loader_.dataFormat = runtime::URLLoaderDataFormat::TEXT;
  // Weak, because the connector owns the loader that keeps these listeners; a strong pointer would
  // make a cycle.
  std::weak_ptr<POSTConnector> weak = weak_from_this();
  loader_.addEventListener(runtime::Event::COMPLETE, [weak](runtime::Event&) {
    if (Ptr self = weak.lock()) self->onComplete();
  });
  for (const char* type : {runtime::ErrorEvent::IO_ERROR, runtime::ErrorEvent::SECURITY_ERROR}) {
    loader_.addEventListener(type, [weak](runtime::Event&) {
      if (Ptr self = weak.lock()) self->finished();
    });
  }
  // Listed before loading, so an event raised inside load already finds the entry to erase.
  underWay().push_back(shared_from_this());
  loader_.load(request);
}

void POSTConnector::onComplete() {
  // Keeps the connector alive past finished, since loader_ is still read afterwards.
  Ptr self = shared_from_this();
  finished();
  if (callBack) {
    Reply reply = callBack;
    reply(loader_.text());
  }
}

void POSTConnector::finished() { std::erase(underWay(), shared_from_this()); }

}  // namespace plox
