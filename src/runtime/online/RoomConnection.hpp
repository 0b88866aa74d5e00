#pragma once
// One seat in a room of the backend's multiplayer service: the backend hands out a join key and
// the room server's address (BackendClient::createJoinRoom), then a TCP socket to that server
// (or to the development server when one is set) is admitted by the key alone.
//
// Frames both ways: a 4-byte big-endian length, then that many bytes of one JSON object.
//   to the server:   {"op":"join","joinKey":K}   {"op":"send","type":T,"value":V}
//   from the server: {"op":"joined","roomId":R}  {"op":"error","code":C,"message":M}
//                    {"op":"message","type":T,"values":[..]}           the server's own
//                    {"op":"relay","sender":S,"type":T,"values":[..]}  another user's
// A relayed message reaches the handlers with the sender the server names as its first value,
// ahead of the values the user sent, so no user can speak as another; a relayed message of a
// type only the server sends (isServerType) is dropped.
//
// What comes from the server is read defensively: a frame of more than MAX_FRAME_BYTES or of
// length 0 ends the connection (the stream cannot be trusted after it); a frame that is not
// an object of the expected shape is dropped with a trace line. Joining fails (never succeeds)
// on a refused seat, an unreachable server, a malformed answer or no answer within
// Network::connectTimeoutMs(). Every report comes from the network step of the tick, but for
// the want of a signed-in client, which fails inside createJoin.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/core/Value.hpp"
#include "runtime/net/Network.hpp"
#include "runtime/online/BackendClient.hpp"

namespace runtime {

class Socket;

struct RoomMessage {
  std::string type;
  Value values = Value::list({});

  std::size_t length() const { return values.length(); }
  // The value at `index` as text; "" when there is none.
  std::string getString(std::size_t index) const;
};

class RoomConnection : public std::enable_shared_from_this<RoomConnection> {
 public:
  using Ptr = std::shared_ptr<RoomConnection>;
  using Handler = std::function<void(const RoomMessage& message, const std::string& first)>;
  using Joined = std::function<void(const Ptr& connection)>;
  using Failure = std::function<void(const Value& error)>;

  static constexpr std::size_t MAX_FRAME_BYTES = 64u << 10;
  static constexpr std::size_t MAX_VALUES = 64;
  static constexpr std::size_t MAX_TYPE_BYTES = 64;
  static constexpr std::size_t MAX_SENDER_BYTES = 256;
  // The handler type that receives every message.
  static constexpr const char* ANY = "*";

  // "host:port" of a room server that takes every room (development); empty: the server the
  // backend names.
  static inline std::string developmentServer;

  static bool isServerType(const std::string& type);

  // The reading of what the server sends, apart from the socket (fuzzed by fuzz/online):
  // takeFrame splits the next frame's body off the front of the buffer: nullopt while more
  // bytes are needed, or with `bad` set (and the buffer emptied) for a length of 0 or above
  // MAX_FRAME_BYTES. messageOf turns a "message" or "relay" frame into the message the handlers
  // get, or gives nullopt and why for one that is malformed or must be dropped.
  [[nodiscard]] static std::optional<std::string> takeFrame(std::string& buffer, bool& bad);
  [[nodiscard]] static std::optional<RoomMessage> messageOf(const Value& frame, std::string& why);

  // Asks the backend for a seat and joins the room server; `ok` gets the joined connection,
  // `failed` an error record {code, message} without secrets.
  static void createJoin(const BackendClient::Ptr& client, const std::string& roomId,
                         const std::string& type, bool visible, const Value& roomData,
                         const Value& joinData, const Joined& ok, const Failure& failed);

  // One handler per type (ANY: every message), replacing an earlier one.
  void addMessageHandler(const std::string& type, Handler handler);
  void removeMessageHandler(const std::string& type);
  // Called once, when the connection ends (the server's end or disconnect()).
  void addDisconnectHandler(std::function<void()> handler);

  // A message of the type with one value; false when not connected or the frame is too large.
  [[nodiscard]] bool send(const std::string& type, const Value& value);
  void disconnect();
  bool connected() const { return state_ == State::Joined; }
  const std::string& roomId() const { return roomId_; }

  // Connections still joining (tests), and dropping them without a report.
  static std::size_t joining();
  static void reset();

  explicit RoomConnection(std::string roomId);
  ~RoomConnection();

 private:
  enum class State { Joining, Joined, Closed };
  void start(const std::string& endpoint, const std::string& joinKey, Joined ok, Failure failed);
  void received(std::string_view bytes);
  void frame(const Value& object);
  void dispatch(const RoomMessage& message);
  void failJoin(const std::string& code, const std::string& message);
  void ended(const std::string& why);
  void sendFrame(const Value& object);

  State state_ = State::Joining;
  std::string roomId_;
  std::shared_ptr<Socket> socket_;
  std::string incoming_;
  Joined ok_;
  Failure failed_;
  double deadline_ = 0;
  Network::HookId hook_ = 0;
  std::map<std::string, Handler> handlers_;
  std::vector<std::function<void()>> disconnectHandlers_;
};

}  // namespace runtime
