// Users, scores and messages of the online client against a loopback backend and social
// network whose replies each test sets.
#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "ConnectTestSupport.hpp"
#include "plox/apps/Connect.hpp"
#include "plox/system/Data.hpp"
#include "plox/system/Motor.hpp"
#include "runtime/core/Node.hpp"
#include "runtime/io/JSON.hpp"
#include "runtime/net/Network.hpp"
#include "runtime/online/BackendClient.hpp"
#include "support/Fixture.hpp"
#include "support/LoopbackServer.hpp"
#include "support/NetTestSupport.hpp"

namespace {

using connect_test::run;
using connect_test::settle;
using plox::Connect;
using runtime::Value;

// Checks how Connect looks up users, friends, scores and messages, where one call may need several
// requests whose replies are joined. A test scripts a reply per path, or per table, index and path
// for range loads, before making the call, since an unscripted key answers "{}". It then steps the
// network and the frame loop with run() until the result shows, or with settle() when it must also
// prove that nothing more happens. The fixture has already signed in as "me1" with the game id
// "g".
std::string json(const Value& v) { return runtime::JSON::stringify(v).value_or("?"); }

using ConnectUsersTest = connect_test::ScriptedBackendTest;

TEST_F(ConnectUsersTest, OneRequestPerNewUserAndErrorRepliesAreNotKept) {
  reply("/graph/42/", R"({"id":"42","name":"Zed"})");
  reply("/graph/43/", R"({"error":{"message":"no such user"}})");
  std::vector<std::string> got;
  Connect::getUser("42", [&](const Value& u) { got.push_back("a " + u["title"].asString()); });
  // Asked while the first request for 42 is still open, so this callback joins it: both are
  // answered and only one request is sent.
  Connect::getUser("42", [&](const Value& u) { got.push_back("b " + u["title"].asString()); });
  int errors = 0;
  Connect::getUser("43", [&](const Value&) { ++errors; });
  settle();
  // The order of the two callbacks is not part of what is checked.
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<std::string>{"a Zed", "b Zed"}));
  EXPECT_EQ(requests("/graph/42/").size(), 1u);
  EXPECT_EQ(errors, 0);
  // An error reply is neither stored nor passed on, so the id does not count as known afterwards.
  EXPECT_FALSE(Connect::USERS.count("43"));
  // Known now: answered at once.
  std::string again;
  Connect::getUser("42", [&](const Value& u) { again = u["userId"].asString(); });
  EXPECT_EQ(again, "42");
}

TEST_F(ConnectUsersTest, GetUsersJoinsIdsOrRecordsAndAnswersAnEmptyListAtOnce) {
  reply("/graph/1/", R"({"id":"1","name":"One"})");
  // This id is a number where the other is a string; both forms must lead to a user.
  reply("/graph/2/", R"({"id":2,"name":"Two"})");
  Value empty;
  Connect::getUsers(Value::list({}), [&](const Value& v) { empty = v; });
  // Checked without stepping the network, so the callback must have run within the call.
  EXPECT_TRUE(empty.isNode());
  EXPECT_EQ(empty.length(), 0u);

  int nobody = 0;
  // A record without an id gives nobody to look up, and its callback is not run even after
  // everything has settled.
  Connect::getUsers(Value::list({Value::record({{"name", "x"}})}), [&](const Value&) { ++nobody; });
  Value users;
  // Strings and numbers may be mixed, and the repeated "1" counts once: two users come back and
  // user 1 is requested once.
  Connect::getUsers(Value::list({"1", 2, "1"}), [&](const Value& v) { users = v; });
  ASSERT_TRUE(run([&] { return users.isNode(); }));
  settle();
  EXPECT_EQ(nobody, 0);
  ASSERT_EQ(users.length(), 2u);
  std::vector<std::string> titles = {users[0]["title"].asString(), users[1]["title"].asString()};
  std::sort(titles.begin(), titles.end());
  EXPECT_EQ(titles, (std::vector<std::string>{"One", "Two"}));
  EXPECT_EQ(requests("/graph/1/").size(), 1u);
}

TEST_F(ConnectUsersTest, FriendsAreAskedForOnceAndSortedByTitle) {
  // The bare 7 at the end is no record and is left out, so three friends remain.
  reply("/graph/me1/friends/",
        R"({"data":[{"id":"5","name":"bea"},{"id":"6","name":"Al"},{"id":"7","name":"Cy"},7]})");
  Value first, second;
  Connect::getFriends("", [&](const Value& v) { first = v; });
  // Made before the first reply arrives, so one request has to answer both callers.
  Connect::getFriends("", [&](const Value& v) { second = v; });
  ASSERT_TRUE(run([&] { return first.isNode() && second.isNode(); }));
  EXPECT_EQ(requests("/graph/me1/friends/").size(), 1u);
  std::vector<std::string> titles;
  for (const Value& f : first.asNode()->list()) titles.push_back(f["title"].asString());
  // The sort is by character code, so capitals come first and "bea" follows "Cy".
  EXPECT_EQ(titles, (std::vector<std::string>{"Al", "Cy", "bea"}));
}

TEST_F(ConnectUsersTest, AFriendlessReplyLeavesLaterCallsUnanswered) {
  reply("/graph/me1/friends/", R"({"data":[]})");
  int answers = 0;
  Connect::getFriends("", [&](const Value&) { ++answers; });
  settle();
  EXPECT_EQ(answers, 1);
  // The first call was answered with the empty list. This one neither sends a request nor gets an
  // answer, so both counts stay at 1.
  Connect::getFriends("", [&](const Value&) { ++answers; });
  settle();
  EXPECT_EQ(answers, 1);
  EXPECT_EQ(requests("/graph/me1/friends/").size(), 1u);
}

TEST_F(ConnectUsersTest, NoScoresAnswerAtOnceAndStoreNothing) {
  // The key follows the fixture's scheme of table, index and path as JSON; a slip in it would give
  // "{}" in place of the empty list.
  reply("range GameScore ByScore [\"g\"]", R"({"objects":[]})");
  Value none;
  Connect::getScores([&](const Value& v) { none = v; });
  ASSERT_TRUE(run([&] { return none.isNode(); }));
  EXPECT_EQ(none.length(), 0u);
  // With no scores there are no users to wait for, so no entry for the join may be left in
  // Data::temp.
  EXPECT_FALSE(plox::Data::temp.count("getScores"));
  const auto sent = requests("/api/objects/loadRange");
  EXPECT_EQ(runtime::JSON::parse(sent.back().body)["limit"].asNumber(), 100);
}

TEST_F(ConnectUsersTest, ScoresAreJoinedWithTheirUsers) {
  reply("range GameScore ByScore [\"g\"]",
        R"({"objects":[{"key":"s1","userId":"1","score":9},{"key":"s2","userId":"2","score":4}]})");
  reply("/graph/1/", R"({"id":"1","name":"One"})");
  reply("/graph/2/", R"({"id":"2","name":"Two"})");
  Value scores;
  Connect::getScores([&](const Value& v) { scores = v; });
  ASSERT_TRUE(run([&] { return scores.isNode(); }));
  ASSERT_EQ(scores.length(), 2u);
  // Each score gets its own user by userId, and the order of the reply is kept.
  EXPECT_EQ(scores[0]["user"]["title"].asString(), "One");
  EXPECT_EQ(scores[1]["user"]["title"].asString(), "Two");
  // The entry that holds the scores during the join is gone once it has answered.
  EXPECT_FALSE(plox::Data::temp.count("getScores"));
}

TEST_F(ConnectUsersTest, FriendScoresAndNeighborsTakeEachAppUsersBestScore) {
  reply("/rest/method/friends.getAppUsers", R"(["1","2"])");
  reply("/graph/1/", R"({"id":"1","name":"One"})");
  reply("/graph/2/", R"({"id":"2","name":"Two"})");
  reply("/graph/me1/", R"({"id":"me1","name":"Me"})");
  // User 1 has 5 and 2, of which 5 is taken; user 2 has no record and counts as 0. The player is
  // missing from the friends' list but is added, which makes three app users.
  reply("range GameScore byUserId [\"g\",\"1\"]",
        R"({"objects":[{"key":"a","userId":"1","score":5},{"key":"b","userId":"1","score":2}]})");
  reply("range GameScore byUserId [\"g\",\"2\"]", R"({"objects":[]})");
  reply("range GameScore byUserId [\"g\",\"me1\"]",
        R"({"objects":[{"key":"c","userId":"me1","score":8}]})");
  std::vector<std::string> calls;
  Connect::getNeighbors([&](const Value& v) {
    std::string line;
    for (const Value& n : v.asNode()->list())
      line += n["userId"].asString() + "=" + n["score"].toString() + " ";
    calls.push_back(line);
  });
  ASSERT_TRUE(run([&] { return !calls.empty(); }));
  // Sorted by score from high to low: 8, 5, 0.
  EXPECT_EQ(calls[0], "me1=8 1=5 2=0 ");
  const auto asked = requests("/rest/method/friends.getAppUsers");
  ASSERT_EQ(asked.size(), 1u);
  // The fixture writes the query as name=value pairs ordered by name; the token is empty because
  // none was set.
  EXPECT_EQ(asked[0].query, "access_token=;format=json;");
  EXPECT_EQ(Connect::APP_USERS.length(), 3u);

  // Held: answered at once without a request; a refresh answers every waiting callback again.
  std::string held;
  // held is read straight after the call, so the answer has to come from the list already kept.
  Connect::getNeighbors([&](const Value& v) { held = v[0]["userId"].asString(); });
  EXPECT_EQ(held, "me1");
  const std::size_t ranges = requests("/api/objects/loadRange").size();
  // No callback is passed, yet the first one runs again with the same result. The refresh costs
  // three range loads, one for each app user.
  Connect::getNeighbors(nullptr, true);
  ASSERT_TRUE(run([&] { return calls.size() == 2; }));
  EXPECT_EQ(calls[1], calls[0]);
  EXPECT_EQ(requests("/api/objects/loadRange").size(), ranges + 3);
}

TEST_F(ConnectUsersTest, MessagesAreSentReadAndMarkedWithoutTheirUser) {
  reply("/api/objects/create", R"({"object":{"key":"m1"}})");
  Connect::sendMessage("9", "note", "Hi", Value::record({{"n", 1}}), "text", "wall text");
  settle();
  const auto created = requests("/api/objects/create");
  ASSERT_EQ(created.size(), 1u);
  const Value record = runtime::JSON::parse(created[0].body)["record"];
  EXPECT_EQ(record["recipientId"].asString(), "9");
  EXPECT_EQ(record["type"].asString(), "note");
  // The fallback is true, so a missing isRead would fail here as well.
  EXPECT_EQ(record["isRead"].asBool(true), false);
  EXPECT_EQ(record["userId"].asString(), "me1");
  EXPECT_EQ(record["gameId"].asString(), "g");
  // Sending a message both stores a record and posts to the recipient's wall, with the text
  // percent-encoded in the body.
  const auto wall = requests("/graph/9/feed/");
  ASSERT_EQ(wall.size(), 1u);
  EXPECT_EQ(wall[0].method, "POST");
  EXPECT_EQ(wall[0].body, "message=wall%20text&description=text");

  // Messages are looked up by the recipient, here the player, and the sender "3" is then joined in
  // as user.
  reply("range Message byRecipientId [\"g\",\"me1\"]",
        R"({"objects":[{"key":"m7","userId":"3","subject":"yo"}]})");
  reply("/graph/3/", R"({"id":"3","name":"Tri"})");
  Value messages;
  Connect::getMessages([&](const Value& v) { messages = v; });
  ASSERT_TRUE(run([&] { return messages.isNode(); }));
  ASSERT_EQ(messages.length(), 1u);
  const Value message = messages[0];
  EXPECT_EQ(message["user"]["title"].asString(), "Tri");

  reply("/api/objects/save", R"({"object":{"key":"m7"}})");
  Connect::markMessageAsRead(message);
  settle();
  const Value saved = runtime::JSON::parse(requests("/api/objects/save").back().body);
  EXPECT_EQ(saved["key"].asString(), "m7");
  EXPECT_TRUE(saved["record"]["isRead"].asBool());
  // The joined user must not be written to the store. It has to be dropped from a copy, since the
  // caller's message still has it afterwards.
  EXPECT_FALSE(saved["record"].has("user"));
  EXPECT_EQ(message["user"]["title"].asString(), "Tri");
}

TEST_F(ConnectUsersTest, EmailIsAskedOnlyForIdsOfDigits) {
  reply("/rest/method/fql.query",
        "<fql_query_response><user><email>a@b.example</email></user></fql_query_response>");
  int answers = 0;
  // The id goes into the query text without quotes, so anything but digits, the empty string
  // included, must send nothing. Only "12" below leads to a request.
  for (const char* id : {"12a", "", "1 OR 1=1", "../x"}) Connect::getEmail(id, nullptr);
  Value tree;
  Connect::getEmail("12", [&](const Value& v) {
    ++answers;
    tree = v;
  });
  ASSERT_TRUE(run([&] { return answers == 1; }));
  const auto asked = requests("/rest/method/fql.query");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].query, "access_token=;query=SELECT email FROM user WHERE uid=12;");
  // The reply is XML and arrives as a tree; searching its JSON text keeps the check free of the
  // tree's exact shape.
  EXPECT_NE(json(tree).find("a@b.example"), std::string::npos);
}

TEST_F(ConnectUsersTest, AUserIdWithASlashReachesNoOtherPath) {
  reply("/graph/me1/friends", R"({"data":[]})");
  Connect::getUser("me1/friends", nullptr);
  Connect::getFriends("1/feed", nullptr);
  Connect::postWall("1/friends", "hello");
  // An empty id makes postWall use the player's own id, so that one is tested with a slash too.
  Connect::user_id = "me1/x";
  Connect::postWall("", "hello");
  settle();
  // seen is read directly here, so the lock is needed. No graph request at all may be there, and
  // the fixture's sign-in makes none.
  std::lock_guard<std::mutex> lock(mutex);
  for (const auto& s : seen) EXPECT_EQ(s.path.find("/graph/"), std::string::npos) << s.path;
}

TEST_F(ConnectUsersTest, SaveScoreKeepsTheDateAndTheTotalScore) {
  reply("/api/objects/create", R"({"object":{"key":"s1"}})");
  // saveScore takes no arguments; the score it sends is read from this entry.
  plox::Data::set("totalscore", 321);
  // The same fixed clock serves the save and the currentDate() call below, so the two dates cannot
  // fall on either side of midnight.
  Connect::epochClock = [] { return 1.5e12; };
  Connect::saveScore();
  settle();
  const Value sent = runtime::JSON::parse(requests("/api/objects/create").back().body);
  EXPECT_EQ(sent["table"].asString(), "GameScore");
  EXPECT_EQ(sent["record"]["score"].asNumber(), 321);
  EXPECT_EQ(sent["record"]["date"].asString(), Connect::currentDate());
}

}  // namespace
