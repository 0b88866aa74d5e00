// Callables with identity and registries keyed by them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "runtime/core/Fn.hpp"

using runtime::Fn;
using runtime::FnRegistry;

namespace {
// Shared by the tests and never reset automatically, so a test clears it before it compares the
// contents.
std::vector<std::string> g_log;

struct Counter {
  int ticks = 0;
  double last = 0;
  void tick() { ++ticks; }
  // Same signature as tick(), so a key built from the object and the type alone would confuse the
  // two.
  void other() { ticks += 100; }
  void step(double dt) {
    ++ticks;
    last = dt;
  }
};

struct Base1 {
  virtual ~Base1() = default;
  int pad = 0;
};
// As the second base of Both, this sits at a different address from the whole object, which the
// key test relies on.
struct Base2 {
  virtual ~Base2() = default;
  void hit() { g_log.push_back("hit"); }
};
struct Both : Base1, Base2 {};

// Registers itself while being built and removes itself while being destroyed, as a base of a
// class where it is not the first base.
struct SelfRegistering {
  explicit SelfRegistering(FnRegistry<void()>& r) : reg(&r) {
    // At this point the object's dynamic type is still SelfRegistering, not Host. A key taken from
    // the most derived object would therefore change once Host is built, and the lookup in the
    // test would miss.
    r.add(Fn<void()>::member(this, &SelfRegistering::tick));
  }
  // The Host part is already gone here, yet the Fn made now must equal the one added by the
  // constructor, or the registry would keep an entry for a dead object.
  virtual ~SelfRegistering() { reg->remove(Fn<void()>::member(this, &SelfRegistering::tick)); }
  void tick() { ++ticks; }
  FnRegistry<void()>* reg;
  int ticks = 0;
};
struct Host : Base1, SelfRegistering {
  explicit Host(FnRegistry<void()>& r) : SelfRegistering(r) {}
};

void freeA() { g_log.push_back("A"); }
void freeB() { g_log.push_back("B"); }
}  // namespace

TEST(Fn, KeysTellCallablesApart) {
  Counter c1, c2;
  using F = Fn<void()>;
  EXPECT_EQ(F::member(&c1, &Counter::tick), F::member(&c1, &Counter::tick));
  EXPECT_NE(F::member(&c1, &Counter::tick), F::member(&c2, &Counter::tick));
  EXPECT_NE(F::member(&c1, &Counter::tick), F::member(&c1, &Counter::other));
  EXPECT_EQ(F(&freeA), F(&freeA));
  EXPECT_NE(F(&freeA), F(&freeB));
  // For keyed Fns the pointer and the number decide equality; the callables differ here and are
  // not compared.
  EXPECT_EQ(F::keyed(&c1, 7, [] {}), F::keyed(&c1, 7, [&] { c1.tick(); }));
  EXPECT_NE(F::keyed(&c1, 7, [] {}), F::keyed(&c2, 7, [] {}));
  // Lambdas: one identity per Fn made, shared by its copies.
  auto lambda = [] {};
  F a = lambda, b = lambda;
  F aCopy = a;
  EXPECT_EQ(a, aCopy);
  EXPECT_NE(a, b);
  // Empty ones are equal to each other only.
  EXPECT_EQ(F(), F(nullptr));
  EXPECT_NE(F(), a);
  EXPECT_FALSE(F());
  F().operator()();  // calling an empty Fn does nothing
  // An empty Fn with a return type yields a zero value instead of failing.
  EXPECT_EQ((Fn<int(int)>()(5)), 0);
}

TEST(Fn, MemberThroughAnotherBaseKeysTheSameObject) {
  Both both;
  using F = Fn<void()>;
  Base2* asBase2 = &both;
  EXPECT_NE(static_cast<void*>(asBase2), static_cast<void*>(&both));
  // The two pointers differ as raw addresses but lead to the same Base2 object, and that is what
  // has to count for equality.
  EXPECT_EQ(F::member(asBase2, &Base2::hit), F::member(&both, &Base2::hit));
  g_log.clear();
  F::member(asBase2, &Base2::hit)();
  EXPECT_EQ(g_log, (std::vector<std::string>{"hit"}));
}

TEST(Fn, MemberKeyIsStableAcrossConstructionAndDestruction) {
  FnRegistry<void()> r;
  {
    Host h(r);
    EXPECT_TRUE(r.contains(Fn<void()>::member(&h, &SelfRegistering::tick)));
    EXPECT_TRUE(r.contains(Fn<void()>::member(&h, &Host::tick)));
    r.call();
    EXPECT_EQ(h.ticks, 1);
  }
  // The registry outlives the host, so an empty registry proves that the destructor's remove()
  // found its entry.
  EXPECT_TRUE(r.empty());
}

TEST(Fn, MemberTakingNoArgumentsServesAnySignature) {
  Counter c;
  // tick() takes no parameter, so the 0.5 passed to f is dropped. Both calls raise ticks, but
  // `last` can only come from step().
  auto f = Fn<void(double)>::member(&c, &Counter::tick);
  auto g = Fn<void(double)>::member(&c, &Counter::step);
  f(0.5);
  g(0.25);
  EXPECT_EQ(c.ticks, 2);
  EXPECT_EQ(c.last, 0.25);
}

TEST(Fn, SharedMemberDoesNothingOnceTheObjectDied) {
  auto c = std::make_shared<Counter>();
  auto f = Fn<void()>::member(c, &Counter::tick);
  // A Fn made from a shared_ptr equals one made from the raw pointer, so either form can remove
  // the other from a registry.
  EXPECT_EQ(f, Fn<void()>::member(c.get(), &Counter::tick));
  f();
  EXPECT_EQ(c->ticks, 1);
  std::weak_ptr<Counter> w = c;
  c.reset();
  EXPECT_TRUE(w.expired());  // the Fn does not keep it alive
  f();                       // no use after free (ASan)
}

TEST(FnRegistry, AddOnceRemoveByAnEqualFnKeepOrder) {
  FnRegistry<void()> r;
  Counter c;
  EXPECT_TRUE(r.add(Fn<void()>::member(&c, &Counter::tick)));
  // This Fn is made separately but has an equal key, so it is refused. The empty Fn below is
  // refused as well, leaving tick, freeB and freeA in the order they were added.
  EXPECT_FALSE(r.add(Fn<void()>::member(&c, &Counter::tick)));
  EXPECT_TRUE(r.add(&freeB));
  EXPECT_TRUE(r.add(&freeA));
  EXPECT_FALSE(r.add(&freeA));
  EXPECT_FALSE(r.add(Fn<void()>()));
  EXPECT_EQ(r.size(), 3u);
  g_log.clear();
  r.call();
  EXPECT_EQ(c.ticks, 1);
  EXPECT_EQ(g_log, (std::vector<std::string>{"B", "A"}));

  EXPECT_TRUE(r.contains(Fn<void()>::member(&c, &Counter::tick)));
  EXPECT_TRUE(r.remove(Fn<void()>::member(&c, &Counter::tick)));
  EXPECT_FALSE(r.remove(Fn<void()>::member(&c, &Counter::tick)));
  EXPECT_EQ(r.size(), 2u);
  r.clear();
  EXPECT_TRUE(r.empty());
}

TEST(FnRegistry, PassesArguments) {
  FnRegistry<void(double)> r;
  Counter c1, c2;
  r.add(Fn<void(double)>::member(&c1, &Counter::step));
  r.add(Fn<void(double)>::member(&c2, &Counter::step));
  r.call(0.016);
  EXPECT_EQ(c1.last, 0.016);
  EXPECT_EQ(c2.last, 0.016);
}

TEST(FnRegistry, WalkToleratesChangesByTheCallee) {
  FnRegistry<void()> r;
  std::vector<std::string> order;
  Fn<void()> late = [&] { order.push_back("late"); };
  Fn<void()> third = [&] { order.push_back("third"); };
  Fn<void()> self;
  // The lambda reads `self` through a reference, so by the time it runs it sees the finished Fn,
  // whose key matches the registered copy.
  self = Fn<void()>::keyed(&order, 1, [&] {
    order.push_back("self");
    r.remove(self);  // removing the running entry
  });
  r.add([&] {
    order.push_back("first");
    r.remove(third);  // a later entry: not called any more
    r.add(late);      // waits for the next walk
  });
  r.add(self);
  r.add(third);
  // The first walk skips `third`, holds back `late` and lets `self` remove itself. That leaves two
  // entries for the second walk, where removing `third` again has no effect.
  r.call();
  EXPECT_EQ(order, (std::vector<std::string>{"first", "self"}));
  order.clear();
  r.call();
  EXPECT_EQ(order,
            (std::vector<std::string>{"first", "late"}));  // `late` is already in: not added twice
  EXPECT_EQ(r.size(), 2u);
}

TEST(FnRegistry, CalleeMayClearOrDestroyTheRegistry) {
  int calls = 0;
  {
    FnRegistry<void()> r;
    r.add([&] {
      ++calls;
      // Empties the registry from inside one of its own entries. The walk must end there, without
      // calling the second entry.
      r.clear();
    });
    r.add([&] { ++calls; });
    r.call();
    EXPECT_EQ(calls, 1);
  }
  calls = 0;
  auto owned = std::make_unique<FnRegistry<void()>>();
  owned->add([&] {
    ++calls;
    // Goes further than clear(): the registry is destroyed while its call() is still on the stack,
    // so call() must not touch members afterwards.
    owned.reset();
  });
  owned->add([&] { ++calls; });
  owned->call();
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(owned);
}
