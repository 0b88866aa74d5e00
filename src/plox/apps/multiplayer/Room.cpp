/*
 * Wraps a runtime::RoomConnection and keeps a list of user ids in step with what the server
 * reports. The constructor asks for the connection; when it arrives, made() stores it, wires the
 * handlers and asks for the user list, whose answer fills users and fires onCreated. Later
 * messages go to the handler of their type or through anyMessage to onMessage. Callbacks given to
 * the connection hold a weak copy of alive_, so they do nothing once the room is gone.
 */
#include "plox/apps/multiplayer/Room.hpp"

#include <algorithm>
#include <utility>

#include "plox/apps/Connect.hpp"
#include "plox/system/Debug.hpp"
#include "runtime/core/Node.hpp"
#include "runtime/core/Trace.hpp"

namespace plox {

using runtime::Value;

namespace {

// The text of an error record (its code and message; they never hold a secret).
std::string errorText(const Value& error) {
  if (!error.isNode()) return error.toString();
  std::string text = error["code"].toString();
  if (error["message"].isString()) text += ": " + error["message"].asString();
  return text;
}

}  // namespace

Room::Room(std::string roomId, std::string roomType, bool isVisible, Value roomData, Value joinData,
           RoomFunction created)
    : id(std::move(roomId)),
      type(std::move(roomType)),
      visible(isVisible),
      data(std::move(roomData)),
      userData(joinData.isNode() ? std::move(joinData) : Value::node()),
      onCreated(std::move(created)) {
  if (Connect::LOCAL_MODE) runtime::RoomConnection::developmentServer = Connect::developmentServer;
  std::weak_ptr<char> alive = alive_;
  // The members are passed because the parameters they were built from have been moved from.
  runtime::RoomConnection::createJoin(
      Connect::client(), id, type, visible, data, userData,
      [this, alive](const runtime::RoomConnection::Ptr& connection) {
        if (alive.lock()) {
          made(connection);
        } else {
          connection->disconnect();  // nobody left to hold the seat
        }
      },
      [alive](const Value& error) {
        if (alive.lock()) onError(error);
      });
}

Room::~Room() {
  // The token goes first: a disconnect handler set off by the next line then finds it gone and
  // does not call onDisconnect on a dying room.
  alive_.reset();
  if (connection_) connection_->disconnect();
}

// The flag and connection_ are set before anything else because addHandler attaches to connection_
// and getUserList sends nothing unless both are set.
void Room::made(const runtime::RoomConnection::Ptr& connection) {
  isConnected = true;
  connection_ = connection;
  std::weak_ptr<char> alive = alive_;
  connection_->addDisconnectHandler([this, alive] {
    if (alive.lock()) disconnected();
  });
  // Turns a member function into a connection handler that checks the token before touching this.
  auto own = [this, alive](void (Room::*member)(const Message&, const std::string&)) {
    return [this, alive, member](const Message& message, const std::string& first) {
      if (alive.lock()) (this->*member)(message, first);
    };
  };
  addHandler(runtime::RoomConnection::ANY, own(&Room::anyMessage));
  addHandler("UserJoined", own(&Room::userJoined));
  addHandler("UserLeft", own(&Room::userLeft));
  // userList takes no message, so it does not fit own and repeats the token check itself.
  addHandler("userList", [this, alive](const Message&, const std::string& first) {
    if (alive.lock()) userList(first);
  });
  getUserList();
}

void Room::addHandler(const std::string& messageType, Handler handler) {
  if (std::find(handledTypes_.begin(), handledTypes_.end(), messageType) == handledTypes_.end())
    handledTypes_.push_back(messageType);
  if (connection_) connection_->addMessageHandler(messageType, std::move(handler));
}

void Room::send(const std::string& messageType, const Value& value) {
  if (!isConnected || !connection_) return;
  // Dropped when refused, as the room's sends always were: a frame too large is traced, a lost
  // connection ends the room through its disconnect handlers.
  (void)connection_->send(messageType, value.isUndefined() ? Value(Connect::user_id) : value);
}

void Room::getUserList() { send("getUserList", Connect::user_id); }

void Room::disconnect() {
  // Cleared first, so send drops messages from here on. The token stays alive, unlike in the
  // destructor, so onDisconnect can still run.
  isConnected = false;
  if (connection_) connection_->disconnect();
}

void Room::anyMessage(const Message& message, const std::string& first) {
  // Types with a handler of their own are skipped here, so onMessage does not see them as well.
  if (std::find(handledTypes_.begin(), handledTypes_.end(), message.type) != handledTypes_.end())
    return;
  const std::string sender = parseFBID(first);
  if (sender == Connect::user_id) return;
  if (onMessage) onMessage(message, sender);
}

void Room::userList(const std::string& first) {
  std::vector<std::string> ids;
  std::size_t start = 0;
  // Every piece but the last: each id is followed by ",".
  for (std::size_t comma = first.find(','); comma != std::string::npos;
       comma = first.find(',', start)) {
    // "fb12,fb34," gives "12" and "34"; text after the last comma is ignored, and empty text gives
    // an empty list.
    ids.push_back(parseFBID(first.substr(start, comma - start)));
    start = comma + 1;
  }
  users = std::move(ids);
  if (onCreated) {
    // Moved out and cleared before the call, so later user lists do not run it again.
    auto created = std::move(onCreated);
    onCreated = nullptr;
    created(*this);
  }
  // Runs after created, so an onUsers set there already gets this first list.
  if (onUsers) onUsers(*this);
}

void Room::userJoined(const Message& message, const std::string& first) {
  const std::string user = parseFBID(first);
  users.push_back(user);
  Value list = Value::list({});
  for (const auto& u : users) list.push(u);
  Debug::print(list, "Room class - JOINED " + id);
  // onUsers takes precedence: onJoin runs only when it is not set.
  if (onUsers) {
    onUsers(*this);
  } else if (onJoin) {
    onJoin(message, user);
  }
}

void Room::userLeft(const Message& message, const std::string& first) {
  const std::string user = parseFBID(first);
  // Removes the first match only; an unknown id leaves the list alone, but onUserLeft still runs.
  if (auto it = std::find(users.begin(), users.end(), user); it != users.end()) users.erase(it);
  if (onUserLeft) onUserLeft(message, user);
}

void Room::disconnected() {
  runtime::trace("Disconnected from server");
  isConnected = false;
  if (onDisconnect) onDisconnect();
}

void Room::onError(const Value& error) {
  runtime::trace("ROOM PROBLEM! " + errorText(error));
  Debug::print(errorText(error), "ERROR!");
}

// ---- class-wide ----

std::shared_ptr<Room> Room::connect(const RoomFunction& created) {
  lobby = std::make_shared<Room>("", LOBBY, true, Value(), Value(), created);
  return lobby;
}

void Room::disconnectLobby() {
  if (!lobby) return;
  // The local pointer keeps the room alive through disconnect, while handlers that run meanwhile
  // already find lobby empty.
  auto room = std::move(lobby);
  lobby.reset();
  room->disconnect();
}

void Room::listRooms(const std::function<void(const Value& rooms)>& callback,
                     const std::string& roomType, const Value& search, unsigned limit,
                     unsigned offset) {
  const auto& client = Connect::client();
  if (!client) {
    // The failure is only traced; the callback is not called.
    onError(runtime::backendError("not_signed_in", "rooms need a signed-in client"));
    return;
  }
  client->listRooms(
      roomType, search.isNode() ? search : Value::node(), limit, offset,
      [callback](const Value& rooms) {
        if (callback) callback(rooms);
      },
      onError);
}

void Room::listRoomsIDs(const Callback::Function& callback) {
  // Registered before the request, so the key is in place when resolve is called.
  Callback::add("listRoomsIDs", callback, true);
  listRooms([](const Value& rooms) {
    Value ids = Value::list({});
    for (const Value& room : rooms.asNode()->list()) ids.push(room["id"]);
    Callback::resolve("listRoomsIDs", ids);
  });
}

std::string Room::parseFBID(const std::string& userId) {
  // "fb42" is found at 0 and gives "42"; "fb" alone gives an empty id.
  const std::size_t at = userId.rfind("fb");
  return at == std::string::npos ? userId : userId.substr(at + 2);
}

void Room::reset() {
  lobby.reset();
  runtime::RoomConnection::reset();
}

}  // namespace plox
