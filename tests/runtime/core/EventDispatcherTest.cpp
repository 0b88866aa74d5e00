/*
 * Checks the order in which listeners run and what happens when a listener changes or destroys the
 * dispatcher that is calling it. Each listener notes its call, and the record is compared after
 * dispatch.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "runtime/core/EventDispatcher.hpp"

using runtime::Event;
using runtime::EventDispatcher;

TEST(EventDispatcher, PriorityThenInsertionOrder) {
  EventDispatcher d;
  std::vector<int> order;
  d.addEventListener("x", [&](Event&) { order.push_back(1); });
  d.addEventListener(
      "x", [&](Event&) { order.push_back(2); }, false, 5);
  d.addEventListener("x", [&](Event&) { order.push_back(3); });
  d.addEventListener("y", [&](Event&) { order.push_back(9); });
  Event e("x");
  d.dispatchEvent(e);
  EXPECT_EQ(order, (std::vector<int>{2, 1, 3}));
}

TEST(EventDispatcher, ListenerChangesDuringDispatch) {
  EventDispatcher d;
  std::vector<int> order;
  runtime::ListenerId second = 0;
  // Captures `second` by reference because its id is assigned after this listener is registered.
  // Every run adds another 3, but the second dispatch calls just the one added during the first.
  d.addEventListener("x", [&](Event&) {
    order.push_back(1);
    d.removeEventListener(second);
    d.addEventListener("x", [&](Event&) { order.push_back(3); });
  });
  second = d.addEventListener("x", [&](Event&) { order.push_back(2); });
  Event e("x");
  d.dispatchEvent(e);
  EXPECT_EQ(order, (std::vector<int>{1}));  // removed one skipped, added one waits
  Event e2("x");
  d.dispatchEvent(e2);
  EXPECT_EQ(order, (std::vector<int>{1, 1, 3}));
}

TEST(EventDispatcher, OwnerDestroyedByListener) {
  auto d = std::make_unique<EventDispatcher>();
  int calls = 0;
  d->addEventListener("x", [&](Event&) {
    ++calls;
    // Destroys the dispatcher while its dispatchEvent is still running; the remaining listener
    // must then be skipped.
    d.reset();
  });
  d->addEventListener("x", [&](Event&) { ++calls; });
  Event e("x");
  d->dispatchEvent(e);
  EXPECT_EQ(calls, 1);
}
