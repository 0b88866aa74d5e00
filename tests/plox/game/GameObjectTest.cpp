/*
 * Exercises game objects from spawn to removal: merging a spawn record over the configured one,
 * reusing removed objects, passing calls to behaviours, and update passes that change the set of
 * live objects midway. Two test behaviours, Recorder and the Helper it adds to itself, write what
 * happens to them into one shared log, and the tests compare those lines and arguments. SetUp
 * clears the log, stores the configuration record, links names to Recorder and only then hands the
 * template clips to the kit, so tests can spawn by name straight away.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "KitFixture.hpp"
#include "plox/game/GameObject.hpp"
#include "plox/game/behavior/Behavior.hpp"
#include "runtime/core/Node.hpp"
#include "runtime/core/Trace.hpp"

namespace {

using kittest::KitTest;
using plox::Behavior;
using plox::BehaviorOf;
using plox::GameObject;
using plox::Members;
using runtime::Args;
using runtime::Value;

// Shared between the tests and the behaviours. The kit creates the behaviours, so a test has no
// direct handle on them and reads their traces here instead.
struct Log {
  std::vector<std::string> lines;
  // One entry per Helper call, kept whole so that a call without arguments (an empty entry) can be
  // told from a call with one list argument.
  std::vector<Args> args;
  // Run from inside Recorder::update, which lets a test spawn or remove objects in the middle of a
  // pass. Empty means nothing extra happens.
  std::function<void(GameObject&)> onUpdate;
};
Log& log() {
  static Log l;
  return l;
}

// A sub-behaviour with one operation of its own.
class Helper : public BehaviorOf<Helper> {
 public:
  explicit Helper(GameObject& object) : BehaviorOf(object) {}
  static const Members::Table<Helper>& members() {
    // Built on the first call and then shared by all Helper instances. Inheriting Behavior's table
    // keeps the base members reachable by name beside the one added here.
    static const Members::Table<Helper> t =
        Members::Table<Helper>()
            .inherit(Behavior::members())
            .add("hideRemoveButton", [](Helper& h, const Args& a) {
              log().lines.push_back("hide " + h.linkage());
              log().args.push_back(a);
              return Value();
            });
    return t;
  }
};

// A behaviour that records its hooks and carries Helper.
class Recorder : public BehaviorOf<Recorder> {
 public:
  explicit Recorder(GameObject& object) : BehaviorOf(object) {
    // Read back by name through GameObject::getMember in the forwarding test, which expects true.
    isEnabled = true;
    // hideRemoveButton is absent from Recorder's own table, so a call by that name has to travel
    // through this sub-behaviour to be answered.
    add<Helper>();
  }
  void update() override {
    Behavior::update();
    // Logged before the callback runs, so the update is counted even when the callback removes
    // objects.
    log().lines.push_back("update " + linkage());
    // A copy: the function may replace itself.
    if (auto fn = log().onUpdate)
      if (auto object = gameobject()) fn(*object);
  }
  void render() override {
    Behavior::render();
    log().lines.push_back("render " + linkage());
  }
  // Entered by name in members() below, together with onRemove and getData.
  void onSpawn() { log().lines.push_back("onSpawn " + linkage()); }
  void onRemove() { log().lines.push_back("onRemove " + linkage()); }
  // Gives the "id" of the object's record, which lets the fill test recognise whose data was
  // collected.
  Value getData() { return data()["id"]; }
  static const Members::Table<Recorder>& members() {
    static const Members::Table<Recorder> t = Members::Table<Recorder>()
                                                  .inherit(Behavior::members())
                                                  .add("onSpawn", &Recorder::onSpawn)
                                                  .add("onRemove", &Recorder::onRemove)
                                                  .add("getData", &Recorder::getData);
    return t;
  }
};

class GameObjectTest : public KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    log() = Log{};
    // A new node replaces the earlier "gameobjects" entry, so the record set below is the only one
    // in it when the test starts.
    plox::Data::config.set("gameobjects", Value::node());
    Value basic = Value::record({{"radius", 50}, {"label", "idle"}});
    plox::Data::config["gameobjects"].set("basic", basic);
    // "plain" gets no linkage on purpose: it shows how an object without Recorder's and Helper's
    // operations behaves.
    Behavior::addLinkage<Recorder>("basic");
    Behavior::addLinkage<Recorder>("mini");
    // Only "basic" has children: an area, a remove button, and a five-frame timeline whose label
    // "idle" sits on frame 2 and "fly" on frame 4. "mini" and "plain" are bare clips.
    initWith(
        {kittest::templateClip("basic", {{"area", 0, 0, 40},
                                         {"remove_btn", 30, 0, 10},
                                         {"timeline", 0, 0, 10, {{"idle", 2}, {"fly", 4}}, 5}}),
         kittest::templateClip("mini"), kittest::templateClip("plain")});
  }
  void TearDown() override {
    // onUpdate may hold references to a test's local variables, so it has to go before another
    // test can run it.
    log() = Log{};
    KitTest::TearDown();
  }
};

// Sixteen numbered layers (0 to 15) plus blue, yellow and red make 19. The three template clips
// were also added to this level, so an exact 19 shows that init took them out.
TEST_F(GameObjectTest, InitStacksTheNineteenLayersInOrder) {
  ASSERT_EQ(level->numChildren(), 19);
  EXPECT_EQ(level->getChildAt(0)->name(), "layer0");
  EXPECT_EQ(level->getChildAt(15)->name(), "layer15");
  EXPECT_EQ(level->getChildAt(16)->name(), "blue");
  EXPECT_EQ(level->getChildAt(17)->name(), "yellow");
  EXPECT_EQ(level->getChildAt(18)->name(), "red");
  EXPECT_EQ(GameObject::getLayer("layer6"), level->getChildAt(6));
  EXPECT_EQ(GameObject::getLayer("green"), nullptr);
  EXPECT_EQ(GameObject::container(), level);
}

TEST_F(GameObjectTest, SpawnBindsOnceAndPlacesFromTheRecord) {
  // The spawn record is laid over the configured one: x comes from here, while radius 50 and label
  // "idle" come from the configuration. The single scale value ends up in both scaleX and scaleY.
  auto o = GameObject::spawn(
      "basic",
      Value::record({{"x", 10}, {"y", 20}, {"rotation", 30}, {"alpha", 0.5}, {"scale", 0.5}}));
  ASSERT_TRUE(o && o->target);
  EXPECT_EQ(o->toString(), "GameObject.basic");
  EXPECT_EQ(o->data["radius"].toNumber(), 50);
  EXPECT_EQ(o->data["x"].toNumber(), 10);
  EXPECT_EQ(o->label, "idle");
  EXPECT_EQ(o->target->x(), 10);
  EXPECT_EQ(o->target->y(), 20);
  EXPECT_NEAR(o->target->rotation(), 30, 1e-9);
  EXPECT_EQ(o->target->alpha(), 0.5);
  EXPECT_EQ(o->target->scaleX(), 0.5);
  EXPECT_EQ(o->target->scaleY(), 0.5);
  EXPECT_EQ(o->target->parent(), GameObject::getLayer("layer5").get());
  ASSERT_TRUE(o->area && o->timeline && o->buttons.count("remove"));
  // The timeline stopped at the start of the label's segment.
  EXPECT_EQ(o->timeline->target->currentFrame(), 2);
  // Exactly one line: spawning calls onSpawn once and does not run an update or render by itself.
  EXPECT_EQ(log().lines, std::vector<std::string>{"onSpawn basic"});

  // The configuration's record is copied, never changed.
  EXPECT_FALSE(plox::Data::config["gameobjects"]["basic"].has("x"));

  auto clip = o->target;
  // The linkage is fixed by the first binding. A second one changes neither the name nor the clip.
  o->setLinkage("mini");
  EXPECT_EQ(o->linkage(), "basic");
  EXPECT_EQ(o->target, clip);
}

TEST_F(GameObjectTest, ReuseStartsFromAFreshRecordAndClip) {
  // Dirties the object in several ways, through the record, the clip's frame and a handler, so
  // that each reset checked below has something to undo.
  auto o = GameObject::spawn("basic", Value::record({{"x", 10}, {"scale", 3}, {"extra", 1}}));
  o->target->gotoAndStop(2);
  o->data.set("radius", 99);
  o->mouseDown = GameObject::Handler([](GameObject&, const std::string&) {});
  o->remove();
  // The removed object keeps its clip; only the clip's place on the display is given up.
  EXPECT_EQ(o->target->parent(), nullptr);
  EXPECT_EQ(GameObject::count("basic"), 0u);

  auto again = GameObject::spawn("basic");
  // The same object comes back, so anything left over from the first life would show in the checks
  // that follow. Note extra, which has no configured value to overwrite it and must disappear.
  EXPECT_EQ(again, o);
  EXPECT_EQ(again->data["radius"].toNumber(), 50);
  EXPECT_FALSE(again->data.has("extra"));
  EXPECT_EQ(again->target->x(), 0);
  EXPECT_EQ(again->target->y(), 0);
  EXPECT_EQ(again->target->scaleX(), 1);
  EXPECT_EQ(again->target->rotation(), 0);
  EXPECT_EQ(again->target->alpha(), 1);
  EXPECT_EQ(again->target->currentFrame(), 1);
  EXPECT_FALSE(static_cast<bool>(again->mouseDown));
  // Another linkage gets another object.
  EXPECT_NE(GameObject::spawn("mini"), o);
}

// inThisLife ties an action to the life in which it was wrapped. The two actions add 1 and 10, so
// the total tells which of them ran.
TEST_F(GameObjectTest, DeferredActionDoesNotReachALaterLife) {
  auto o = GameObject::spawn("basic");
  int runs = 0;
  auto stale = o->inThisLife([&] { ++runs; });
  auto current = o->inThisLife([&] { runs += 10; });
  current();
  EXPECT_EQ(runs, 10);
  o->remove();
  // While the object is removed the action does nothing, and runs stays at 10.
  current();
  EXPECT_EQ(runs, 10);
  EXPECT_EQ(GameObject::spawn("basic"), o);
  // The object is live again here, so a check for being live would let this through. The action
  // must also notice that this is a later life.
  stale();
  EXPECT_EQ(runs, 10);
}

TEST_F(GameObjectTest, CallForwardsToSubBehavioursAsOneList) {
  GameObject::spawn("basic");
  GameObject::spawn("plain");  // a plain Behavior: lacks the operation, skipped silently

  GameObject::call("hideRemoveButton");
  ASSERT_EQ(log().args.size(), 1u);
  EXPECT_TRUE(log().args[0].empty());

  // Several arguments reach the operation as one: Helper sees a single argument that is a list of
  // length 2, holding 1 and "two". Without arguments, as above, it sees none at all.
  GameObject::call("hideRemoveButton", {Value(1), Value("two")});
  ASSERT_EQ(log().args.size(), 2u);
  ASSERT_EQ(log().args[1].size(), 1u);
  const Value& list = log().args[1][0];
  ASSERT_TRUE(list.isNode());
  EXPECT_EQ(list.length(), 2u);
  EXPECT_EQ(list[0].toNumber(), 1);
  EXPECT_EQ(list[1].toString(), "two");

  // An unknown name is ignored when broadcast, and gives undefined when asked of a single object.
  GameObject::call("noSuchOperation", {Value(1)});
  auto o = GameObject::get("basic");
  EXPECT_TRUE(o->callMember("noSuchOperation").isUndefined());
  EXPECT_TRUE(o->getMember("noSuchField").isUndefined());
  EXPECT_TRUE(o->hasMember("hideRemoveButton"));
  EXPECT_FALSE(GameObject::get("plain")->hasMember("hideRemoveButton"));
  // Reading: own fields first, then the behaviour's.
  EXPECT_EQ(o->getMember("label").toString(), "idle");
  EXPECT_EQ(o->getMember("isEnabled").toBoolean(), true);
  // An operation read as a member comes back as something callable, even though it belongs to the
  // sub-behaviour.
  EXPECT_TRUE(o->getMember("hideRemoveButton").isCallable());
}

TEST_F(GameObjectTest, PassesSkipObjectsRemovedByTheCallee) {
  auto a = GameObject::spawn("basic");
  auto b = GameObject::spawn("mini");
  auto c = GameObject::spawn("mini");
  log().lines.clear();
  // The first one updated removes every other one and spawns a new one.
  log().onUpdate = [&](GameObject& self) {
    // Cleared first so that this runs once per test, whatever else gets updated in the same pass.
    log().onUpdate = nullptr;
    for (const auto& other : {a, b, c})
      if (other.get() != &self) other->remove();
    GameObject::spawn("mini");
  };
  GameObject::update();
  // This relies on "basic" being updated first: both minis go and one is spawned, giving 1. Had a
  // mini gone first, it would count beside the new one, giving 2.
  EXPECT_EQ(GameObject::count("mini"), 1u);
  const auto& lines = log().lines;
  // One update in total: the removed objects are skipped, and the one spawned during the pass has
  // to wait for a later pass. The render count below follows the same rule.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "update mini") +
                std::count(lines.begin(), lines.end(), "update basic"),
            1);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "render basic") +
                std::count(lines.begin(), lines.end(), "render mini"),
            1);
}

TEST_F(GameObjectTest, RemoveObjectOnlyKeepsTheClipShown) {
  auto o = GameObject::spawn("basic");
  // Takes the object out of the kit's lists but leaves its clip on the layer, unlike remove(),
  // which takes the clip off too.
  o->removeObjectOnly();
  EXPECT_EQ(o->target->parent(), GameObject::getLayer("layer5").get());
  EXPECT_EQ(GameObject::count("basic"), 0u);
  EXPECT_TRUE(GameObject::getAll("basic").empty());
  EXPECT_EQ(GameObject::get("basic"), nullptr);
  // Drops the lines logged so far, so an empty log afterwards proves that neither the update nor
  // the call reached the object.
  log().lines.clear();
  GameObject::update();
  GameObject::call("hideRemoveButton");
  EXPECT_TRUE(log().lines.empty());
}

TEST_F(GameObjectTest, RemoveButtonWinsOverTheDownHandler) {
  auto o = GameObject::spawn("basic");
  std::vector<std::string> pressed;
  o->mouseDown =
      GameObject::Handler([&](GameObject&, const std::string& name) { pressed.push_back(name); });
  ASSERT_TRUE(o->area && plox::Button::find(o->area.get()));
  plox::Button::find(o->area.get())->_mouseDown();
  EXPECT_EQ(pressed, std::vector<std::string>{"area"});
  // The press removes the object and is not reported to mouseDown, so pressed still holds only
  // "area".
  o->buttons.at("remove")->_mouseDown();
  EXPECT_EQ(pressed.size(), 1u);
  EXPECT_EQ(GameObject::count("basic"), 0u);
  EXPECT_EQ(o->target->parent(), nullptr);
}

TEST_F(GameObjectTest, FillClearsThenSpawnsInListOrder) {
  GameObject::spawn("basic");
  // A value that is no list still clears the live objects and empties the layers.
  GameObject::fill(Value());
  EXPECT_TRUE(GameObject::live().empty());
  for (const auto& layer : GameObject::layers()) EXPECT_EQ(layer->numChildren(), 0);

  Value list = Value::node();
  list.push(Value::record({{"linkage", "mini"}, {"id", 1}}));
  list.push(Value::record({{"linkage", "basic"}, {"id", 2}}));
  list.push(Value::record({{"linkage", "plain"}, {"id", 3}}));
  GameObject::fill(list);
  auto live = GameObject::live();
  ASSERT_EQ(live.size(), 3u);
  EXPECT_EQ(live[0]->linkage(), "mini");
  EXPECT_EQ(live[1]->linkage(), "basic");
  // getData leaves out the plain behaviour, which has none.
  Value data = GameObject::getData();
  // Three objects are live but only two have getData. The sum 1 + 2 = 3 checks which ids came back
  // without fixing their order.
  ASSERT_EQ(data.length(), 2u);
  EXPECT_EQ(data[0].toNumber() + data[1].toNumber(), 3);

  GameObject::fill(Value::node());
  EXPECT_TRUE(GameObject::live().empty());
  EXPECT_EQ(GameObject::count("mini"), 0u);
}

TEST_F(GameObjectTest, UnknownLinkageGivesAnObjectWithoutAClip) {
  // Has to exist before the spawn, because the message is traced while spawning.
  runtime::TraceCapture trace;
  auto o = GameObject::spawn("ghost", Value::record({{"x", 5}}));
  ASSERT_TRUE(o);
  EXPECT_EQ(o->target, nullptr);
  EXPECT_TRUE(trace.contains("NO MC FOR ghost"));
  // With a null target, updating, hiding a button and removing must all still work.
  GameObject::update();
  o->hideButton("remove");
  o->remove();
  EXPECT_EQ(GameObject::count("ghost"), 0u);
}

TEST_F(GameObjectTest, TemplateWithoutChildrenSpawns) {
  auto o = GameObject::spawn("mini");
  EXPECT_FALSE(o->area);
  EXPECT_FALSE(o->timeline);
  EXPECT_TRUE(o->buttons.empty());
  EXPECT_EQ(o->target->parent(), GameObject::getLayer("layer5").get());
  // The buttons map is empty, so showing or hiding by this name has to do nothing.
  o->hideButton("remove");
  o->showButton("remove");
}

TEST_F(GameObjectTest, BehaviourLayerMovesTheClip) {
  auto o = GameObject::spawn("basic");
  // The clip moves at once, without waiting for an update, and the object's own layer field
  // changes with it.
  o->behavior->setLayer(GameObject::getLayer("red"));
  EXPECT_EQ(o->target->parent(), GameObject::getLayer("red").get());
  EXPECT_EQ(o->layer, GameObject::getLayer("red"));
}

}  // namespace
