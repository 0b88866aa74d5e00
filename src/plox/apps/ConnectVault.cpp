// The coin vault and gifts of the online services: the user's items and balance, kept by the
// backend, bought, consumed and counted; coins credited and debited with a reason; the catalogue
// "PayVaultItems"; gifts sent to other users as "gift" messages and turned into items and coins
// when received.
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "plox/apps/Connect.hpp"
#include "plox/apps/ConnectLists.hpp"
#include "plox/system/Callback.hpp"
#include "plox/system/Data.hpp"
#include "runtime/core/Node.hpp"
#include "runtime/io/SharedObject.hpp"
#include "runtime/online/BackendClient.hpp"

namespace plox {

using runtime::Value;

using connect_lists::entries;

namespace {

std::string textOf(const Value& v) { return v.isString() ? v.asString() : ""; }

// The item key of a thing to buy: a key, or a record with its `itemKey` or (catalogue) `key`.
std::string itemKeyOf(const Value& item) {
  if (item.isString()) return item.asString();
  const std::string own = textOf(item["itemKey"]);
  return own.empty() ? textOf(item["key"]) : own;
}

// A whole number of coins the vault can move.
bool isCoinAmount(double n) {
  return std::isfinite(n) && n == std::floor(n) && n >= 1 && n <= runtime::BackendClient::MAX_COINS;
}

// The coins a givable vault item is worth; 0 for any other value (not turned into coins, and so
// not consumed).
double giftCoins(const Value& item) {
  if (!item["FreelyGivable"].isBool() || !item["FreelyGivable"].asBool()) return 0;
  const Value& coins = item["coins"];
  return coins.isNumber() && isCoinAmount(coins.asNumber()) ? coins.asNumber() : 0;
}

// ---- what received gifts have done already ----
// GIFT_STORE's part "credited" holds the keys of gift messages whose items are in the vault, its
// part "paid" the ids of coin items whose coins are in the balance: each until the step after it
// succeeded, across runs, so no failure gives a gift twice.
constexpr const char* CREDITED = "credited";
constexpr const char* PAID = "paid";

std::shared_ptr<runtime::SharedObject> giftStore() {
  return runtime::SharedObject::getLocal(Connect::GIFT_STORE);
}

bool noted(const char* part, const std::string& key) {
  const auto store = giftStore();
  return store && !key.empty() && store->data()[part][key].isBool();
}

std::vector<std::string> notedKeys(const char* part) {
  const auto store = giftStore();
  const Value& list = store ? store->data()[part] : Value();
  return list.isNode() ? list.asNode()->names() : std::vector<std::string>{};
}

void note(const char* part, const std::vector<std::string>& keys, bool on) {
  const auto store = giftStore();
  if (!store || keys.empty()) return;
  Value list = store->data()[part];
  if (!list.isNode()) {
    list = Value::node();
    store->data().set(part, list);
  }
  for (const std::string& key : keys) {
    if (on) {
      list.set(key, Value(true));
    } else {
      list.asNode()->remove(key);
    }
  }
  // A store that cannot be written keeps the notes for this run; it traced why.
  (void)store->flush();
}

}  // namespace

// ---- refresh and read ----

void Connect::getUserVault(const Answer& callback) {
  Callback::add("getUserVault", callback);
  if (Data::data.count("user_vault") && Data::data["user_vault"].toBoolean() && callback) {
    callback(userVault());
    return;
  }
  refreshPayvault();
}

void Connect::refreshPayvault() {
  if (!client_) return;
  client_->vaultRefresh([](const Value&) { vaultRefreshed(); }, requestFailed);
}

void Connect::vaultRefreshed() {
  Data::store("user_vault", true, false);
  Callback::resolve("getUserVault", userVault());
  coinsUpdated();
}

void Connect::coinsUpdated() {
  Callback::resolve("updateCoins");
  Data::set("coins", coins());
  if (onUpdateCoins) onUpdateCoins();
}

Value Connect::userVault() { return client_ ? client_->vaultItems() : Value::list({}); }

double Connect::coins() { return client_ ? client_->vaultCoins() : 0; }

std::uint32_t Connect::vaultItemCount(const std::string& itemKey) {
  return client_ ? client_->vaultCount(itemKey) : 0;
}

Value Connect::getFirstVaultItem(const std::string& itemKey) {
  return client_ ? client_->vaultFirst(itemKey) : Value();
}

bool Connect::hasVaultItem(const std::string& itemKey) {
  return client_ && client_->vaultHas(itemKey);
}

void Connect::getVaultHistory(std::uint32_t page, std::uint32_t pageSize, const Answer& callback) {
  if (!client_) return;
  Callback::add("vaultHistory", callback);
  client_->vaultHistory(
      page, pageSize,
      [](const Value& history) { Callback::resolve("vaultHistory", history, true); },
      requestFailed);
}

// ---- buy and consume ----

void Connect::buyVaultItems(const Value& items, bool storeItems, const Answer& callback) {
  if (!client_) return;
  std::vector<std::string> keys;
  if (items.isNode() && items.asNode()->isList()) {
    for (const Value& item : entries(items)) keys.push_back(itemKeyOf(item));
  } else {
    keys.push_back(itemKeyOf(items));
  }
  Callback::add("buy", callback);
  client_->vaultBuy(
      keys, storeItems,
      [](const Value& vault) {
        Callback::resolve("buy", vault, true);
        vaultRefreshed();
      },
      requestFailed);
}

void Connect::consumeVaultItem(const std::string& itemKey, const Answer& callback) {
  const Value item = getFirstVaultItem(itemKey);
  if (item.isUndefined()) return;
  consumeVaultItems(Value::list({item}), callback);
}

void Connect::consumeVaultItems(const Value& items, const Answer& callback) {
  if (!client_) return;
  Callback::add("consumeVaultItems", callback);
  client_->vaultConsume(
      items,
      [](const Value& vault) {
        Callback::resolve("consumeVaultItems", vault, true);
        vaultRefreshed();
      },
      requestFailed);
}

// ---- coins ----

void Connect::increaseCoins(double amount, const std::string& reason, const Answer& callback) {
  changeCoins(amount, reason, callback, nullptr);
}

void Connect::changeCoins(double amount, const std::string& reason, const Answer& callback,
                          const std::function<void()>& then) {
  if (!client_ || amount == 0) return;
  if (!isCoinAmount(std::fabs(amount))) {
    Callback::onError("a coin change is a whole number of coins");
    return;
  }
  // The balance is the backend's last word; a debit beyond it is not asked for.
  if (amount < 0 && -amount > coins()) return;
  Callback::add("updateCoins", callback, true);
  auto done = [then](const Value&) {
    coinsUpdated();
    if (then) then();
  };
  if (amount > 0) {
    client_->vaultCredit(amount, reason.empty() ? "credit" : reason, done, requestFailed);
  } else {
    client_->vaultDebit(-amount, reason.empty() ? "debit" : reason, done, requestFailed);
  }
}

void Connect::takeVaultItems(const std::vector<std::string>& itemKeys,
                             const std::function<void()>& given) {
  giveVaultItems(itemKeys, given, nullptr);
}

void Connect::giveVaultItems(const std::vector<std::string>& itemKeys,
                             const std::function<void()>& given,
                             const std::function<void()>& failed) {
  if (!client_ || itemKeys.empty()) return;
  client_->vaultGive(
      itemKeys,
      [given](const Value& vault) {
        payGiftCoins(vault);
        if (given) given();
      },
      [failed](const Value& error) {
        if (failed) failed();
        requestFailed(error);
      });
}

void Connect::payGiftCoins(const Value& vault) {
  if (!client_) return;
  // The vault is whole: a noted item it no longer holds was consumed after all.
  std::set<std::string> held;
  for (const Value& item : entries(vault)) held.insert(textOf(item["id"]));
  std::vector<std::string> gone;
  for (const std::string& id : notedKeys(PAID))
    if (!held.count(id)) gone.push_back(id);
  note(PAID, gone, false);

  auto consume = [](const Value& items, const std::vector<std::string>& ids) {
    if (!client_ || ids.empty()) return;
    client_->vaultConsume(
        items,
        [ids](const Value&) {
          note(PAID, ids, false);
          vaultRefreshed();
        },
        requestFailed);
  };
  Value pay = Value::list({});
  Value paid = Value::list({});
  std::vector<std::string> payIds, paidIds;
  double sum = 0;
  for (const Value& item : entries(vault)) {
    const double worth = giftCoins(item);
    const std::string id = textOf(item["id"]);
    // An item without an id cannot be consumed alone, so its coins could come again.
    if (worth == 0 || id.empty() || coinsCrediting_.count(id)) continue;
    if (noted(PAID, id)) {
      paid.push(item);
      paidIds.push_back(id);
    } else {
      pay.push(item);
      payIds.push_back(id);
      sum += worth;
    }
  }
  // Coins credited before whose items stayed: only consumed now.
  consume(paid, paidIds);
  if (payIds.empty()) return;
  if (!isCoinAmount(sum)) {
    Callback::onError("a coin change is a whole number of coins");
    return;
  }
  // The items go only once their coins are in, so a failed credit loses nothing; and they are
  // noted as paid before they go, so a failed consumption credits nothing twice.
  for (const std::string& id : payIds) coinsCrediting_.insert(id);
  client_->vaultCredit(
      sum, "gift",
      [pay, payIds, consume](const Value&) {
        note(PAID, payIds, true);
        for (const std::string& id : payIds) coinsCrediting_.erase(id);
        coinsUpdated();
        consume(pay, payIds);
      },
      [payIds](const Value& error) {
        for (const std::string& id : payIds) coinsCrediting_.erase(id);
        requestFailed(error);
      });
}

// ---- the catalogue ----

void Connect::catalogue(const std::string& held, const std::string& key, const std::string& index,
                        const Value& path, const Answer& callback) {
  if (auto it = Data::data.find(held); it != Data::data.end()) {
    if (callback) callback(it->second);
    return;
  }
  if (!client_ || Callback::add(key, callback)) return;
  client_->loadRange(
      "PayVaultItems", index, path, Value(), Value(), 1000,
      [held, key](const Value& list) {
        Data::store(held, list, false);
        Callback::resolve(key, list);
      },
      [key](const Value& error) {
        // A later call asks again instead of waiting on a request that is over.
        Callback::clear(key);
        requestFailed(error);
      });
}

void Connect::getVaultStore(const Answer& callback) {
  catalogue("vault_store", "getVaultStore", "byPriceCoins", Value::list({gameId}), callback);
}

void Connect::getGifts(const Answer& callback) {
  catalogue("gifts", "getGifts", "byFreelyGivable", Value::list({gameId, true}), callback);
}

// ---- gifts ----

void Connect::sendGift(const Value& item, const Value& recipients) {
  if (!client_) return;
  const std::string key = textOf(item["key"]);
  if (key.empty()) {
    Callback::onError("a gift needs a catalogue item with a key");
    return;
  }
  const std::string from = textOf(USER_INFO["title"]) + " sent you a " + textOf(item["title"]);
  const std::vector<Value> one = {recipients};
  const bool many = recipients.isNode() && recipients.asNode()->isList();
  for (const Value& recipient : many ? entries(recipients) : one) {
    const std::string id = idText(recipient);
    // An id is one user, never a path of the social network's interface.
    if (id.empty() || id.find('/') != std::string::npos) continue;
    sendMessage(id, "gift", from + "!", key, Value(), "", appURL, textOf(item["thumbnail"]),
                from + " - Click here!");
  }
}

void Connect::receiveGifts(const Answer& callback) {
  if (!client_) return;
  const std::string own = idText(USER_INFO["userId"]);
  if (own.empty()) {
    // Without an own id the range would hold everyone's gifts.
    Callback::onError("gifts need a signed-in user");
    return;
  }
  Callback::add("receiveGifts", callback, true);
  load("Message", "byType", Value::list({gameId, own, "gift"}), [](const Value& list) {
    Data::store("receiveGifts", list);
    if (entries(list).empty()) {
      Data::retrieve("receiveGifts");
      Callback::resolve("receiveGifts", list, true);
      return;
    }
    getUsers(list, [](const Value&) {
      const Value messages = Data::retrieve("receiveGifts");
      // What this receive takes: messages neither taken before nor under way in another one.
      Value taken = Value::list({});
      std::vector<std::string> itemKeys, giftKeys, emptyKeys;
      for (const Value& message : entries(messages)) {
        const std::string key = textOf(message["key"]);
        // A message without a key can be neither noted nor deleted: it would give again.
        if (key.empty() || noted(CREDITED, key) || giftsTaking_.count(key)) continue;
        taken.push(message);
        if (const std::string item = textOf(message["data"]); !item.empty()) {
          itemKeys.push_back(item);
          giftKeys.push_back(key);
        } else {
          emptyKeys.push_back(key);
        }
      }
      // The messages go once their items are in the vault, so a failed give loses no gift; those
      // taken before whose deletion failed go again.
      auto finish = [messages, taken, emptyKeys] {
        Value gone = Value::list({});
        std::vector<std::string> goneKeys;
        const std::set<std::string> empty(emptyKeys.begin(), emptyKeys.end());
        for (const Value& message : entries(messages)) {
          const std::string key = textOf(message["key"]);
          if (!noted(CREDITED, key) && !empty.count(key)) continue;
          gone.push(message);
          goneKeys.push_back(key);
        }
        if (!goneKeys.empty())
          erase(gone, false, [goneKeys](const Value&) { note(CREDITED, goneKeys, false); });
        connect_lists::fillUsers(taken);
        Callback::resolve("receiveGifts", taken);
      };
      if (giftKeys.empty()) {
        finish();
        return;
      }
      for (const std::string& key : giftKeys) giftsTaking_.insert(key);
      giveVaultItems(
          itemKeys,
          [giftKeys, finish] {
            note(CREDITED, giftKeys, true);
            for (const std::string& key : giftKeys) giftsTaking_.erase(key);
            finish();
          },
          [giftKeys] {
            for (const std::string& key : giftKeys) giftsTaking_.erase(key);
          });
    });
  });
}

}  // namespace plox
