#pragma once
// The framework's client of online services: sign-in to the hosted backend (by game id, or
// through the social network: its access token, else its sign-in page in the player's browser),
// the remote-call gateway, the backend's object store, the social network's web API, and the
// caches of users the later operations fill.
//
// Settings are public statics, changeable before use. The secrets and the hosts have no value in
// the code: readSettings() takes them from the launch parameters (names in Setting below), once,
// at the first sign-in, for every setting still at its built-in value. Access tokens are kept in
// memory for the run only, never traced, shown or stored.
//
// Answers travel through the callback keys of Callback. A failed request is traced (by the error
// handler, or as "ERROR!" by Callback::onError) and its callbacks are never called; operations
// that need the backend do nothing before a sign-in succeeded.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "plox/system/MediaPath.hpp"
#include "runtime/core/Fn.hpp"
#include "runtime/core/Value.hpp"
#include "runtime/online/BackendClient.hpp"

namespace runtime {
class RemotingConnection;
}

namespace plox {

class Room;

class Connect {
 public:
  using Ready = runtime::Fn<void(const runtime::Value&)>;
  using Answer = runtime::Fn<void(const runtime::Value&)>;

  // The launch parameters that configure the client.
  struct Setting {
    static constexpr const char* BACKEND_ID = "ONLINE_BACKEND_ID";
    static constexpr const char* APP_ID = "ONLINE_APP_ID";
    static constexpr const char* BACKEND_URL = "ONLINE_BACKEND_URL";
    static constexpr const char* GRAPH_URL = "ONLINE_GRAPH_URL";
    static constexpr const char* REST_URL = "ONLINE_REST_URL";
    static constexpr const char* APP_URL = "ONLINE_APP_URL";
    static constexpr const char* APP_NAME = "ONLINE_APP_NAME";
    static constexpr const char* GATEWAY = "ONLINE_GATEWAY";
    static constexpr const char* MEDIA_PATH = "ONLINE_MEDIA_PATH";
    static constexpr const char* DEVELOPMENT_SERVER = "ONLINE_DEVELOPMENT_SERVER";
    static constexpr const char* COMMENT_PICTURE = "ONLINE_COMMENT_PICTURE";
    static constexpr const char* COMMENT_DESCRIPTION = "ONLINE_COMMENT_DESCRIPTION";
    static constexpr const char* DIALOG_URL = "ONLINE_DIALOG_URL";
    static constexpr const char* TOKEN_URL = "ONLINE_TOKEN_URL";
    // Seconds, a positive number up to a day.
    static constexpr const char* SIGNIN_TIMEOUT = "ONLINE_SIGNIN_TIMEOUT";
  };
  // The launch parameters a social-network page hands the application.
  static constexpr const char* PARAM_GAME_ID = "fb_access_tokensitebox_gameid";
  static constexpr const char* PARAM_APP_ID = "fb_access_tokenfb_application_id";
  static constexpr const char* PARAM_ACCESS_TOKEN = "fb_access_token";

  static constexpr const char* DEFAULT_GAME_ID = "duzizevuderod";
  static constexpr const char* DEFAULT_USER_ID = "ORVANDI";
  static constexpr const char* DEFAULT_DEVELOPMENT_SERVER = "127.0.0.1:8184";

  // ---- settings ----
  static inline std::string backend_id;
  static inline std::string app_id;
  static inline std::string connection_id = "public";
  static inline std::string gameId = DEFAULT_GAME_ID;
  static inline std::string appURL;
  static inline std::string appNAME;
  // Ends in "/amfphp/gateway.php"; empty: no gateway.
  static inline std::string gateway;
  // Ends in "/media/"; the media views' remote path (MediaPath::remote) is this setting.
  static inline std::string& remote_mediapath = MediaPath::remote;
  static inline std::string developmentServer = DEFAULT_DEVELOPMENT_SERVER;
  static inline std::string user_id = DEFAULT_USER_ID;
  static inline bool LOCAL_MODE = true;
  static inline bool HAS_LOBBY = false;
  static inline std::function<void()> onUpdateCoins;
  // The backend's base address (http or https).
  static inline std::string backend_url;
  // The social network's graph interface and its old web interface, both HTTPS, ending in "/".
  static inline std::string graph_url;
  static inline std::string rest_url;
  // The social network's sign-in page and token address (http or https), used by the social
  // sign-in without an access token, and how long it waits for the browser's answer (seconds).
  static inline std::string dialog_url;
  static inline std::string token_url;
  static constexpr double DEFAULT_SIGNIN_TIMEOUT = runtime::PopupSignIn::DEFAULT_TIMEOUT_MS / 1000;
  static inline double signin_timeout = DEFAULT_SIGNIN_TIMEOUT;
  // The permissions the sign-in page asks for.
  static inline const std::vector<std::string> PERMISSIONS = {"publish_stream", "email",
                                                              "user_photos"};

  // ---- caches, kept for the run ----
  static inline runtime::Value USER_INFO = runtime::Value::node();
  static inline std::map<std::string, runtime::Value> USERS;
  static inline runtime::Value FRIENDS = runtime::Value::list({});
  static inline runtime::Value APP_USERS = runtime::Value::list({});
  static inline runtime::Value NEIGHBORS = runtime::Value::list({});
  static inline runtime::Value ONLINE_USERS = runtime::Value::list({});
  static inline runtime::Value ONLINE_FRIENDS = runtime::Value::list({});

  // Applies the launch parameters to the settings still at their built-in values (once; later
  // calls do nothing until reset).
  static void readSettings();

  // ---- sign-in and connection ----
  static void connectBackend(const std::string& gameIdGiven = "", const Ready& ready = nullptr);
  // With the launch parameter PARAM_ACCESS_TOKEN (or a token of an earlier sign-in) the token
  // sign-in; without, the sign-in page in the browser (runtime::PopupSignIn: `dialog_url`,
  // `token_url`, `app_id`, `signin_timeout`), whose token is then kept for the run.
  static void facebook(const std::string& gameIdGiven = "", const std::string& appIdGiven = "",
                       const Ready& ready = nullptr);
  static void connectRemote();
  // The own lobby room: id `user_id`, type "Lobby", its data naming the user the backend
  // confirmed at sign-in.
  static void connectLobby(const Ready& callback);
  static inline std::shared_ptr<Room> lobby;

  // The backend client once signed in, else nullptr.
  static const runtime::BackendClient::Ptr& client() { return client_; }
  static bool hasAccessToken() { return !accessToken_.empty(); }
  static const std::shared_ptr<runtime::RemotingConnection>& remote() { return remote_; }

  // ---- record store ----
  static void save(const runtime::Value& record, const std::string& table,
                   const Answer& callback = nullptr);
  static void update(const runtime::Value& object, const Answer& callback = nullptr);
  static void load(const std::string& table, const std::string& index, const runtime::Value& path,
                   const Answer& callback, const runtime::Value& rangeStart = runtime::Value(),
                   const runtime::Value& rangeEnd = runtime::Value(), std::uint32_t limit = 1000);
  static void erase(const runtime::Value& target, bool withComments = false,
                    const Answer& callback = nullptr);
  static void eraseRange(const std::string& table, const std::string& index,
                         const runtime::Value& path, const Answer& callback = nullptr,
                         const runtime::Value& rangeStart = runtime::Value(),
                         const runtime::Value& rangeEnd = runtime::Value());
  // Deletes the comments on the object or on each of the list's objects.
  static void eraseComments(const runtime::Value& target);

  // Milliseconds since the Unix epoch, and the local calendar date "YYYY-MM-DD".
  static double currentTime();
  static std::string currentDate();
  // The wall clock behind both (tests); empty: the system clock.
  static inline std::function<double()> epochClock;

  // ---- users ----
  // A user id as text: ids come as texts, some services send numbers; "" for anything else.
  static std::string idText(const runtime::Value& id);
  static runtime::Value processUser(const runtime::Value& source);
  static runtime::Value extractUser(const runtime::Value& user,
                                    const runtime::Value& target = runtime::Value());

  // ---- users of the social network ----
  static void getUser(const std::string& id, const Answer& callback);
  // Ids, or records with `userId`; answers the user records in the order they arrived (at the
  // next tick at the earliest); an empty list at once; a list naming nobody never.
  static void getUsers(const runtime::Value& list, const Answer& callback);
  static void getAppUsers(const Answer& callback);
  static void getFriends(const std::string& id = "me", const Answer& callback = nullptr);
  static void postWall(const std::string& userId = "me", const std::string& message = "",
                       const std::string& link = "", const std::string& picture = "",
                       const std::string& name = "", const std::string& description = "");
  static void postWalls(const runtime::Value& list, const std::string& message = "",
                        const std::string& link = "", const std::string& picture = "",
                        const std::string& name = "", const std::string& description = "");
  static void sendFBEmail(const std::string& recipients, const std::string& subject,
                          const std::string& text);
  // Only an id of digits sends a request.
  static void getEmail(const std::string& id, const Answer& callback);

  // ---- scores ("GameScore") ----
  static void saveScore(const Answer& callback = nullptr);
  static void getScoresUser(const std::string& id, const Answer& callback);
  static void getMaxScoreUser(const std::string& id, const Answer& callback);
  static void getScores(const Answer& callback);
  static void getTodayScores(const Answer& callback);
  static void getFriendScores(const Answer& callback);
  static void getNeighbors(const Answer& callback, bool refresh = false);

  // ---- messages ("Message") ----
  static void sendMessage(const std::string& recipientId, const std::string& type = "",
                          const std::string& subject = "",
                          const runtime::Value& data = runtime::Value(),
                          const runtime::Value& description = runtime::Value(),
                          const std::string& wallMessage = "", const std::string& wallLink = "",
                          const std::string& wallPicture = "", const std::string& wallName = "");
  static void getMessages(const Answer& callback);
  static void markMessageAsRead(const runtime::Value& message);

  // ---- vault and gifts (ConnectVault.cpp) ----
  // Items and coins are the backend's word: every answer that changes them carries the whole
  // vault, and after each the named value "coins" is set to the balance and onUpdateCoins called.
  // Before sign-in nothing is sent. Failures are traced by Callback::onError, never answered.
  static void getUserVault(const Answer& callback = nullptr);
  static void refreshPayvault();
  // The vault's items (an empty list before sign-in) and balance (0 before sign-in).
  static runtime::Value userVault();
  static double coins();
  // Items: item keys, or records naming theirs by `itemKey` (else by `key`, as catalogue
  // objects do). Answers the vault's items under "buy". Too few coins: the backend refuses.
  static void buyVaultItems(const runtime::Value& items, bool storeItems = true,
                            const Answer& callback = nullptr);
  static void consumeVaultItem(const std::string& itemKey, const Answer& callback = nullptr);
  // Items of the vault; answers the vault's items under "consumeVaultItems".
  static void consumeVaultItems(const runtime::Value& items, const Answer& callback = nullptr);
  static std::uint32_t vaultItemCount(const std::string& itemKey);
  // Undefined when the vault holds none.
  static runtime::Value getFirstVaultItem(const std::string& itemKey);
  static bool hasVaultItem(const std::string& itemKey);
  static void getVaultHistory(std::uint32_t page, std::uint32_t pageSize, const Answer& callback);
  // Gives the items to the own vault, then turns the givable items that carry coins into coins;
  // `given` runs once the items are in.
  static void takeVaultItems(const std::vector<std::string>& itemKeys,
                             const std::function<void()>& given = nullptr);
  // The catalogue ("PayVaultItems"), and its givable part; each asked for once a run.
  static void getVaultStore(const Answer& callback);
  static void getGifts(const Answer& callback);
  // Sends the catalogue object to each recipient as a "gift" message with a wall post.
  static void sendGift(const runtime::Value& item, const runtime::Value& recipients);
  // Answers the own gift messages, with `user`, once their items are in the vault; the messages
  // are deleted then. Each gift is taken once, whatever step fails: the messages whose items are
  // in the vault are noted in the store GIFT_STORE until their deletion succeeds (a later
  // receive only deletes them again, and does not answer them), and so are the givable coin
  // items whose coins are in the balance, until they are consumed. A receive leaves alone the
  // messages another one is taking. The answer holds the messages taken by this receive.
  static void receiveGifts(const Answer& callback);
  static constexpr const char* GIFT_STORE = "ConnectGifts";
  // Credits a positive amount, debits a negative one (not more than the balance); a whole
  // number of coins. Answers without argument under "updateCoins".
  static void increaseCoins(double amount = 1, const std::string& reason = "",
                            const Answer& callback = nullptr);

  // ---- posts, comments, nodes, media, remote calls and online status ----
  // The picture address and description line of the wall post a comment can make.
  static inline std::string commentPicture;
  static inline std::string commentDescription;

  static void savePost(const runtime::Value& record, const Answer& callback);
  static void erasePost(const runtime::Value& post, const Answer& callback = nullptr);
  static void getPosts(const Answer& callback);
  static void getPostsByCategory(const runtime::Value& category, const Answer& callback);
  // With postToWall, also a wall post on the own wall; its message is the comment's `text`.
  static void saveComment(const runtime::Value& record, const Answer& callback = nullptr,
                          bool postToWall = false);
  static void getCommentsSimple(const runtime::Value& targetId, const Answer& callback);
  static void getCommentsGame(const Answer& callback);
  // The comments with their `user` filled (key "getComments").
  static void getComments(const runtime::Value& targetId, const Answer& callback);
  static void saveNode(const runtime::Value& record, const Answer& callback);
  static void getNodes(const Answer& callback);
  // The key, then the keys of its descendants depth first, each once (cycles end).
  static runtime::Value getNodeChildsFrom(const runtime::Value& key, const runtime::Value& nodes,
                                          const runtime::Value& list = runtime::Value());
  // The posts hanging on the node or its descendants, each once.
  static runtime::Value getPostsFromNode(const runtime::Value& key, const runtime::Value& nodes,
                                         const runtime::Value& posts);
  static void saveMedia(const runtime::Value& record, const Answer& callback);
  static void getMedia(const runtime::Value& mediaType, const Answer& callback);
  // The file store's address of the path ("" before sign-in); the path stays inside the store.
  static std::string getServerFileURL(const std::string& path);
  // Gateway calls: the arguments go as values; nothing before the gateway is open.
  static void getThumbnailPath(const Answer& result, const runtime::Value& a,
                               const runtime::Value& b = runtime::Value(),
                               const runtime::Value& c = runtime::Value(),
                               const runtime::Value& d = true);
  static void saveByteArray(const Answer& result, const runtime::Value& a, const runtime::Value& b);
  static void getFile(const Answer& result, const runtime::Value& a);
  static void test(const Answer& result, const runtime::Value& a = "helloWorld");
  static void getOnlineUsers(const Answer& callback);
  static void getOnlineFriends(const Answer& callback);
  static void setOnlineStatus(bool flag);
  // Only a `user_id` of digits sends a request.
  static void getOnlineFBFriends(const Answer& callback);

  // The error handler of sign-in, connection and gateway errors.
  static void onError(const runtime::Value& error);

  // Back to the built-in settings, no client, no tokens, empty caches (tests).
  static void reset();

  // ---- the social network's web API (used by the user operations) ----
  // GET: through Load::json (an address asked before answers at once with its first reply).
  // Any other method: a POSTConnector with the variables as form body; the reply text to the
  // callback. The path's segments are percent-encoded.
  static void graph(const std::string& path, const Answer& callback,
                    const std::string& method = "GET",
                    const runtime::Value& variables = runtime::Value());
  // The graph address of a path, with the user's access token.
  static std::string graphAddress(const std::string& path);

 private:
  static std::string encodePath(const std::string& path);
  static void signedIn(const runtime::BackendClient::Ptr& client, const std::string& key);
  // After the social sign-in: the user, the "me" record, the vault, the lobby, "facebook".
  static void socialSignedIn(const runtime::BackendClient::Ptr& client, const std::string& userId);
  static void vaultRefreshed();
  // The error function of the store's and the vault's requests (Callback::onError).
  static void requestFailed(const runtime::Value& error);
  static void coinsUpdated();
  // The coin change of increaseCoins; `then` runs after the coin update of its success.
  static void changeCoins(double amount, const std::string& reason, const Answer& callback,
                          const std::function<void()>& then);
  // The give of takeVaultItems; `failed` runs when it fails.
  static void giveVaultItems(const std::vector<std::string>& itemKeys,
                             const std::function<void()>& given,
                             const std::function<void()>& failed);
  // The coins of the vault's givable coin items, each credited once; the items consumed after.
  static void payGiftCoins(const runtime::Value& vault);
  // A catalogue list of the index, held in Data's persistent side under `held`.
  static void catalogue(const std::string& held, const std::string& key, const std::string& index,
                        const runtime::Value& path, const Answer& callback);
  // A score list of the index joined with its users, answered under the key.
  static void scoresWithUsers(const std::string& key, const std::string& index,
                              const runtime::Value& path, const Answer& callback);
  static void friendScoresIn(const runtime::Value& results);
  // The address of a method of the old web interface with its query; whether it is set.
  static std::string restAddress(const std::string& method, const std::string& query);
  static bool restConfigured();
  static void remoteCall(const std::string& operation, const runtime::Value& arguments,
                         const Answer& result);

  static inline runtime::BackendClient::Ptr client_;
  static inline std::string accessToken_;
  static inline std::string appAccessToken_;
  static inline std::shared_ptr<runtime::RemotingConnection> remote_;
  static inline bool settingsRead_ = false;
  // Gift messages and coin items (by key and id) with a request under way in this run.
  static inline std::set<std::string> giftsTaking_;
  static inline std::set<std::string> coinsCrediting_;
};

}  // namespace plox
