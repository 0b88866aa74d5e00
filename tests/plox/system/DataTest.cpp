/*
 * Checks named numeric values that announce their changes, then a configuration tree, a keyed
 * store and a cookie kept on disk. A plain write is compared with the stored value, bounded,
 * passed to listeners and then to the callback registered for exactly the value reached; an
 * increase also visits the whole steps on its way. The tests log these calls in order, so most
 * expectations are about sequence as much as result. Data holds its state statically, so the
 * fixtures clear it before and after each test. The cookie tests also use a directory of their own
 * and imitate a restart by dropping what is in memory.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "plox/system/Data.hpp"
#include "runtime/core/Trace.hpp"
#include "runtime/io/SharedObject.hpp"
#include "runtime/services/LaunchParameters.hpp"

using plox::Data;
using runtime::Value;

namespace {

class DataTest : public ::testing::Test {
 protected:
  void SetUp() override { Data::clear(); }
  // The callbacks made below capture the fixture, so they must be gone from the static state
  // before it is destroyed.
  void TearDown() override { Data::clear(); }

  // Records listener calls and reach callbacks in order, with the value each saw.
  std::vector<std::string> log;
  Data::Listener listener(const std::string& tag = "L") {
    return [this, tag](double v) { log.push_back(tag + ":" + num(v)); };
  }
  // A reach callback gets no argument, so it reads the value itself. That is how the log shows
  // whether it ran before or after the write: "R4@3" means the callback for 4 ran while the value
  // was still 3.
  Data::Reach reach(const std::string& name, const std::string& tag) {
    return [this, name, tag] { log.push_back(tag + "@" + num(Data::get(name))); };
  }
  static std::string num(double v) {
    // Infinities and NaN leave early because the trimming below expects decimals.
    if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
    if (std::isnan(v)) return "nan";
    std::string s = std::to_string(v);
    // Six decimals are cut back to the shortest form: "5.500000" becomes "5.5", and "10.000000"
    // becomes "10." and then "10". The point stops the search, so zeros of the whole part survive.
    s.erase(s.find_last_not_of('0') + 1);
    if (s.back() == '.') s.pop_back();
    return s;
  }
};

}  // namespace

// ---- registry ----

TEST_F(DataTest, GetOfANewNameIsZeroAndRegistersIt) {
  EXPECT_FALSE(Data::exists("score"));
  EXPECT_EQ(Data::get("score"), 0);
  EXPECT_TRUE(Data::exists("score"));
  auto d = Data::getInstance("score");
  EXPECT_EQ(d->max, 0);
  EXPECT_EQ(d->min, 0);
  EXPECT_EQ(Data::getInstance("score"), d);
}

// The name stays with the first value. The second one works with its own bound of 50, so it
// accepts 40, but only through the pointer returned; reading by name still gives the first one's
// 0.
TEST_F(DataTest, AddOfATakenNameReturnsAnUnregisteredValue) {
  auto first = Data::add("coins", 10);
  auto second = Data::add("coins", 50);
  EXPECT_NE(first, second);
  second->value(40);
  EXPECT_EQ(second->value(), 40);
  EXPECT_EQ(Data::get("coins"), 0);
  EXPECT_EQ(Data::getInstance("coins"), first);
}

// ---- writes ----

TEST_F(DataTest, WritingTheSameValueTwiceNotifiesOnce) {
  Data::addListener("v", listener());
  Data::set("v", 5);
  // 5 equals the stored value, so the write ends before any listener is called.
  Data::set("v", 5);
  EXPECT_EQ(log, (std::vector<std::string>{"L:5"}));
}

// The value given is compared before it is bounded. That is why 150 counts as a change each time
// although 100 is stored both before and after, and why listener and callback run again.
TEST_F(DataTest, UpperBoundIsAppliedAfterTheEqualityTest) {
  Data::setup("v", 100);
  Data::addListener("v", listener());
  Data::addReach("v", 100, reach("v", "R"));
  EXPECT_EQ(Data::set("v", 150), 150);  // the value given comes back
  EXPECT_EQ(Data::get("v"), 100);
  Data::set("v", 150);  // 150 is not the stored 100: announced again
  Data::set("v", 100);  // equal to the stored value: nothing
  EXPECT_EQ(log, (std::vector<std::string>{"L:100", "R@100", "L:100", "R@100"}));
  EXPECT_EQ(Data::getPercent("v"), 100);
}

TEST_F(DataTest, LowerBoundAndNoUpperBound) {
  auto d = Data::getInstance("v");
  d->value(-5);
  EXPECT_EQ(d->value(), 0);
  d->value(1e300);
  EXPECT_EQ(d->value(), 1e300);  // max 0: no upper bound
  EXPECT_TRUE(std::isinf(d->percent()));
  d->min = -10;
  d->value(-20);
  EXPECT_EQ(d->value(), -10);
  // A NaN passes both bounds and is stored as it is.
  d->value(std::nan(""));
  EXPECT_TRUE(std::isnan(d->value()));
}

// A NaN equals nothing, itself included: it matches no callback, and increasing it is announced as
// another change. The later setup resets the value to 0, which logs L:0 and R0@0, and its NaN
// bound does not hold back the 9.
TEST_F(DataTest, ANaNWriteLandsOnNoCallback) {
  Data::set("v", 5);
  Data::addListener("v", listener());
  for (double at : {0.0, 5.0, 9.0}) Data::addReach("v", at, reach("v", "R" + num(at)));
  Data::set("v", std::nan(""));
  Data::increase("v");
  // A NaN bound given to setup stores no callback and leaves the others findable.
  Data::setup("v", std::nan(""), reach("v", "Rmax"));
  Data::set("v", 9);
  EXPECT_EQ(log, (std::vector<std::string>{"L:nan", "L:nan", "L:0", "R0@0", "L:9", "R9@9"}));
}

// The minimum is added, not subtracted: (0 + 50) * 100 / 200 = 25, and with min 10, (10 + 30) *
// 100 / 200 = 20.
TEST_F(DataTest, PercentUsesMinPlusValueOverMax) {
  auto d = Data::setup("p", 200);
  d->value(50);
  EXPECT_EQ(d->percent(), 25);
  d->min = 10;
  d->value(30);
  EXPECT_EQ(d->percent(), 20);
  auto z = Data::getInstance("z");
  EXPECT_TRUE(std::isnan(z->percent()));  // 0 * 100 / 0
}

// The write to b runs in full, its own listener included, before the write to a returns.
TEST_F(DataTest, AListenerThatWritesNests) {
  Data::addListener("a", [](double v) { Data::set("b", v * 2); });
  Data::addListener("b", listener("B"));
  Data::set("a", 4);
  EXPECT_EQ(Data::get("b"), 8);
  EXPECT_EQ(log, (std::vector<std::string>{"B:8"}));
}

TEST_F(DataTest, AListenerIsAddedOnce) {
  auto l = listener();
  Data::addListener("v", l);
  Data::addListener("v", l);
  Data::set("v", 1);
  EXPECT_EQ(log.size(), 1u);
}

TEST_F(DataTest, ValuesAreMaskedInMemory) {
  // With max 100 the percentage equals the value: neither may sit in memory in plain.
  auto d = Data::setup("secret", 100);
  const double plain = 87.321;
  d->value(plain);
  EXPECT_EQ(d->value(), plain);
  // The percentage goes through a multiplication and a division, so it is compared with a rounding
  // tolerance, unlike the value itself.
  EXPECT_DOUBLE_EQ(d->percent(), plain);
  unsigned char pattern[sizeof(double)];
  std::memcpy(pattern, &plain, sizeof plain);
  const auto* bytes = reinterpret_cast<const unsigned char*>(d.get());
  bool found = false;
  // Looks at every byte offset, not just aligned ones, and stops while a whole double still fits
  // inside the object. Memory the object merely points to is not searched.
  for (std::size_t i = 0; i + sizeof pattern <= sizeof(Data); ++i) {
    if (std::memcmp(bytes + i, pattern, sizeof pattern) == 0) found = true;
  }
  EXPECT_FALSE(found);
}

TEST_F(DataTest, ResetWritesInitial) {
  auto d = Data::getInstance("clock");
  d->initial = 90;
  Data::addListener("clock", listener());
  Data::set("clock", 12);
  // A reset is an ordinary write of initial, so the listener hears 90 as well.
  EXPECT_EQ(Data::reset("clock"), d);
  EXPECT_EQ(d->value(), 90);
  EXPECT_EQ(log, (std::vector<std::string>{"L:12", "L:90"}));
}

// ---- setup and reach ----

TEST_F(DataTest, SetupOnMinCallsOnlyWhenResetChangesTheValue) {
  // setup resets the value to 0 by a plain write. From 0 that is no change and onMin stays silent;
  // from 5 it is one, and onMin runs with the value already 0.
  Data::set("zero", 0);
  Data::setup("zero", 10, nullptr, reach("zero", "min"));
  EXPECT_TRUE(log.empty());

  Data::set("five", 5);
  Data::setup("five", 10, nullptr, reach("five", "min"));
  EXPECT_EQ(log, (std::vector<std::string>{"min@0"}));
}

// Unlike setup on a value already at 0, the first write of a new value always counts as a change,
// so onMin runs during add.
TEST_F(DataTest, AddWithOnMinCallsItAtOnce) {
  Data::add("n", 0, nullptr, reach("n", "min"));
  EXPECT_EQ(log, (std::vector<std::string>{"min@0"}));
}

TEST_F(DataTest, ACallbackOfTheConstructionReachesTheValueBeingMade) {
  // onMin runs inside add's first write; reading the name there must not make a bare value.
  Data::Ptr seen;
  auto lives = Data::add("lives", 3, nullptr, [&seen] { seen = Data::getInstance("lives"); });
  EXPECT_EQ(seen, lives);
  EXPECT_EQ(Data::getInstance("lives"), lives);
  // A second value registered by the inner read would have max 0, hence no upper bound, and the 5
  // would stay.
  Data::set("lives", 5);
  EXPECT_EQ(Data::get("lives"), 3);  // the bound given to add holds
}

// Both callbacks belong to the value 0, which can hold one, and onMax is the one that remains.
TEST_F(DataTest, OnMaxReplacesOnMinWhenBothBoundsAreZero) {
  Data::add("n", 0, reach("n", "max"), reach("n", "min"));
  EXPECT_EQ(log, (std::vector<std::string>{"max@0"}));
}

TEST_F(DataTest, AddReachAtMinusOneUsesTheMaxOfThatMoment) {
  auto d = Data::setup("v", 10);
  // -1 is turned into the current max, 10, when the callback is added. Raising the max to 20 does
  // not move it, so reaching 20 logs nothing and reaching 10 does.
  d->addReach(-1, reach("v", "R"));
  d->setup(20);
  Data::set("v", 20);
  Data::set("v", 10);
  EXPECT_EQ(log, (std::vector<std::string>{"R@10"}));
  EXPECT_EQ(d->addReach(5, nullptr), nullptr);
  EXPECT_EQ(Data::addReach("v", 5, nullptr), nullptr);
}

TEST_F(DataTest, ALaterReachReplacesTheEarlier) {
  Data::addReach("v", 3, reach("v", "first"));
  Data::addReach("v", 3, reach("v", "second"));
  Data::set("v", 3);
  EXPECT_EQ(log, (std::vector<std::string>{"second@3"}));
}

// ---- increase ----

TEST_F(DataTest, IncreaseByZeroOrNaNDoesNothing) {
  Data::set("v", 2);
  Data::addListener("v", listener());
  // The empty result marks a call that wrote nothing, which a returned number could not.
  EXPECT_FALSE(Data::increase("v", 0).has_value());
  EXPECT_FALSE(Data::increase("v", std::nan("")).has_value());
  EXPECT_TRUE(log.empty());
}

// The target is cut back to 5, the value already stored, yet the increase still announces it; a
// plain set to 5 would be silent.
TEST_F(DataTest, IncreaseAtTheBoundAnnouncesAgain) {
  Data::setup("v", 5);
  Data::set("v", 5);
  Data::addListener("v", listener());
  Data::addReach("v", 5, reach("v", "R"));
  EXPECT_EQ(Data::increase("v"), 5);
  EXPECT_EQ(log, (std::vector<std::string>{"L:5", "R@5"}));
}

// From 3 to 8 the steps 4, 5, 6 and 7 are visited while 3 is still stored, then 8 is written and
// calls the listener and its own callback. 2 and 9 lie outside the path and 5.5 falls between
// steps.
TEST_F(DataTest, IncreaseVisitsWholeStepsWithTheOldValue) {
  Data::set("v", 3);
  Data::addListener("v", listener());
  for (double at : {2.0, 4.0, 7.0, 8.0, 9.0, 5.5})
    Data::addReach("v", at, reach("v", "R" + num(at)));
  EXPECT_EQ(Data::increase("v", 5), 8);
  EXPECT_EQ(log, (std::vector<std::string>{"R4@3", "R7@3", "L:8", "R8@8"}));
}

// The start, 8, is not visited, and 3 comes last because the final write calls it after the
// listener.
TEST_F(DataTest, DecreaseVisitsStepsDownward) {
  Data::set("v", 8);
  Data::addListener("v", listener());
  for (double at : {9.0, 8.0, 7.0, 6.0, 5.0, 4.0, 3.0, 2.0})
    Data::addReach("v", at, reach("v", "R" + num(at)));
  EXPECT_EQ(Data::increase("v", -5), 3);
  EXPECT_EQ(log, (std::vector<std::string>{"R7@8", "R6@8", "R5@8", "R4@8", "L:3", "R3@3"}));
}

// Steps are counted from the old value, 0.5, so they fall on 1.5 and 2.5 before the final 3.5. The
// callbacks at 1 and 3 are passed over.
TEST_F(DataTest, IncreaseStepsFollowTheFractionOfTheOldValue) {
  Data::set("v", 0.5);
  for (double at : {1.0, 1.5, 2.5, 3.0}) Data::addReach("v", at, reach("v", "R" + num(at)));
  EXPECT_EQ(Data::increase("v", 3), 3.5);
  EXPECT_EQ(log, (std::vector<std::string>{"R1.5@0.5", "R2.5@0.5"}));
}

TEST_F(DataTest, IncreaseTargetIsBounded) {
  auto d = Data::setup("v", 10);
  d->value(8);
  // 8 + 5 is cut to the max of 10, and 10 - 50 is then raised to the min of 0.
  EXPECT_EQ(d->increase(5), 10);
  EXPECT_EQ(d->increase(-50), 0);
  // With a negative min, a max of 0 bounds the target (unlike a plain write).
  auto m = Data::getInstance("m");
  m->min = -5;
  m->value(-2);
  // -2 + 4 = 2 is cut to 0, while the plain write of 3 below is kept.
  EXPECT_EQ(m->increase(4), 0);
  m->value(3);
  EXPECT_EQ(m->value(), 3);
}

// An infinite target cannot be reached by adding 1, so the call must end without walking every
// step, while callbacks on the way still run in order.
TEST_F(DataTest, IncreaseTowardInfinityEnds) {
  Data::set("v", 1);
  Data::addListener("v", listener());
  Data::addReach("v", 3, reach("v", "R3"));
  Data::addReach("v", 1e9, reach("v", "Rbig"));
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(Data::increase("v", inf), inf);
  EXPECT_EQ(log, (std::vector<std::string>{"R3@1", "Rbig@1", "L:inf"}));

  log.clear();
  Data::set("w", 0);
  // Above about 9e15 adding 1 to a double no longer changes it, so a simple count would stick long
  // before 1e300. 5e15 is below that limit and is still a whole step that must be met.
  Data::addReach("w", 5e15, reach("w", "R"));
  EXPECT_EQ(Data::increase("w", 1e300), 1e300);
  EXPECT_EQ(log, (std::vector<std::string>{"R@0"}));

  log.clear();
  auto neg = Data::getInstance("n");
  // With the default min of 0 the downward target would be cut to 0.
  neg->min = -inf;
  neg->value(0);
  neg->addReach(-2, reach("n", "R-2"));
  EXPECT_EQ(neg->increase(-inf), -inf);
  EXPECT_EQ(log, (std::vector<std::string>{"R-2@0"}));
}

// Callbacks are looked up as the steps advance: the one added for 4 lies ahead and runs, the one
// for 1 is behind and does not. The stored value is still 0 throughout.
TEST_F(DataTest, AReachCallbackAddedDuringTheStepsIsMet) {
  Data::set("v", 0);
  Data::addReach("v", 2, [this] {
    log.push_back("R2");
    Data::addReach("v", 4, reach("v", "R4"));
    Data::addReach("v", 1, reach("v", "R1"));  // already passed
  });
  Data::increase("v", 10);
  EXPECT_EQ(log, (std::vector<std::string>{"R2", "R4@0"}));
}

// ---- configuration and keyed store ----

TEST_F(DataTest, LoadConfigReplacesTopLevelEntries) {
  Data::config.set("gameobjects", Value::node());
  Data::config.set("keep", 1);
  Value tree =
      Value::record({{"gameobjects", Value::record({{"basic", Value::record({{"radius", 40}})}})},
                     {"levels", Value::list({1, 2})}});
  // An entry present in the tree replaces the old one under that name; "keep" is absent from it
  // and survives.
  Data::loadConfig(tree);
  EXPECT_EQ(Data::config["gameobjects"]["basic"]["radius"], Value(40));
  EXPECT_EQ(Data::config["levels"].length(), 2u);
  EXPECT_EQ(Data::config["keep"], Value(1));
  Data::loadConfig(Value());  // nothing: unchanged
  EXPECT_EQ(Data::config["keep"], Value(1));
}

TEST_F(DataTest, StoreAndRetrieve) {
  Data::store("k", 5);
  // Passing false only looks, so the 5 is still there for the next call, which takes it out.
  EXPECT_EQ(Data::retrieve("k", false), Value(5));
  EXPECT_EQ(Data::retrieve("k"), Value(5));
  EXPECT_TRUE(Data::retrieve("k").isUndefined());  // taken

  // A third argument of false files the value on a persistent side, which is consulted when the
  // ordinary side has nothing that counts as true, and is not emptied by retrieving.
  Data::store("k", "persistent", false);
  Data::store("k", 0);
  EXPECT_EQ(Data::retrieve("k"), Value("persistent"));  // 0 is false in a test
  Data::store("k", false);
  EXPECT_EQ(Data::retrieve("k"), Value("persistent"));
  EXPECT_EQ(Data::retrieve("k"), Value("persistent"));  // the persistent side stays
  EXPECT_EQ(Data::store("x", "v"), Value("v"));
  EXPECT_TRUE(Data::retrieve("missing").isUndefined());
}

// ---- the cookie ----

namespace {

class DataCookieTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Named after the running test, so tests do not see one another's cookies. Leftovers of an
    // earlier run are deleted before the directory is made.
    dir_ = std::string(PLOX_BINARY_DIR) + "/tests/plox/system/cookie-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    runtime::SharedObject::setStorageDirectory(dir_);
    runtime::SharedObject::resetForTests();
    Data::clear();
    // COOKIE_ID is static and the tests overwrite it, so it is put back in TearDown.
    savedId_ = Data::COOKIE_ID;
  }
  void TearDown() override {
    Data::COOKIE_ID = savedId_;
    Data::clear();
    runtime::SharedObject::resetForTests();
    runtime::SharedObject::setStorageDirectory("");
    std::filesystem::remove_all(dir_);
  }
  // A file that does not exist gives an empty string, so a search in it fails as an ordinary
  // expectation.
  std::string fileText(const std::string& name) const {
    std::ifstream in(dir_ + "/" + name + ".json");
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::string dir_;
  std::string savedId_;
};

}  // namespace

TEST_F(DataCookieTest, InitOpensTheCookieUnderCookieIdAndWritesEveryChange) {
  Data::COOKIE_ID = "Vantrel";
  EXPECT_FALSE(Data::cookieOpen());
  Data::init();
  EXPECT_TRUE(Data::cookieOpen());
  EXPECT_TRUE(Data::getCookie("music").isUndefined());
  Data::setCookie("music", false);
  Data::setCookie("tutorial", true);
  EXPECT_EQ(Data::getCookie("music"), Value(false));
  // On disk at once, without a flush, and read back by a later run.
  EXPECT_NE(fileText("Vantrel").find("tutorial"), std::string::npos);
  // Both the open cookie and Data's own state are dropped, so the values read next can only come
  // from the file.
  runtime::SharedObject::resetForTests();
  Data::clear();
  Data::init();
  EXPECT_EQ(Data::getCookie("music"), Value(false));
  EXPECT_EQ(Data::getCookie("tutorial"), Value(true));
}

// init empties "gameobjects" and leaves the other entries, so a configuration has to be loaded
// after init or its game objects are lost.
TEST_F(DataCookieTest, InitEmptiesGameObjectsOnly) {
  Data::config.set("gameobjects", Value::record({{"basic", 1}}));
  Data::config.set("levels", Value::list({1}));
  Data::init();
  EXPECT_EQ(Data::config["gameobjects"].size(), 0u);
  EXPECT_EQ(Data::config["levels"].length(), 1u);
  Data::loadConfig(Value::record({{"gameobjects", Value::record({{"basic", 2}})}}));
  EXPECT_EQ(Data::config["gameobjects"]["basic"], Value(2));
}

TEST_F(DataCookieTest, InitCopiesTheLaunchParameters) {
  runtime::LaunchParameters::reset();
  runtime::LaunchParameters::set("gameId", "demo-1");
  runtime::LaunchParameters::set("empty", "");
  Data::vars["kept"] = "yes";
  Data::init();
  // Resetting the source before the checks shows that vars holds copies. A parameter with an empty
  // value still gets its key, and entries already in vars stay.
  runtime::LaunchParameters::reset();
  EXPECT_EQ(Data::vars["gameId"], "demo-1");
  EXPECT_EQ(Data::vars.count("empty"), 1u);
  EXPECT_EQ(Data::vars["kept"], "yes");
}

TEST_F(DataCookieTest, AnUnstorableCookieNameStillKeepsSettingsForTheRun) {
  // The capture has to exist before init, which is where the message is written.
  runtime::TraceCapture trace;
  Data::COOKIE_ID = "../escape";
  Data::init();
  EXPECT_TRUE(trace.contains("cannot be stored"));
  Data::setCookie("sound", true);
  // The setting is served from memory for the rest of the run, although nothing appears in the
  // storage directory.
  EXPECT_EQ(Data::getCookie("sound"), Value(true));
  EXPECT_TRUE(std::filesystem::is_empty(dir_));
}
