// The people and the scores of the online services: user records of the social network, wall
// posts and e-mail, scores in "GameScore" and messages in "Message".
#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "plox/apps/Connect.hpp"
#include "plox/apps/ConnectLists.hpp"
#include "plox/system/Callback.hpp"
#include "plox/system/Data.hpp"
#include "plox/system/Debug.hpp"
#include "plox/system/Load.hpp"
#include "plox/system/connect/POSTConnector.hpp"
#include "runtime/core/Node.hpp"
#include "runtime/net/URLVariables.hpp"
#include "runtime/online/BackendClient.hpp"

namespace plox {

using runtime::Value;

using connect_lists::entries;
using connect_lists::fillUsers;

namespace {

// Largest `score` first; records without one count as 0.
Value byScore(std::vector<Value> records) {
  // A stable sort keeps equal scores in the order they came in: 5, 9, 5 becomes 9, then the first
  // 5, then the second.
  std::stable_sort(records.begin(), records.end(), [](const Value& a, const Value& b) {
    return a["score"].toNumber() > b["score"].toNumber();
  });
  Value list = Value::list({});
  for (auto& r : records) list.push(std::move(r));
  return list;
}

// A user id is one node of the social network's interface: one with a "/" would reach another
// of its paths (ids come from replies too), so such a request is refused and traced.
bool isNodeId(const std::string& id) {
  if (id.find('/') == std::string::npos) return true;
  Connect::onError(runtime::backendError("bad_id", "a user id holds a \"/\""));
  return false;
}

}  // namespace

// The query must be encoded by the caller, and nothing is put between rest_url and method, so
// rest_url has to bring its own closing slash.
std::string Connect::restAddress(const std::string& method, const std::string& query) {
  return rest_url + method + "?" + query;
}

// Reports the missing address itself, so a caller only has to return when this is false.
bool Connect::restConfigured() {
  if (runtime::BackendClient::isBaseAddress(rest_url)) return true;
  onError(runtime::backendError("not_configured", "no social network address is set"));
  return false;
}

// ---- users ----

void Connect::getUser(const std::string& id, const Answer& callback) {
  // A cached user is answered at once, before getUser returns, so callers must not count on the
  // callback coming later.
  if (auto it = USERS.find(id); it != USERS.end()) {
    if (callback) callback(it->second);
    return;
  }
  if (!isNodeId(id)) return;
  // True means a request under this name is already waiting. The callback has joined it, and a
  // second request is not sent.
  if (Callback::add("getUser_" + id, callback)) return;
  graph(id, [](const Value& reply) {
    // The listeners are found by the id in the reply, not by the one asked for: "getUser_42" is
    // answered by a reply whose id reads 42. So id must be written the way the service replies
    // with it.
    const std::string replied = Connect::idText(reply["id"]);
    if (replied.empty()) return;  // an error reply names nobody
    const Value user = processUser(reply);
    Callback::resolve("getUser_" + replied, user, true);
  });
}

// Takes a list of ids or a list of records with userId, and asks getUser for each distinct user.
void Connect::getUsers(const Value& list, const Answer& callback) {
  if (entries(list).empty()) {
    // An empty list is answered directly, since no getUser call would follow to do it. Callers
    // such as getComments depend on this to finish when there are no records.
    if (callback) callback(list.isNode() ? list : Value::list({}));
    return;
  }
  // The first entry decides how the whole list is read: ["12", "15"] is taken as ids, [{userId:
  // 12}] as records. The two kinds cannot be mixed in one list.
  const Value& first = entries(list).front();
  const bool ofIds =
      first.isNumber() || (first.isString() && runtime::isNumericString(first.asString()));
  std::vector<std::string> ids;
  std::set<std::string> seen;
  for (const Value& entry : entries(list)) {
    const std::string id = ofIds ? Connect::idText(entry) : Connect::idText(entry["userId"]);
    // Repeated users are asked for once, in order of first appearance: records of users 7, 9, 7
    // give the ids 7, 9.
    if (!id.empty() && seen.insert(id).second) ids.push_back(id);
  }
  if (ids.empty()) return;  // nobody to ask for: never answered
  auto counter = Callback::create(callback);
  // The counter gathers the separate getUser answers into the single one that callback receives.
  for (const std::string& id : ids) getUser(id, counter->listener());
}

void Connect::getAppUsers(const Answer& callback) {
  // An empty list does not count as cached, so the service is asked again in that case.
  if (APP_USERS.length() > 0) {
    if (callback) callback(APP_USERS);
    return;
  }
  Callback::add("getAppUsers", callback, true);
  if (!restConfigured()) return;
  runtime::URLVariables query;
  query.set("access_token", accessToken_);
  query.set("format", "json");
  Load::json(restAddress("method/friends.getAppUsers", query.encode()), [](const Value& reply) {
    // Ids are kept as text whatever type the reply used, which the comparison with the own id
    // below needs.
    Value ids = Value::list({});
    for (const Value& id : entries(reply))
      if (!Connect::idText(id).empty()) ids.push(Connect::idText(id));
    // Besides list entries, a reply may carry an id in a named uid field; it joins the same list.
    if (reply.isNode() && !Connect::idText(reply["uid"]).empty())
      ids.push(Connect::idText(reply["uid"]));
    const std::string own = Connect::idText(USER_INFO["userId"]);
    // The own user is added unless already listed: ids 5, 6 with own id 7 become 5, 6, 7. An
    // unknown own id counts as present, so no empty id is entered.
    bool hasOwn = own.empty();
    for (const Value& id : entries(ids)) hasOwn = hasOwn || id.asString() == own;
    if (!hasOwn) ids.push(own);
    getUsers(ids, [](const Value& users) {
      // Copied into a fresh list, so APP_USERS does not share the list object handed to this
      // listener.
      Value list = Value::list({});
      for (const Value& user : entries(users)) list.push(user);
      APP_USERS = list;
      Callback::resolve("getAppUsers", APP_USERS, true);
    });
  });
}

void Connect::getFriends(const std::string& id, const Answer& callback) {
  if (FRIENDS.length() > 0) {
    if (callback) callback(FRIENDS);
    return;
  }
  // Only the id is checked, before "/friends" is added, because the finished path holds a slash of
  // its own. An empty id stands for user_id.
  if (!isNodeId(id.empty() ? user_id : id)) return;
  // While an earlier request is under way the callback only joins its listeners.
  if (Callback::add("getFriends", callback)) return;
  graph((id.empty() ? user_id : id) + "/friends", [](const Value& reply) {
    std::vector<Value> friends;
    // A reply without data yields no friends. FRIENDS then stays empty, and the next call asks
    // again.
    for (const Value& entry : entries(reply["data"]))
      if (entry.isNode()) friends.push_back(processUser(entry));
    // Titles are compared by character code, so "Zoe" comes before "adam".
    std::stable_sort(friends.begin(), friends.end(), [](const Value& a, const Value& b) {
      return a["title"].toString() < b["title"].toString();
    });
    Value list = Value::list({});
    for (auto& f : friends) list.push(std::move(f));
    FRIENDS = list;
    Callback::resolve("getFriends", FRIENDS);
  });
}

void Connect::postWall(const std::string& userId, const std::string& message,
                       const std::string& link, const std::string& picture, const std::string& name,
                       const std::string& description) {
  Value post = Value::node();
  // Pointers to the parameters avoid copying the texts; they are used only within this call.
  const std::pair<const char*, const std::string*> fields[] = {{"message", &message},
                                                               {"picture", &picture},
                                                               {"link", &link},
                                                               {"name", &name},
                                                               {"description", &description}};
  for (const auto& [field, text] : fields)
    if (!text->empty()) post.set(field, *text);
  if (!isNodeId(userId.empty() ? user_id : userId)) return;
  // No listener is passed, so the caller does not learn how the post went.
  graph((userId.empty() ? user_id : userId) + "/feed", nullptr, "POST", post);
}

void Connect::postWalls(const Value& list, const std::string& message, const std::string& link,
                        const std::string& picture, const std::string& name,
                        const std::string& description) {
  // Expects records with userId, not bare ids. Repeated users are not merged as in getUsers: a
  // user listed twice gets two posts.
  for (const Value& record : entries(list)) {
    const std::string id = Connect::idText(record["userId"]);
    if (!id.empty()) postWall(id, message, link, picture, name, description);
  }
}

void Connect::sendFBEmail(const std::string& recipients, const std::string& subject,
                          const std::string& text) {
  if (!restConfigured()) return;
  runtime::URLVariables form;
  form.set("recipients", recipients);
  form.set("subject", subject);
  form.set("text", text);
  // This call uses the application's token, while getAppUsers uses accessToken_.
  form.set("access_token", appAccessToken_);
  POSTConnector::create(rest_url + "method/notifications.sendEmail", form,
                        [](const std::string& reply) { Debug::print(reply, "ON EMAIL"); });
}

void Connect::getEmail(const std::string& id, const Answer& callback) {
  Callback::add("getEmail", callback);
  // The id becomes part of the query text below, so only a non-empty run of digits goes on: "42"
  // passes, "me" does not.
  if (id.empty() || !std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return;
  if (!restConfigured()) return;
  runtime::URLVariables query;
  query.set("query", "SELECT email FROM user WHERE uid=" + id);
  query.set("access_token", appAccessToken_);
  Load::xml(restAddress("method/fql.query", query.encode()), [](const Value& tree) {
    Debug::print(tree, "_onGetEmail");
    // Listeners receive the whole XML tree and have to pick the address out of it themselves.
    Callback::resolve("getEmail", tree);
  });
}

// ---- scores ----

void Connect::saveScore(const Answer& callback) {
  // The score is read from Data at the moment of the call, so "totalscore" must be up to date
  // before saving.
  save(Value::record({{"date", currentDate()}, {"score", Data::get("totalscore")}}), "GameScore",
       callback);
}

void Connect::getScoresUser(const std::string& id, const Answer& callback) {
  load("GameScore", "byUserId", Value::list({gameId, id}), callback);
}

// Hands over the user's whole list of scores, not a single one. friendScoresIn later picks its
// first entry, so the outcome rests on the order in which the list arrives.
void Connect::getMaxScoreUser(const std::string& id, const Answer& callback) {
  getScoresUser(id, callback);
}

// key names both the waiting callbacks and the Data slot that holds the list meanwhile, so each
// kind of score list needs a key of its own.
void Connect::scoresWithUsers(const std::string& key, const std::string& index, const Value& path,
                              const Answer& callback) {
  Callback::add(key, callback, true);
  load(
      "GameScore", index, path,
      [key](const Value& list) {
        // With no scores there are no users to fetch, and the empty list is the answer.
        if (list.length() == 0) {
          Callback::resolve(key, list);
          return;
        }
        Data::store(key, list);
        // The users handed over are not needed here: fillUsers reads them from the cache that
        // getUser answers from.
        getUsers(list, [key](const Value&) {
          const Value scores = Data::retrieve(key);
          fillUsers(scores);
          Callback::resolve(key, scores);
        });
      },
      Value(), Value(), 100);
}

void Connect::getScores(const Answer& callback) {
  scoresWithUsers("getScores", "ByScore", Value::list({gameId}), callback);
}

void Connect::getTodayScores(const Answer& callback) {
  // saveScore stamps its records with the same currentDate(), which is what lets the date in this
  // path match them.
  scoresWithUsers("getTodayScores", "byDate", Value::list({gameId, currentDate()}), callback);
}

// Runs in stages: the application's users, then one score request for each, then friendScoresIn,
// which answers the callbacks added here. As getAppUsers adds the own user, the own score takes
// part.
void Connect::getFriendScores(const Answer& callback) {
  Callback::add("getFriendScores", callback, true);
  getAppUsers([](const Value& users) {
    auto counter = Callback::getInstance(friendScoresIn);
    for (const Value& user : entries(users)) {
      const std::string id = Connect::idText(user["userId"]);
      if (!id.empty()) getMaxScoreUser(id, counter->listener());
    }
  });
}

// Each entry of results is one user's list. Lists [5: 30, 5: 10], [] and [6: 50], written as user:
// score, give 6 with 50 and then 5 with 30.
void Connect::friendScoresIn(const Value& results) {
  std::vector<Value> best;
  for (const Value& list : entries(results)) {
    const Value& first = list[0];
    // A user without scores has an empty list, whose first entry names nobody, and so drops out.
    if (!Connect::idText(first["userId"]).empty()) best.push_back(first);
  }
  const Value scores = byScore(std::move(best));
  fillUsers(scores);
  Callback::resolve("getFriendScores", scores);
}

// refresh skips the cached neighbors and loads the scores again; the users still come from
// APP_USERS once that is filled.
void Connect::getNeighbors(const Answer& callback, bool refresh) {
  if (!refresh && NEIGHBORS.length() > 0) {
    if (callback) callback(NEIGHBORS);
    return;
  }
  Callback::add("getNeighbors", callback);
  getFriendScores([](const Value& scores) {
    std::vector<Value> neighbors;
    // Goes through the users, not the scores, so someone who has not played is kept with a score
    // of 0.
    for (const Value& user : entries(APP_USERS)) {
      // The score is set on a copy, which keeps it out of the user record in APP_USERS.
      Value copy = user.isNode() ? Value(user.asNode()->copy()) : Value::node();
      double score = 0;
      for (const Value& s : entries(scores)) {
        if (Connect::idText(s["userId"]) == Connect::idText(user["userId"])) {
          score = s["score"].toNumber();
          // friendScoresIn keeps one score from each user's list, so the first match is enough.
          break;
        }
      }
      copy.set("score", score);
      neighbors.push_back(copy);
    }
    NEIGHBORS = byScore(std::move(neighbors));
    Callback::resolve("getNeighbors", NEIGHBORS);
  });
}

// ---- messages ----

void Connect::sendMessage(const std::string& recipientId, const std::string& type,
                          const std::string& subject, const Value& data, const Value& description,
                          const std::string& wallMessage, const std::string& wallLink,
                          const std::string& wallPicture, const std::string& wallName) {
  // The message is saved as unread under its recipient, the field by which getMessages finds it.
  save(Value::record({{"gameId", gameId},
                      {"type", type},
                      {"recipientId", recipientId},
                      {"isRead", false},
                      {"data", data},
                      {"subject", subject},
                      {"description", description}}),
       "Message");
  // A wall message or a link is needed for a wall post; a picture or name alone does not cause
  // one.
  if (!wallMessage.empty() || !wallLink.empty())
    postWall(recipientId, wallMessage, wallLink, wallPicture, wallName,
             description.isString() ? description.asString() : "");
}

void Connect::getMessages(const Answer& callback) {
  Callback::add("getMessages", callback);
  load("Message", "byRecipientId", Value::list({gameId, USER_INFO["userId"]}),
       [](const Value& list) {
         // Parked until the senders are in the user cache, then taken back and completed by
         // fillUsers, as with the comments and scores.
         Data::store("getMessages", list);
         getUsers(list, [](const Value&) {
           const Value messages = Data::retrieve("getMessages");
           fillUsers(messages);
           Callback::resolve("getMessages", messages, true);
         });
       });
}

void Connect::markMessageAsRead(const Value& message) {
  if (!client_ || !message.isNode()) return;
  // A copy: the field is taken off the message below and put back after.
  const Value user = message["user"];  // NOLINT(performance-unnecessary-copy-initialization)
  // Remembers whether the field existed at all, so a message that had none does not gain an empty
  // one.
  const bool hadUser = message.has("user");
  // The user is attached on this side by fillUsers and is not part of the stored message, so it
  // has to be off before the save.
  message.remove("user");
  message.set("isRead", true);
  // An error record is passed on as one text, code first: code "c1" with message "no access" reads
  // "c1: no access".
  client_->saveObject(message, false, false, nullptr, [](const Value& error) {
    Callback::onError(error.isNode()
                          ? Value(error["code"].toString() + ": " + error["message"].toString())
                          : error);
  });
  // Put back as soon as the save has been started, not when it is answered, so the message on
  // screen keeps its sender. This requires saveObject to have read the fields before it returns.
  if (hadUser) message.set("user", user);
}

}  // namespace plox
