// Rooms against a loopback backend (seats, room lists) and a loopback room server: joining,
// the user list as users come and go, messages both ways, leaving, and the failures that must
// be traced and never reported as a made room.
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "support/LoopbackServer.hpp"
// after the HTTP library, which renames a resolver constant
#include "RoomServer.hpp"
#include "plox/apps/Connect.hpp"
#include "plox/apps/multiplayer/Room.hpp"
#include "plox/system/Callback.hpp"
#include "plox/system/Services.hpp"
#include "runtime/core/Node.hpp"
#include "runtime/core/Trace.hpp"
#include "runtime/io/JSON.hpp"
#include "runtime/net/Network.hpp"
#include "runtime/net/Socket.hpp"
#include "runtime/online/BackendClient.hpp"
#include "runtime/online/RoomConnection.hpp"
#include "runtime/services/LaunchParameters.hpp"
#include "support/Fixture.hpp"
#include "support/NetTestSupport.hpp"

namespace {

using plox::Connect;
using plox::Room;
using runtime::Value;
using testing_support::pollUntil;
using testing_support::RoomServer;

// Matches by substring, so a check on a fixed phrase holds whatever the trace writes around it in
// the same line.
bool hasLine(const runtime::TraceCapture& trace, const std::string& part) {
  const auto& lines = trace.lines();
  return std::any_of(lines.begin(), lines.end(),
                     [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

// Two loopback servers stand behind each test. The backend answers sign-in, seat and list requests
// over HTTP, and a granted seat carries a key that the room server has been told of and the
// address to join at. Nothing reaches the callbacks unless the test polls, which is why waiting is
// done with pollUntil and not by sleeping.
class RoomTest : public testsupport::FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    runtime::LaunchParameters::reset();
    // One handler serves all POSTs under /api/ and tells them apart by path. The sign-in path is
    // tested before the Authorization header, so it alone works without the token it hands out;
    // the others answer 403 if the client leaves the token off.
    backend.http.Post(R"(/api/.*)", [this](const httplib::Request& req, httplib::Response& res) {
      const Value body = runtime::JSON::parse(req.body);
      // httplib runs handlers on threads of its own while the test bodies read seats on the test
      // thread, so both sides take this lock.
      std::lock_guard<std::mutex> lock(mutex);
      if (req.path == "/api/connect") {
        res.set_content(R"({"token":"sess-SECRET","userId":"server-user"})", "application/json");
      } else if (req.get_header_value("Authorization") != "Bearer sess-SECRET") {
        res.status = 403;
      } else if (req.path == "/api/vault/refresh") {
        res.set_content(R"({"coins":0,"items":[]})", "application/json");
      } else if (req.path == "/api/rooms/createJoin") {
        // Recorded before the reply is chosen, so a request that is then refused counts as well.
        seats.push_back(body);
        // A canned reply takes the place of the whole seat. Returning here also skips issue(), so
        // the room server learns of no key for this request.
        if (!seatReply.empty()) {
          res.set_content(seatReply, "application/json");
          return;
        }
        // The number is the count of requests so far, this one included: the first seat gets
        // "key-1", the second "key-2", and no two seats share a key.
        const std::string key = "key-" + std::to_string(seats.size());
        // The room server must know the key before the reply goes out, as the client may present
        // it as soon as it has read the answer.
        rooms.issue(key, seatUser);
        res.set_content(runtime::JSON::stringify(Value::record({{"roomId", "room-1"},
                                                                {"joinKey", key},
                                                                {"endpoint", rooms.address()}}))
                            .value_or(""),
                        "application/json");
      } else if (req.path == "/api/rooms/list") {
        res.set_content(listReply, "application/json");
      } else {
        res.status = 404;
      }
    });
    ASSERT_TRUE(backend.start());
    ASSERT_TRUE(rooms.start());
    // Both servers are started before their addresses are read. The "/api" part has to agree with
    // the pattern the handler was registered under.
    Connect::backend_url = backend.url("/api");
    Connect::developmentServer = rooms.address();
  }
  void TearDown() override {
    rooms.stop();
    backend.stop();
    FrameworkTest::TearDown();
    runtime::LaunchParameters::reset();
    runtime::Network::reset();
  }

  void signIn() {
    // A failed ASSERT leaves only this helper, not the calling test, which then runs on without a
    // session.
    int ready = 0;
    Connect::connectBackend("game", [&](const Value&) { ++ready; });
    ASSERT_TRUE(pollUntil([&] { return ready == 1; }));
  }
  // A signed-in room, made, with the first user list in.
  std::unique_ptr<Room> joinedRoom() {
    signIn();
    // The callback counts into a fixture member because the room outlives this function; a local
    // counter would be gone if a later user list called back again.
    auto room = std::make_unique<Room>("room-1", "Game", true, Value(), Value(),
                                       [this](Room&) { ++createdCalls; });
    // EXPECT and not ASSERT, since ASSERT needs a function that returns void.
    EXPECT_TRUE(pollUntil([&] { return createdCalls == 1; }));
    return room;
  }
  // A port that nothing listens on.
  static std::string deadAddress() {
    // A real server is started to obtain a port and stopped again, so a connection to the returned
    // address finds no listener.
    RoomServer probe;
    EXPECT_TRUE(probe.start());
    const std::string address = probe.address();
    probe.stop();
    return address;
  }

  testing_support::LoopbackServer backend;
  RoomServer rooms;
  std::mutex mutex;
  // One entry for each createJoin request, in order of arrival; its size also numbers the join
  // keys.
  std::vector<Value> seats;
  // Has the "fb" prefix as the server writes it. The room strips it, so the tests expect "ORVANDI"
  // in user lists and in what the client sends.
  std::string seatUser = "fbORVANDI";
  std::string seatReply;
  std::string listReply = R"({"rooms":[]})";
  int createdCalls = 0;
};

TEST_F(RoomTest, JoiningAsksForASeatAndKeepsTheUserListAsUsersComeAndGo) {
  runtime::TraceCapture trace;
  // This user is there before the room is joined, so the first list holds two ids: "fbORVANDI" and
  // "fb2" become "ORVANDI" and "2".
  rooms.peerJoins("fb2");
  signIn();
  std::vector<std::string> firstList;
  int usersCalls = 0;
  auto room = std::make_unique<Room>("room-1", "Game", false, Value::record({{"map", "hills"}}),
                                     Value(), [&](Room& r) { firstList = r.users; });
  // Set after the constructor has returned and still in time for the first list, because the join
  // is completed only while polling.
  room->onUsers = [&](Room&) { ++usersCalls; };
  ASSERT_TRUE(pollUntil([&] { return usersCalls == 1; }));

  EXPECT_TRUE(room->isConnected);
  EXPECT_EQ(firstList, (std::vector<std::string>{"ORVANDI", "2"}));
  EXPECT_EQ(room->users, firstList);
  {
    std::lock_guard<std::mutex> lock(mutex);
    ASSERT_EQ(seats.size(), 1u);
    EXPECT_EQ(seats[0]["roomId"].asString(), "room-1");
    EXPECT_EQ(seats[0]["roomType"].asString(), "Game");
    // The fallback is true, so a request that left the field out would fail here too.
    EXPECT_FALSE(seats[0]["visible"].asBool(true));
    EXPECT_EQ(seats[0]["roomData"]["map"].asString(), "hills");
    EXPECT_TRUE(seats[0]["joinData"].isNode());  // an empty record when none is given
  }
  const auto sent = rooms.received();
  ASSERT_FALSE(sent.empty());
  // Joining by itself makes the client ask for the user list, so this is the first message in
  // every joined room and later tests count it.
  EXPECT_EQ(sent[0].type, "getUserList");
  EXPECT_EQ(sent[0].value.asString(), "ORVANDI");

  // A join while onUsers is set goes to onUsers, not onJoin.
  int joins = 0;
  room->onJoin = [&](const Room::Message&, const std::string&) { ++joins; };
  rooms.peerJoins("fb3");
  ASSERT_TRUE(pollUntil([&] { return room->users.size() == 3; }));
  EXPECT_EQ(usersCalls, 2);
  EXPECT_EQ(joins, 0);
  EXPECT_TRUE(hasLine(trace, "Room class - JOINED room-1"));

  // With onUsers cleared, the next join has to reach onJoin instead. The id "4" comes without a
  // prefix and is handed on as it is.
  room->onUsers = nullptr;
  std::string joined;
  room->onJoin = [&](const Room::Message&, const std::string& id) { joined = id; };
  rooms.peerJoins("4");
  ASSERT_TRUE(pollUntil([&] { return joined == "4"; }));

  std::string left;
  room->onUserLeft = [&](const Room::Message&, const std::string& id) { left = id; };
  // The leaving user is named "fb2" on the wire but reported as "2". The ids that remain keep
  // their order.
  rooms.peerLeaves("fb2");
  ASSERT_TRUE(pollUntil([&] { return left == "2"; }));
  EXPECT_EQ(room->users, (std::vector<std::string>{"ORVANDI", "3", "4"}));
  // The capture began before the sign-in, so this covers the whole session: the token must not
  // show up in a trace line.
  EXPECT_FALSE(hasLine(trace, "sess-SECRET"));
}

TEST_F(RoomTest, AUserListWithoutTheFinalCommaLosesItsLastIdAndOnCreatedFiresOnce) {
  auto room = joinedRoom();
  // Each id is ended by a comma, and what follows the last comma is cut off. "fb1,fb2" therefore
  // gives only "1", and this list replaces the former one, the own id included.
  rooms.raw(RoomServer::frame(RoomServer::serverMessage("userList", "fb1,fb2")));
  ASSERT_TRUE(pollUntil([&] { return room->users == std::vector<std::string>{"1"}; }));
  // The second list updates the users but must not count as another creation.
  EXPECT_EQ(createdCalls, 1);
}

TEST_F(RoomTest, MessagesGoOutWithOneValueAndComeInWithTheSenderTheServerNames) {
  runtime::TraceCapture trace;
  auto room = joinedRoom();
  std::vector<std::pair<std::string, std::string>> got;  // sender, last value
  room->onMessage = [&](const Room::Message& m, const std::string& from) {
    got.emplace_back(from, m.getString(m.length() - 1));
  };
  std::vector<std::string> chats;
  // A handler added by type sees the sender as the server wrote it, "fb3", with the text at index
  // 1. onMessage gets the stripped id "3".
  room->addHandler("chat", [&](const Room::Message& m, const std::string& first) {
    chats.push_back(first + ":" + m.getString(1));
  });

  room->send("chat", "hello");
  room->send();
  // Three messages: the getUserList of the join, then the two sends above at index 1 and 2.
  ASSERT_TRUE(pollUntil([&] { return rooms.received().size() == 3; }));
  const auto sent = rooms.received();
  EXPECT_EQ(sent[1].type, "chat");
  EXPECT_EQ(sent[1].value.asString(), "hello");
  EXPECT_EQ(sent[2].type, "message");
  EXPECT_EQ(sent[2].value.asString(), "ORVANDI");  // no value: the own user id

  rooms.peerSays("fb2", "message", Value::list({"hi there"}));
  // Own messages, relayed or claimed, do not reach onMessage.
  rooms.peerSays("fbORVANDI", "message", Value::list({"echo"}));
  // The own id is tried in both spellings, with the prefix and without, as the filter must catch
  // either.
  rooms.peerSays("ORVANDI", "message", Value::list({"echo"}));
  // A user cannot pass for the server: a relayed join is dropped.
  rooms.peerSays("fb2", "UserJoined", Value::list({"fb9"}));
  // The server's own join reaches the "*" handler too, and is ignored there.
  rooms.peerJoins("fb5");
  // A handled type goes to its handler only.
  rooms.peerSays("fb3", "chat", Value::list({"yo"}));
  // Serves as the end mark. Frames arrive in the order they were sent, so once this one is in,
  // those before it have been handled or dropped.
  rooms.peerSays("fb3", "message", Value::list({"last"}));
  ASSERT_TRUE(pollUntil([&] { return got.size() == 2; }));
  // One more round lets a surplus message show itself before the lists are compared.
  runtime::Network::poll();

  EXPECT_EQ(got,
            (std::vector<std::pair<std::string, std::string>>{{"2", "hi there"}, {"3", "last"}}));
  EXPECT_EQ(chats, (std::vector<std::string>{"fb3:yo"}));
  // The relayed join for "fb9" must add nobody, while the server's own join for "fb5" adds its
  // user exactly once.
  EXPECT_EQ(std::count(room->users.begin(), room->users.end(), "9"), 0);
  EXPECT_EQ(std::count(room->users.begin(), room->users.end(), "5"), 1);
  EXPECT_TRUE(hasLine(trace, "a relayed message was dropped"));
}

TEST_F(RoomTest, LeavingDisconnectsOnceAndSendsNothingMore) {
  runtime::TraceCapture trace;
  auto room = joinedRoom();
  int disconnects = 0;
  room->onDisconnect = [&] { ++disconnects; };
  room->disconnect();
  EXPECT_FALSE(room->isConnected);
  EXPECT_EQ(disconnects, 1);
  EXPECT_TRUE(hasLine(trace, "Disconnected from server"));
  // The count below is taken only after the server has seen the user go, so nothing still on its
  // way can change it.
  ASSERT_TRUE(pollUntil([&] { return rooms.joined() == 0; }));
  const auto before = rooms.received().size();
  room->send("chat", "late");
  room->disconnect();
  // The condition stays false, so the poll uses up its whole limit and gives a wrongly sent
  // message time to arrive.
  pollUntil([] { return false; }, 50);
  EXPECT_EQ(rooms.received().size(), before);
  // The second disconnect() finds the room already left and must not call onDisconnect again.
  EXPECT_EQ(disconnects, 1);
}

TEST_F(RoomTest, TheServerEndingTheConnectionIsADisconnect) {
  runtime::TraceCapture trace;
  auto room = joinedRoom();
  int disconnects = 0;
  room->onDisconnect = [&] { ++disconnects; };
  // Unlike disconnect(), which reports before it returns, an end from the far side is noticed
  // while polling and has to be waited for.
  rooms.closeAll();
  ASSERT_TRUE(pollUntil([&] { return disconnects == 1; }));
  EXPECT_FALSE(room->isConnected);
  EXPECT_TRUE(hasLine(trace, "Disconnected from server"));
}

TEST_F(RoomTest, MalformedFramesAreDroppedAndABadLengthEndsTheConnection) {
  runtime::TraceCapture trace;
  auto room = joinedRoom();
  int messages = 0;
  room->onMessage = [&](const Room::Message&, const std::string&) { ++messages; };
  int disconnects = 0;
  room->onDisconnect = [&] { ++disconnects; };

  // Each body has a correct length prefix, so only its content is at fault: no JSON, no record, no
  // type, a relay without a sender, a nested record among the values, and values that are text
  // instead of a list.
  for (const std::string& body :
       {std::string("not json"), std::string("[1,2]"), std::string(R"({"op":"message"})"),
        std::string(R"({"op":"relay","type":"message","values":["x"]})"),
        std::string(R"({"op":"relay","sender":"fb2","type":"message","values":[{"deep":1}]})"),
        std::string(R"({"op":"message","type":"userList","values":"fb7,"})")})
    rooms.raw(RoomServer::lengthPrefix(body));
  // A good message after the bad ones shows that the reader is still in step with the stream. The
  // count of 1 also proves that none of the bad frames got through to onMessage.
  rooms.peerSays("fb2", "message", Value::list({"still here"}));
  ASSERT_TRUE(pollUntil([&] { return messages == 1; }));
  EXPECT_TRUE(room->isConnected);
  EXPECT_TRUE(hasLine(trace, "a malformed frame was dropped"));

  // A length one above the limit, with no body. Without a usable length the reader can't tell
  // where the next frame starts, so the connection has to end instead of dropping one frame.
  rooms.raw(RoomServer::lengthPrefix("", runtime::RoomConnection::MAX_FRAME_BYTES + 1));
  ASSERT_TRUE(pollUntil([&] { return disconnects == 1; }));
  EXPECT_FALSE(room->isConnected);
  EXPECT_TRUE(hasLine(trace, "a frame of a bad length"));
}

TEST_F(RoomTest, ARoomThatCannotBeMadeIsTracedAndNeverReportedAsMade) {
  // Each case breaks one step of the way to a room, from the session through the seat to the join
  // answer, and names the code that must follow "ROOM PROBLEM!" in the trace.
  struct Case {
    const char* name;
    const char* problem;  // in the "ROOM PROBLEM!" line
  };
  for (const Case& c :
       {Case{"not signed in", "not_signed_in"}, Case{"server down", "room_unreachable"},
        Case{"refused join", "room_full"}, Case{"garbled join answer", "malformed_frame"},
        Case{"no join answer", "room_timeout"}, Case{"seat refused by the backend", "no_seat"},
        Case{"incomplete seat", "malformed_reply"}}) {
    SCOPED_TRACE(c.name);
    const std::string name = c.name;
    runtime::TraceCapture trace;
    // Cases that fail elsewhere get Admit, so the room server's answer can't be what stops them.
    rooms.answer(name == "refused join"          ? RoomServer::Answer::Refuse
                 : name == "garbled join answer" ? RoomServer::Answer::Garbage
                 : name == "no join answer"      ? RoomServer::Answer::Silent
                                                 : RoomServer::Answer::Admit);
    // Set anew on each turn, or the dead address of the "server down" case would carry over into
    // the cases after it.
    Connect::developmentServer = name == "server down" ? deadAddress() : rooms.address();
    seatReply = name == "seat refused by the backend"
                    ? R"({"error":{"code":"no_seat","message":"room is closed"}})"
                : name == "incomplete seat" ? R"({"roomId":"room-1"})"
                                            : "";
    // Short, so that the case with no join answer runs out quickly.
    runtime::Network::setConnectTimeoutMs(300);
    if (name != "not signed in") signIn();

    int created = 0;
    Room room("room-1", "Game", true, Value(), Value(), [&](Room&) { ++created; });
    ASSERT_TRUE(pollUntil([&] { return hasLine(trace, "ROOM PROBLEM!"); }));
    EXPECT_TRUE(hasLine(trace, std::string("ROOM PROBLEM! ") + c.problem));
    EXPECT_EQ(created, 0);
    EXPECT_FALSE(room.isConnected);
    // Sending is tried on a room that was not made; joining() then shows that no attempt is left
    // over.
    room.send("chat", "nobody hears");
    EXPECT_EQ(runtime::RoomConnection::joining(), 0u);
    // Each case starts from reset services, so the next one has to sign in afresh and needs the
    // backend address in place again.
    plox::resetServices();
    Connect::backend_url = backend.url("/api");
  }
}

TEST_F(RoomTest, OutsideLocalModeTheRoomServerIsTheOneTheBackendNames) {
  Connect::LOCAL_MODE = false;
  // The join can succeed only through the endpoint in the seat reply, because the development
  // address is dead. In local mode it is the other way round: the "server down" case above fails
  // although its seat names a live server.
  Connect::developmentServer = deadAddress();
  auto room = joinedRoom();
  EXPECT_TRUE(room->isConnected);
}

TEST_F(RoomTest, ARoomDestroyedWhileJoiningGivesUpItsSeatWithoutAReport) {
  signIn();
  int created = 0;
  {
    // The room goes out of scope before anything is polled, so its join is still under way when it
    // is destroyed.
    Room room("room-1", "Game", true, Value(), Value(), [&](Room&) { ++created; });
  }
  // admitted() proves that the join did reach the server. The other two conditions prove that the
  // client gave up the attempt and closed the connection afterwards.
  ASSERT_TRUE(pollUntil([&] {
    return rooms.admitted() == 1 && runtime::RoomConnection::joining() == 0 &&
           rooms.connections() == 0;
  }));
  EXPECT_EQ(created, 0);
}

TEST_F(RoomTest, TheLobbyIsTheOwnRoomAndRoomListsGiveTheirIds) {
  runtime::TraceCapture trace;
  Connect::HAS_LOBBY = true;
  int ready = 0;
  Connect::connectBackend("game", [&](const Value&) { ++ready; });
  ASSERT_TRUE(pollUntil([&] { return ready == 1; }));
  // The ready callback comes after the lobby is joined, so no further polling is needed before it
  // is checked.
  EXPECT_TRUE(hasLine(trace, "CONNECTED TO LOBBY"));
  ASSERT_TRUE(Connect::lobby);
  EXPECT_TRUE(Connect::lobby->isConnected);
  {
    std::lock_guard<std::mutex> lock(mutex);
    ASSERT_EQ(seats.size(), 1u);
    // The lobby's room id is the own user id without its prefix, whereas user_id in the room data
    // is the one the backend returned at sign-in.
    EXPECT_EQ(seats[0]["roomId"].asString(), "ORVANDI");
    EXPECT_EQ(seats[0]["roomType"].asString(), "Lobby");
    EXPECT_EQ(seats[0]["roomData"]["user_id"].asString(), "server-user");
  }

  // The second entry has no onlineUsers and still gives its id.
  listReply = R"({"rooms":[{"id":"ann","onlineUsers":1},{"id":"bob"}]})";
  Value ids;
  Room::listRoomsIDs([&](const Value& v) { ids = v; });
  ASSERT_TRUE(pollUntil([&] { return ids.isNode(); }));
  EXPECT_EQ(runtime::JSON::stringify(ids).value_or(""), R"(["ann","bob"])");

  // A single empty id spoils the whole list: it is traced, and the callback is not called at all.
  listReply = R"({"rooms":[{"id":""}]})";
  Room::listRooms([&](const Value&) { ADD_FAILURE() << "a bad list was reported"; });
  ASSERT_TRUE(pollUntil([&] { return hasLine(trace, "ROOM PROBLEM! malformed_reply"); }));

  // This pointer keeps the lobby alive after disconnectLobby() has let go of it, so its state can
  // still be read.
  auto lobby = Room::connect();
  EXPECT_EQ(Room::lobby, lobby);
  EXPECT_EQ(lobby->id, "");
  EXPECT_EQ(lobby->type, "Lobby");
  ASSERT_TRUE(pollUntil([&] { return lobby->isConnected; }));
  Room::disconnectLobby();
  EXPECT_FALSE(Room::lobby);
  EXPECT_FALSE(lobby->isConnected);
  Room::disconnectLobby();  // none: nothing
}

TEST(RoomIds, ParseFBIDKeepsTheTextAfterTheLastFb) {
  // The cut is made after the last "fb", so "fbfb7" gives "7" and a bare "fb" gives an empty id.
  // Text without "fb" comes back unchanged.
  for (const auto& [id, want] : std::vector<std::pair<std::string, std::string>>{
           {"fb123", "123"}, {"123", "123"}, {"fbfb7", "7"}, {"", ""}, {"fb", ""}})
    EXPECT_EQ(Room::parseFBID(id), want) << id;
}

}  // namespace
