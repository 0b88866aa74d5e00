#pragma once
// The client of the hosted multiplayer and data backend: connection, sign-in, the indexed object
// store and the vault, over HTTP(S) with JSON bodies to one configured base address.
//
// Every request is a POST of a JSON object to "<base>/<operation>" and answers a JSON object;
// an answer {"error": {"code": .., "message": ..}} or an HTTP error status is a failure. Signing
// in ("connect", "authenticate") answers {"token": .., "userId": ..}: the session token goes with
// every later request in an Authorization header, never in an address, and is never traced or
// handed out; the user id is the one the server confirmed. Replies are read defensively: at most
// MAX_REPLY_BYTES, valid JSON of the expected shape, or the request fails.
//
// Requests report from the network step of the tick; only one that cannot be sent at all (no valid
// base address, a body that is not JSON) fails inside the call. A request whose
// client is gone reports nothing. Each takes a success function and an error function; the error
// is a record {code, message} without secrets.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/core/Value.hpp"
#include "runtime/online/PopupSignIn.hpp"

namespace runtime {

class BackendClient : public std::enable_shared_from_this<BackendClient> {
 public:
  using Ptr = std::shared_ptr<BackendClient>;
  using Success = std::function<void(const Value& answer)>;
  using Failure = std::function<void(const Value& error)>;
  using Connected = std::function<void(const Ptr& client)>;
  using PopupConnected = std::function<void(const Ptr& client, const std::string& accessToken,
                                            const std::string& userId)>;

  static constexpr std::size_t MAX_REPLY_BYTES = 4u << 20;

  // Whether the address may be the backend's base: http or https with a host, no user part,
  // query or fragment.
  static bool isBaseAddress(const std::string& address);

  // Connects with the game id, connection id and user id (the two further texts of the
  // platform's call travel as "auth" and "partnerId").
  static void connect(const std::string& baseAddress, const std::string& gameId,
                      const std::string& connectionId, const std::string& userId,
                      const std::string& auth, const std::string& partnerId, Connected ok,
                      Failure failed);
  // Signs in with a social network's access token; the server checks it and names the user.
  static void authenticateWithToken(const std::string& baseAddress, const std::string& gameId,
                                    const std::string& accessToken, Connected ok, Failure failed);
  // Signs in through the social network's sign-in page in the player's browser (PopupSignIn),
  // then with the access token it gave as authenticateWithToken does; success gives the client,
  // that token (for the caller to keep in memory) and the user id the server confirmed.
  // (PopupSignIn.cpp)
  static void authenticateWithPopup(const std::string& baseAddress, const std::string& gameId,
                                    const PopupSignIn::Settings& settings,
                                    const std::string& window,
                                    const std::vector<std::string>& permissions,
                                    const PopupConnected& ok, const Failure& failed);

  // The user id the server confirmed at sign-in.
  const std::string& userId() const { return userId_; }
  const std::string& baseAddress() const { return base_; }
  // The file store's folder; a path below it names one stored file.
  std::string fileStoreAddress() const { return base_ + "/files/"; }

  // ---- object store: answers are stored objects (records with their `key` and `table`) ----
  // `key` empty: the backend chooses it. Answers the created object.
  void createObject(const std::string& table, const std::string& key, const Value& record,
                    Success ok, const Failure& failed);
  // Answers the list of objects whose index values begin with `path` (a list), within
  // [start, end] (undefined: open), at most `limit`.
  void loadRange(const std::string& table, const std::string& index, const Value& path,
                 const Value& start, const Value& end, std::uint32_t limit, Success ok,
                 const Failure& failed);
  void deleteKeys(const std::string& table, const std::vector<std::string>& keys, Success ok,
                  Failure failed);
  void deleteRange(const std::string& table, const std::string& index, const Value& path,
                   const Value& start, const Value& end, Success ok, Failure failed);
  // Answers the list of objects (null for a key that has none).
  void loadObjects(const std::string& table, const std::vector<std::string>& keys, Success ok,
                   const Failure& failed);
  void loadOrCreate(const std::string& table, const std::string& key, Success ok,
                    const Failure& failed);
  // Saves a stored object back (its `table` and `key` name it); answers the saved object.
  void saveObject(const Value& object, bool useOptimisticLock, bool fullOverwrite, Success ok,
                  const Failure& failed);

  // ---- vault (BackendVault.cpp) ----
  // The backend keeps the items and the balance. Every answer that reads or changes them carries
  // the whole vault, {"coins": n, "items": [{"itemKey": .., "id": .., ...}]}, which replaces the
  // one held; an answer of any other shape is a failure and leaves the held vault alone. Coins
  // are whole numbers from 0 to MAX_COINS.
  static constexpr double MAX_COINS = 2147483647;
  // Reads the vault's items and balance; answers the items.
  void vaultRefresh(Success ok, Failure failed);
  // Buys the catalogue items of the keys with coins; answers the items.
  void vaultBuy(const std::vector<std::string>& itemKeys, bool storeItems, Success ok,
                Failure failed);
  // Consumes vault items (records of the vault, named by their `id`); answers the items.
  void vaultConsume(const Value& items, Success ok, Failure failed);
  // Puts the catalogue items of the keys into the vault free of charge; answers the items.
  void vaultGive(const std::vector<std::string>& itemKeys, Success ok, Failure failed);
  // Answers the list of history entries of the page.
  void vaultHistory(std::uint32_t page, std::uint32_t pageSize, Success ok, const Failure& failed);
  // The amount is a whole number from 1 to MAX_COINS; the reason a text. Answers the items.
  void vaultCredit(double amount, const std::string& reason, Success ok, Failure failed);
  void vaultDebit(double amount, const std::string& reason, Success ok, Failure failed);
  // The items and balance of the last vault answer (an empty list and 0 before one).
  const Value& vaultItems() const { return vaultItems_; }
  double vaultCoins() const { return vaultCoins_; }
  // Of the held items: how many have the key, the first of them (undefined: none), whether any.
  std::uint32_t vaultCount(const std::string& itemKey) const;
  Value vaultFirst(const std::string& itemKey) const;
  bool vaultHas(const std::string& itemKey) const;

  // ---- rooms (the room's own connection is RoomConnection) ----
  // A seat in the room, which is made when it does not exist; answers {roomId, joinKey,
  // endpoint "host:port"}. The join key alone admits the room server's connection, so the
  // session token never travels on the room's socket.
  void createJoinRoom(const std::string& roomId, const std::string& type, bool visible,
                      const Value& roomData, const Value& joinData, Success ok,
                      const Failure& failed);
  // Answers the list of room descriptions (records with a non-empty text `id`).
  void listRooms(const std::string& type, const Value& search, std::uint32_t limit,
                 std::uint32_t offset, Success ok, const Failure& failed);

  // Requests under way, of every client.
  static std::size_t active();
  // Drops every request under way without a report (tests; PopupSignIn::reset drops the
  // sign-ins through the browser).
  static void reset();

  BackendClient(std::string base, std::string token, std::string userId);

  // A stored object's fields as they are sent back (without `key` and `table`).
  static Value fieldsOf(const Value& object);

  // One request under way (its parts live in the source).
  struct Request;

 private:
  // POSTs the body to the operation; `ok` gets the reply object.
  static void post(const std::string& base, const std::string& operation,
                   const std::optional<std::string>& token, const Value& body,
                   std::function<void(const Value&)> ok, Failure failed);
  void call(const std::string& operation, const Value& body, std::function<void(const Value&)> ok,
            Failure failed);
  static void signIn(const std::string& base, const std::string& operation, const Value& body,
                     Connected ok, Failure failed);
  // Takes the vault of the reply when it has the vault's shape; false when not.
  bool takeVault(const Value& reply);
  // Sends a vault operation whose answer is the whole vault; `ok` gets the items.
  void changeVault(const std::string& operation, const Value& body, Success ok, Failure failed);

  std::string base_;
  std::string token_;
  std::string userId_;
  Value vaultItems_;
  double vaultCoins_ = 0;
};

// An error record {code, message}.
Value backendError(const std::string& code, const std::string& message);

}  // namespace runtime
