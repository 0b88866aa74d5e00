/*
 * Drives the drag-and-drop sub-behaviour with simulated pointer gestures: turning, dragging,
 * resizing by the handle and hovering. Objects of the kind "target" have an area, a radius handle
 * and a remove button, while "handleless" ones have the area alone, so a test chooses which parts
 * exist. A test places an object, which also enables drag and drop, then moves the pointer and
 * ticks the frame loop, and reads the result from the clip or from the sub-behaviour.
 */
#include <gtest/gtest.h>

#include "KitFixture.hpp"
#include "plox/game/GameObject.hpp"
#include "plox/game/behavior/Behavior_DragNDrop.hpp"
#include "plox/system/Cursor.hpp"

namespace {

using kittest::KitTest;
using plox::Behavior;
using plox::Behavior_DragNDrop;
using plox::BehaviorOf;
using plox::GameObject;
using plox::Members;
using runtime::Value;

// An editor object: its behaviour carries the drag-and-drop sub-behaviour.
class Editable : public BehaviorOf<Editable> {
 public:
  explicit Editable(GameObject& object) : BehaviorOf(object) { add<Behavior_DragNDrop>(); }
  // Adds no names of its own. Names such as enableRotate are answered by the attached
  // sub-behaviour, not by this table.
  static const Members::Table<Editable>& members() {
    static const Members::Table<Editable> t =
        Members::Table<Editable>().inherit(Behavior::members());
    return t;
  }
};

class DragNDropTest : public KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    plox::Data::config.set("gameobjects", Value::node());
    // Only "target" gets a configured radius; "handleless" has no record, which is why its radius
    // reads 0.
    plox::Data::config["gameobjects"].set("target", Value::record({{"radius", 30}}));
    Behavior::addLinkage<Editable>("target");
    Behavior::addLinkage<Editable>("handleless");
    initWith(
        {kittest::templateClip(
             "target", {{"area", 0, 0, 40}, {"radius_btn", 0, 0, 20}, {"remove_btn", 30, -30, 10}}),
         kittest::templateClip("handleless", {{"area", 0, 0, 40}})});
  }

  std::shared_ptr<GameObject> placed(const std::string& linkage, double x, double y) {
    auto o = GameObject::spawn(linkage, Value::record({{"x", x}, {"y", y}}));
    GameObject::call("enableDragNDrop");
    return o;
  }
  std::shared_ptr<Behavior_DragNDrop> dnd(const std::shared_ptr<GameObject>& o) {
    return o->behavior->sub<Behavior_DragNDrop>();
  }
  // A press at (x, y), pointer moves to (tx, ty) over some ticks, then a release there.
  void gesture(double x, double y, double tx, double ty) {
    // The ticks between the steps let hover, press, movement and release be handled one after
    // another instead of all in one frame.
    stage->pointerMove(x, y);
    tick();
    stage->pointerDown(x, y);
    tick();
    stage->pointerMove(tx, ty);
    tick(3);
    stage->pointerUp(tx, ty);
    tick();
  }
};

TEST_F(DragNDropTest, APressWithoutAMoveTurnsTheObject) {
  auto o = placed("target", 300, 300);
  // The area's corner, away from the radius handle in the middle.
  gesture(315, 315, 315, 315);
  EXPECT_EQ(o->target->rotation(), 90);
  EXPECT_FALSE(dnd(o)->isDragging);

  gesture(315, 315, 355, 335);  // moved: dragged by the offset, not turned
  // The pointer went from (315, 315) to (355, 335), an offset of (40, 20), so 300, 300 becomes
  // 340, 320.
  EXPECT_EQ(o->target->x(), 340);
  EXPECT_EQ(o->target->y(), 320);
  EXPECT_EQ(o->target->rotation(), 90);

  GameObject::call("disableRotate");
  // The object now sits at (340, 320), so this press is again 13 px off its centre both ways, on
  // the area but clear of the handle.
  gesture(353, 333, 353, 333);
  EXPECT_EQ(o->target->rotation(), 90);
  EXPECT_EQ(plox::Cursor::dragTarget(), nullptr);
}

TEST_F(DragNDropTest, TheHandleResizesBetweenItsRadiusAndThreeTimesIt) {
  auto o = placed("target", 300, 300);
  auto b = dnd(o);
  ASSERT_TRUE(b->radiusMC);
  EXPECT_EQ(b->radius, 30);
  EXPECT_EQ(b->radiusMin, 30);
  // Press the handle 5 px right of the centre and pull far out: held at 90.
  gesture(305, 300, 600, 300);
  // The pointer ends 300 px from the centre, but the limit is 3 * 30 = 90. The handle's width is
  // the diameter, hence 180.
  EXPECT_DOUBLE_EQ(b->radius, 90);
  EXPECT_NEAR(b->radiusMC->width(), 180, 1e-9);
  EXPECT_NEAR(b->getRadius(), 90, 1e-9);
  EXPECT_FALSE(b->isRadius);
  // Pressed near the grown handle's rim and pulled in to the centre: held at 30.
  gesture(385, 300, 300, 300);
  // At the centre the distance is 0, so the lower limit radiusMin applies: 30, and a width of 60.
  EXPECT_DOUBLE_EQ(b->radius, 30);
  EXPECT_NEAR(b->radiusMC->width(), 60, 1e-9);
  // Neither press on the handle counted as a click on the area, which would have turned the object
  // by 90.
  EXPECT_EQ(o->target->rotation(), 0);
}

TEST_F(DragNDropTest, ItsFieldsReadByNameThroughTheObject) {
  auto o = placed("target", 300, 300);
  EXPECT_EQ(o->getMember("radius").toNumber(), 30);
  EXPECT_EQ(o->getMember("radiusMin").toNumber(), 30);
  EXPECT_TRUE(o->getMember("canRotate").toBoolean());
  EXPECT_FALSE(o->getMember("isDragging").toBoolean());
  EXPECT_FALSE(o->getMember("radiusMC").isNullish());
  // The owner's pass-through members answer first, the same for every kind.
  EXPECT_FALSE(o->behavior->getMember("buttons")["remove"].isNullish());
  EXPECT_EQ(o->behavior->getMember("me").object<Behavior>(), o->behavior);
  GameObject::call("disableRotate");
  // The read by name follows the field's current value, which was true before the call.
  EXPECT_FALSE(o->getMember("canRotate").toBoolean());
  EXPECT_TRUE(o->getMember("noSuchField").isUndefined());
}

TEST_F(DragNDropTest, WithoutAHandleTheStoredRadiusStays) {
  auto o = placed("handleless", 300, 300);
  auto b = dnd(o);
  EXPECT_FALSE(b->radiusMC);
  EXPECT_EQ(b->getRadius(), 0);
  b->hideRemoveButton();  // no remove button: nothing
}

TEST_F(DragNDropTest, HandlersComeAndGoWithTheEditor) {
  auto o = placed("target", 300, 300);
  EXPECT_TRUE(o->mouseDown);
  EXPECT_FALSE(o->buttons.at("remove")->target->visible());
  GameObject::Handler other([](GameObject&, const std::string&) {});
  // Set after enabling, so disabling has to compare the slot with its own handler before clearing
  // it.
  o->mouseOver = other;
  GameObject::call("disableDragNDrop");
  EXPECT_FALSE(o->mouseDown);
  EXPECT_TRUE(o->mouseOver == other);  // not its own: kept
  EXPECT_FALSE(dnd(o)->isEnabled);
}

TEST_F(DragNDropTest, HoverShowsTheRemoveButtonWhileOverTheArea) {
  auto o = placed("target", 300, 300);
  auto remove = o->buttons.at("remove")->target;
  stage->pointerMove(315, 315);
  tick();
  EXPECT_TRUE(remove->visible());
  tick(40);
  EXPECT_TRUE(remove->visible());
  EXPECT_EQ(remove->alpha(), 1);
  stage->pointerMove(600, 600);
  tick(31);
  clock_->advance(1000);
  tick(2);
  // Asks only that the fade has begun once the pointer is away, not for an exact alpha.
  EXPECT_LT(remove->alpha(), 1);
}

TEST_F(DragNDropTest, RemovingTheObjectEndsTheDrag) {
  auto o = placed("target", 300, 300);
  stage->pointerMove(315, 315);
  tick();
  stage->pointerDown(315, 315);
  tick();
  // The press alone starts the drag; the pointer has not moved since.
  EXPECT_TRUE(dnd(o)->isDragging);
  o->remove();
  // A removed object keeps its behaviour, so the state can still be read through it.
  EXPECT_FALSE(dnd(o)->isDragging);
  EXPECT_EQ(plox::Cursor::dragTarget(), nullptr);
  // The button comes up only after the object has gone, so the release finds no drag to finish.
  stage->pointerUp(315, 315);
  tick();
}

}  // namespace
