/*
 * Takes a seat from the backend, opens a socket to the room server and turns its byte stream into
 * calls of the registered handlers. Bytes pass from received() through takeFrame() to frame(): the
 * first frame settles the join, later ones go through messageOf() to dispatch(). state_ only moves
 * forward, from Joining to Joined to Closed or straight to Closed; failJoin() and disconnect() set
 * it before they close the socket or report, so an end is reported once. joiningList() owns a
 * connection while it joins; after that it lives as long as someone holds the pointer given to the
 * joined function.
 */
#include "runtime/online/RoomConnection.hpp"

#include <algorithm>
#include <chrono>
#include <utility>

#include "runtime/core/Node.hpp"
#include "runtime/core/Trace.hpp"
#include "runtime/io/JSON.hpp"
#include "runtime/net/Socket.hpp"

namespace runtime {

namespace {

std::vector<RoomConnection::Ptr>& joiningList() {
  static std::vector<RoomConnection::Ptr> list;
  return list;
}

// May drop the last reference to the connection, so callers inside it take shared_from_this()
// first.
void release(const RoomConnection* connection) {
  std::erase_if(joiningList(), [connection](const auto& held) { return held.get() == connection; });
}

double nowMs() {
  using namespace std::chrono;
  return static_cast<double>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

std::string frameOf(const std::string& json) {
  const auto n = static_cast<std::uint32_t>(json.size());
  std::string out;
  out.reserve(json.size() + 4);
  // Highest byte first: 300 bytes of JSON get the prefix 00 00 01 2C.
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<char>((n >> static_cast<unsigned>(shift)) & 0xffu));
  out += json;
  return out;
}

// Values a message may carry: texts, numbers, booleans, null.
bool plainValue(const Value& v) { return v.isString() || v.isNumber() || v.isBool() || v.isNull(); }

}  // namespace

std::string RoomMessage::getString(std::size_t index) const {
  if (index >= values.length()) return "";
  const Value& v = values[index];
  return v.isNullish() ? std::string() : v.toString();
}

bool RoomConnection::isServerType(const std::string& type) {
  return type == "userList" || type == "UserJoined" || type == "UserLeft";
}

RoomConnection::RoomConnection(std::string roomId) : roomId_(std::move(roomId)) {}

RoomConnection::~RoomConnection() {
  if (hook_) Network::removePollHook(hook_);
  if (socket_) socket_->close();
}

std::size_t RoomConnection::joining() { return joiningList().size(); }

void RoomConnection::reset() {
  auto dropped = std::move(joiningList());
  joiningList().clear();
  for (const auto& connection : dropped) {
    // Closed comes first, so a close event from the socket is ignored by ended().
    connection->state_ = State::Closed;
    if (connection->socket_) connection->socket_->close();
  }
  developmentServer.clear();
}

void RoomConnection::createJoin(const BackendClient::Ptr& client, const std::string& roomId,
                                const std::string& type, bool visible, const Value& roomData,
                                const Value& joinData, const Joined& ok, const Failure& failed) {
  if (!client) {
    if (failed) failed(backendError("not_signed_in", "rooms need a signed-in client"));
    return;
  }
  client->createJoinRoom(
      roomId, type, visible, roomData, joinData,
      [ok, failed](const Value& seat) {
        auto connection = std::make_shared<RoomConnection>(seat["roomId"].asString());
        // Read when the seat arrives, not when createJoin was called.
        const std::string endpoint =
            developmentServer.empty() ? seat["endpoint"].asString() : developmentServer;
        // Listed before start(): the hook and the socket hold only weak pointers, so without this
        // entry the connection would be gone once this function returned.
        joiningList().push_back(connection);
        connection->start(endpoint, seat["joinKey"].asString(), ok, failed);
      },
      failed);
}

void RoomConnection::start(const std::string& endpoint, const std::string& joinKey, Joined ok,
                           Failure failed) {
  ok_ = std::move(ok);
  failed_ = std::move(failed);
  std::string host;
  std::uint16_t port = 0;
  if (!Socket::splitAddress(endpoint, host, port)) {
    failJoin("bad_endpoint", "the room server's address is not host:port");
    return;
  }
  // One deadline covers both connecting and the server's answer; the backend's request for the
  // seat is over by now.
  deadline_ = nowMs() + Network::connectTimeoutMs();
  // The connection owns the socket, so strong pointers in the socket's callbacks would form a
  // cycle that keeps both alive.
  std::weak_ptr<RoomConnection> weak = weak_from_this();
  hook_ = Network::addPollHook([weak] {
    auto self = weak.lock();
    if (self && self->state_ == State::Joining && nowMs() > self->deadline_)
      self->failJoin("room_timeout", "the room server did not answer");
  });
  socket_ = Socket::open(host, port);
  socket_->onData = [weak](std::string_view bytes) {
    if (auto self = weak.lock()) self->received(bytes);
  };
  socket_->onClose = [weak](const std::string& why) {
    if (auto self = weak.lock()) self->ended(why.empty() ? "closed by the room server" : why);
  };
  sendFrame(Value::record({{"op", "join"}, {"joinKey", joinKey}}));
}

// Does nothing unless the join is still open, so a timeout, a socket error and a refusal cannot
// each report. failed_ is moved out before it is called, and ok_ is cleared to free what it
// captured. The report comes last, when the hook, the list entry and the socket are dealt with.
void RoomConnection::failJoin(const std::string& code, const std::string& message) {
  if (state_ != State::Joining) return;
  state_ = State::Closed;
  auto self = shared_from_this();
  release(this);
  if (hook_) Network::removePollHook(hook_);
  hook_ = 0;
  if (socket_) socket_->close();
  auto failed = std::move(failed_);
  ok_ = nullptr;
  if (failed) failed(backendError(code, message));
}

void RoomConnection::ended(const std::string& why) {
  if (state_ == State::Joining) {
    failJoin("room_unreachable", why);
    return;
  }
  if (state_ == State::Closed) return;
  trace("[RoomConnection] room " + roomId_ + " ended: " + why);
  disconnect();
}

void RoomConnection::disconnect() {
  if (state_ == State::Joining) {
    failJoin("room_cancelled", "the join was given up");
    return;
  }
  if (state_ == State::Closed) return;
  state_ = State::Closed;
  auto self = shared_from_this();
  if (socket_) socket_->close();
  // Moved out, so a handler that registers another one does not disturb the loop; the new one is
  // not called.
  auto handlers = std::move(disconnectHandlers_);
  disconnectHandlers_.clear();
  for (const auto& handler : handlers) {
    if (handler) handler();
  }
}

void RoomConnection::sendFrame(const Value& object) {
  const auto json = JSON::stringify(object);
  if (!json || !socket_) return;
  // A refused frame needs nothing here: the socket reports its error or is closed already.
  (void)socket_->send(frameOf(*json));
}

// A list or record given as the value goes out as null. The limit applies to the JSON without its
// 4 length bytes, so 65536 bytes still pass.
bool RoomConnection::send(const std::string& type, const Value& value) {
  if (state_ != State::Joined || type.empty() || type.size() > MAX_TYPE_BYTES) return false;
  const auto json = JSON::stringify(Value::record(
      {{"op", "send"}, {"type", type}, {"value", plainValue(value) ? value : Value::null()}}));
  if (!json || json->size() > MAX_FRAME_BYTES) {
    trace("[RoomConnection] a message of type " + type + " is too large to send");
    return false;
  }
  return socket_->send(frameOf(*json));
}

void RoomConnection::addMessageHandler(const std::string& type, Handler handler) {
  handlers_[type] = std::move(handler);
}

void RoomConnection::removeMessageHandler(const std::string& type) { handlers_.erase(type); }

void RoomConnection::addDisconnectHandler(std::function<void()> handler) {
  disconnectHandlers_.push_back(std::move(handler));
}

std::optional<std::string> RoomConnection::takeFrame(std::string& buffer, bool& bad) {
  bad = false;
  if (buffer.size() < 4) return std::nullopt;
  std::uint32_t n = 0;
  for (std::size_t i = 0; i < 4; ++i) n = (n << 8) | static_cast<unsigned char>(buffer[i]);
  // Checked before the body has arrived, so an oversized length is refused at once and its bytes
  // are not collected.
  if (n == 0 || n > MAX_FRAME_BYTES) {
    bad = true;
    buffer.clear();
    return std::nullopt;
  }
  // For the body "{}" n is 2: with 5 bytes held this waits, with 9 it takes 6 and leaves 3 for the
  // next call.
  if (buffer.size() < 4 + static_cast<std::size_t>(n)) return std::nullopt;
  std::string body = buffer.substr(4, n);
  buffer.erase(0, 4 + static_cast<std::size_t>(n));
  return body;
}

std::optional<RoomMessage> RoomConnection::messageOf(const Value& object, std::string& why) {
  const bool isObject = object.isNode() && !object.asNode()->isList();
  const std::string op = isObject ? object["op"].asString() : "";
  const Value& type = object["type"];
  const Value& values = object["values"];
  // The type "*" is refused because dispatch() looks up the type and then ANY, which would run the
  // same handler twice.
  bool shaped = (op == "message" || op == "relay") && type.isString() && !type.asString().empty() &&
                type.asString() != ANY && type.asString().size() <= MAX_TYPE_BYTES &&
                values.isNode() && values.asNode()->memberCount() == 0 &&
                values.length() <= MAX_VALUES;
  if (shaped) {
    for (const Value& v : values.asNode()->list()) shaped = shaped && plainValue(v);
  }
  if (!shaped) {
    why = "a malformed frame was dropped";
    return std::nullopt;
  }
  RoomMessage message;
  message.type = type.asString();
  if (op == "relay") {
    const Value& sender = object["sender"];
    if (!sender.isString() || sender.asString().empty() ||
        sender.asString().size() > MAX_SENDER_BYTES || isServerType(message.type)) {
      why = "a relayed message was dropped";
      return std::nullopt;
    }
    // Sender "7" and values ["hi"] become ["7", "hi"], so dispatch() hands "7" to the handlers as
    // first. MAX_VALUES was checked without the sender, so a relayed message can hold 65 values.
    message.values.push(sender.asString());
  }
  for (const Value& v : values.asNode()->list()) message.values.push(v);
  return message;
}

void RoomConnection::received(std::string_view bytes) {
  auto self = shared_from_this();
  incoming_.append(bytes);
  // One chunk may hold several frames or part of one; an incomplete rest stays in incoming_ for
  // the next chunk. The state is tested each round because a handler may have disconnected.
  while (state_ != State::Closed) {
    bool bad = false;
    const auto body = takeFrame(incoming_, bad);
    if (bad) {
      if (state_ == State::Joining) {
        failJoin("malformed_frame", "the room server sent a frame of a bad length");
      } else {
        trace("[RoomConnection] room " + roomId_ + ": a frame of a bad length; disconnecting");
        disconnect();
      }
      return;
    }
    if (!body) return;
    frame(JSON::parse(*body));
  }
}

void RoomConnection::frame(const Value& object) {
  if (state_ == State::Joining) {
    const bool isObject = object.isNode() && !object.asNode()->isList();
    const std::string op = isObject ? object["op"].asString() : "";
    if (op == "joined") {
      // Set before ok runs, so that it may send at once. Frames behind this one in the same chunk
      // are handled after ok returns, so handlers it adds receive them.
      state_ = State::Joined;
      if (object["roomId"].isString() && !object["roomId"].asString().empty())
        roomId_ = object["roomId"].asString();
      auto self = shared_from_this();
      release(this);
      if (hook_) Network::removePollHook(hook_);
      hook_ = 0;
      auto ok = std::move(ok_);
      failed_ = nullptr;
      if (ok) ok(self);
    } else if (op == "error") {
      const std::string code = object["code"].isString() ? object["code"].asString() : "refused";
      const std::string message =
          object["message"].isString() ? object["message"].asString() : "the room server refused";
      failJoin(code.substr(0, 64), message.substr(0, 200));
    } else {
      failJoin("malformed_frame", "the room server's answer to the join is not understood");
    }
    return;
  }
  std::string why;
  if (auto message = messageOf(object, why)) {
    dispatch(*message);
  } else {
    trace("[RoomConnection] room " + roomId_ + ": " + why);
  }
}

void RoomConnection::dispatch(const RoomMessage& message) {
  auto self = shared_from_this();
  const std::string first = message.getString(0);
  // Handlers are looked up anew for each key, so what the type's handler adds or removes under ANY
  // already counts for this message, and a disconnect in it stops the second call.
  for (const std::string& key : {message.type, std::string(ANY)}) {
    if (state_ != State::Joined) return;
    auto it = handlers_.find(key);
    if (it == handlers_.end() || !it->second) continue;
    Handler handler = it->second;  // the handler may replace itself
    handler(message, first);
  }
}

}  // namespace runtime
