/*
 * Signs the player in to the hosted backend, directly or with a social network token, and wraps
 * the backend's object store and the network's graph interface in calls that answer through
 * callbacks. Both sign-ins register the caller's callback under a Callback key, keep the client in
 * client_, ask for the vault and resolve the key, after the lobby is connected if HAS_LOBBY is
 * set. The store operations return at once while client_ is empty. Failures take one of two
 * routes: requestError for most store requests, onError for sign-in, gateway, graph and update().
 */
#include "plox/apps/Connect.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <set>
#include <utility>
#include <vector>

#include "plox/apps/multiplayer/Room.hpp"
#include "plox/system/Callback.hpp"
#include "plox/system/Data.hpp"
#include "plox/system/Debug.hpp"
#include "plox/system/Load.hpp"
#include "plox/system/connect/POSTConnector.hpp"
#include "runtime/core/Node.hpp"
#include "runtime/core/Trace.hpp"
#include "runtime/net/URLVariables.hpp"
#include "runtime/online/RemotingConnection.hpp"
#include "runtime/services/LaunchParameters.hpp"

namespace plox {

using runtime::Value;

namespace {

// The text of a backend error record (its code and message, never a secret).
Value errorText(const Value& error) {
  // Anything but a record passes through unchanged. A record with code "gateway" and message
  // "closed" becomes "gateway: closed"; without a text message only the code is left.
  if (!error.isNode()) return error;
  std::string text = error["code"].toString();
  if (error["message"].isString()) text += ": " + error["message"].asString();
  return text;
}

void requestError(const Value& error) { Callback::onError(errorText(error)); }

// A missing name and an empty value both give "", which facebook() reads as "not handed over".
std::string fromVars(const char* name) {
  auto it = Data::vars.find(name);
  return it == Data::vars.end() ? std::string() : it->second;
}

bool isWebAddress(const std::string& address) {
  return runtime::BackendClient::isBaseAddress(address);
}

}  // namespace

void Connect::readSettings() {
  // The flag goes up before any reading, so the repeated call through connectRemote() costs
  // nothing and settings changed later by code are not overwritten.
  if (settingsRead_) return;
  settingsRead_ = true;
  // A setting counts as untouched while it equals its built-in value, so code that assigns exactly
  // that value can still be overridden by a launch parameter.
  auto take = [](std::string& setting, const char* name, const std::string& builtIn) {
    if (setting != builtIn) return;  // set by the code before use
    if (auto value = runtime::LaunchParameters::get(name)) setting = *value;
  };
  take(backend_id, Setting::BACKEND_ID, "");
  take(app_id, Setting::APP_ID, "");
  take(backend_url, Setting::BACKEND_URL, "");
  take(graph_url, Setting::GRAPH_URL, "");
  take(rest_url, Setting::REST_URL, "");
  take(appURL, Setting::APP_URL, "");
  take(appNAME, Setting::APP_NAME, "");
  take(gateway, Setting::GATEWAY, "");
  take(remote_mediapath, Setting::MEDIA_PATH, "");
  take(developmentServer, Setting::DEVELOPMENT_SERVER, DEFAULT_DEVELOPMENT_SERVER);
  take(commentPicture, Setting::COMMENT_PICTURE, "");
  take(commentDescription, Setting::COMMENT_DESCRIPTION, "");
  take(dialog_url, Setting::DIALOG_URL, "");
  take(token_url, Setting::TOKEN_URL, "");
  if (signin_timeout == DEFAULT_SIGNIN_TIMEOUT) {
    if (auto value = runtime::LaunchParameters::get(Setting::SIGNIN_TIMEOUT)) {
      char* end = nullptr;
      const double seconds = std::strtod(value->c_str(), &end);
      // The whole text must be a number in range: "90" is taken, while "", "90s", "0" and "90000"
      // are ignored and the default stays.
      if (!value->empty() && end == value->c_str() + value->size() && seconds > 0 &&
          seconds <= 86400) {
        signin_timeout = seconds;
      } else {
        runtime::trace(std::string("Connect: ignored the launch parameter ") +
                       Setting::SIGNIN_TIMEOUT + ", which is no number of seconds up to a day");
      }
    }
  }
}

// Callers take "" as "no id" and move on to their next source, so other kinds of value must not
// turn into text here.
std::string Connect::idText(const Value& id) {
  if (id.isString()) return id.asString();
  if (id.isNumber()) return runtime::numberToString(id.asNumber());
  return "";
}

// ---- sign-in and connection ----

void Connect::connectBackend(const std::string& gameIdGiven, const Ready& ready) {
  readSettings();
  connectRemote();
  // Assigned after readSettings(), so an id given by the caller wins over the launch parameter.
  if (!gameIdGiven.empty()) backend_id = gameIdGiven;
  runtime::BackendClient::connect(
      backend_url, backend_id, connection_id, user_id, "", "",
      [](const runtime::BackendClient::Ptr& client) { signedIn(client, "backend"); }, onError);
  Data::setup("coins");
  Callback::add("backend", ready);
}

void Connect::facebook(const std::string& gameIdGiven, const std::string& appIdGiven,
                       const Ready& ready) {
  readSettings();
  connectRemote();
  // Registered ahead of the early returns below, so the callback is already waiting whichever
  // sign-in path is taken.
  Callback::add("facebook", ready);
  // The page's parameter wins over the argument, and the argument over the setting: with "a" in
  // Data::vars and "b" given, backend_id becomes "a". The application id below follows the same
  // order.
  if (const std::string v = fromVars(PARAM_GAME_ID); !v.empty()) {
    backend_id = v;
  } else if (!gameIdGiven.empty()) {
    backend_id = gameIdGiven;
  }
  if (const std::string v = fromVars(PARAM_APP_ID); !v.empty()) {
    app_id = v;
  } else if (!appIdGiven.empty()) {
    app_id = appIdGiven;
  }
  // A token handed over replaces the one kept from an earlier sign-in; without one the kept token
  // is used again and no page opens.
  if (const std::string v = fromVars(PARAM_ACCESS_TOKEN); !v.empty()) accessToken_ = v;
  if (accessToken_.empty()) {
    // No token handed over: the social network's sign-in page in the player's browser. One
    // page at a time: a call while one is open waits for its answer under "facebook".
    if (runtime::PopupSignIn::active() > 0) {
      runtime::trace("Connect: the sign-in page is open already; waiting for its answer");
      return;
    }
    runtime::PopupSignIn::Settings popup;
    popup.dialogAddress = dialog_url;
    popup.tokenAddress = token_url;
    popup.applicationId = app_id;
    // The setting is in seconds, the popup counts milliseconds: 90 becomes 90000.
    popup.timeoutMs = signin_timeout * 1000;
    runtime::BackendClient::authenticateWithPopup(
        backend_url, backend_id, popup, "_blank", PERMISSIONS,
        [](const runtime::BackendClient::Ptr& client, const std::string& token,
           const std::string& userId) {
          // Must be stored before socialSignedIn(), whose "me" request puts this token in its
          // address.
          accessToken_ = token;
          socialSignedIn(client, userId);
        },
        onError);
    return;
  }
  runtime::BackendClient::authenticateWithToken(
      backend_url, backend_id, accessToken_,
      [](const runtime::BackendClient::Ptr& client) { socialSignedIn(client, client->userId()); },
      onError);
}

// The "facebook" key is resolved only after a valid "me" reply and, with HAS_LOBBY, the lobby
// connection. The client is set first because the vault request and connectLobby() depend on it.
void Connect::socialSignedIn(const runtime::BackendClient::Ptr& client, const std::string& userId) {
  client_ = client;
  user_id = userId;  // the server's word, not ours
  graph("me", [](const Value& me) {
    // A reply without a usable id is reported and ends the sequence: USER_INFO stays as it was and
    // "facebook" is left unresolved.
    if (!me.isNode() || idText(me["id"]).empty()) {
      onError(runtime::backendError("malformed_reply", "the user reply names no user"));
      return;
    }
    USER_INFO = processUser(me);
    if (HAS_LOBBY) {
      connectLobby([](const Value&) { Callback::resolve("facebook"); });
    } else {
      Callback::resolve("facebook");
    }
  });
  // Asked for without waiting for the "me" reply; its outcome does not hold up "facebook".
  getUserVault();
}

// Unlike the social path this leaves user_id alone and loads no user record. The key is captured
// by value because the lobby may answer after this call has returned.
void Connect::signedIn(const runtime::BackendClient::Ptr& client, const std::string& key) {
  client_ = client;
  getUserVault();
  if (HAS_LOBBY) {
    connectLobby([key](const Value&) { Callback::resolve(key); });
  } else {
    Callback::resolve(key);
  }
}

void Connect::connectRemote() {
  readSettings();
  // One connection is kept until reset(), so both sign-ins can call this freely; an empty gateway
  // means there is nothing to open.
  if (remote_ || gateway.empty()) return;
  remote_ = std::make_shared<runtime::RemotingConnection>(gateway);
  remote_->onError = [](const std::string& why) { onError(runtime::backendError("gateway", why)); };
  // The result is not used; the call is there for its error handler, which reports a gateway that
  // fails to answer properly.
  remote_->call("Remote.serverTime", Value::list({}), nullptr,
                [](const Value& error) { onError(error); });
}

void Connect::connectLobby(const Ready& callback) {
  Callback::add("connectLobby", callback);
  // The room's id is user_id, which connectBackend() does not change, so the id the backend
  // confirmed travels separately in the room's data; it is empty without a client.
  const std::string confirmed = client_ ? client_->userId() : std::string();
  lobby = std::make_shared<Room>(user_id, Room::LOBBY, true,
                                 Value::record({{"user_id", confirmed}}), Value(), [](Room&) {
                                   runtime::trace("CONNECTED TO LOBBY");
                                   Callback::resolve("connectLobby");
                                 });
}

// ---- record store ----

void Connect::save(const Value& record, const std::string& table, const Answer& callback) {
  if (!client_ || !record.isNode()) return;
  // The fields are set on the caller's own record, replacing any gameId and timestamp it had.
  record.set("gameId", gameId.empty() ? std::string(DEFAULT_GAME_ID) : gameId);
  // The owner is the record's userId, else the signed-in user's, else "anon". It is stored as text
  // even when it came as a number.
  std::string owner = idText(record["userId"]);
  if (owner.empty()) owner = idText(USER_INFO["userId"]);
  if (owner.empty()) owner = "anon";
  record.set("userId", owner);
  record.set("timestamp", currentTime());
  client_->createObject(
      table, "", record,
      [callback](const Value& object) {
        if (callback) callback(object);
      },
      requestError);
}

void Connect::update(const Value& object, const Answer& callback) {
  if (!client_) return;
  client_->saveObject(
      object, false, false,
      [callback](const Value& saved) {
        // A null callback does not stop the request; only the answer is dropped.
        if (callback) callback(saved);
      },
      onError);
}

void Connect::load(const std::string& table, const std::string& index, const Value& path,
                   const Answer& callback, const Value& rangeStart, const Value& rangeEnd,
                   std::uint32_t limit) {
  if (!client_) return;
  client_->loadRange(
      table, index, path, rangeStart, rangeEnd, limit,
      [callback](const Value& list) {
        if (callback) callback(list);
      },
      requestError);
}

namespace {

// The key of one stored object, or the distinct keys of a list's records; and the table.
std::vector<std::string> keysOf(const Value& target, std::string& table) {
  std::vector<std::string> keys;
  if (!target.isNode()) return keys;
  const auto& node = *target.asNode();
  // Only a list without named members is read as many objects; anything else is read as one object
  // with its own key and table.
  if (node.isList() && node.memberCount() == 0) {
    std::set<std::string> seen;
    for (const Value& entry : node.list()) {
      const std::string key = entry["key"].isString() ? entry["key"].asString() : "";
      // Entries without a key are skipped and repeats dropped: keys "a", "", "b", "a" give "a",
      // "b".
      if (!key.empty() && seen.insert(key).second) keys.push_back(key);
    }
    // The first entry names the table for the whole list, so a list must not mix objects of
    // several tables.
    table = node.length() > 0 ? node.at(0)["table"].asString() : "";
  } else {
    if (target["key"].isString() && !target["key"].asString().empty())
      keys.push_back(target["key"].asString());
    table = target["table"].asString();
  }
  return keys;
}

}  // namespace

void Connect::erase(const Value& target, bool withComments, const Answer& callback) {
  if (!client_) return;
  // Goes out as separate requests whose results are not awaited: the objects are deleted even if
  // removing their comments fails.
  if (withComments) eraseComments(target);
  std::string table;
  const auto keys = keysOf(target, table);
  // Without a key or a table no delete is sent and the callback does not run.
  if (keys.empty() || table.empty()) return;
  client_->deleteKeys(
      table, keys,
      [callback](const Value&) {
        if (callback) callback(Value());
      },
      requestError);
}

void Connect::eraseRange(const std::string& table, const std::string& index, const Value& path,
                         const Answer& callback, const Value& rangeStart, const Value& rangeEnd) {
  if (!client_) return;
  client_->deleteRange(
      table, index, path, rangeStart, rangeEnd,
      [callback](const Value&) {
        if (callback) callback(Value());
      },
      requestError);
}

void Connect::eraseComments(const Value& target) {
  // Filled by keysOf() but not used, since the comments live in their own table and are found by
  // the target's key.
  std::string table;
  for (const std::string& key : keysOf(target, table))
    eraseRange("Comment", "byTargetId", Value::list({key}));
}

double Connect::currentTime() {
  if (epochClock) return epochClock();
  using namespace std::chrono;
  return static_cast<double>(
      duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

std::string Connect::currentDate() {
  // Milliseconds become whole seconds, the fraction being cut: 1500 gives 1.
  const auto seconds = static_cast<std::time_t>(currentTime() / 1000);
  std::tm local{};
  localtime_r(&seconds, &local);
  char text[32];
  // tm_year counts from 1900 and tm_mon from 0, so 100 and 0 print as "2000-01".
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday);
  return text;
}

// ---- users ----

Value Connect::processUser(const Value& source) {
  Value user = Value::node();
  // Falling back to "title" here and to "userId" below lets a record made by this method pass
  // through it again with the same name and id.
  const Value title = source["name"].isUndefined() ? source["title"] : source["name"];
  user.set("title", title);
  user.set("firstName", title);
  std::string id = idText(source["id"]);
  if (id.empty()) id = idText(source["userId"]);
  user.set("userId", id);
  // Pictures are public addresses of the graph interface, asked for over plain HTTP.
  std::string base = graph_url;
  if (base.rfind("https://", 0) == 0) base = "http://" + base.substr(8);
  const std::string thumbnail = base + encodePath(id) + "/picture";
  user.set("thumbnail", thumbnail);
  user.set("picture", thumbnail + "?type=large");
  // A record without an id is still returned but not cached; a later one with the same id replaces
  // the earlier.
  if (!id.empty()) USERS[id] = user;
  return user;
}

Value Connect::extractUser(const Value& user, const Value& target) {
  // A target record is filled in place and returned; without one a new record is made.
  Value into = target.isNode() ? target : Value::node();
  into.set("title", user["title"]);
  into.set("thumbnail", user["thumbnail"]);
  into.set("userId", user["userId"]);
  // Set only when present, so a picture the target already has is not wiped out.
  if (!user["picture"].isNullish()) into.set("picture", user["picture"]);
  return into;
}

// ---- errors ----

void Connect::requestFailed(const Value& error) { requestError(error); }

void Connect::onError(const Value& error) {
  const Value text = errorText(error);
  runtime::trace("[Connect::onError()] online service error: " + text.toString());
  Debug::print(text, "ERROR!");
}

// ---- the social network's web API ----

std::string Connect::encodePath(const std::string& path) {
  std::string out;
  std::size_t start = 0;
  while (true) {
    // With no further slash, find() gives npos and min() turns it into the text's end, which
    // closes the loop. An empty path makes one pass and yields "".
    const std::size_t end = std::min(path.find('/', start), path.size());
    const std::string segment = path.substr(start, end - start);
    // A segment of dots would climb out of the interface's folder: it goes encoded.
    if (segment == "." || segment == "..") {
      // "a/../b" comes out as "a/%2E%2E/b".
      for (std::size_t i = 0; i < segment.size(); ++i) out += "%2E";
    } else {
      out += runtime::URLVariables::escape(segment);
    }
    if (end == path.size()) break;
    out += '/';
    start = end + 1;
  }
  return out;
}

// The result contains the access token, so it must not be traced or shown.
std::string Connect::graphAddress(const std::string& path) {
  return graph_url + encodePath(path) +
         "/?access_token=" + runtime::URLVariables::escape(accessToken_);
}

void Connect::graph(const std::string& path, const Answer& callback, const std::string& method,
                    const Value& variables) {
  readSettings();
  // Checked before the address is built; the failure is reported and the callback does not run.
  if (!isWebAddress(graph_url)) {
    onError(runtime::backendError("not_configured", "no social network address is set"));
    return;
  }
  const std::string address = graphAddress(path);
  if (method == "GET") {
    // Variables are ignored for GET, so a query has to be made another way.
    Load::json(address, callback);
    return;
  }
  runtime::URLVariables form;
  if (variables.isNode()) {
    for (const auto& member : variables.asNode()->members())
      form.set(member.first, member.second.toString());
  }
  POSTConnector::create(
      address, form,
      [callback](const std::string& text) {
        // Hands over the raw reply text; a caller expecting a record must parse it, unlike with
        // GET.
        if (callback) callback(Value(text));
      },
      method);
}

void Connect::reset() {
  backend_id.clear();
  app_id.clear();
  connection_id = "public";
  gameId = DEFAULT_GAME_ID;
  appURL.clear();
  appNAME.clear();
  gateway.clear();
  // This is a reference to MediaPath::remote, so the media views lose their remote path too.
  remote_mediapath.clear();
  developmentServer = DEFAULT_DEVELOPMENT_SERVER;
  user_id = DEFAULT_USER_ID;
  LOCAL_MODE = true;
  HAS_LOBBY = false;
  onUpdateCoins = nullptr;
  backend_url.clear();
  graph_url.clear();
  rest_url.clear();
  dialog_url.clear();
  token_url.clear();
  signin_timeout = DEFAULT_SIGNIN_TIMEOUT;
  commentPicture.clear();
  commentDescription.clear();
  USER_INFO = Value::node();
  USERS.clear();
  FRIENDS = Value::list({});
  APP_USERS = Value::list({});
  NEIGHBORS = Value::list({});
  ONLINE_USERS = Value::list({});
  ONLINE_FRIENDS = Value::list({});
  epochClock = nullptr;
  client_.reset();
  accessToken_.clear();
  appAccessToken_.clear();
  // Closed explicitly because others may hold the connection through remote(); dropping the
  // pointer alone would not end it for them.
  if (remote_) remote_->close();
  remote_.reset();
  settingsRead_ = false;
  // These two sets mark requests under way; entries left behind would make later receives pass
  // over the same gifts and coins.
  giftsTaking_.clear();
  coinsCrediting_.clear();
  lobby.reset();
  runtime::BackendClient::reset();
  // facebook() only waits while a sign-in page counts as active, so pages from before the reset
  // must not linger.
  runtime::PopupSignIn::reset();
}

}  // namespace plox
