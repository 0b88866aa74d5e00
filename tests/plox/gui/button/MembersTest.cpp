// Members by name: argument conversion, unknown names, tables inherited by subclasses.
#include <gtest/gtest.h>

#include <string>

#include "plox/gui/Members.hpp"

using plox::Members;
using runtime::Value;

namespace {

// A target whose methods can be called by name. The lookup goes through a table that pairs each
// name with a method pointer, and the two overrides only hand over to it.
class Hooks : public Members {
 public:
  void onStart() { ++starts; }
  double add(double a, int b) { return a + b; }
  std::string greet(const std::string& who, bool loud) { return loud ? "HI " + who : "hi " + who; }
  // Takes the whole argument list as it was passed, so the result shows how many arguments
  // arrived.
  Value count(const runtime::Args& args) { return static_cast<double>(args.size()); }
  bool hasMember(std::string_view n) const override { return table().has(n); }
  Value callMember(std::string_view n, const runtime::Args& args) override {
    return table().call(*this, n, args);
  }
  // The table is built on the first call and then shared by all instances. It is static so that a
  // subclass can pass it to inherit.
  static const Table<Hooks>& table() {
    static const Table<Hooks> t = Table<Hooks>()
                                      .add("onStart", &Hooks::onStart)
                                      .add("add", &Hooks::add)
                                      .add("greet", &Hooks::greet)
                                      .add("count", &Hooks::count);
    return t;
  }
  int starts = 0;
};

// Both lookups are overridden again because the inherited ones would search only the table of
// Hooks, where the names added here are unknown.
class LevelHooks : public Hooks {
 public:
  void onStart2() { starts += 10; }
  double add2(double a) { return a * 2; }
  bool hasMember(std::string_view n) const override { return table().has(n); }
  Value callMember(std::string_view n, const runtime::Args& args) override {
    return table().call(*this, n, args);
  }
  static const Table<LevelHooks>& table() {
    // The subclass's own "add" wins over the inherited one.
    static const Table<LevelHooks> t = Table<LevelHooks>()
                                           .add("add", &LevelHooks::add2)
                                           .add("onStart", &LevelHooks::onStart2)
                                           .inherit(Hooks::table());
    return t;
  }
};

TEST(MembersTest, ArgumentsAreConvertedByPosition) {
  Hooks h;
  // The string "2" becomes the int 2, so the sum is 1.5 + 2 = 3.5.
  EXPECT_EQ(h.callMember("add", {Value(1.5), Value("2")}), Value(3.5));
  // The number 7 becomes the text "7", and 1 counts as true, which picks the upper-case greeting.
  EXPECT_EQ(h.callMember("greet", {Value(7), Value(1)}), Value("HI 7"));
  // Missing arguments read as undefined.
  EXPECT_EQ(h.callMember("greet", {Value("you")}), Value("hi you"));
  EXPECT_EQ(h.callMember("count", {Value(1), Value(2), Value(3)}), Value(3));
  // An argument beyond the method's parameters is ignored, and a void method answers undefined.
  EXPECT_TRUE(h.callMember("onStart", {Value("ignored")}).isUndefined());
  EXPECT_EQ(h.starts, 1);
}

TEST(MembersTest, UnknownNamesDoNothing) {
  Hooks h;
  EXPECT_FALSE(h.hasMember("onEnd"));
  EXPECT_TRUE(h.callMember("onEnd", {}).isUndefined());
  EXPECT_EQ(h.starts, 0);
}

TEST(MembersTest, ASubclassTableInheritsWhatItDoesNotName) {
  LevelHooks h;
  Members& m = h;
  // The call goes through the base reference, yet reaches add2 under the name "add": 4 * 2 = 8.
  EXPECT_EQ(m.callMember("add", {Value(4)}), Value(8));
  EXPECT_EQ(m.callMember("greet", {Value("x"), Value(false)}), Value("hi x"));
  // Here "onStart" leads to onStart2, which adds 10. The inherited entry would have added 1.
  m.callMember("onStart");
  EXPECT_EQ(h.starts, 10);
}

}  // namespace
