// Child lists: stacking order, moving between parents, and the tree events.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/display/Shape.hpp"
#include "runtime/display/Sprite.hpp"
#include "runtime/display/Stage.hpp"

using namespace runtime;

namespace {
// Builds small trees of named sprites, changes them, and checks the resulting order, parent links
// and events. One-letter names let order() show a whole child list as a short string, back to
// front. The TreeEvents tests attach listeners with watch() before the change of interest, so the
// log holds that change's events in the order they were sent. The last tests change the tree from
// inside a listener, while addChild or removeChild is still running.
std::shared_ptr<Sprite> named(const std::string& n) {
  auto s = std::make_shared<Sprite>();
  s->setName(n);
  return s;
}

std::string order(const DisplayObjectContainer& c) {
  std::string out;
  for (const auto& ch : c.children()) out += ch->name();
  return out;
}
}  // namespace

TEST(DisplayStructure, AddAtIndexSetIndexSwapAndRemove) {
  auto box = std::make_shared<Sprite>();
  auto a = named("a"), b = named("b"), c = named("c"), d = named("d");
  box->addChild(a);
  box->addChild(b);
  box->addChild(c);
  EXPECT_EQ(order(*box), "abc");  // index 0 at the back
  box->addChildAt(d, 1);
  EXPECT_EQ(order(*box), "adbc");
  box->addChildAt(named("e"), 99);  // clamped to the top
  EXPECT_EQ(order(*box), "adbce");
  box->addChild(a);  // re-adding moves to the top
  EXPECT_EQ(order(*box), "dbcea");
  EXPECT_TRUE(box->setChildIndex(a.get(), 0));
  EXPECT_EQ(order(*box), "adbce");
  EXPECT_TRUE(box->swapChildren(a.get(), c.get()));
  // The two trade places and the rest stay put: a at 0 and c at 3 turn "adbce" into "cdbae".
  EXPECT_EQ(order(*box), "cdbae");
  EXPECT_EQ(box->getChildIndex(b.get()), 2);
  EXPECT_EQ(box->getChildByName("e")->name(), "e");
  EXPECT_EQ(box->getChildByName("zz"), nullptr);
  EXPECT_EQ(box->getChildAt(-1), nullptr);
  // There are five children, so 5 is the first index past the top.
  EXPECT_EQ(box->getChildAt(5), nullptr);

  EXPECT_EQ(box->removeChild(d.get()), d);
  EXPECT_EQ(d->parent(), nullptr);
  // d is no longer a child, so a second removal finds nothing and returns null.
  EXPECT_EQ(box->removeChild(d.get()), nullptr);
  EXPECT_EQ(box->removeChildAt(0), c);
  EXPECT_EQ(order(*box), "bae");
  auto removed = box->removeChildren();
  EXPECT_EQ(removed.size(), 3u);
  EXPECT_EQ(box->numChildren(), 0);
  for (const auto& r : removed) EXPECT_EQ(r->parent(), nullptr);
}

TEST(DisplayStructure, ReparentingAndCycles) {
  auto p1 = named("p1"), p2 = named("p2"), kid = named("kid");
  p1->addChild(kid);
  p2->addChild(kid);
  EXPECT_EQ(p1->numChildren(), 0);
  EXPECT_EQ(kid->parent(), p2.get());
  EXPECT_TRUE(p2->contains(kid.get()));
  EXPECT_FALSE(p1->contains(kid.get()));

  // A container may not become its own descendant.
  kid->addChild(p1);
  // The chain is now p2, kid, p1 from the top down. Adding p2 to itself or to p1 would close a
  // loop, so both are refused with null, and the parent links checked below are as they were.
  EXPECT_EQ(p2->addChild(p2), nullptr);
  EXPECT_EQ(p1->addChild(p2), nullptr);
  EXPECT_EQ(p2->parent(), nullptr);
  EXPECT_EQ(p1->parent(), kid.get());
  EXPECT_EQ(p1->addChild(nullptr), nullptr);
}

TEST(DisplayStructure, RemoveChildrenRange) {
  auto box = std::make_shared<Sprite>();
  for (const char* n : {"a", "b", "c", "d"}) box->addChild(named(n));
  // Both ends are included, so indices 1 and 2 take out b and c.
  box->removeChildren(1, 2);
  EXPECT_EQ(order(*box), "ad");
  // Two children are left; a range that starts past them and runs backwards removes nothing.
  EXPECT_TRUE(box->removeChildren(3, 1).empty());
}

TEST(DisplayStructure, ChildOutlivesContainer) {
  auto kid = named("kid");
  {
    auto box = std::make_shared<Sprite>();
    box->addChild(kid);
  }
  // The test still owns kid after the box is destroyed, so the box has to clear the parent link on
  // its way out or it would dangle.
  EXPECT_EQ(kid->parent(), nullptr);
  EXPECT_EQ(kid->stage(), nullptr);
}

struct TreeEvents : ::testing::Test {
  std::shared_ptr<Stage> stage = std::make_shared<Stage>(100, 100);
  std::vector<std::string> log;
  void watch(const std::shared_ptr<DisplayObject>& o) {
    for (const char* t :
         {Event::ADDED, Event::ADDED_TO_STAGE, Event::REMOVED, Event::REMOVED_FROM_STAGE}) {
      std::string type = t;
      // A plain pointer, because the object holds its listeners: a shared pointer captured here
      // would make the object own itself and never be freed.
      DisplayObject* self = o.get();
      o->addEventListener(type, [this, type, self](Event& e) {
        // Only events aimed at this object, so bubbling copies do not blur the record.
        if (e.target() == self) log.push_back(self->name() + ":" + type);
      });
    }
  }
};

TEST_F(TreeEvents, StageEventsReachEveryDescendantOnceEach) {
  auto outer = named("outer"), inner = named("inner");
  watch(outer);
  watch(inner);
  outer->addChild(inner);  // off stage: only "added"
  EXPECT_EQ(log, (std::vector<std::string>{"inner:added"}));
  log.clear();

  stage->addChild(outer);
  // inner keeps its parent when outer joins the stage, so it gets no second "added", only the
  // stage event, and after its parent.
  EXPECT_EQ(log,
            (std::vector<std::string>{"outer:added", "outer:addedToStage", "inner:addedToStage"}));
  EXPECT_EQ(inner->stage(), stage.get());
  // The root is the top object below the stage, not the stage itself.
  EXPECT_EQ(inner->root(), outer.get());
  log.clear();

  stage->removeChild(outer.get());
  EXPECT_EQ(log, (std::vector<std::string>{"outer:removed", "outer:removedFromStage",
                                           "inner:removedFromStage"}));
  EXPECT_FALSE(inner->onStage());
}

TEST_F(TreeEvents, MovingBetweenParentsOnStageRemovesThenAdds) {
  auto a = named("a"), b = named("b"), kid = named("kid");
  stage->addChild(a);
  stage->addChild(b);
  a->addChild(kid);
  // Watching starts after kid has its first parent, so the log holds the move alone.
  watch(kid);
  b->addChild(kid);
  // Both parents are on the same stage, yet the move is a full removal followed by a full add, so
  // kid hears that it left the stage and came back.
  EXPECT_EQ(log, (std::vector<std::string>{"kid:removed", "kid:removedFromStage", "kid:added",
                                           "kid:addedToStage"}));
}

TEST_F(TreeEvents, RemovedBubblesToTheParentWhileStillAChild) {
  auto box = named("box"), kid = named("kid");
  stage->addChild(box);
  box->addChild(kid);
  int seenIndex = -2;
  // The listener sits on the parent and hears of kid by bubbling. An index of 0 shows that the
  // event goes out before kid leaves the list.
  box->addEventListener(Event::REMOVED, [&](Event&) { seenIndex = box->getChildIndex(kid.get()); });
  box->removeChild(kid.get());
  EXPECT_EQ(seenIndex, 0);
}

TEST_F(TreeEvents, ListenerThatRemovesTheChildDuringAddedIsSafe) {
  auto box = named("box"), kid = named("kid");
  stage->addChild(box);
  kid->addEventListener(Event::ADDED, [&](Event&) { box->removeChild(kid.get()); });
  int onStage = 0;
  kid->addEventListener(Event::ADDED_TO_STAGE, [&](Event&) { ++onStage; });
  box->addChild(kid);
  EXPECT_EQ(box->numChildren(), 0);
  // "added" comes before "addedToStage". Its listener has already taken kid out again, so addChild
  // must not go on to announce a stage that kid has left.
  EXPECT_EQ(onStage, 0);
}

TEST_F(TreeEvents, ListenerThatDropsTheLastReferenceToTheContainerIsSafe) {
  auto box = named("box"), kid = named("kid");
  // A weak pointer can tell whether the box is gone without keeping it alive.
  std::weak_ptr<Sprite> watchBox = box;
  kid->addEventListener(Event::ADDED, [&](Event&) { box.reset(); });
  Sprite* raw = box.get();
  raw->addChild(kid);  // `box` is the only owner, and the listener drops it mid-call
  // The container may not outlive the call: once addChild has returned nothing owns it, and kid's
  // parent link is cleared.
  EXPECT_TRUE(watchBox.expired());
  EXPECT_EQ(kid->parent(), nullptr);
}
