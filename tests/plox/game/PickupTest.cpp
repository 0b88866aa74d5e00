/*
 * Checks how a bomb picks up targets that carry Behavior_Pickup. SetUp writes a record per target
 * kind and links the kinds to Target; target() then spawns one and enables it, and a test sends
 * "pickupRadius" with a list of bombs. A hit ends the target's life, adds its score and reaches
 * Rules as onPickup, while the clip flickers on for a while before it leaves. Score, time and game
 * logic are static state, so TearDown clears them after each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KitFixture.hpp"
#include "plox/game/GameLogic.hpp"
#include "plox/game/GameObject.hpp"
#include "plox/game/Score.hpp"
#include "plox/game/Time.hpp"
#include "plox/game/behavior/Behavior_Pickup.hpp"

namespace {

using kittest::KitTest;
using plox::Behavior;
using plox::Behavior_Pickup;
using plox::BehaviorOf;
using plox::GameObject;
using plox::Members;
using runtime::Value;

// A target kind as the game makes it: a behaviour carrying the pickup.
class Target : public BehaviorOf<Target> {
 public:
  explicit Target(GameObject& object) : BehaviorOf(object) { add<Behavior_Pickup>(); }
  static const Members::Table<Target>& members() {
    static const Members::Table<Target> t = Members::Table<Target>().inherit(Behavior::members());
    return t;
  }
};

// The level's hook: records the events it is sent.
class Rules : public plox::GameLogic {
 public:
  explicit Rules(ClipPtr clip) : GameLogic(std::move(clip)) {}
  // Claims only this one hook, so a caller that asks first has no reason to send anything else.
  bool hasMember(std::string_view name) const override { return name == "onPickup"; }
  Value callMember(std::string_view name, const runtime::Args& args) override {
    // Joins the hook's name and its first argument, giving for example "onPickup:cloud", or
    // "onPickup:" when there is no argument.
    events.push_back(std::string(name) + ":" + (args.empty() ? "" : args[0].toString()));
    return Value();
  }
  std::vector<std::string> events;
};

class PickupTest : public KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    plox::Data::config.set("gameobjects", Value::node());
    auto& defaults = plox::Data::config["gameobjects"];
    // The three records differ on purpose: a radius with a fraction, a radius of 0 with a layer,
    // and an empty record where everything falls back to defaults.
    defaults.set("splicer_target", Value::record({{"radius", 62.7}, {"score", 25}}));
    defaults.set("bomber_target", Value::record({{"radius", 0}, {"layer", "red"}}));
    defaults.set("cloud_target", Value::node());
    for (const char* kind : {"splicer_target", "bomber_target", "cloud_target"})
      Behavior::addLinkage<Target>(kind);
    // Clip names match the kinds spawned later. "basic" serves for the bombs and gets neither a
    // record nor a linked behaviour here.
    initWith({kittest::templateClip("splicer_target"), kittest::templateClip("bomber_target"),
              kittest::templateClip("cloud_target"), kittest::templateClip("basic")});
    rules = std::make_unique<Rules>(std::make_shared<runtime::MovieClip>());
    // Reset puts the multiplier at 1. Before a reset it is 0, and the 25 points of a splicer would
    // add nothing.
    plox::Score::reset();
  }
  void TearDown() override {
    rules.reset();
    plox::GameLogic::clear();
    plox::Score::clear();
    plox::Time::clear();
    KitTest::TearDown();
  }
  // Spawns a target and then sends enablePickup, so it can already be picked up when the test
  // receives it.
  std::shared_ptr<GameObject> target(const std::string& kind, double x = 400, double y = 300) {
    auto o = GameObject::spawn(kind, Value::record({{"x", x}, {"y", y}}));
    GameObject::call("enablePickup");
    return o;
  }
  static std::shared_ptr<GameObject> bomb(double x, double y) {
    return GameObject::spawn("basic", Value::record({{"x", x}, {"y", y}}));
  }
  std::unique_ptr<Rules> rules;
};

TEST_F(PickupTest, RadiusLayerAndKindFromTheRecord) {
  struct Case {
    const char* kind;
    std::int32_t radius;
    const char* layer;
    const char* controller;
  };
  // The radius 62.7 is cut to 62, and a radius of 0 gives the default 50 just as a missing one
  // does. Without a layer the clip goes on "layer6". The controller is the kind without "_target".
  const Case cases[] = {{"splicer_target", 62, "layer6", "splicer"},
                        {"bomber_target", 50, "red", "bomber"},
                        {"cloud_target", 50, "layer6", "cloud"}};
  for (const Case& c : cases) {
    auto o = target(c.kind);
    auto p = o->behavior->sub<Behavior_Pickup>();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->radius(), c.radius) << c.kind;
    EXPECT_EQ(p->controller(), c.controller);
    EXPECT_EQ(o->target->parent(), GameObject::getLayer(c.layer).get()) << c.kind;
    o->remove();
  }
}

TEST_F(PickupTest, ABombExactlyAtTheRadiusPicksUp) {
  auto t = target("cloud_target", 400, 300);  // radius 50
  // The bomb is 50.1 away, just outside the radius of 50. The next one is 30 across and 40 down,
  // and the root of 900 + 1600 is exactly 50, so the edge itself counts as a hit.
  GameObject::call("pickupRadius", {Value(bomb(450.1, 300))});
  EXPECT_EQ(GameObject::count("cloud_target"), 1u);
  EXPECT_TRUE(rules->events.empty());
  GameObject::call("pickupRadius", {Value(bomb(430, 340))});  // 50 away exactly
  EXPECT_EQ(GameObject::count("cloud_target"), 0u);
  EXPECT_EQ(rules->events, std::vector<std::string>{"onPickup:cloud"});
  // No score in the record: no points.
  EXPECT_EQ(plox::Score::levelscore(), 0);
}

TEST_F(PickupTest, OnlyTheFirstBombOfTheListCounts) {
  target("cloud_target", 400, 300);
  // The second bomb lies right on the target, yet the distant first one decides and nothing is
  // picked up. The next call swaps the two positions.
  GameObject::call("pickupRadius", {Value(bomb(900, 900)), Value(bomb(400, 300))});
  EXPECT_EQ(GameObject::count("cloud_target"), 1u);
  GameObject::call("pickupRadius", {Value(bomb(400, 300)), Value(bomb(900, 900))});
  EXPECT_EQ(GameObject::count("cloud_target"), 0u);
}

TEST_F(PickupTest, APickedUpTargetFlickersThenLeaves) {
  auto t = target("splicer_target", 400, 300);
  // Keeps hold of the clip itself, because the object's life ends before the clip leaves its
  // parent.
  auto clip = t->target;
  GameObject::call("pickupRadius", {Value(bomb(400, 300))});
  EXPECT_FALSE(GameObject::isLive(*t));
  EXPECT_EQ(plox::Score::levelscore(), 25);
  // Once only: the target is no longer live.
  GameObject::call("pickupRadius", {Value(bomb(400, 300))});
  EXPECT_EQ(rules->events.size(), 1u);
  EXPECT_EQ(plox::Score::levelscore(), 25);
  // The clip outlasts the object: it still has a parent after 30 ticks and loses it once the clock
  // has moved on by 1000 and two more ticks have run.
  tick(30);
  EXPECT_TRUE(clip->parent());
  clock_->advance(1000);
  tick(2);
  EXPECT_FALSE(clip->parent());
}

TEST_F(PickupTest, TheFlickerDoesNotRemoveALaterLife) {
  auto t = target("cloud_target", 400, 300);
  GameObject::call("pickupRadius", {Value(bomb(400, 300))});
  auto again = target("cloud_target", 100, 100);
  // The spawn reuses the same object while its old flicker is still pending. When that flicker
  // runs out it must notice the new life and leave both object and clip alone.
  ASSERT_EQ(again, t);
  clock_->advance(1500);
  tick(3);
  EXPECT_TRUE(GameObject::isLive(*t));
  EXPECT_TRUE(t->target->parent());
}

}  // namespace
