// Posts, comments, nodes, media, gateway calls and online status of the online client against
// a loopback backend, social network and gateway whose replies each test sets.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "ConnectTestSupport.hpp"
#include "plox/apps/Connect.hpp"
#include "plox/system/Data.hpp"
#include "plox/system/Motor.hpp"
#include "plox/system/Services.hpp"
#include "runtime/core/Node.hpp"
#include "runtime/core/Trace.hpp"
#include "runtime/io/JSON.hpp"
#include "runtime/net/Network.hpp"
#include "runtime/online/AMF.hpp"
#include "runtime/online/BackendClient.hpp"
#include "runtime/online/RemotingConnection.hpp"
#include "support/Fixture.hpp"
#include "support/LoopbackServer.hpp"
#include "support/NetTestSupport.hpp"

namespace {

using plox::Connect;
using runtime::Value;

// Runs the online client against a loopback server that plays the backend, the social network and
// the remoting gateway. A test scripts replies by path or by index range, calls Connect with an
// answer callback, and waits with run() for the answer or with settle() until nothing is under
// way. It then checks the value answered and the requests the server recorded. A check that
// nothing was answered or sent needs settle() before it, since there is no event to wait for.
std::string json(const Value& v) { return runtime::JSON::stringify(v).value_or("?"); }

// Reads one field of each element as text, in list order, so a whole answer compares as one
// vector. The list must already be a node, because asNode() is used unchecked; tests on
// asynchronous answers wait for isNode() first.
std::vector<std::string> fieldOf(const Value& list, const char* field) {
  std::vector<std::string> out;
  for (const Value& v : list.asNode()->list()) out.push_back(v[field].toString());
  return out;
}

class ConnectPostsTest : public connect_test::ScriptedBackendTest {
 protected:
  void SetUp() override {
    ScriptedBackendTest::SetUp();
    Connect::USER_INFO = Connect::processUser(Value::record({{"id", "me1"}, {"name", "Me"}}));
    std::lock_guard<std::mutex> lock(mutex);
    seen.clear();
    calls.clear();
  }
  // A gateway that records each call and answers gatewayReply: "" a result, "status" a status
  // reply, anything else those bytes.
  void prepare() override {
    server.http.Post(
        "/amfphp/gateway.php", [this](const httplib::Request& req, httplib::Response& res) {
          auto messages = runtime::AMF::decodeEnvelope(
              std::span(reinterpret_cast<const std::uint8_t*>(req.body.data()), req.body.size()));
          std::string reply;
          {
            std::lock_guard<std::mutex> lock(mutex);
            if (messages && messages->size() == 1)
              calls.push_back(messages->front().target + " " + json(messages->front().body));
            reply = gatewayReply;
          }
          if (reply.empty() || reply == "status") {
            const std::string to = messages && !messages->empty() ? messages->front().response : "";
            const auto bytes = *runtime::AMF::encodeEnvelope(
                {reply.empty()
                     ? runtime::AMF::Message{to + "/onResult", "", Value::list({"done"})}
                     : runtime::AMF::Message{to + "/onStatus", "",
                                             Value::list({Value::record(
                                                 {{"code", "denied"}, {"message", "no file"}})})}});
            reply.assign(bytes.begin(), bytes.end());
          }
          res.set_content(reply, "application/x-amf");
        });
  }
  void beforeSignIn() override { Connect::gateway = server.url("/amfphp/gateway.php"); }

  // Returns a copy made under the lock, so the caller can index it while the server may still add
  // calls.
  std::vector<std::string> gatewayCalls() {
    std::lock_guard<std::mutex> lock(mutex);
    return calls;
  }
  bool run(const std::function<bool()>& done) { return connect_test::run(done); }
  // Until nothing is under way, the gateway's calls included.
  void settle() {
    connect_test::settle();
    // Gateway calls are counted apart from the other requests. No connection counts as idle, which
    // lets settle() work after resetServices(). The second settle below picks up work that a
    // gateway answer may have started.
    connect_test::run([] { return !Connect::remote() || Connect::remote()->callsUnderWay() == 0; });
    connect_test::settle();
  }

  std::vector<std::string> calls;
  std::string gatewayReply;
};

TEST_F(ConnectPostsTest, RecordsAreSavedIntoTheirTablesAndReadByTheirIndexes) {
  reply("/api/objects/create", R"({"object":{"key":"new"}})");
  using Save = std::function<void(const Value&, const Connect::Answer&)>;
  // saveComment is wrapped in a lambda because its third argument, the wall switch, has a default,
  // and defaults are lost when a function is stored as a std::function.
  const std::vector<std::pair<std::string, Save>> saves = {
      {"Post", Connect::savePost},
      {"Comment", [](const Value& r, const Connect::Answer& cb) { Connect::saveComment(r, cb); }},
      {"Node", Connect::saveNode},
      {"Media", Connect::saveMedia},
  };
  for (const auto& [table, save] : saves) {
    SCOPED_TRACE(table);
    Value created;
    save(Value::record({{"title", "hello"}}), [&](const Value& v) { created = v; });
    ASSERT_TRUE(run([&] { return created.isNode(); }));
    EXPECT_EQ(created["table"].asString(), table);
    // The four tables share one path, so the newest request is the one this round sent.
    const Value sent = runtime::JSON::parse(requests("/api/objects/create").back().body);
    EXPECT_EQ(sent["table"].asString(), table);
    EXPECT_EQ(sent["record"]["title"].asString(), "hello");
    // The record passed in held only a title; the client itself adds the game and the user.
    EXPECT_EQ(sent["record"]["gameId"].asString(), "g");
    EXPECT_EQ(sent["record"]["userId"].asString(), "me1");
  }
  EXPECT_TRUE(requests("/graph/me1/feed/").empty());

  struct Load {
    std::string range;
    std::function<void(const Connect::Answer&)> call;
  };
  // Each reply is scripted under table, index and path, so the two keys arrive only if the call
  // asks for just that range. Categories and media types are looked up under the game first, as in
  // ["g","news"], while comments on a target go by the target alone.
  const std::vector<Load> loads = {
      {R"(Post byTimestamp ["g"])", [](auto cb) { Connect::getPosts(cb); }},
      {R"(Post byCategory ["g","news"])", [](auto cb) { Connect::getPostsByCategory("news", cb); }},
      {R"(Comment byTargetId ["p1"])", [](auto cb) { Connect::getCommentsSimple("p1", cb); }},
      {R"(Comment byGameId ["g"])", [](auto cb) { Connect::getCommentsGame(cb); }},
      {R"(Node byGameId ["g"])", [](auto cb) { Connect::getNodes(cb); }},
      {R"(Media byMediaType ["g","video"])", [](auto cb) { Connect::getMedia("video", cb); }},
  };
  for (const auto& l : loads) {
    SCOPED_TRACE(l.range);
    reply("range " + l.range, R"({"objects":[{"key":"x1"},{"key":"x2"}]})");
    Value list;
    l.call([&](const Value& v) { list = v; });
    ASSERT_TRUE(run([&] { return list.isNode(); }));
    EXPECT_EQ(fieldOf(list, "key"), (std::vector<std::string>{"x1", "x2"}));
  }
}

TEST_F(ConnectPostsTest, CommentsComeWithTheirUsersAndGoWithTheirPost) {
  reply(R"(range Comment byTargetId ["p1"])",
        R"({"objects":[{"key":"c1","userId":"5","text":"hi"},{"key":"c2","userId":"me1"}]})");
  // Only user 5 needs a reply here: the writer of c2 is "me1", whom SetUp has already made known.
  reply("/graph/5/", R"({"id":"5","name":"Five"})");
  Value comments;
  int answers = 0;
  Connect::getComments("p1", [&](const Value& v) {
    comments = v;
    ++answers;
  });
  ASSERT_TRUE(run([&] { return comments.isNode(); }));
  // Waiting on after the first answer would let a second one show up in the count, for instance
  // one answer per user looked up.
  settle();
  EXPECT_EQ(answers, 1);
  ASSERT_EQ(comments.length(), 2u);
  EXPECT_EQ(comments[0]["user"]["title"].asString(), "Five");
  EXPECT_EQ(comments[1]["user"]["title"].asString(), "Me");
  // The entry under this name in the shared temp store must not outlast the call.
  EXPECT_FALSE(plox::Data::temp.count("getComments"));

  int erased = 0;
  Connect::erasePost(Value::record({{"key", "p1"}, {"table", "Post"}}),
                     [&](const Value&) { ++erased; });
  ASSERT_TRUE(run([&] { return erased == 1; }));
  settle();
  // The comments go in one range deletion on the target's index, whatever their number; a null
  // start and end leave the range under "p1" open on both sides.
  const auto ranges = requests("/api/objects/deleteRange");
  ASSERT_EQ(ranges.size(), 1u);
  EXPECT_EQ(ranges[0].body,
            R"({"table":"Comment","index":"byTargetId","path":["p1"],"start":null,"end":null})");
  EXPECT_EQ(requests("/api/objects/delete").back().body, R"({"table":"Post","keys":["p1"]})");
}

TEST_F(ConnectPostsTest, ACommentPostedToTheWallCarriesTheAppsLinkAndName) {
  reply("/api/objects/create", R"({"object":{"key":"c9"}})");
  Connect::appURL = "https://apps.example/vantrel/";
  Connect::appNAME = "Vantrel";
  Connect::commentPicture = "https://cdn.example/icon.png";
  Connect::commentDescription = "Come and play";
  // The last argument asks for the wall post as well. The null callback shows that a save needs no
  // listener.
  Connect::saveComment(Value::record({{"targetId", "p1"}, {"text", "nice one"}}), nullptr, true);
  settle();
  ASSERT_EQ(requests("/api/objects/create").size(), 1u);
  const auto wall = requests("/graph/me1/feed/");
  ASSERT_EQ(wall.size(), 1u);
  EXPECT_EQ(wall[0].method, "POST");
  EXPECT_EQ(wall[0].body,
            "message=nice%20one&picture=https%3A%2F%2Fcdn.example%2Ficon.png"
            "&link=https%3A%2F%2Fapps.example%2Fvantrel%2F&name=I%20commented%20at%20Vantrel"
            "&description=Come%20and%20play");
}

TEST_F(ConnectPostsTest, NodeTreesListEachKeyOnceDepthFirst) {
  auto node = [](const char* key, const Value& parent) {
    return Value::record({{"key", key}, {"parentNode", parent}});
  };
  // B and C hang under A, and D under B. A and E are roots, one with an undefined parent and the
  // other with a null one.
  const Value tree = Value::list({node("A", Value()), node("B", "A"), node("C", "A"),
                                  node("D", "B"), node("E", Value::null())});
  auto keys = [](const Value& list) {
    std::string s;
    for (const Value& k : list.asNode()->list()) s += k.asString();
    return s;
  };
  // Depth first means B's branch is finished before C: A, B, D, then C.
  EXPECT_EQ(keys(Connect::getNodeChildsFrom("A", tree)), "ABDC");
  EXPECT_EQ(keys(Connect::getNodeChildsFrom("D", tree)), "D");
  // The starting key is listed even when no node has it.
  EXPECT_EQ(keys(Connect::getNodeChildsFrom("Z", tree)), "Z");
  // P and Q are each other's parent. A key already listed is not followed again, so the walk ends
  // after P and Q.
  const Value loop = Value::list({node("P", "Q"), node("Q", "P")});
  EXPECT_EQ(keys(Connect::getNodeChildsFrom("P", loop)), "PQ");
  // A node that is its own parent, and a list that is not a list of nodes.
  EXPECT_EQ(keys(Connect::getNodeChildsFrom("S", Value::list({node("S", "S"), 3, "x"}))), "S");

  auto post = [](const char* key, const char* on) {
    return Value::record({{"key", key}, {"node", on}});
  };
  const Value p1 = post("p1", "B"), p2 = post("p2", "D"), p3 = post("p3", "X"),
              p4 = post("p4", "A");
  // B and D stand in the list twice, which must not bring their posts in twice.
  const Value doubled = Value::list(
      {node("A", Value()), node("B", "A"), node("B", "A"), node("D", "B"), node("D", "B")});
  // p1 comes twice, and p3 sits on a node outside the tree. From A the keys are A, B, D, so the
  // posts follow that order and not their own: p4 on A, p1 on B, p2 on D, with p1 taken once.
  const Value posts = Value::list({p1, p2, p3, p4, p1});
  EXPECT_EQ(fieldOf(Connect::getPostsFromNode("A", doubled, posts), "key"),
            (std::vector<std::string>{"p4", "p1", "p2"}));
  EXPECT_EQ(fieldOf(Connect::getPostsFromNode("B", doubled, posts), "key"),
            (std::vector<std::string>{"p1", "p2"}));
}

TEST_F(ConnectPostsTest, FileAddressesStayInsideTheFileStore) {
  const std::string store = server.url("/api") + "/files/";
  // Slashes stay as separators, apart from a leading one, which is dropped so that the store's own
  // slash is not doubled. Segments made only of dots get their dots encoded, while the dot in
  // "clip 1.flv" stays. Encoding "?", "#" and ":" keeps a query, a fragment or a full address part
  // of the file name.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"media/video/clip 1.flv", "media/video/clip%201.flv"},
      {"/thumbs/a.png", "thumbs/a.png"},
      {"../../etc/passwd", "%2E%2E/%2E%2E/etc/passwd"},
      {"a/./b?x=1#y", "a/%2E/b%3Fx%3D1%23y"},
      {"https://elsewhere.example/x", "https%3A//elsewhere.example/x"},
  };
  for (const auto& [path, expected] : cases)
    EXPECT_EQ(Connect::getServerFileURL(path), store + expected) << path;
  // Without services there is no store to build on, and the address is empty instead of relative.
  plox::resetServices();
  EXPECT_EQ(Connect::getServerFileURL("media/a.png"), "");
}

TEST_F(ConnectPostsTest, GatewayCallsSendTheirArgumentsAsValues) {
  struct Case {
    std::function<void(const Connect::Answer&)> call;
    std::string sent;
  };
  // The short forms pin the defaults: "helloWorld" for test, and no width, no height and true for
  // getThumbnailPath. The text with quotes and the one with control characters must arrive
  // unchanged, as values of their own.
  const std::vector<Case> cases = {
      {[](auto r) { Connect::test(r); }, R"(Remote.test ["helloWorld"])"},
      {[](auto r) { Connect::test(r, "'); drop table x; --"); },
       R"(Remote.test ["'); drop table x; --"])"},
      {[](auto r) { Connect::getThumbnailPath(r, "pic.png"); },
       R"(Remote.getThumbnailPath ["pic.png",null,null,true])"},
      {[](auto r) { Connect::getThumbnailPath(r, "p", 80, 60, false); },
       R"(Remote.getThumbnailPath ["p",80,60,false])"},
      {[](auto r) { Connect::saveByteArray(r, "bytes\x01\x02", "f.bin"); },
       "Remote.saveByteArray [\"bytes\\u0001\\u0002\",\"f.bin\"]"},
      {[](auto r) { Connect::getFile(r, "f.bin"); }, R"(Remote.getFile ["f.bin"])"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sent);
    {
      std::lock_guard<std::mutex> lock(mutex);
      // Emptied for each case, so the size of 1 below means one call per request.
      calls.clear();
    }
    Value result;
    c.call([&](const Value& v) { result = v; });
    // The gateway's result, not the envelope's array around it.
    ASSERT_TRUE(run([&] { return !result.isUndefined(); }));
    EXPECT_EQ(json(result), R"("done")");
    ASSERT_EQ(gatewayCalls().size(), 1u);
    // An undefined argument travels as AMF undefined, which reads back as null in JSON.
    EXPECT_EQ(gatewayCalls()[0], c.sent);
  }
}

TEST_F(ConnectPostsTest, GatewayFailuresGoToTheErrorHandlerAndNothingIsSentBeforeItOpens) {
  // The first reply is a well-formed envelope that reports a status, the second cannot be decoded
  // at all. Both must end in the error handler, the status as its code and message: "denied: no
  // file".
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"status", "denied: no file"},
      {"<html>not amf</html>", "not a remoting envelope"},
  };
  for (const auto& [body, traced] : cases) {
    SCOPED_TRACE(traced);
    gatewayReply = body;
    // Made anew in each round, so one case cannot pass on the trace of the other.
    runtime::TraceCapture trace;
    int results = 0;
    Connect::getFile([&](const Value&) { ++results; }, "f.bin");
    settle();
    EXPECT_EQ(results, 0);
    EXPECT_TRUE(trace.contains("[Connect::onError()] online service error:"));
    EXPECT_TRUE(trace.contains(traced));
  }
  plox::resetServices();
  ASSERT_FALSE(Connect::remote());
  // The earlier cases left their calls in the log, so the check compares with this count and not
  // with zero.
  const std::size_t before = gatewayCalls().size();
  int results = 0;
  Connect::test([&](const Value&) { ++results; });
  settle();
  EXPECT_EQ(gatewayCalls().size(), before);
  EXPECT_EQ(results, 0);
}

TEST_F(ConnectPostsTest, OnlineStatusIsWrittenOnlineWithTheAvailabilityGiven) {
  for (const bool flag : {false, true}) {
    SCOPED_TRACE(flag);
    // The stored record holds the opposite availability: with flag true it says false. A save that
    // merely wrote back what was loaded would fail the check.
    reply("/api/objects/loadOrCreate", R"({"object":{"key":"fbme1","isAvailable":)" +
                                           std::string(flag ? "false" : "true") + "}}");
    reply("/api/objects/save", R"({"object":{"key":"fbme1"}})");
    // Saves of the earlier round are still in the log, so the wait is for one more than this.
    const std::size_t saves = requests("/api/objects/save").size();
    Connect::setOnlineStatus(flag);
    // The opposite value is given as the fallback, so a missing field fails here instead of
    // passing by chance.
    EXPECT_EQ(plox::Data::temp["onlineStatus"].asBool(!flag), flag);
    ASSERT_TRUE(run([&] { return requests("/api/objects/save").size() == saves + 1; }));
    EXPECT_EQ(
        runtime::JSON::parse(requests("/api/objects/loadOrCreate").back().body)["key"].asString(),
        "fbme1");
    const Value saved = runtime::JSON::parse(requests("/api/objects/save").back().body);
    EXPECT_EQ(saved["table"].asString(), "OnlineStatus");
    EXPECT_EQ(saved["key"].asString(), "fbme1");
    EXPECT_TRUE(saved["record"]["isOnline"].asBool());
    EXPECT_EQ(saved["record"]["isAvailable"].asBool(!flag), flag);
  }
  // A reply that holds no stored object is an error and saves nothing.
  reply("/api/objects/loadOrCreate", R"({"object":[1]})");
  // The reply set above carries an array where a stored object belongs, so there is nothing to
  // update and the count of saves must stay.
  const std::size_t saves = requests("/api/objects/save").size();
  runtime::TraceCapture trace;
  Connect::setOnlineStatus(true);
  settle();
  EXPECT_EQ(requests("/api/objects/save").size(), saves);
  EXPECT_TRUE(trace.contains("malformed_reply"));
}

TEST_F(ConnectPostsTest, OnlineFriendsAreTheAvailableOnesTheOwnUserIncluded) {
  reply("/graph/me1/friends/", R"({"data":[{"id":"5","name":"Five"},{"id":"6","name":"Six"}]})");
  // Makes user 999 known to the client without making it a friend, so only the list of keys asked
  // for can keep it out.
  Connect::processUser(Value::record({{"id", "999"}, {"name", "Stranger"}}));
  // The reply holds the own record as available, null for "fb5", "fb6" as unavailable and an extra
  // "fb999". Only the first one counts, which leaves "Me".
  reply("/api/objects/load", R"({"objects":[{"key":"fbme1","isAvailable":true},null,)"
                             R"({"key":"fb6","isAvailable":false},)"
                             R"({"key":"fb999","isAvailable":true}]})");
  Value online;
  Connect::getOnlineFriends([&](const Value& v) { online = v; });
  ASSERT_TRUE(run([&] { return online.isNode(); }));
  const auto asked = requests("/api/objects/load");
  ASSERT_EQ(asked.size(), 1u);
  // The own key comes first, then the friends in the order of their list, all in one request.
  EXPECT_EQ(asked[0].body, R"({"table":"OnlineStatus","keys":["fbme1","fb5","fb6"]})");
  // A record nobody asked for speaks for nobody.
  EXPECT_EQ(fieldOf(online, "title"), (std::vector<std::string>{"Me"}));
  EXPECT_EQ(Connect::ONLINE_FRIENDS.length(), 1u);

  // A failed load is traced and not answered.
  reply("/api/objects/load", R"({"error":{"code":"busy","message":"later"}})");
  // Emptied by hand, so a length of 0 at the end shows that the failed load added nobody.
  Connect::ONLINE_FRIENDS = Value::list({});
  runtime::TraceCapture trace;
  int answers = 0;
  Connect::getOnlineFriends([&](const Value&) { ++answers; });
  settle();
  EXPECT_EQ(answers, 0);
  EXPECT_TRUE(trace.contains("[Connect::onError()] online service error: busy: later"));
  EXPECT_EQ(Connect::ONLINE_FRIENDS.length(), 0u);
}

TEST_F(ConnectPostsTest, OnlineSocialFriendsAreAskedOnlyForIdsOfDigits) {
  // This service answers in XML. The callback gets it as a tree, so the check below looks for the
  // presence text anywhere in the tree's JSON form.
  reply("/rest/method/fql.query",
        "<fql_query_response><user><name>Five</name><uid>5</uid>"
        "<online_presence>active</online_presence></user></fql_query_response>");
  int answers = 0;
  // The id becomes part of the query's text, so it must consist of digits and nothing else:
  // letters, an empty id and even "12 " with its trailing space send no request and get no answer.
  for (const char* id : {"me1", "", "1) OR (1=1", "12 "}) {
    Connect::user_id = id;
    Connect::getOnlineFBFriends([&](const Value&) { ++answers; });
  }
  settle();
  EXPECT_TRUE(requests("/rest/method/fql.query").empty());
  EXPECT_EQ(answers, 0);

  Connect::user_id = "12";
  runtime::TraceCapture trace;
  Value tree;
  Connect::getOnlineFBFriends([&](const Value& v) { tree = v; });
  ASSERT_TRUE(run([&] { return !tree.isUndefined(); }));
  const auto asked = requests("/rest/method/fql.query");
  ASSERT_EQ(asked.size(), 1u);
  // The accepted id 12 stands unquoted at the end of the inner SELECT, which is why the digits are
  // checked beforehand.
  EXPECT_EQ(asked[0].query,
            "access_token=;query=SELECT name, uid, online_presence FROM user WHERE uid IN "
            "(SELECT uid1 FROM friend WHERE uid2 = 12);");
  EXPECT_NE(json(tree).find("active"), std::string::npos);
  EXPECT_TRUE(trace.contains("ONLINE FB"));
}

TEST_F(ConnectPostsTest, FailedAndMalformedListsAreTracedAndNeverAnswered) {
  // Each reply fails at a different point: an error told by the backend, a list of the wrong type,
  // a record without a key, and text that is not JSON.
  const std::vector<std::string> bad = {
      R"({"error":{"code":"no_index","message":"byTimestamp"}})",
      R"({"objects":5})",
      R"({"objects":[{"title":"no key"}]})",
      "not json",
  };
  for (const auto& body : bad) {
    SCOPED_TRACE(body);
    reply(R"(range Post byTimestamp ["g"])", body);
    runtime::TraceCapture trace;
    int answers = 0;
    Connect::getPosts([&](const Value&) { ++answers; });
    Connect::getComments("p1", [&](const Value&) { ++answers; });
    // Neither callback may fire, so there is no answer to wait for; the count is final only once
    // all requests are done.
    settle();
    EXPECT_EQ(answers, 0);
    EXPECT_TRUE(trace.contains("ERROR!"));
  }
}

TEST_F(ConnectPostsTest, OnlineUsersAreTheUsersOfTheListedLobbyRooms) {
  // A lobby room's id is the id of its user. User 5 has two rooms here and must still appear once.
  reply("/api/rooms/list", R"({"rooms":[{"id":"5"},{"id":"6"},{"id":"5"}]})");
  reply("/graph/5/", R"({"id":"5","name":"Five"})");
  reply("/graph/6/", R"({"id":"6","name":"Six"})");
  std::vector<Value> answers;
  Connect::getOnlineUsers([&](const Value& v) { answers.push_back(v); });
  ASSERT_TRUE(run([&] { return !answers.empty(); }));
  settle();
  // The answer waits for both user lookups and comes once with the full list, not once per user.
  ASSERT_EQ(answers.size(), 1u);
  auto titles = fieldOf(answers[0], "title");
  // The lookups may finish in either order, so the titles are sorted before they are compared.
  std::sort(titles.begin(), titles.end());
  EXPECT_EQ(titles, (std::vector<std::string>{"Five", "Six"}));
  EXPECT_EQ(Connect::ONLINE_USERS.length(), 2u);
  const Value asked = runtime::JSON::parse(requests("/api/rooms/list").back().body);
  EXPECT_EQ(asked["roomType"].asString(), "Lobby");

  // A malformed room list is traced and not answered; the users known stay.
  reply("/api/rooms/list", R"({"rooms":[{"id":""}]})");
  runtime::TraceCapture trace;
  // A null callback is accepted here too; the outcome shows in the trace and in ONLINE_USERS.
  Connect::getOnlineUsers(nullptr);
  settle();
  EXPECT_EQ(answers.size(), 1u);
  EXPECT_TRUE(trace.contains("malformed_reply"));
  // A room with an empty id spoils the whole reply, and the two users from the good list are kept
  // instead of being cleared.
  EXPECT_EQ(Connect::ONLINE_USERS.length(), 2u);
}

}  // namespace
