/*
 * Checks how a game object's behaviour gains, replaces and loses named sub-behaviours, and when
 * its motors step. Every test works on one object spawned from the clip "plain", with its
 * behaviour held beside it. The classes have to be in the global registry before add or fill can
 * find them by name. Motors that count their steps show whether a stop, a removal or a disabled
 * state really reached the behaviour concerned.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>

#include "KitFixture.hpp"
#include "plox/game/GameObject.hpp"
#include "plox/game/behavior/Behavior.hpp"
#include "plox/game/behavior/Behavior_DragNDrop.hpp"
#include "plox/game/behavior/Behavior_Pickup.hpp"
#include "runtime/assets/ClassRegistry.hpp"
#include "runtime/core/Node.hpp"

namespace {

using kittest::KitTest;
using plox::Behavior;
using plox::GameObject;
using runtime::Value;

class BehaviorTest : public KitTest {
 protected:
  // Classes and templates go in before the spawn that depends on them. A failed ASSERT here also
  // keeps the test body from running on a null object or behaviour.
  void SetUp() override {
    KitTest::SetUp();
    plox::Data::config.set("gameobjects", Value::node());
    Behavior::registerClasses(runtime::ClassRegistry::global());
    // No kind registered for it: the object gets a plain behaviour.
    initWith({kittest::templateClip("plain")});
    object = GameObject::spawn("plain");
    ASSERT_TRUE(object);
    behaviour = object->behavior;
    ASSERT_TRUE(behaviour);
  }
  void TearDown() override {
    // The registry is global and outlives the test, so names left in it would still be found by
    // later tests.
    for (const char* name : {"Behavior", "Behavior_DragNDrop", "Behavior_Pickup"})
      runtime::ClassRegistry::global().remove(name);
    object.reset();
    behaviour.reset();
    KitTest::TearDown();
  }
  static Value list(std::initializer_list<const char*> names) {
    Value out = Value(runtime::Node::make());
    for (const char* n : names) out.push(Value(n));
    return out;
  }
  // A countdown that counts its steps, repeating every tick.
  static void count(plox::Motor& motor, int& steps) {
    // The callback refers to the caller's counter, so that counter has to live as long as the
    // motor can still step.
    motor.start(runtime::Fn<void()>([&steps] { ++steps; }), -1, 0);
  }

  std::shared_ptr<GameObject> object;
  std::shared_ptr<Behavior> behaviour;
};

TEST_F(BehaviorTest, SubBehavioursByNameComeAndGo) {
  // typeid on a reference to a polymorphic class gives the dynamic type, so a subclass would fail
  // here.
  const Behavior& plain = *behaviour;
  EXPECT_EQ(typeid(plain), typeid(Behavior));
  EXPECT_FALSE(object->hasMember("enableRotate"));

  ASSERT_TRUE(behaviour->add("Behavior_DragNDrop"));
  EXPECT_EQ(behaviour->pool.size(), 1u);
  EXPECT_TRUE(behaviour->pool.count("Behavior_DragNDrop"));
  EXPECT_TRUE(object->hasMember("enableRotate"));

  // Names of no class, or of a class that is no behaviour, attach nothing.
  EXPECT_FALSE(behaviour->add("NoSuchBehaviour"));
  EXPECT_EQ(behaviour->pool.size(), 1u);

  // Removing stops it: a running resize repeat ends.
  auto dnd =
      std::dynamic_pointer_cast<plox::Behavior_DragNDrop>(behaviour->pool.at("Behavior_DragNDrop"));
  int steps = 0;
  count(dnd->selfMotor, steps);
  // dnd still shares ownership, so the motor can be examined after the pool has let go of the
  // sub-behaviour.
  behaviour->remove("Behavior_DragNDrop");
  EXPECT_TRUE(behaviour->pool.empty());
  EXPECT_FALSE(dnd->selfMotor.playing);
  tick(3);
  EXPECT_EQ(steps, 0);
  EXPECT_FALSE(object->hasMember("enableRotate"));
  behaviour->remove("Behavior_DragNDrop");  // not there: nothing
}

TEST_F(BehaviorTest, FillReplacesTheSubBehavioursAndStops) {
  behaviour->add("Behavior_DragNDrop");
  int own = 0, sub = 0;
  count(behaviour->selfMotor, own);
  count(behaviour->pool.begin()->second->selfMotor, sub);

  // The old drag-and-drop entry goes and the unknown name is skipped, so two names leave a pool of
  // 1.
  behaviour->fill(list({"Behavior_Pickup", "NoSuchBehaviour"}));
  EXPECT_EQ(behaviour->pool.size(), 1u);
  EXPECT_TRUE(behaviour->pool.count("Behavior_Pickup"));
  EXPECT_FALSE(behaviour->selfMotor.playing);
  tick(2);
  EXPECT_EQ(own, 0);
  EXPECT_EQ(sub, 0);

  count(behaviour->selfMotor, own);
  // An empty list is a full replacement too: it empties the pool and stops the behaviour's own
  // motor.
  behaviour->fill(list({}));
  EXPECT_TRUE(behaviour->pool.empty());
  EXPECT_FALSE(behaviour->selfMotor.playing);
}

TEST_F(BehaviorTest, UpdateStepsTheMotorOnlyWhileEnabled) {
  int steps = 0;
  count(behaviour->motor, steps);
  behaviour->update();
  behaviour->render();
  EXPECT_EQ(steps, 0);
  tick(2);  // not self-ticking: the frame loop leaves it alone
  EXPECT_EQ(steps, 0);
  behaviour->isEnabled = true;
  behaviour->update();
  EXPECT_EQ(steps, 1);
  behaviour->render();
  EXPECT_EQ(steps, 1);
  // The object's stop reaches the behaviour.
  object->stop();
  EXPECT_FALSE(behaviour->motor.playing);
  behaviour->update();
  EXPECT_EQ(steps, 1);
}

TEST_F(BehaviorTest, MembersOfAPlainBehaviourAreSkippedQuietly) {
  // A kind with no onSpawn or getData: spawning again and the passes over it work.
  object->remove();
  // The removed object is reused: spawning the same linkage hands back the same instance.
  EXPECT_EQ(GameObject::spawn("plain"), object);
  GameObject::call("onSpawn");
  GameObject::call("hideRemoveButton", {Value(1), Value(2)});
  // One object is live, but its kind has no getData, so it adds no entry.
  EXPECT_EQ(GameObject::getData().asNode()->list().size(), 0u);
  EXPECT_TRUE(object->callMember("noSuchMember").isUndefined());
  EXPECT_TRUE(object->getMember("noSuchMember").isUndefined());
}

}  // namespace
