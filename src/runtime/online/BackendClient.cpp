/*
 * Turns backend operations into JSON POST requests and hands their replies, checked for shape, to
 * callbacks. The instance operations go through `call`, which adds the client's address and token
 * to `post`; the sign-in functions go through `signIn`, which posts without a token and builds a
 * client from the reply. `post` keeps a running request in one list shared by all clients, and
 * being on that list is what entitles a request to report: its handlers take it off before calling
 * back, and `reset` empties the list so that dropped requests stay silent. The reply closures own
 * copies of what they need and never refer to the client, so a client may go away while its calls
 * are running.
 */
#include "runtime/online/BackendClient.hpp"

#include <algorithm>
#include <utility>

#include "runtime/core/Event.hpp"
#include "runtime/core/Node.hpp"
#include "runtime/io/JSON.hpp"
#include "runtime/net/URLLoader.hpp"
#include "runtime/net/URLLoaderDataFormat.hpp"
#include "runtime/net/URLRequest.hpp"
#include "runtime/net/URLRequestMethod.hpp"

namespace runtime {

Value backendError(const std::string& code, const std::string& message) {
  return Value::record({{"code", code}, {"message", message}});
}

// One POST under way. It owns the loader, and the loader's listeners refer back to it by plain
// pointer, so it must outlive every event the loader sends; the entry in `underWay()` ensures
// that.
struct BackendClient::Request {
  URLLoader loader;
  // Stays 0 until a status event arrives, so an error without any HTTP answer is not reported as
  // an HTTP one.
  int status = 0;
  std::function<void(const Value&)> ok;
  Failure failed;
};

namespace {

// The owning references to running requests. `post` returns at once, so without an entry here the
// request and its loader would be destroyed before an answer came.
std::vector<std::shared_ptr<BackendClient::Request>>& underWay() {
  static std::vector<std::shared_ptr<BackendClient::Request>> list;
  return list;
}

// Takes the request off the list; false when it was no longer there (reset, or already ended).
bool finish(BackendClient::Request* request) {
  // Compares addresses and does not look inside the request, so the pointer is only used as an
  // identity.
  auto& list = underWay();
  auto it = std::find_if(list.begin(), list.end(),
                         [request](const auto& held) { return held.get() == request; });
  if (it == list.end()) return false;
  list.erase(it);
  return true;
}

// Keeps the order and any duplicates of the keys; no keys give an empty list rather than null.
Value keyList(const std::vector<std::string>& keys) {
  Value list = Value::list({});
  for (const auto& key : keys) list.push(key);
  return list;
}

// Undefined (an open end) travels as null.
Value orNull(const Value& v) { return v.isUndefined() ? Value::null() : v; }

// A stored object of the table from a reply entry: a record with a text `key`; its `table` is
// the one asked for, whatever the entry says.
std::optional<Value> storedObject(const Value& entry, const std::string& table) {
  // A numeric or empty key is refused, because later saves and deletes address the object by this
  // text.
  if (!entry.isNode() || !entry["key"].isString() || entry["key"].asString().empty())
    return std::nullopt;
  // Works on a copy, so that setting `table` does not write into the reply.
  Value object(entry.asNode()->copy());
  object.set("table", table);
  return object;
}

// Builds the reply handler for operations that answer with one object under `object`. The table
// name is captured by value because the reply comes after the caller's reference may be gone.
// Either callback may be empty.
std::function<void(const Value&)> objectAnswer(const std::string& table, BackendClient::Success ok,
                                               const BackendClient::Failure& failed) {
  return [table, ok = std::move(ok), failed](const Value& reply) {
    auto object = storedObject(reply["object"], table);
    if (!object) {
      if (failed) failed(backendError("malformed_reply", "the reply holds no stored object"));
      return;
    }
    if (ok) ok(*object);
  };
}

// Builds the reply handler for operations that answer with a list under `objects`. With
// `nullsAllowed`, a null entry keeps its place: a reply of [A, null, C] reaches `ok` as three
// entries, so C stays third. Without it, a null is a bad object like any other.
std::function<void(const Value&)> listAnswer(const std::string& table, bool nullsAllowed,
                                             BackendClient::Success ok,
                                             const BackendClient::Failure& failed) {
  return [table, nullsAllowed, ok = std::move(ok), failed](const Value& reply) {
    const Value& entries = reply["objects"];
    // A node with named members is not a list. One with neither members nor entries passes and
    // gives an empty result.
    if (!entries.isNode() || entries.asNode()->memberCount() != 0) {
      if (failed) failed(backendError("malformed_reply", "the reply holds no list of objects"));
      return;
    }
    Value list = Value::list({});
    for (const Value& entry : entries.asNode()->list()) {
      if (nullsAllowed && entry.isNull()) {
        list.push(Value::null());
        continue;
      }
      auto object = storedObject(entry, table);
      if (!object) {
        // One bad entry fails the whole answer: `ok` never receives a partial list, and `failed`
        // is called once because the loop ends here.
        if (failed) failed(backendError("malformed_reply", "the reply holds a bad object"));
        return;
      }
      list.push(*object);
    }
    if (ok) ok(list);
  };
}

}  // namespace

bool BackendClient::isBaseAddress(const std::string& address) {
  std::string rest;
  if (address.rfind("https://", 0) == 0) {
    rest = address.substr(8);
  } else if (address.rfind("http://", 0) == 0) {
    rest = address.substr(7);
  } else {
    return false;
  }
  const std::string host = rest.substr(0, rest.find('/'));
  if (host.empty()) return false;
  // After a `?` or `#` the appended operation would land in the query or fragment instead of the
  // path. An `@` would put user information before the real host, and blanks or line breaks do not
  // belong in an address.
  return address.find_first_of("@?# \r\n\t\\") == std::string::npos;
}

// Does not check the address; `post` does so on every call. `vaultItems_` starts as an empty list,
// not as undefined.
BackendClient::BackendClient(std::string base, std::string token, std::string userId)
    : base_(std::move(base)),
      token_(std::move(token)),
      userId_(std::move(userId)),
      vaultItems_(Value::list({})) {}

// Counts the requests of all clients together. A request whose callback is running is no longer
// counted.
std::size_t BackendClient::active() { return underWay().size(); }

// Drops the running requests of all clients without calling `ok` or `failed`. The list is emptied
// before any loader is closed, so an event sent during closing finds no entry and reports nothing;
// `dropped` keeps the requests alive until all are closed.
void BackendClient::reset() {
  auto dropped = std::move(underWay());
  // A moved-from vector has no guaranteed content, so it is cleared explicitly.
  underWay().clear();
  for (const auto& request : dropped) request->loader.close();
}

// The record part of a stored object. `key` and `table` travel beside the record in requests, so
// they are removed here, from a copy, and the caller's object keeps them. Anything but a node
// gives an empty record.
Value BackendClient::fieldsOf(const Value& object) {
  if (!object.isNode()) return Value::node();
  Value fields(object.asNode()->copy());
  fields.remove("key");
  fields.remove("table");
  return fields;
}

// Sends one request and arranges for its answer. A bad address or a body that cannot be written as
// JSON calls `failed` before this returns; otherwise `ok` or `failed` is called from a loader
// event, at most once, and neither after a `reset`.
void BackendClient::post(const std::string& base, const std::string& operation,
                         const std::optional<std::string>& token, const Value& body,
                         std::function<void(const Value&)> ok, Failure failed) {
  auto request = std::make_shared<Request>();
  request->ok = std::move(ok);
  request->failed = std::move(failed);
  const auto json = JSON::stringify(body);
  if (!isBaseAddress(base) || !json) {
    if (request->failed) {
      const bool badBase = !isBaseAddress(base);
      request->failed(
          backendError(badBase ? "not_configured" : "bad_request",
                       badBase ? "no valid backend address is set" : "the request cannot be sent"));
    }
    return;
  }
  std::string address = base;
  while (!address.empty() && address.back() == '/') address.pop_back();
  URLRequest http(address + "/" + operation);  // operations are fixed names of this file
  http.method = URLRequestMethod::POST;
  http.contentType = "application/json";
  http.data = *json;
  if (token) http.requestHeaders.push_back({"Authorization", "Bearer " + *token});
  request->loader.dataFormat = URLLoaderDataFormat::TEXT;
  // The listeners take a plain pointer because a shared one would form a cycle, request to loader
  // to listener to request, and the request would never be freed.
  Request* raw = request.get();
  request->loader.addEventListener(HTTPStatusEvent::HTTP_STATUS, [raw](Event& e) {
    raw->status = static_cast<HTTPStatusEvent&>(e).status;
  });
  request->loader.addEventListener(Event::COMPLETE, [raw](Event&) {
    auto held = std::find_if(underWay().begin(), underWay().end(),
                             [raw](const auto& r) { return r.get() == raw; });
    // No entry means the request was reset or has already ended, so it must not report.
    if (held == underWay().end()) return;
    std::shared_ptr<Request> self = *held;  // alive while it reports
    // Taken off before the callbacks run, so a callback may start new requests or call `reset`
    // without affecting this one.
    finish(raw);
    const std::string& text = self->loader.text();
    Value reply;
    std::string notJson;
    // An oversized text is not parsed at all. `reply` then stays undefined and falls into the
    // malformed branch below, where the size is checked first to choose the message.
    if (text.size() <= MAX_REPLY_BYTES) reply = JSON::parse(text, notJson);
    if (!reply.isNode() || reply.asNode()->isList()) {
      if (self->failed) {
        self->failed(
            backendError("malformed_reply", text.size() > MAX_REPLY_BYTES ? "the reply is too large"
                                            : !notJson.empty() ? "the reply is not JSON: " + notJson
                                                               : "the reply is not a JSON object"));
      }
      return;
    }
    // A refusal can arrive in a normally completed reply. {"error": {"code": "busy"}} reports the
    // code "busy" with the message "the backend refused".
    if (reply.has("error")) {
      const Value& error = reply["error"];
      const std::string code = error["code"].isString() ? error["code"].asString() : "error";
      const std::string message =
          error["message"].isString() ? error["message"].asString() : "the backend refused";
      // Keeps at most 200 bytes of a message whose length the backend chooses.
      if (self->failed) self->failed(backendError(code, message.substr(0, 200)));
      return;
    }
    if (self->ok) self->ok(reply);
  });
  // Both error types share one handler; `type` is captured to tell them apart when no HTTP error
  // status was seen.
  for (const char* type : {ErrorEvent::IO_ERROR, ErrorEvent::SECURITY_ERROR}) {
    request->loader.addEventListener(type, [raw, type](Event&) {
      auto held = std::find_if(underWay().begin(), underWay().end(),
                               [raw](const auto& r) { return r.get() == raw; });
      if (held == underWay().end()) return;
      std::shared_ptr<Request> self = *held;
      finish(raw);
      if (!self->failed) return;
      // An HTTP status says more than the event type, so it goes first: a 503 followed by an I/O
      // error reports "http_503".
      if (self->status >= 400) {
        self->failed(backendError("http_" + std::to_string(self->status),
                                  "the backend answered HTTP " + std::to_string(self->status)));
      } else if (std::string(type) == ErrorEvent::SECURITY_ERROR) {
        self->failed(backendError("security_error", "the backend could not be reached safely"));
      } else {
        self->failed(backendError("io_error", "the backend could not be reached"));
      }
    });
  }
  // Listed before loading starts: an event sent from within `load` would otherwise find no entry
  // and its answer would be lost.
  underWay().push_back(request);
  request->loader.load(http);
}

void BackendClient::call(const std::string& operation, const Value& body,
                         std::function<void(const Value&)> ok, Failure failed) {
  post(base_, operation, token_, body, std::move(ok), std::move(failed));
}

// Shared by both sign-in ways. The request carries no token, since the reply is what supplies it.
// The new client keeps the same base address, and it lives on only if `ok` stores the pointer.
void BackendClient::signIn(const std::string& base, const std::string& operation, const Value& body,
                           Connected ok, Failure failed) {
  // Made before `failed` is moved on: the order of a call's arguments is not fixed.
  auto answer = [base, ok = std::move(ok), failed](const Value& reply) {
    const Value& token = reply["token"];
    const Value& user = reply["userId"];
    if (!token.isString() || token.asString().empty() || !user.isString() ||
        user.asString().empty()) {
      if (failed) failed(backendError("malformed_reply", "the sign-in reply is incomplete"));
      return;
    }
    auto client = std::make_shared<BackendClient>(base, token.asString(), user.asString());
    if (ok) ok(client);
  };
  post(base, operation, std::nullopt, body, std::move(answer), std::move(failed));
}

void BackendClient::connect(const std::string& baseAddress, const std::string& gameId,
                            const std::string& connectionId, const std::string& userId,
                            const std::string& auth, const std::string& partnerId, Connected ok,
                            Failure failed) {
  signIn(baseAddress, "connect",
         Value::record({{"gameId", gameId},
                        {"connectionId", connectionId},
                        {"userId", userId},
                        {"auth", auth},
                        {"partnerId", partnerId}}),
         std::move(ok), std::move(failed));
}

void BackendClient::authenticateWithToken(const std::string& baseAddress, const std::string& gameId,
                                          const std::string& accessToken, Connected ok,
                                          Failure failed) {
  signIn(baseAddress, "authenticate",
         Value::record({{"gameId", gameId}, {"accessToken", accessToken}}), std::move(ok),
         std::move(failed));
}

// An empty key is sent as null, not as an empty text. `failed` is taken by const reference because
// both the reply handler and the request need their own copy.
void BackendClient::createObject(const std::string& table, const std::string& key,
                                 const Value& record, Success ok, const Failure& failed) {
  call("objects/create",
       Value::record({{"table", table},
                      {"key", key.empty() ? Value::null() : Value(key)},
                      {"record", fieldsOf(record)}}),
       objectAnswer(table, std::move(ok), failed), failed);
}

// A path that is not a node is sent as an empty list, and open ends as null, so every field is
// present in the request. The limit goes out unchanged; a double holds any 32-bit count exactly.
void BackendClient::loadRange(const std::string& table, const std::string& index, const Value& path,
                              const Value& start, const Value& end, std::uint32_t limit, Success ok,
                              const Failure& failed) {
  call("objects/loadRange",
       Value::record({{"table", table},
                      {"index", index},
                      {"path", path.isNode() ? path : Value::list({})},
                      {"start", orNull(start)},
                      {"end", orNull(end)},
                      {"limit", static_cast<double>(limit)}}),
       listAnswer(table, false, std::move(ok), failed), failed);
}

// The reply's content is not examined: any JSON object without `error` counts as success, and `ok`
// gets an undefined value. The handler therefore has no use for `failed`, which can be moved into
// the call.
void BackendClient::deleteKeys(const std::string& table, const std::vector<std::string>& keys,
                               Success ok, Failure failed) {
  call(
      "objects/delete", Value::record({{"table", table}, {"keys", keyList(keys)}}),
      [ok = std::move(ok)](const Value&) {
        if (ok) ok(Value());
      },
      std::move(failed));
}

// Takes the same bounds as `loadRange` but no limit, and reports success as `deleteKeys` does.
void BackendClient::deleteRange(const std::string& table, const std::string& index,
                                const Value& path, const Value& start, const Value& end, Success ok,
                                Failure failed) {
  call(
      "objects/deleteRange",
      Value::record({{"table", table},
                     {"index", index},
                     {"path", path.isNode() ? path : Value::list({})},
                     {"start", orNull(start)},
                     {"end", orNull(end)}}),
      [ok = std::move(ok)](const Value&) {
        if (ok) ok(Value());
      },
      std::move(failed));
}

// Unlike `loadRange`, this accepts null entries and passes them on in place.
void BackendClient::loadObjects(const std::string& table, const std::vector<std::string>& keys,
                                Success ok, const Failure& failed) {
  call("objects/load", Value::record({{"table", table}, {"keys", keyList(keys)}}),
       listAnswer(table, true, std::move(ok), failed), failed);
}

void BackendClient::loadOrCreate(const std::string& table, const std::string& key, Success ok,
                                 const Failure& failed) {
  call("objects/loadOrCreate", Value::record({{"table", table}, {"key", key}}),
       objectAnswer(table, std::move(ok), failed), failed);
}

// Table and key are read from the object itself, so it should be one that a load or create handed
// out: those carry both. The answer is again a stored object, taken from the reply and not the one
// passed in.
void BackendClient::saveObject(const Value& object, bool useOptimisticLock, bool fullOverwrite,
                               Success ok, const Failure& failed) {
  const std::string table = object["table"].asString();
  const std::string key = object["key"].asString();
  // Reported at once, without sending a request.
  if (table.empty() || key.empty()) {
    if (failed) failed(backendError("bad_request", "not a stored object"));
    return;
  }
  call("objects/save",
       Value::record({{"table", table},
                      {"key", key},
                      {"record", fieldsOf(object)},
                      {"useOptimisticLock", useOptimisticLock},
                      {"fullOverwrite", fullOverwrite}}),
       objectAnswer(table, std::move(ok), failed), failed);
}

void BackendClient::createJoinRoom(const std::string& roomId, const std::string& type, bool visible,
                                   const Value& roomData, const Value& joinData, Success ok,
                                   const Failure& failed) {
  call(
      "rooms/createJoin",
      Value::record({{"roomId", roomId},
                     {"roomType", type},
                     {"visible", visible},
                     {"roomData", roomData.isNode() ? roomData : Value::node()},
                     {"joinData", joinData.isNode() ? joinData : Value::node()}}),
      [ok = std::move(ok), failed](const Value& reply) {
        // All three texts must be there before `ok` sees the reply, so callers can use them
        // unchecked. The reply is passed on whole, including any further fields.
        for (const char* field : {"roomId", "joinKey", "endpoint"}) {
          if (!reply[field].isString() || reply[field].asString().empty()) {
            if (failed) failed(backendError("malformed_reply", "the room reply is incomplete"));
            return;
          }
        }
        if (ok) ok(reply);
      },
      failed);
}

void BackendClient::listRooms(const std::string& type, const Value& search, std::uint32_t limit,
                              std::uint32_t offset, Success ok, const Failure& failed) {
  call(
      "rooms/list",
      Value::record({{"roomType", type},
                     {"search", search.isNode() ? search : Value::node()},
                     {"limit", static_cast<double>(limit)},
                     {"offset", static_cast<double>(offset)}}),
      [ok = std::move(ok), failed](const Value& reply) {
        const Value& entries = reply["rooms"];
        // The same list test as for stored objects: named members mean it is not a list, an empty
        // node means no rooms.
        if (!entries.isNode() || entries.asNode()->memberCount() != 0) {
          if (failed) failed(backendError("malformed_reply", "the reply holds no list of rooms"));
          return;
        }
        Value rooms = Value::list({});
        for (const Value& entry : entries.asNode()->list()) {
          // Rooms are identified by `id`, not `key`, and get no `table`; one bad room fails the
          // whole list.
          if (!entry.isNode() || !entry["id"].isString() || entry["id"].asString().empty()) {
            if (failed) failed(backendError("malformed_reply", "the reply holds a bad room"));
            return;
          }
          rooms.push(Value(entry.asNode()->copy()));
        }
        if (ok) ok(rooms);
      },
      failed);
}

}  // namespace runtime
