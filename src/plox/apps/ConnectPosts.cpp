// Posts, comments, nodes and media in the backend's object store, the file store's addresses,
// the gateway's named calls, and who is online: the lobby rooms, the friends' online-status
// records and the social network's own word.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "plox/apps/Connect.hpp"
#include "plox/apps/ConnectLists.hpp"
#include "plox/apps/multiplayer/Room.hpp"
#include "plox/system/Callback.hpp"
#include "plox/system/Data.hpp"
#include "plox/system/Debug.hpp"
#include "plox/system/Load.hpp"
#include "runtime/core/Node.hpp"
#include "runtime/net/URLVariables.hpp"
#include "runtime/online/BackendClient.hpp"
#include "runtime/online/RemotingConnection.hpp"

namespace plox {

using runtime::Value;

using connect_lists::entries;
using connect_lists::fillUsers;

namespace {

// Linear search by Value equality. A list that is not a node counts as empty, so the answer is
// then false.
bool contains(const Value& list, const Value& v) {
  const auto& all = entries(list);
  return std::find(all.begin(), all.end(), v) != all.end();
}

// True for plain ASCII digits alone: "42" passes, while "", "-1" and "4 2" do not.
// getOnlineFBFriends relies on this before it puts an id into query text.
bool allDigits(const std::string& text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The one value a gateway reply's body carries (bodies travel as arrays of their values).
Value gatewayValue(const Value& body) {
  // Only a bare one-element list is unwrapped: ["x"] gives "x". A list of two values, or a node
  // with named members, is itself the answer and passes through unchanged.
  if (body.isNode() && body.asNode()->memberCount() == 0 && body.length() == 1) return body[0];
  return body;
}

}  // namespace

// ---- posts ----

void Connect::savePost(const Value& record, const Answer& callback) {
  save(record, "Post", callback);
}

void Connect::erasePost(const Value& post, const Answer& callback) { erase(post, true, callback); }

void Connect::getPosts(const Answer& callback) {
  // The index path starts with gameId, which keeps the posts of other games out of the answer.
  load("Post", "byTimestamp", Value::list({gameId}), callback);
}

void Connect::getPostsByCategory(const Value& category, const Answer& callback) {
  load("Post", "byCategory", Value::list({gameId, category}), callback);
}

// ---- comments ----

void Connect::saveComment(const Value& record, const Answer& callback, bool postToWall) {
  save(record, "Comment", callback);
  // The wall post is started right after the save is asked for, without waiting for its outcome.
  // The callback belongs to the save alone.
  if (!postToWall) return;
  const Value& text = record["text"];
  // A text that is not a string becomes "", and postWall then leaves the message field out.
  postWall(user_id, text.isString() ? text.asString() : "", appURL, commentPicture,
           "I commented at " + appNAME, commentDescription);
}

void Connect::getCommentsSimple(const Value& targetId, const Answer& callback) {
  load("Comment", "byTargetId", Value::list({targetId}), callback);
}

void Connect::getCommentsGame(const Answer& callback) {
  load("Comment", "byGameId", Value::list({gameId}), callback);
}

// Works in three steps: load the comments, have getUsers bring their authors into the user cache,
// then let fillUsers attach each author from there.
void Connect::getComments(const Value& targetId, const Answer& callback) {
  Callback::add("getComments", callback, true);
  load("Comment", "byTargetId", Value::list({targetId}), [](const Value& list) {
    // The list is parked under this name because the inner listener captures nothing; it has to be
    // stored before getUsers, which can answer at once when the list is empty.
    Data::store("getComments", list);
    getUsers(list, [](const Value&) {
      const Value comments = Data::retrieve("getComments");
      fillUsers(comments);
      Callback::resolve("getComments", comments, true);
    });
  });
}

// ---- nodes ----

void Connect::saveNode(const Value& record, const Answer& callback) {
  save(record, "Node", callback);
}

void Connect::getNodes(const Answer& callback) {
  load("Node", "byGameId", Value::list({gameId}), callback);
}

// Collects key and all keys below it, depth first. With B and D under A, and C under B, key A
// gives [A, B, C, D] when the nodes come in the order B, C, D.
Value Connect::getNodeChildsFrom(const Value& key, const Value& nodes, const Value& list) {
  // Without a list the search starts one holding key itself. A list passed in is extended in place
  // and is expected to hold key already.
  Value keys = list.isNode() ? list : Value::list({key});
  for (const Value& node : entries(nodes)) {
    if (!node.isNode()) continue;
    const Value& parent = node["parentNode"];
    // A node without a parent matches nothing, so a null key does not gather the top nodes.
    if (parent.isNullish() || !(parent == key)) continue;
    const Value& child = node["key"];
    // A key already listed is not entered again, so a cycle ends.
    if (child.isNullish() || contains(keys, child)) continue;
    keys.push(child);
    // The result is dropped on purpose: the nested call pushes into the same list that keys refers
    // to.
    getNodeChildsFrom(child, nodes, keys);
  }
  return keys;
}

// Posts come out grouped by node, the given node's own first and then those of its descendants,
// each group in the order of posts.
Value Connect::getPostsFromNode(const Value& key, const Value& nodes, const Value& posts) {
  Value found = Value::list({});
  const Value keys = getNodeChildsFrom(key, nodes);
  for (const Value& nodeKey : entries(keys)) {
    for (const Value& post : entries(posts)) {
      // The check against found keeps a post that is listed twice from being entered twice.
      if (post.isNode() && post["node"] == nodeKey && !contains(found, post)) found.push(post);
    }
  }
  return found;
}

// ---- media ----

void Connect::saveMedia(const Value& record, const Answer& callback) {
  save(record, "Media", callback);
}

void Connect::getMedia(const Value& mediaType, const Answer& callback) {
  load("Media", "byMediaType", Value::list({gameId, mediaType}), callback);
}

std::string Connect::getServerFileURL(const std::string& path) {
  // Without a client there is no store address to build on, so callers must be ready for empty
  // text.
  if (!client_) return "";
  // Each segment is encoded, dot segments included, so a path cannot climb out of the store
  // or add a query.
  std::string relative = path;
  while (!relative.empty() && relative.front() == '/') relative.erase(0, 1);
  // The two parts are joined with nothing in between; "//img/a.png" has become "img/a.png" by now.
  return client_->fileStoreAddress() + encodePath(relative);
}

// ---- gateway calls ----

void Connect::remoteCall(const std::string& operation, const Value& arguments,
                         const Answer& result) {
  // Without a gateway connection the call is dropped and result is not called.
  if (!remote_) return;
  remote_->call(
      operation, arguments,
      [result](const Value& body) {
        // A failed call goes to onError instead, so result hears successes only. It may be empty
        // when the caller wants no answer.
        if (result) result(gatewayValue(body));
      },
      [](const Value& body) { onError(gatewayValue(body)); });
}

void Connect::getThumbnailPath(const Answer& result, const Value& a, const Value& b, const Value& c,
                               const Value& d) {
  remoteCall("Remote.getThumbnailPath", Value::list({a, b, c, d}), result);
}

void Connect::saveByteArray(const Answer& result, const Value& a, const Value& b) {
  remoteCall("Remote.saveByteArray", Value::list({a, b}), result);
}

void Connect::getFile(const Answer& result, const Value& a) {
  remoteCall("Remote.getFile", Value::list({a}), result);
}

void Connect::test(const Answer& result, const Value& a) {
  remoteCall("Remote.test", Value::list({a}), result);
}

// ---- online status ----

void Connect::getOnlineUsers(const Answer& callback) {
  Callback::add("getOnlineUsers", callback, true);
  Room::listRoomsIDs([](const Value& ids) {
    getUsers(ids, [](const Value& users) {
      // The shared list is replaced before the listeners are told, so a listener that reads
      // ONLINE_USERS sees the new one.
      ONLINE_USERS = users;
      Callback::resolve("getOnlineUsers", ONLINE_USERS);
    });
  });
}

void Connect::getOnlineFriends(const Answer& callback) {
  Callback::add("getOnlineFriends", callback, true);
  // The friends have to be there first, since the record keys below are built from FRIENDS. The
  // empty id stands for the signed-in user.
  getFriends("", [](const Value&) {
    if (!client_) return;
    // Records are keyed by "fb" and the user id, for instance "fb42". The user's own key is among
    // them, so the own record can appear in the result too.
    std::vector<std::string> keys = {"fb" + user_id};
    for (const Value& user : entries(FRIENDS)) {
      const std::string id = idText(user["userId"]);
      if (!id.empty()) keys.push_back("fb" + id);
    }
    client_->loadObjects(
        "OnlineStatus", keys,
        [keys](const Value& objects) {
          Value online = Value::list({});
          for (const Value& status : entries(objects)) {
            // isAvailable decides here, not isOnline; setOnlineStatus writes both.
            if (!status.isNode() || !status["isAvailable"].toBoolean()) continue;
            const std::string key = status["key"].asString();
            // Only the records asked for speak for a user.
            if (std::find(keys.begin(), keys.end(), key) == keys.end()) continue;
            // USERS is keyed by the bare id, so the record's key is parsed first. Someone missing
            // from the cache is left out.
            auto it = USERS.find(Room::parseFBID(key));
            if (it != USERS.end()) online.push(it->second);
          }
          ONLINE_FRIENDS = online;
          Callback::resolve("getOnlineFriends", ONLINE_FRIENDS);
        },
        onError);
  });
}

void Connect::setOnlineStatus(bool flag) {
  // The choice is kept locally first, so it is remembered even without a client.
  Data::store("onlineStatus", flag);
  if (!client_) return;
  client_->loadOrCreate(
      "OnlineStatus", "fb" + user_id,
      [flag](const Value& status) {
        // isOnline is set whatever the flag says. Only isAvailable follows it, so
        // setOnlineStatus(false) hides the user from getOnlineFriends while the record still says
        // online.
        status.set("isOnline", true);
        status.set("isAvailable", flag);
        update(status);
      },
      onError);
}

void Connect::getOnlineFBFriends(const Answer& callback) {
  Callback::add("getOnlineFBFriends", callback, true);
  // user_id goes into the query text as it stands, and encoding the address later does not change
  // what the query means, so anything but digits ends here.
  if (!allDigits(user_id) || !restConfigured()) return;
  runtime::URLVariables query;
  query.set("query",
            "SELECT name, uid, online_presence FROM user WHERE uid IN "
            "(SELECT uid1 FROM friend WHERE uid2 = " +
                user_id + ")");
  query.set("access_token", accessToken_);
  // Listeners get the reply's XML tree as it came, not user records from the cache.
  Load::xml(restAddress("method/fql.query", query.encode()), [](const Value& tree) {
    Debug::print(tree, "ONLINE FB");
    Callback::resolve("getOnlineFBFriends", tree);
  });
}

}  // namespace plox
