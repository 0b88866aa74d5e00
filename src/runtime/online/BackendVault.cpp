// The backend client's vault: the per-user items and coin balance the backend keeps. The client
// never computes a balance or an item list of its own: it holds what the last answer said.
#include <cmath>
#include <optional>
#include <utility>

#include "runtime/core/Node.hpp"
#include "runtime/online/BackendClient.hpp"

namespace runtime {

namespace {

// Tells a list by the absence of named members, so an empty record passes as well and is read as a
// list without entries.
bool isList(const Value& v) { return v.isNode() && v.asNode()->memberCount() == 0; }
bool isRecord(const Value& v) { return v.isNode() && !v.asNode()->isList(); }

bool isText(const Value& v) { return v.isString() && !v.asString().empty(); }

// A coin amount the backend may hold or be asked to move: whole, from `least` to MAX_COINS.
bool isCoins(const Value& v, double least) {
  // The finite test comes first because infinity equals its own floor. With `least` 0 a balance of
  // 0 passes; with `least` 1, as for a credit or debit, 0 is refused, and 2.5 fails either way
  // because its floor is 2.
  if (!v.isNumber()) return false;
  const double n = v.asNumber();
  return std::isfinite(n) && n == std::floor(n) && n >= least && n <= BackendClient::MAX_COINS;
}

// Wraps each key in its own record, keeping order and duplicates: the keys "a", "a" become two
// records, so one call can name the same item twice.
Value keyRecords(const std::vector<std::string>& itemKeys) {
  Value list = Value::list({});
  for (const auto& key : itemKeys) list.push(Value::record({{"itemKey", key}}));
  return list;
}

// An empty list of keys is refused along with an empty key, so vaultBuy and vaultGive never send a
// request that names nothing.
bool allNamed(const std::vector<std::string>& itemKeys) {
  if (itemKeys.empty()) return false;
  for (const auto& key : itemKeys)
    if (key.empty()) return false;
  return true;
}

// Reports inside the caller's own call, before anything is sent, unlike the failures that come
// with a reply. A caller must therefore be ready for `failed` to run before the vault method
// returns.
void refuse(const BackendClient::Failure& failed, const std::string& message) {
  if (failed) failed(backendError("bad_request", message));
}

}  // namespace

bool BackendClient::takeVault(const Value& reply) {
  const Value& given = reply["items"];
  if (!isList(given) || !isCoins(reply["coins"], 0)) return false;
  // The new list is built aside and the members are assigned only after the last item has passed.
  // A bad third item thus leaves both the old items and the old balance in place, and the two
  // never come from different answers.
  Value items = Value::list({});
  for (const Value& item : given.asNode()->list()) {
    // vaultCount and vaultFirst read `itemKey` as a string without checking it, and rely on this
    // test for that.
    if (!isRecord(item) || !isText(item["itemKey"])) return false;
    items.push(Value(item.asNode()->copy()));
  }
  vaultItems_ = items;
  vaultCoins_ = reply["coins"].asNumber();
  return true;
}

void BackendClient::changeVault(const std::string& operation, const Value& body, Success ok,
                                Failure failed) {
  // A request under way does not keep its client alive: once the last owner lets go, the lock
  // fails and the answer is dropped without a report. The client must be owned by a shared_ptr,
  // since otherwise this pointer is empty from the start and no answer gets through.
  std::weak_ptr<BackendClient> weak = weak_from_this();
  // Made before `failed` is moved on: the order of a call's arguments is not fixed.
  auto answer = [weak, ok = std::move(ok), failed](const Value& reply) {
    auto self = weak.lock();
    if (!self) return;
    // The vault is replaced before `ok` runs, so vaultCoins and vaultCount already show the new
    // state inside the success function.
    if (!self->takeVault(reply)) {
      if (failed) failed(backendError("malformed_reply", "the vault reply is not a vault"));
      return;
    }
    if (ok) ok(self->vaultItems_);
  };
  call(operation, body, std::move(answer), std::move(failed));
}

void BackendClient::vaultRefresh(Success ok, Failure failed) {
  changeVault("vault/refresh", Value::record({}), std::move(ok), std::move(failed));
}

void BackendClient::vaultBuy(const std::vector<std::string>& itemKeys, bool storeItems, Success ok,
                             Failure failed) {
  if (!allNamed(itemKeys)) return refuse(failed, "every item to buy needs a key");
  changeVault("vault/buy",
              Value::record({{"items", keyRecords(itemKeys)}, {"storeItems", storeItems}}),
              std::move(ok), std::move(failed));
}

void BackendClient::vaultConsume(const Value& items, Success ok, Failure failed) {
  // Only the ids travel; the other fields of the caller's records are left out. One item without a
  // text id refuses the whole call, so a part of the list is never consumed alone.
  Value ids = Value::list({});
  if (isList(items)) {
    for (const Value& item : items.asNode()->list()) {
      if (!isText(item["id"])) return refuse(failed, "every item to consume needs its id");
      ids.push(Value::record({{"id", item["id"]}}));
    }
  }
  // Anything that is not a list leaves `ids` empty and ends here too, with the same error as an
  // empty list.
  if (ids.length() == 0) return refuse(failed, "no items to consume");
  changeVault("vault/consume", Value::record({{"items", ids}}), std::move(ok), std::move(failed));
}

void BackendClient::vaultGive(const std::vector<std::string>& itemKeys, Success ok,
                              Failure failed) {
  if (!allNamed(itemKeys)) return refuse(failed, "every item to give needs a key");
  changeVault("vault/give", Value::record({{"items", keyRecords(itemKeys)}}), std::move(ok),
              std::move(failed));
}

void BackendClient::vaultHistory(std::uint32_t page, std::uint32_t pageSize, Success ok,
                                 const Failure& failed) {
  // Goes through call and not changeVault, because a history page carries no vault and must not
  // touch the held one. The page numbers become doubles, which hold every 32-bit value exactly.
  call(
      "vault/history",
      Value::record(
          {{"page", static_cast<double>(page)}, {"pageSize", static_cast<double>(pageSize)}}),
      [ok = std::move(ok), failed](const Value& reply) {
        const Value& entries = reply["history"];
        // An empty history is a good answer; a single entry that is not a record fails the whole
        // page.
        bool good = isList(entries);
        if (good)
          for (const Value& entry : entries.asNode()->list()) good = good && isRecord(entry);
        if (!good) {
          if (failed) failed(backendError("malformed_reply", "the reply holds no history"));
          return;
        }
        if (ok) ok(Value(entries.asNode()->copy()));
      },
      failed);
}

void BackendClient::vaultCredit(double amount, const std::string& reason, Success ok,
                                Failure failed) {
  if (!isCoins(amount, 1)) return refuse(failed, "a credit is a whole number of coins");
  changeVault("vault/credit", Value::record({{"amount", amount}, {"reason", reason}}),
              std::move(ok), std::move(failed));
}

void BackendClient::vaultDebit(double amount, const std::string& reason, Success ok,
                               Failure failed) {
  if (!isCoins(amount, 1)) return refuse(failed, "a debit is a whole number of coins");
  changeVault("vault/debit", Value::record({{"amount", amount}, {"reason", reason}}), std::move(ok),
              std::move(failed));
}

std::uint32_t BackendClient::vaultCount(const std::string& itemKey) const {
  std::uint32_t count = 0;
  // Walks the held list on each call, so duplicates count one by one, and an empty key finds
  // nothing because takeVault admits no item with one.
  for (const Value& item : vaultItems_.asNode()->list())
    if (item["itemKey"].asString() == itemKey) ++count;
  return count;
}

Value BackendClient::vaultFirst(const std::string& itemKey) const {
  for (const Value& item : vaultItems_.asNode()->list())
    if (item["itemKey"].asString() == itemKey) return item;
  return Value();
}

bool BackendClient::vaultHas(const std::string& itemKey) const {
  // Works because held items are records: an undefined result can only mean that no item matched.
  return !vaultFirst(itemKey).isUndefined();
}

}  // namespace runtime
