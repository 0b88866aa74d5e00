// Answers by key, and join counters that fire once every handed-out result has come.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "plox/system/Callback.hpp"
#include "plox/system/Motor.hpp"
#include "runtime/core/Trace.hpp"
#include "support/Fixture.hpp"

namespace {

using plox::Callback;
using runtime::Value;

// Each test registers tagged functions that log into one vector, so a single comparison checks who
// was called, with what and in which order.
class CallbackTest : public testsupport::FrameworkTest {
 protected:
  // What each function received: "a:<answer>", "a:list" or "a:-" for a call without argument.
  std::vector<std::string> calls;
  // The returned function captures this and writes to calls, so it must not run after the fixture
  // is gone. Undefined is tested first and a node second, so toString only sees plain values: 3
  // sent to fn("f") is stored as "f:3".
  Callback::Function fn(const std::string& tag) {
    return Callback::Function([this, tag](const Value& data) {
      calls.push_back(tag + ":" +
                      (data.isUndefined() ? "-"
                       : data.isNode()    ? "list"
                                          : data.toString()));
    });
  }
};

// The result of add tells whether the key was there before the call, not whether the function was
// new: adding a a second time still gives true.
TEST_F(CallbackTest, AddTellsWhetherTheKeyWasWaiting) {
  EXPECT_FALSE(Callback::add("getFriends"));
  EXPECT_TRUE(Callback::add("getFriends"));  // the first caller's request is under way
  const Callback::Function a = fn("a");
  EXPECT_TRUE(Callback::add("getFriends", a));
  EXPECT_TRUE(Callback::add("getFriends", a));               // twice is once
  // The last argument clears the key before the lookup, which is why the result is false for a key
  // that was waiting a moment ago.
  EXPECT_FALSE(Callback::add("getFriends", fn("b"), true));  // cleared first: a is gone
  Callback::resolve("getFriends", Value("list"));
  EXPECT_EQ(calls, std::vector<std::string>{"b:list"});
}

TEST_F(CallbackTest, ResolvePassesOnlyAnAnswerThatCounts) {
  struct Case {
    Value data;
    std::string seen;
  };
  // A node without children is still a node, so it must not be treated like 0, false or "", which
  // reach the function as a call without argument.
  const Value emptyList = Value::node();
  const std::vector<Case> cases = {
      {Value(), "f:-"},        {Value(nullptr), "f:-"},
      {Value(0), "f:-"},       {Value(std::nan("")), "f:-"},
      {Value(false), "f:-"},   {Value(""), "f:-"},
      {Value(3), "f:3"},       {Value("ok"), "f:ok"},
      {Value(true), "f:true"}, {emptyList, "f:list"},  // an empty list is an answer
  };
  // One registration serves all ten cases, because a resolve without the forget flag leaves the
  // key in place.
  Callback::add("getScores", fn("f"));
  for (const Case& c : cases) {
    calls.clear();
    Callback::resolve("getScores", c.data);
    EXPECT_EQ(calls, std::vector<std::string>{c.seen}) << c.seen;
  }
}

TEST_F(CallbackTest, ResolveKeepsOrForgetsTheKey) {
  Callback::resolve("nobody", Value(1));  // not registered: nothing
  Callback::add("getUser_7", fn("a"));
  Callback::add("getUser_7", fn("b"));
  Callback::resolve("getUser_7", Value("u"));
  Callback::resolve("getUser_7", Value("v"));  // kept: called again
  // Two functions times two resolves makes four; the unknown key "nobody" added none.
  EXPECT_EQ(calls.size(), 4u);
  EXPECT_TRUE(Callback::has("getUser_7"));

  calls.clear();
  // With the flag set both functions are still called with "w", and the key goes afterwards, so
  // the add below finds nothing waiting.
  Callback::resolve("getUser_7", Value("w"), true);
  EXPECT_EQ(calls.size(), 2u);
  EXPECT_FALSE(Callback::has("getUser_7"));
  EXPECT_FALSE(Callback::add("getUser_7"));

  // A function that registers the key anew while it is resolved and forgotten keeps its own.
  Callback::add("pan", Callback::Function([this](const Value&) {
                  calls.push_back("again");
                  // The clearing add runs inside the resolve that is about to forget "pan". The
                  // entry made here has to outlive that step, or the second resolve would reach
                  // nobody.
                  Callback::add("pan", fn("next"), true);
                }));
  calls.clear();
  Callback::resolve("pan", Value(), true);
  EXPECT_TRUE(Callback::has("pan"));
  Callback::resolve("pan");
  EXPECT_EQ(calls, (std::vector<std::string>{"again", "next:-"}));
}

TEST_F(CallbackTest, TracesKeysAndErrors) {
  runtime::TraceCapture trace;
  Callback::add("getGifts");
  Callback::add("buy");
  Callback::traceMe();
  Callback::onError(Value("timeout"));
  // "buy" was added second but is listed first, so the expected order is not the order of
  // registration.
  EXPECT_EQ(trace.lines(), (std::vector<std::string>{"key buy", "key getGifts", "ERROR! timeout"}));
  Callback::clear("buy");
  EXPECT_FALSE(Callback::has("buy"));
}

TEST_F(CallbackTest, CounterFiresAtItsFirstTickWhenAllAnsweredAtOnce) {
  std::vector<Value> fired;
  Callback::Ptr counter =
      Callback::create(Callback::Joined([&](const Value& results) { fired.push_back(results); }));
  // Every call of listener() hands out one more expected answer, and here each is answered on the
  // spot. Nothing may fire yet, since more listeners could still be handed out before the first
  // tick.
  counter->listener()(Value("a"));
  counter->listener()(Value());  // counted, not listed
  counter->listener()(Value(3));
  counter.reset();  // the frame loop holds it until its first tick
  EXPECT_TRUE(fired.empty());
  plox::Motor::tick();
  ASSERT_EQ(fired.size(), 1u);
  // Three answers came but two are listed: the undefined one counts towards completion and takes
  // no place, so 3 sits at index 1.
  ASSERT_EQ(fired[0].length(), 2u);
  EXPECT_EQ(fired[0][0].toString(), "a");
  EXPECT_EQ(fired[0][1].toNumber(), 3);
  plox::Motor::tick();
  EXPECT_EQ(fired.size(), 1u);
}

TEST_F(CallbackTest, CounterWaitsForTheLastAnswerAndFiresOnce) {
  int fired = 0;
  Value last;
  Callback::Ptr counter = Callback::create(Callback::Joined([&](const Value& results) {
    ++fired;
    last = results;
  }));
  Callback::Function first = counter->listener();
  Callback::Function second = counter->listener();
  // Two answers are outstanding at the first tick, so the counter keeps playing instead of firing.
  plox::Motor::tick();
  EXPECT_TRUE(counter->isPlaying);
  EXPECT_EQ(counter->count, 2u);
  second(Value("2nd"));
  EXPECT_EQ(fired, 0);
  // The last outstanding answer fires the counter inside this call, without another tick.
  first(Value("1st"));
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(last.length(), 2u);
  EXPECT_EQ(last[0].toString(), "2nd");  // in the order they came
  // This listener has answered before and the counter has fired, so a repeat must change nothing.
  first(Value("late"));
  EXPECT_EQ(fired, 1);

  // Nothing handed out: never fires.
  int never = 0;
  // A count of zero at the first tick must not be taken for "all answered".
  Callback::Ptr idle = Callback::create(Callback::Joined([&](const Value&) { ++never; }));
  plox::Motor::tick();
  EXPECT_EQ(never, 0);
}

TEST_F(CallbackTest, GetInstanceStopsTheEarlierCounterOfTheFunction) {
  std::vector<std::string> fired;
  // The same object goes into both getInstance calls, which is how the second call finds the
  // earlier counter to stop.
  const Callback::Joined done(
      [&](const Value& results) { fired.push_back(std::to_string(results.length())); });
  Callback::Ptr earlier = Callback::getInstance(done);
  Callback::Function oldAnswer = earlier->listener();
  Callback::Ptr now = Callback::getInstance(done);
  EXPECT_NE(earlier, now);
  EXPECT_FALSE(earlier->isPlaying);
  EXPECT_EQ(earlier->count, 0u);
  Callback::Function answer = now->listener();
  plox::Motor::tick();
  // An answer meant for the stopped counter is dropped. It does not count for the new one either,
  // so the result list below has length 1.
  oldAnswer(Value("old"));
  EXPECT_TRUE(fired.empty());
  answer(Value("new"));
  EXPECT_EQ(fired, std::vector<std::string>{"1"});

  // Another function has a counter of its own.
  Callback::Ptr other = Callback::getInstance(Callback::Joined([](const Value&) {}));
  EXPECT_NE(other, now);
}

}  // namespace
