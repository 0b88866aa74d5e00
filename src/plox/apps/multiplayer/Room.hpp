#pragma once
// One connection to a room of the backend's multiplayer service: it creates the room or joins
// it, keeps the ids of the users in it, and hands joins, leaves and the other users' messages
// to the owner's functions.
//
// The room server answers "getUserList" with "userList" (the ids, each followed by ","),
// announces "UserJoined" and "UserLeft", and relays other messages with the sender's id first;
// that id is the server's word (see runtime::RoomConnection), never the message's own claim.
// Ids may come prefixed "fb"; the room keeps them without it.
//
// A room that cannot be made is traced ("ROOM PROBLEM!") and its created function is never
// called; it is never reconnected. Destroying a room leaves it without a report.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "plox/system/Callback.hpp"
#include "runtime/core/Value.hpp"
#include "runtime/online/RoomConnection.hpp"

namespace plox {

class Room {
 public:
  using Message = runtime::RoomMessage;
  using RoomFunction = std::function<void(Room& room)>;
  using MessageFunction = std::function<void(const Message& message, const std::string& userId)>;
  using Handler = runtime::RoomConnection::Handler;

  static constexpr const char* DEFAULT_ID = "$service-room$";
  static constexpr const char* LOBBY = "Lobby";

  // Stores the arguments and creates or joins the room (the answer comes from the network step).
  explicit Room(std::string id = DEFAULT_ID, std::string type = LOBBY, bool visible = true,
                runtime::Value data = runtime::Value(), runtime::Value userData = runtime::Value(),
                RoomFunction created = nullptr);
  ~Room();
  Room(const Room&) = delete;
  Room& operator=(const Room&) = delete;

  std::string id;
  std::string type;
  bool visible = true;
  runtime::Value data;
  runtime::Value userData;
  bool isConnected = false;
  std::vector<std::string> users;

  RoomFunction onCreated;
  RoomFunction onUsers;
  MessageFunction onJoin;
  MessageFunction onUserLeft;
  MessageFunction onMessage;
  std::function<void()> onDisconnect;

  // ---- class-wide ----
  static inline std::shared_ptr<Room> lobby;
  // `lobby` = a new visible "Lobby" room with no id and no data; returns it.
  static std::shared_ptr<Room> connect(const RoomFunction& created = nullptr);
  // Disconnects `lobby` and forgets it; nothing when there is none. (The instance operation of
  // the same name is disconnect().)
  static void disconnectLobby();
  // The room service's list of rooms of the type: the callback gets the room descriptions.
  static void listRooms(const std::function<void(const runtime::Value& rooms)>& callback,
                        const std::string& type = LOBBY,
                        const runtime::Value& search = runtime::Value(), unsigned limit = 100,
                        unsigned offset = 0);
  // The ids of the listed "Lobby" rooms, through the callback key "listRoomsIDs".
  static void listRoomsIDs(const Callback::Function& callback);
  // The text after the last "fb" of the id; the whole id when it holds none.
  static std::string parseFBID(const std::string& userId);
  // Forgets the lobby (tests).
  static void reset();

  // ---- this room ----
  // Makes the function the handler of the type (replacing an earlier one); the "*" handler
  // passes such messages by.
  void addHandler(const std::string& messageType, Handler handler);
  // When connected: a message of the type with the value, or with Connect::user_id when none.
  void send(const std::string& messageType = "message",
            const runtime::Value& value = runtime::Value());
  void getUserList();
  void disconnect();

  const std::vector<std::string>& handledTypes() const { return handledTypes_; }
  const runtime::RoomConnection::Ptr& connection() const { return connection_; }

 private:
  void made(const runtime::RoomConnection::Ptr& connection);
  void anyMessage(const Message& message, const std::string& first);
  void userList(const std::string& first);
  void userJoined(const Message& message, const std::string& first);
  void userLeft(const Message& message, const std::string& first);
  void disconnected();
  static void onError(const runtime::Value& error);

  runtime::RoomConnection::Ptr connection_;
  std::vector<std::string> handledTypes_;
  // Reports that arrive after the room died find this gone.
  std::shared_ptr<char> alive_ = std::make_shared<char>(0);
};

}  // namespace plox
