// The coin vault and gifts of the online client against a loopback backend that keeps a vault
// of its own: refresh, buy, consume, coins, the catalogue, gifts, and replies that are wrong.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "ConnectTestSupport.hpp"
#include "plox/apps/Connect.hpp"
#include "plox/system/Callback.hpp"
#include "plox/system/Data.hpp"
#include "plox/system/Motor.hpp"
#include "plox/system/Services.hpp"
#include "runtime/core/Node.hpp"
#include "runtime/core/Trace.hpp"
#include "runtime/io/JSON.hpp"
#include "runtime/io/SharedObject.hpp"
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

// Drives the client's vault and gift calls over real HTTP against an in-process server that logs
// each request and answers from a small vault model, or with a canned reply where a test has set
// one for that path. A test changes the model or the canned replies, makes its calls, steps the
// frame loop until the loads are through, then compares three views: what the client holds, what
// was requested, and what the model holds. The handler runs beside the test body, so log, canned
// replies and model share one mutex, and the fixture's helpers that read them take it themselves.
struct Seen {
  std::string method, path, body;
};

// Text that cannot be produced becomes "?", so a comparison fails with a readable value instead of
// on an empty optional.
std::string json(const Value& v) { return runtime::JSON::stringify(v).value_or("?"); }

// Returns a reference, so the empty case needs a static vector to refer to. Otherwise the
// reference points into the list's own node, which has to stay alive while the caller iterates.
const std::vector<Value>& entries(const Value& list) {
  static const std::vector<Value> none;
  return list.isNode() ? list.asNode()->list() : none;
}

// The backend's side of the vault: it alone decides prices, balances and items.
struct Vault {
  // With a bomb at 5 coins, the starting 7 pays for one (2 left) and refuses the second; the
  // purchase test depends on this pair of numbers.
  double coins = 7;
  std::vector<Value> items;
  // Counts up and is not turned back when an item is consumed, so an id is not handed out twice.
  // The bomb added in SetUp is "i1".
  int nextId = 1;
  // Catalogue: key -> {price, givable, coins}.
  struct Entry {
    double price;
    bool givable;
    // What the item pays out as a gift; 0 marks an ordinary item.
    double coins;
  };
  // The map iterates in key order, so range loads answer bomb, coinbag, hat whatever index was
  // asked for. The catalogue test expects exactly that order.
  std::map<std::string, Entry> catalogue = {
      {"bomb", {5, false, 0}}, {"coinbag", {0, true, 10}}, {"hat", {0, true, 0}}};

  // The key must be in the catalogue, because at() throws on an unknown one. This is why buying
  // looks up the keys before it adds the first item.
  void add(const std::string& key) {
    const Entry& e = catalogue.at(key);
    Value item = Value::record(
        {{"id", "i" + std::to_string(nextId++)}, {"itemKey", key}, {"FreelyGivable", e.givable}});
    // The field is left out when it is zero, so of the three catalogue entries a coinbag alone
    // carries coins.
    if (e.coins != 0) item.set("coins", e.coins);
    items.push_back(item);
  }
  // Gives the whole vault, not a change to it: each successful vault operation answers with the
  // complete balance and item list.
  std::string state() const {
    Value list = Value::list({});
    for (const auto& item : items) list.push(item);
    return json(Value::record({{"coins", coins}, {"items", list}}));
  }
};

// Answered with the default status 200, so the client has to find the failure in the body. The
// code is pasted in unescaped and must not hold quotes or backslashes.
std::string refusal(const std::string& code) {
  return R"({"error":{"code":")" + code + R"(","message":"refused"}})";
}

// Each test starts signed in as "me1", with 7 coins and one bomb already read by the client, and
// with an empty gift store on disk.
class ConnectVaultTest : public testsupport::FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    // What received gifts did is kept in a store of the client's own, here in a folder of the
    // test's.
    storeDir =
        std::filesystem::path(PLOX_BINARY_DIR) / "tests" /
        ("vault-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // A run that was cut short may have left its folder behind; notes of gifts already credited in
    // it would change what the gift tests see.
    std::filesystem::remove_all(storeDir);
    std::filesystem::create_directories(storeDir);
    runtime::SharedObject::setStorageDirectory(storeDir.string());
    // Comes after the directory is set, so stores opened from here on are read from the test's
    // folder and not kept from an earlier test.
    runtime::SharedObject::resetForTests();
    // Has to be there before sign-in, since signing in already brings the first vault refresh.
    vault.add("bomb");
    auto serve = [this](const httplib::Request& req, httplib::Response& res) {
      // Held through the whole answer, so requests change the model one at a time and answer() can
      // use it without locking.
      std::lock_guard<std::mutex> lock(mutex);
      // Logged before the canned replies are looked up, so a request that is made to fail still
      // counts as sent.
      seen.push_back({req.method, req.path, req.body});
      // A canned reply bypasses the model: a "give" or "consume" overridden with 503 leaves the
      // backend's vault as it was.
      if (auto it = overrides.find(req.path); it != overrides.end()) {
        res.status = it->second.first;
        res.set_content(it->second.second, "application/json");
        return;
      }
      res.set_content(answer(req.path, runtime::JSON::parse(req.body)), "application/json");
    };
    server.http.Post(R"(/.*)", serve);
    server.http.Get(R"(/.*)", serve);
    ASSERT_TRUE(server.start());
    Connect::backend_url = server.url("/api");
    Connect::graph_url = server.url("/graph/");
    int ready = 0;
    Connect::connectBackend("game", [&](const Value&) { ++ready; });
    ASSERT_TRUE(run([&] { return ready == 1; }));
    // Lets the refresh that follows sign-in finish. Without it, request counts and the first
    // balance would depend on timing.
    settle();
    // The title appears in the subject of sent gifts, and "me1" together with the game id "g"
    // forms the path under which received gifts are looked up.
    Connect::USER_INFO = Value::record({{"userId", "me1"}, {"title", "Ann"}});
    Connect::gameId = "g";
    Connect::appURL = "https://apps.example/vantrel";
  }
  void TearDown() override {
    // First of all, so that no handler is still using the log or the model while the rest is taken
    // down. The store folder is deleted last, after the stores have been reset.
    server.stop();
    FrameworkTest::TearDown();
    runtime::Network::reset();
    runtime::SharedObject::resetForTests();
    runtime::SharedObject::setStorageDirectory("");
    std::filesystem::remove_all(storeDir);
  }

  // The loopback backend (called with the mutex held).
  std::string answer(const std::string& path, const Value& body) {
    if (path == "/api/connect") return R"({"token":"sess","userId":"me1"})";
    if (path == "/api/vault/refresh") return vault.state();
    if (path == "/api/vault/buy") {
      double total = 0;
      // Prices the whole order before anything changes, so an unknown key or too small a balance
      // refuses it with no item added and no coin taken. At 2 coins one bomb gives total 5 > 2 and
      // is refused.
      for (const Value& item : entries(body["items"])) {
        auto it = vault.catalogue.find(item["itemKey"].asString());
        if (it == vault.catalogue.end()) return refusal("UnknownPayVaultItem");
        total += it->second.price;
      }
      if (total > vault.coins) return refusal("NotEnoughCoins");
      vault.coins -= total;
      for (const Value& item : entries(body["items"])) vault.add(item["itemKey"].asString());
      return vault.state();
    }
    if (path == "/api/vault/give") {
      for (const Value& item : entries(body["items"])) vault.add(item["itemKey"].asString());
      return vault.state();
    }
    if (path == "/api/vault/consume") {
      for (const Value& wanted : entries(body["items"])) {
        // Matched by id and not by key: of two bombs, the one the client named goes.
        auto it = std::find_if(vault.items.begin(), vault.items.end(), [&](const Value& held) {
          return held["id"].asString() == wanted["id"].asString();
        });
        if (it == vault.items.end()) return refusal("NoSuchItem");
        vault.items.erase(it);
      }
      return vault.state();
    }
    if (path == "/api/vault/credit" || path == "/api/vault/debit") {
      // The amount is positive both ways and the path decides the sign: a debit of 3 arrives as 3
      // and takes 3 off.
      const double amount = body["amount"].asNumber();
      if (path == "/api/vault/debit" && amount > vault.coins) return refusal("NotEnoughCoins");
      vault.coins += path == "/api/vault/credit" ? amount : -amount;
      return vault.state();
    }
    if (path == "/api/vault/history")
      return R"({"history":[{"type":"credit","amount":3,"reason":"gift"}]})";
    if (path == "/api/objects/loadRange") {
      const std::string table = body["table"].asString();
      if (table == "PayVaultItems") {
        Value list = Value::list({});
        for (const auto& [key, e] : vault.catalogue) {
          // The givable index drops the bomb; any other index lists the full catalogue with its
          // prices.
          if (body["index"].asString() == "byFreelyGivable" && !e.givable) continue;
          list.push(
              Value::record({{"key", key}, {"title", key + " title"}, {"PriceCoins", e.price}}));
        }
        return json(Value::record({{"objects", list}}));
      }
      // Answers whatever the test put into gifts, without looking at the path asked for. Tests
      // check the path in the logged body instead.
      if (table == "Message") return R"({"objects":)" + json(gifts) + "}";
    }
    if (path == "/api/objects/create") {
      Value object = body["record"];
      // The request is already in the log at this point, so the number grows with each request and
      // two created messages get different keys.
      object.set("key", "m" + std::to_string(seen.size()));
      return json(Value::record({{"object", object}}));
    }
    // Succeeds without touching gifts: a "deleted" message is still answered by the next range
    // load until the test replaces the list.
    if (path == "/api/objects/delete") return "{}";
    if (path.rfind("/graph/", 0) == 0) {
      // 7 is the length of "/graph/". For "/graph/21/feed/" the next slash is at 9, so 2
      // characters are taken: "21". For "/graph/21" there is no further slash, the count becomes
      // huge, and substr stops at the end of the text.
      const std::string id = path.substr(7, path.find('/', 7) - 7);
      return json(Value::record({{"id", id}, {"name", "User " + id}}));
    }
    return "{}";
  }

  // Stays in force until the test clears the overrides; a second call for the same path replaces
  // the first. It locks the mutex, so it must not be called while the test holds it.
  void override(const std::string& path, int status, const std::string& text) {
    std::lock_guard<std::mutex> lock(mutex);
    overrides[path] = {status, text};
  }
  // Returns copies, so the test can look through them without the lock while the handler goes on
  // appending.
  std::vector<Seen> requests(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex);
    std::vector<Seen> out;
    for (const auto& s : seen)
      if (s.path == path) out.push_back(s);
    return out;
  }
  std::size_t count(const std::string& path) { return requests(path).size(); }
  // One receive of gifts through to its answer: the list it answered.
  Value receive() {
    Value answer;
    bool answered = false;
    Connect::receiveGifts([&](const Value& list) {
      answered = true;
      answer = list;
    });
    // An expectation, not an assertion, because the helper returns a value: on a timeout the test
    // goes on with an undefined list.
    EXPECT_TRUE(run([&] { return answered; }));
    // The answer can come before the requests that follow from it are through. Waiting here lets
    // tests count deletions, credits and consumptions right after the call.
    settle();
    return answer;
  }
  // Undefined when the path was never requested, so a missing request shows up as a failed
  // comparison.
  Value lastBody(const std::string& path) {
    const auto r = requests(path);
    return r.empty() ? Value() : runtime::JSON::parse(r.back().body);
  }
  // Counts in the backend's vault, where vaultItemCount counts in the client's copy; the gift
  // tests use both to see that the two agree.
  double held(const std::string& key) {
    std::lock_guard<std::mutex> lock(mutex);
    return static_cast<double>(
        std::count_if(vault.items.begin(), vault.items.end(),
                      [&](const Value& i) { return i["itemKey"].asString() == key; }));
  }

  testing_support::LoopbackServer server;
  std::mutex mutex;
  std::vector<Seen> seen;
  std::map<std::string, std::pair<int, std::string>> overrides;
  Vault vault;
  Value gifts = Value::list({});
  std::filesystem::path storeDir;
};

TEST_F(ConnectVaultTest, RefreshReadsItemsAndCountsThemByKey) {
  EXPECT_EQ(Connect::coins(), 7);
  EXPECT_EQ(plox::Data::get("coins"), 7);
  EXPECT_EQ(Connect::vaultItemCount("bomb"), 1u);
  EXPECT_EQ(Connect::vaultItemCount("hat"), 0u);
  EXPECT_TRUE(Connect::hasVaultItem("bomb"));
  EXPECT_FALSE(Connect::hasVaultItem("hat"));
  EXPECT_EQ(Connect::getFirstVaultItem("bomb")["id"].asString(), "i1");
  EXPECT_TRUE(Connect::getFirstVaultItem("hat").isUndefined());

  // Refreshed once: a callback is answered at once and stays for later refreshes.
  std::vector<std::size_t> answers;
  // The vault is already known, so the answer comes inside this call: it is checked below without
  // a single step of the loop, and the refresh count stays at 1.
  Connect::getUserVault([&](const Value& items) { answers.push_back(items.length()); });
  EXPECT_EQ(answers, std::vector<std::size_t>{1});
  EXPECT_EQ(count("/api/vault/refresh"), 1u);
  // Without a callback it asks the backend again, which now holds one more item.
  {
    std::lock_guard<std::mutex> lock(mutex);
    vault.add("hat");
  }
  int updates = 0;
  Connect::onUpdateCoins = [&] { ++updates; };
  Connect::getUserVault();
  settle();
  EXPECT_EQ(count("/api/vault/refresh"), 2u);
  EXPECT_EQ(answers, (std::vector<std::size_t>{1, 2}));
  EXPECT_EQ(updates, 1);
  EXPECT_EQ(Connect::vaultItemCount("hat"), 1u);
}

TEST_F(ConnectVaultTest, BuyingTakesTheBackendsPriceAndATooSmallBalanceIsRefused) {
  runtime::TraceCapture trace;
  int updates = 0;
  Connect::onUpdateCoins = [&] { ++updates; };
  std::vector<std::size_t> bought;
  // Buying accepts a whole catalogue object as well as a plain key; the body checked below shows
  // that the title is not sent along.
  const Value catalogueObject = Value::record({{"key", "bomb"}, {"title", "Bomb"}});
  Connect::buyVaultItems(Value::list({catalogueObject}), true,
                         [&](const Value& items) { bought.push_back(items.length()); });
  settle();
  // The callback gets the vault after the purchase: the first bomb and the new one, 2 items, with
  // 7 - 5 = 2 coins left.
  EXPECT_EQ(bought, std::vector<std::size_t>{2});
  EXPECT_EQ(Connect::coins(), 2);
  EXPECT_EQ(plox::Data::get("coins"), 2);
  EXPECT_EQ(updates, 1);
  EXPECT_EQ(Connect::vaultItemCount("bomb"), 2u);
  EXPECT_EQ(json(lastBody("/api/vault/buy")),
            R"({"items":[{"itemKey":"bomb"}],"storeItems":true})");

  // 2 coins left, the bomb costs 5: the backend says no, and nothing changes.
  Connect::buyVaultItems(Value::list({"bomb"}), false,
                         [&](const Value& items) { bought.push_back(items.length()); });
  settle();
  EXPECT_EQ(bought.size(), 1u);
  EXPECT_EQ(Connect::coins(), 2);
  EXPECT_EQ(Connect::vaultItemCount("bomb"), 2u);
  EXPECT_EQ(updates, 1);
  EXPECT_TRUE(trace.contains("ERROR!"));
  EXPECT_TRUE(trace.contains("NotEnoughCoins"));

  // A key is a value of the body: it does not reach the address.
  Connect::buyVaultItems(Value::list({"../refresh?x=\"1\""}));
  settle();
  // The refused purchase was sent and logged too, so this is the third.
  EXPECT_EQ(requests("/api/vault/buy").size(), 3u);
  EXPECT_EQ(lastBody("/api/vault/buy")["items"][0]["itemKey"].asString(), "../refresh?x=\"1\"");
  EXPECT_TRUE(trace.contains("UnknownPayVaultItem"));
  // A thing without a key sends nothing.
  Connect::buyVaultItems(Value::list({Value::record({{"title", "no key"}})}));
  EXPECT_EQ(requests("/api/vault/buy").size(), 3u);
}

TEST_F(ConnectVaultTest, ConsumingTakesTheFirstItemOfTheKey) {
  {
    std::lock_guard<std::mutex> lock(mutex);
    vault.add("bomb");
  }
  // The second bomb was added behind the client's back, which learns of it through this refresh.
  Connect::refreshPayvault();
  settle();
  ASSERT_EQ(Connect::vaultItemCount("bomb"), 2u);
  int answers = 0;
  Connect::consumeVaultItem("bomb", [&](const Value& items) {
    ++answers;
    EXPECT_EQ(items.length(), 1u);
  });
  settle();
  EXPECT_EQ(answers, 1);
  EXPECT_EQ(json(lastBody("/api/vault/consume")), R"({"items":[{"id":"i1"}]})");
  EXPECT_EQ(Connect::vaultItemCount("bomb"), 1u);
  EXPECT_EQ(Connect::getFirstVaultItem("bomb")["id"].asString(), "i2");
  // None held: nothing is asked.
  Connect::consumeVaultItem("hat", [&](const Value&) { ++answers; });
  settle();
  EXPECT_EQ(count("/api/vault/consume"), 1u);
  EXPECT_EQ(answers, 1);
}

// For each case the model and the client are first brought to the same balance. A case with a path
// expects one request, one answer and one coin update; a case without one expects none of them.
// Credit 4 on 3 must end at 7, debit 3 on 3 at 0, and a debit of 5 on 3 is stopped by the client.
TEST_F(ConnectVaultTest, CoinsAreCreditedAndDebitedWithTheirReasons) {
  struct Case {
    const char* name;
    double balance;
    double amount;
    std::string reason;
    const char* path;  // nullptr: nothing is sent
    // With an empty reason the client sends "credit" or "debit" as the reason, according to the
    // direction.
    std::string body;
    double after;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<Case> cases = {
      {"debit beyond the balance", 3, -5, "", nullptr, "", 3},
      {"debit all", 3, -3, "", "/api/vault/debit", R"({"amount":3,"reason":"debit"})", 0},
      {"nothing", 3, 0, "", nullptr, "", 3},
      {"credit with a reason", 3, 4, "level", "/api/vault/credit",
       R"({"amount":4,"reason":"level"})", 7},
      {"credit", 3, 2, "", "/api/vault/credit", R"({"amount":2,"reason":"credit"})", 5},
      {"reason is a value", 3, 1, "a\"b/../c", "/api/vault/credit",
       R"({"amount":1,"reason":"a\"b/../c"})", 4},
      {"not a whole number", 3, 1.5, "", nullptr, "", 3},
      {"not a number", 3, nan, "", nullptr, "", 3},
      {"too many", 3, 1e300, "", nullptr, "", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The last case's listeners go: "updateCoins" answers at every later coin update.
    Connect::onUpdateCoins = nullptr;
    plox::Callback::clear("updateCoins");
    {
      std::lock_guard<std::mutex> lock(mutex);
      vault.coins = c.balance;
      seen.clear();
    }
    Connect::refreshPayvault();
    settle();
    // An assertion, because the expected balances further down mean nothing if the client did not
    // start from this one.
    ASSERT_EQ(Connect::coins(), c.balance);
    int answers = 0;
    int updates = 0;
    Connect::onUpdateCoins = [&] { ++updates; };
    Connect::increaseCoins(c.amount, c.reason, [&](const Value& v) {
      ++answers;
      EXPECT_TRUE(v.isUndefined());
    });
    settle();
    const std::size_t sent = count("/api/vault/credit") + count("/api/vault/debit");
    EXPECT_EQ(sent, c.path ? 1u : 0u);
    if (c.path) {
      EXPECT_EQ(json(lastBody(c.path)), c.body);
    }
    EXPECT_EQ(answers, c.path ? 1 : 0);
    EXPECT_EQ(updates, c.path ? 1 : 0);
    EXPECT_EQ(Connect::coins(), c.after);
    EXPECT_EQ(plox::Data::get("coins"), c.after);
  }
}

TEST_F(ConnectVaultTest, ARefusedDebitAnswersNothingAndKeepsTheBalance) {
  // The client thinks it has 7; the backend spent some elsewhere and refuses.
  {
    std::lock_guard<std::mutex> lock(mutex);
    vault.coins = 1;
  }
  int answers = 0;
  // There is no refresh before this, so 5 passes the client's own check against 7 and fails at the
  // backend, which holds 1. The refusal carries no balance, so the client stays at 7.
  Connect::increaseCoins(-5, "", [&](const Value&) { ++answers; });
  settle();
  EXPECT_EQ(count("/api/vault/debit"), 1u);
  EXPECT_EQ(answers, 0);
  EXPECT_EQ(Connect::coins(), 7);
}

TEST_F(ConnectVaultTest, TheCatalogueIsAskedForOnceAndHeldForTheRun) {
  std::vector<std::string> first, second, third;
  // The returned callback keeps a reference to the vector, which therefore has to outlive the
  // load.
  auto keys = [](std::vector<std::string>& into) {
    return [&into](const Value& list) {
      for (const Value& item : entries(list)) into.push_back(item["key"].asString());
    };
  };
  Connect::getVaultStore(keys(first));
  // Asked while the first load is still under way: both callers are served by one request.
  Connect::getVaultStore(keys(second));
  settle();
  EXPECT_EQ(first, (std::vector<std::string>{"bomb", "coinbag", "hat"}));
  EXPECT_EQ(second, first);
  EXPECT_EQ(count("/api/objects/loadRange"), 1u);
  EXPECT_EQ(json(lastBody("/api/objects/loadRange")),
            R"({"table":"PayVaultItems","index":"byPriceCoins","path":["g"],"start":null,)"
            R"("end":null,"limit":1000})");
  Connect::getVaultStore(keys(third));
  // Checked without stepping the loop, so the list has to come from memory.
  EXPECT_EQ(third, first);
  EXPECT_EQ(count("/api/objects/loadRange"), 1u);

  std::vector<std::string> givable;
  Connect::getGifts(keys(givable));
  settle();
  EXPECT_EQ(givable, (std::vector<std::string>{"coinbag", "hat"}));
  EXPECT_EQ(json(lastBody("/api/objects/loadRange")["path"]), R"(["g",true])");
}

TEST_F(ConnectVaultTest, AFailedCatalogueLoadIsAskedForAgainLater) {
  override("/api/objects/loadRange", 500, "oops");
  runtime::TraceCapture trace;
  int answers = 0;
  Connect::getGifts([&](const Value&) { ++answers; });
  settle();
  EXPECT_EQ(answers, 0);
  EXPECT_TRUE(trace.contains("http_500"));
  // A failed load must leave no entry behind, or the next call would be answered from it instead
  // of asking again.
  EXPECT_FALSE(plox::Data::data.count("gifts"));
  {
    std::lock_guard<std::mutex> lock(mutex);
    overrides.clear();
  }
  Connect::getGifts([&](const Value&) { ++answers; });
  settle();
  // One answer over both calls: the callback of the failed load is not called when the later load
  // succeeds.
  EXPECT_EQ(answers, 1);
  EXPECT_EQ(count("/api/objects/loadRange"), 2u);
}

TEST_F(ConnectVaultTest, AGiftIsAMessageAndAWallPostToEachRecipient) {
  const Value item = Value::record(
      {{"key", "coinbag"}, {"title", "bag of coins"}, {"thumbnail", "https://cdn.example/b.png"}});
  // Three of the five are usable: the number 12 is sent as "12", while the entry with a slash and
  // the empty one are dropped. An id with a slash would otherwise change the path of the wall
  // post.
  Connect::sendGift(item, Value::list({"11", 12, "13", "14/photos", ""}));
  settle();
  const auto created = requests("/api/objects/create");
  ASSERT_EQ(created.size(), 3u);
  std::vector<std::string> to;
  for (const auto& c : created) {
    const Value record = runtime::JSON::parse(c.body)["record"];
    to.push_back(record["recipientId"].asString());
    EXPECT_EQ(record["type"].asString(), "gift");
    EXPECT_EQ(record["data"].asString(), "coinbag");
    EXPECT_EQ(record["subject"].asString(), "Ann sent you a bag of coins!");
    EXPECT_EQ(record["userId"].asString(), "me1");
    // The fallback is true, so a record without the field fails here too.
    EXPECT_FALSE(record["isRead"].asBool(true));
  }
  // The messages are separate requests, and their order of arrival is not part of what is checked.
  std::sort(to.begin(), to.end());
  EXPECT_EQ(to, (std::vector<std::string>{"11", "12", "13"}));
  for (const char* id : {"11", "12", "13"}) {
    const auto wall = requests(std::string("/graph/") + id + "/feed/");
    ASSERT_EQ(wall.size(), 1u) << id;
    EXPECT_NE(wall[0].body.find("name=Ann%20sent%20you%20a%20bag%20of%20coins%20-%20Click%20here"),
              std::string::npos)
        << wall[0].body;
    EXPECT_NE(wall[0].body.find("link=https%3A%2F%2Fapps.example%2Fvantrel"), std::string::npos);
  }
  EXPECT_EQ(count("/graph/14/photos/feed/"), 0u);
  // A catalogue object without a key is no gift.
  Connect::sendGift(Value::record({{"title", "x"}}), Value::list({"11"}));
  settle();
  EXPECT_EQ(count("/api/objects/create"), 3u);
}

TEST_F(ConnectVaultTest, ReceivedGiftsBecomeItemsAndTheirCoinsThenTheMessagesGo) {
  gifts = Value::list({Value::record({{"key", "m1"}, {"userId", "21"}, {"data", "coinbag"}}),
                       Value::record({{"key", "m2"}, {"userId", "22"}, {"data", "hat"}})});
  Value received;
  int answers = 0;
  Connect::receiveGifts([&](const Value& list) {
    ++answers;
    received = list;
  });
  ASSERT_TRUE(run([&] { return answers == 1; }));
  // The credit and the consumption of the bag may still be running when the list is answered.
  settle();
  EXPECT_EQ(json(lastBody("/api/objects/loadRange")["path"]), R"(["g","me1","gift"])");
  EXPECT_EQ(json(lastBody("/api/vault/give")),
            R"({"items":[{"itemKey":"coinbag"},{"itemKey":"hat"}]})");
  EXPECT_EQ(json(lastBody("/api/objects/delete")), R"({"table":"Message","keys":["m1","m2"]})");
  // The bag is worth 10 coins and the hat none, so one credit of 10 takes the balance from 7 to
  // 17.
  EXPECT_EQ(json(lastBody("/api/vault/credit")), R"({"amount":10,"reason":"gift"})");
  // The bag's coins are in the balance, and the bag itself is gone; the hat stays.
  EXPECT_EQ(Connect::coins(), 17);
  EXPECT_EQ(Connect::vaultItemCount("coinbag"), 0u);
  EXPECT_EQ(Connect::vaultItemCount("hat"), 1u);
  EXPECT_EQ(held("coinbag"), 0);
  ASSERT_EQ(received.length(), 2u);
  // The name comes from the social network's reply for id 21, so this also shows that the senders
  // were looked up and matched to their gifts.
  EXPECT_EQ(received[0]["user"]["title"].asString(), "User 21");
  EXPECT_EQ(received[1]["user"]["title"].asString(), "User 22");
  EXPECT_FALSE(plox::Data::temp.count("receiveGifts"));
}

TEST_F(ConnectVaultTest, GiftsThatCannotBeTakenStayAsMessages) {
  gifts = Value::list({Value::record({{"key", "m1"}, {"userId", "21"}, {"data", "coinbag"}})});
  override("/api/vault/give", 503, "");
  runtime::TraceCapture trace;
  int answers = 0;
  Connect::receiveGifts([&](const Value&) { ++answers; });
  settle();
  // One settle covers the loads under way, three ticks, and what those sent. A longer chain of
  // follow-up requests gets a second round, so that the zero counts below are not just early.
  settle();
  EXPECT_EQ(count("/api/vault/give"), 1u);
  // The message is the sole record of the gift while the item has not been given; deleting it now
  // would lose the gift.
  EXPECT_EQ(count("/api/objects/delete"), 0u);
  EXPECT_EQ(answers, 0);
  EXPECT_TRUE(trace.contains("http_503"));

  // A failed credit keeps the coin item in the vault for a later turn.
  {
    std::lock_guard<std::mutex> lock(mutex);
    overrides.clear();
  }
  // The transfer succeeds but the body cannot be read, which has to count as a failed credit: no
  // coins are added and the bag is not consumed.
  override("/api/vault/credit", 200, "not json");
  Connect::receiveGifts([&](const Value&) { ++answers; });
  settle();
  settle();
  EXPECT_EQ(answers, 1);
  EXPECT_EQ(count("/api/vault/credit"), 1u);
  EXPECT_EQ(count("/api/vault/consume"), 0u);
  EXPECT_EQ(Connect::coins(), 7);
  EXPECT_EQ(Connect::vaultItemCount("coinbag"), 1u);
}

TEST_F(ConnectVaultTest, AGiftWhoseMessageCannotBeDeletedIsCreditedOnce) {
  gifts = Value::list({Value::record({{"key", "m1"}, {"userId", "21"}, {"data", "coinbag"}})});
  override("/api/objects/delete", 503, "");
  EXPECT_EQ(receive().length(), 1u);
  EXPECT_EQ(count("/api/objects/delete"), 1u);
  EXPECT_EQ(Connect::coins(), 17);

  // The message is still there, in this run and in the next (the store read from its file
  // again): later receives only ask for its deletion again and answer nothing new.
  for (std::size_t turn = 1; turn <= 2; ++turn) {
    SCOPED_TRACE(turn);
    // Makes the client read its notes from the file, as after a restart; notes kept only in memory
    // would let the gift be credited again.
    runtime::SharedObject::resetForTests();
    EXPECT_EQ(receive().length(), 0u);
    EXPECT_EQ(count("/api/vault/give"), 1u);
    EXPECT_EQ(count("/api/vault/credit"), 1u);
    // One deletion was tried in the first receive and one more is tried per turn: 2, then 3.
    EXPECT_EQ(count("/api/objects/delete"), 1u + turn);
    EXPECT_EQ(Connect::coins(), 17);
  }

  // Once the deletion succeeds the note goes with the message.
  {
    std::lock_guard<std::mutex> lock(mutex);
    overrides.clear();
  }
  receive();
  EXPECT_EQ(json(lastBody("/api/objects/delete")), R"({"table":"Message","keys":["m1"]})");
  runtime::SharedObject::resetForTests();
  // Read after a reset, so this is what the file holds and not what was left in memory.
  const Value notes = runtime::SharedObject::getLocal(Connect::GIFT_STORE)->data();
  EXPECT_FALSE(notes["credited"].has("m1")) << json(notes);
  EXPECT_EQ(count("/api/vault/credit"), 1u);
}

TEST_F(ConnectVaultTest, CoinsOfAnItemThatCannotBeConsumedAreCreditedOnce) {
  gifts = Value::list({Value::record({{"key", "m1"}, {"userId", "21"}, {"data", "coinbag"}})});
  // The failure falls between payment and consumption: the coins are credited, yet the bag stays
  // in the vault and looks like one still to be paid.
  override("/api/vault/consume", 503, "");
  receive();
  EXPECT_EQ(Connect::coins(), 17);
  EXPECT_EQ(count("/api/vault/consume"), 1u);
  EXPECT_EQ(held("coinbag"), 1);

  // The next gifts find the bag still in the vault: it is consumed again, never paid again.
  for (const char* key : {"m2", "m3"}) {
    SCOPED_TRACE(key);
    // With m2 the consumption still fails, and with m3 it goes through. That makes three attempts
    // in all, against one credit.
    if (std::string(key) == "m3") {
      std::lock_guard<std::mutex> lock(mutex);
      overrides.clear();
    }
    gifts = Value::list({Value::record({{"key", key}, {"userId", "22"}, {"data", "hat"}})});
    EXPECT_EQ(receive().length(), 1u);
    EXPECT_EQ(count("/api/vault/credit"), 1u);
    EXPECT_EQ(Connect::coins(), 17);
  }
  EXPECT_EQ(count("/api/vault/consume"), 3u);
  EXPECT_EQ(held("coinbag"), 0);
  EXPECT_EQ(held("hat"), 2);
  EXPECT_EQ(Connect::vaultItemCount("coinbag"), 0u);
}

TEST_F(ConnectVaultTest, NoGiftsAnswerAnEmptyListAndWithoutAUserNothingIsAsked) {
  Value none;
  Connect::receiveGifts([&](const Value& v) { none = v; });
  // An empty list is a node and an undefined value is not, so this tells an empty answer from none
  // at all.
  ASSERT_TRUE(run([&] { return none.isNode(); }));
  EXPECT_EQ(none.length(), 0u);
  EXPECT_EQ(count("/api/vault/give"), 0u);

  Connect::USER_INFO = Value::node();
  // The receive above already made a load, so the count is compared with this one and not with
  // zero.
  const std::size_t loads = count("/api/objects/loadRange");
  Connect::receiveGifts([&](const Value&) {});
  settle();
  EXPECT_EQ(count("/api/objects/loadRange"), loads);
}

TEST_F(ConnectVaultTest, MalformedOrFailedVaultRepliesChangeNothingAndAnswerNothing) {
  // Each reply is wrong in its own way: unreadable text, wrong outer type, a negative, huge,
  // fractional or textual balance, bad or missing items, an error under status 200. The last has a
  // well-formed body, so the status alone must reject it. Many claim 9 coins where the client
  // holds 7, so a reply taken by mistake would show in the balance.
  const std::vector<std::pair<int, std::string>> replies = {
      {200, "<html>"},
      {200, "[]"},
      {200, R"({"coins":-4,"items":[]})"},
      {200, R"({"coins":1e300,"items":[]})"},
      {200, R"({"coins":2.5,"items":[]})"},
      {200, R"({"coins":"9","items":[]})"},
      {200, R"({"coins":9,"items":{"a":1}})"},
      {200, R"({"coins":9,"items":[7]})"},
      {200, R"({"coins":9,"items":[{"itemKey":5}]})"},
      {200, R"({"coins":9})"},
      {200, refusal("Busy")},
      {500, R"({"coins":9,"items":[]})"},
  };
  for (const auto& [status, text] : replies) {
    SCOPED_TRACE(text);
    override("/api/vault/refresh", status, text);
    override("/api/vault/buy", status, text);
    override("/api/vault/history", status, text);
    // Made anew for each reply, so the "ERROR!" found below belongs to this round.
    runtime::TraceCapture trace;
    int answers = 0;
    int updates = 0;
    Connect::onUpdateCoins = [&] { ++updates; };
    Connect::refreshPayvault();
    Connect::buyVaultItems(Value::list({"bomb"}), true, [&](const Value&) { ++answers; });
    Connect::getVaultHistory(0, 10, [&](const Value&) { ++answers; });
    settle();
    EXPECT_EQ(answers, 0);
    EXPECT_EQ(updates, 0);
    EXPECT_EQ(Connect::coins(), 7);
    EXPECT_EQ(Connect::vaultItemCount("bomb"), 1u);
    EXPECT_TRUE(trace.contains("ERROR!"));
    // Callbacks still waiting hold references to this round's locals and have to go before those
    // do.
    plox::Callback::reset();
  }
}

// The history's reply is checked after the transfer: a reply of the wrong shape still reaches the
// error handler, not only a failed transfer.
TEST_F(ConnectVaultTest, AHistoryReplyOfTheWrongShapeIsReportedAsAnError) {
  // In turn: a history that is no list, a list whose entry is no record, and no history at all.
  // All three come with status 200, so the shape check alone can report them.
  for (const char* text : {R"({"history":7})", R"({"history":[3]})", R"({})"}) {
    SCOPED_TRACE(text);
    override("/api/vault/history", 200, text);
    runtime::TraceCapture trace;
    int answers = 0;
    Connect::getVaultHistory(0, 10, [&](const Value&) { ++answers; });
    settle();
    EXPECT_EQ(answers, 0);
    EXPECT_TRUE(trace.contains("the reply holds no history"));
    plox::Callback::reset();
  }
}

TEST_F(ConnectVaultTest, HistoryPassesItsPageThrough) {
  Value history;
  Connect::getVaultHistory(2, 25, [&](const Value& v) { history = v; });
  ASSERT_TRUE(run([&] { return history.isNode(); }));
  // The backend answers the same entry for any page, so the request body is what shows that page
  // and size were passed on.
  EXPECT_EQ(json(lastBody("/api/vault/history")), R"({"page":2,"pageSize":25})");
  ASSERT_EQ(history.length(), 1u);
  EXPECT_EQ(history[0]["reason"].asString(), "gift");
}

TEST_F(ConnectVaultTest, BeforeSignInNothingIsSent) {
  server.stop();
  // Drops the sign-in that SetUp made, along with the vault the client had read: the balance below
  // is 0, not 7.
  plox::resetServices();
  {
    std::lock_guard<std::mutex> lock(mutex);
    seen.clear();
  }
  int answers = 0;
  // Shared by the calls that take a callback, so one counter shows that none of them answered.
  auto answer = [&](const Value&) { ++answers; };
  Connect::getUserVault(answer);
  Connect::buyVaultItems(Value::list({"bomb"}), true, answer);
  Connect::consumeVaultItem("bomb", answer);
  Connect::increaseCoins(5, "", answer);
  Connect::getVaultStore(answer);
  Connect::getGifts(answer);
  Connect::receiveGifts(answer);
  Connect::getVaultHistory(0, 1, answer);
  Connect::sendGift(Value::record({{"key", "hat"}}), Value::list({"1"}));
  Connect::takeVaultItems({"hat"});
  EXPECT_EQ(answers, 0);
  EXPECT_EQ(Connect::coins(), 0);
  EXPECT_EQ(Connect::vaultItemCount("bomb"), 0u);
  // The server is stopped and could log nothing, so the number of running loads is what shows that
  // no request was started.
  EXPECT_EQ(runtime::BackendClient::active(), 0u);
  EXPECT_EQ(runtime::Network::activeLoads(), 0u);
}

}  // namespace
