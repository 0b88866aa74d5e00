/*
 * Tests the object pool by pulling, pushing and clearing instances of a small class that counts
 * calls. A pulled object is active until it is pushed or removed; then it waits in the inactive
 * list, where a later pull can hand out the same pointer again. The registries are static and
 * shared between pools, so the fixture resets them before and after a test. Pointer comparisons
 * tell a reused object from a new one.
 */
#include <gtest/gtest.h>

#include "plox/system/math/Pool.hpp"

using plox::Pool;

namespace {

class Thing : public Pool::Member {
 public:
  Thing() = default;
  explicit Thing(const runtime::Value& arg) : argument(arg) {}
  std::string linkage() const override { return linkage_; }
  void setLinkage(const std::string& l) override {
    linkage_ = l;
    ++linkageSets;
  }
  // Counts the call and does not touch the pool, so an object found in the inactive list after
  // clear() was moved there by the pool itself.
  void remove() override { ++removals; }

  runtime::Value argument;
  int linkageSets = 0;
  int removals = 0;

 private:
  std::string linkage_;
};

class PoolTest : public ::testing::Test {
 protected:
  void SetUp() override { Pool::resetRegistries(); }
  void TearDown() override { Pool::resetRegistries(); }
  Pool::ClassPtr thing = Pool::classOf<Thing>("Thing");
};

TEST_F(PoolTest, GivenBackObjectsReturnByLinkage) {
  auto pool = Pool::create(thing);
  auto mini = pool->pull(std::string("mini"));
  ASSERT_TRUE(mini);
  EXPECT_EQ(mini->linkage(), "mini");
  EXPECT_EQ(pool->lenght(), 1u);
  pool->push(mini);
  EXPECT_EQ(pool->lenght(), 0u);
  auto basic = pool->pull(std::string("basic"));
  EXPECT_NE(basic, mini);  // no given-back "basic": a new one
  auto again = pool->pull(std::string("mini"));
  EXPECT_EQ(again, mini);
  // Handing mini out again took it off the inactive list.
  EXPECT_TRUE(pool->inactive().empty());
  EXPECT_EQ(pool->lenght(), 2u);
}

TEST_F(PoolTest, PullWithoutLinkageTakesTheOldest) {
  auto pool = Pool::create(thing);
  auto a = pool->pull(std::string("a"));
  auto b = pool->pull(std::string("b"));
  // b goes back before a although a was pulled first, so age counts from the push and not from the
  // pull.
  pool->push(b);
  pool->push(a);
  EXPECT_EQ(pool->pull(), b);
  EXPECT_EQ(b->linkage(), "b");  // left as it was
  EXPECT_EQ(pool->pull(), a);
  EXPECT_NE(pool->pull(), nullptr);  // built anew
}

TEST_F(PoolTest, PushingTwiceKeepsOneEntry) {
  auto pool = Pool::create(thing);
  auto a = pool->pull();
  pool->push(a);
  // Giving the same object back by another route must not list it twice, or two later pulls could
  // hand one object to two users.
  pool->remove(a);
  EXPECT_EQ(pool->inactive().size(), 1u);
  pool->push(nullptr);
  EXPECT_EQ(pool->inactive().size(), 1u);
}

TEST_F(PoolTest, ArgumentsReachTheConstructor) {
  auto pool = Pool::create(thing);
  // nullopt fills the linkage position, so the 0 arrives as the constructor argument.
  auto zero = std::static_pointer_cast<Thing>(pool->pull(std::nullopt, runtime::Value(0)));
  EXPECT_EQ(zero->argument, runtime::Value(0));  // 0 counts as an argument
  auto none = std::static_pointer_cast<Thing>(pool->pull());
  EXPECT_TRUE(none->argument.isUndefined());
}

TEST_F(PoolTest, ClearTellsEveryActiveObjectToRemoveItself) {
  auto pool = Pool::create(thing);
  auto a = std::static_pointer_cast<Thing>(pool->pull());
  auto b = std::static_pointer_cast<Thing>(pool->pull());
  pool->clear();
  EXPECT_EQ(a->removals, 1);
  EXPECT_EQ(b->removals, 1);
  EXPECT_EQ(pool->lenght(), 0u);
  EXPECT_EQ(pool->inactive().size(), 2u);
}

TEST_F(PoolTest, ClassWideRegistries) {
  auto pool = Pool::addLinkage("bomb", thing);
  EXPECT_EQ(Pool::poolOf(thing), pool);
  EXPECT_EQ(Pool::addLinkage("mine", thing), pool);  // one pool per class
  EXPECT_EQ(Pool::getPool("mine"), pool);
  EXPECT_EQ(Pool::getPool("unknown"), nullptr);  // no game-object class yet

  auto obj = Pool::pullFrom("bomb");
  ASSERT_TRUE(obj);
  EXPECT_EQ(Pool::all().count(obj), 1u);
  EXPECT_EQ(obj->linkage(), "");  // the class-wide pull passes no linkage
  Pool::pushBack(obj);
  EXPECT_EQ(Pool::all().count(obj), 0u);
  EXPECT_EQ(pool->inactive().size(), 1u);

  // Gets the object pushed back above, the one inactive entry. Its count of 1 below also shows
  // that pushBack did not call remove().
  auto active = std::static_pointer_cast<Thing>(pool->pull());
  Pool::clearAll();
  EXPECT_EQ(active->removals, 1);
  EXPECT_EQ(pool->lenght(), 0u);
}

TEST_F(PoolTest, UnknownLinkageFallsBackToTheGameObjectClass) {
  struct GameObject : Thing {};
  auto gameObject = Pool::classOf<GameObject>("GameObject");
  Pool::setGameObjectClass(gameObject);
  auto pool = Pool::getPool("whatever");
  ASSERT_TRUE(pool);
  EXPECT_EQ(pool->className(), gameObject);
  // The key is lower case although the class was named "GameObject".
  EXPECT_EQ(Pool::linkages().at("gameobject"), gameObject);
  EXPECT_EQ(Pool::getPool(), pool);
}

TEST_F(PoolTest, ASecondPoolOfAClassReplacesTheFirstInTheRegistry) {
  auto first = Pool::create(thing);
  auto second = Pool::create(thing);
  // The first pool stays valid through its own pointer, but poolOf no longer returns it.
  EXPECT_EQ(Pool::poolOf(thing), second);
}

}  // namespace
