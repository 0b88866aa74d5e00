// The pointer service on a real stage: events through Stage input, ticks through Motor.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "plox/Plox.hpp"
#include "plox/system/Cursor.hpp"
#include "plox/system/Data.hpp"
#include "plox/system/Motor.hpp"
#include "plox/system/Tweenr.hpp"
#include "runtime/core/Clock.hpp"
#include "runtime/display/MovieClip.hpp"
#include "runtime/display/Sprite.hpp"
#include "runtime/display/Stage.hpp"
#include "runtime/display/Timeline.hpp"
#include "runtime/io/SharedObject.hpp"
#include "runtime/tween/TweenEngine.hpp"
#include "support/Fixture.hpp"

using plox::Cursor;
using plox::Motor;
using plox::Plox;

namespace {

// Drawn from the sprite's own origin, so x and y are the top left corner and an unscaled box
// measures w by h.
std::shared_ptr<runtime::Sprite> box(double w, double h) {
  auto s = std::make_shared<runtime::Sprite>();
  s->graphics().beginFill(0xFF0000);
  s->graphics().drawRect(0, 0, w, h);
  return s;
}

// A clip of three frames labelled "arrow", "hand" and "wait".
std::shared_ptr<runtime::MovieClip> cursorClip() {
  // currentFrame counts from 1, so "arrow" is frame 1, "hand" 2 and "wait" 3 in the checks below.
  auto t = std::make_shared<runtime::Timeline>();
  for (const char* label : {"arrow", "hand", "wait"}) {
    runtime::Frame f;
    f.labels.push_back(label);
    t->frames.push_back(f);
  }
  return std::make_shared<runtime::MovieClip>(t);
}

class CursorTest : public testsupport::FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    // The store has a directory of its own, since one test here writes the cookie that stopDrag
    // reads.
    runtime::SharedObject::setStorageDirectory(std::string(PLOX_BINARY_DIR) +
                                               "/tests/plox/system/cursor/store");
    runtime::SharedObject::resetForTests();
    stage = std::make_shared<runtime::Stage>(800, 1024);
    root = std::make_shared<Plox>();
    stage->addChild(root);
    // Root and stage must be set before Cursor::init, which reads the pointer position through the
    // root and listens on the stage.
    Plox::root = root;
    Plox::stage = stage;
    Cursor::init();
  }
  void TearDown() override {
    FrameworkTest::TearDown();
    runtime::SharedObject::resetForTests();
    runtime::SharedObject::setStorageDirectory("");
  }
  // The clock moves before the tick, so that fades make progress. The default step is one frame at
  // 60 per second, about 16.7 ms.
  void tick(double ms = 1000.0 / 60) {
    clock_->advance(ms);
    Motor::tick();
  }
  // Takes stage coordinates and ticks at once, because Cursor::x and y change only on a tick.
  // Tests that look at the state between ticks call pointerMove themselves.
  void moveTo(double px, double py) {
    stage->pointerMove(px, py);
    tick();
  }

  std::shared_ptr<runtime::Stage> stage;
  std::shared_ptr<Plox> root;
};

}  // namespace

// ---- press state and registries ----

TEST_F(CursorTest, PressAndReleaseSetTheFlagsAtOnce) {
  EXPECT_FALSE(Cursor::isDown);
  EXPECT_TRUE(Cursor::isUp);
  stage->pointerDown(10, 10);
  EXPECT_TRUE(Cursor::isDown);
  EXPECT_FALSE(Cursor::isUp);
  EXPECT_EQ(Cursor::mouseHit(), 1);
  EXPECT_EQ(Cursor::mouseHit(), 0);  // reading resets
  stage->pointerUp(10, 10);
  EXPECT_FALSE(Cursor::isDown);
  EXPECT_TRUE(Cursor::isUp);

  // Press and release before the next tick: up, and no hit left.
  stage->pointerDown(20, 20);
  // The release wipes the unread hit as well, so a click that fits between two ticks leaves no
  // trace for a reader that polls.
  stage->pointerUp(20, 20);
  tick();
  EXPECT_FALSE(Cursor::isDown);
  EXPECT_EQ(Cursor::mouseHit(), 0);

  // With an argument, mouseHit sets the number that the next read hands out.
  Cursor::mouseHit(1);
  EXPECT_EQ(Cursor::mouseHit(), 1);
}

TEST_F(CursorTest, RegisteredFunctionsGetTheirEventsOnce) {
  std::vector<std::string> log;
  // Notes isDown as well: "held" in the log shows that the flag is set before the registered
  // functions run.
  Cursor::Listener down = [&](runtime::MouseEvent& e) {
    log.push_back("down " + std::to_string(static_cast<int>(e.stageX)) +
                  (Cursor::isDown ? " held" : ""));
  };
  Cursor::Listener up = [&](runtime::MouseEvent& e) { log.push_back(e.type()); };
  Cursor::Listener wheel = [&](runtime::MouseEvent& e) {
    log.push_back("wheel " + std::to_string(e.delta));
  };
  Cursor::Listener move = [&](runtime::MouseEvent&) { log.push_back("move"); };
  Cursor::add(Cursor::MOUSE_DOWN, down);
  Cursor::add(Cursor::MOUSE_DOWN, down);  // once
  Cursor::add(Cursor::MOUSE_UP, up);
  Cursor::add(Cursor::MOUSE_WHEEL, wheel);
  Cursor::add(Cursor::MOUSE_MOVE, move);
  Cursor::add("click", up);  // not a key: ignored
  // A press on an object reaches the stage too.
  auto target = box(100, 100);
  root->addChild(target);
  stage->pointerDown(50, 50);
  stage->pointerMove(60, 60);
  stage->pointerUp(60, 60);
  stage->wheel(-2);
  // The press is logged once although its function was added twice. The pointer move leaves no
  // entry; no Motor tick runs in this test.
  EXPECT_EQ(log, (std::vector<std::string>{"down 50 held", "mouseUp", "wheel -2"}));

  log.clear();
  Cursor::remove(Cursor::MOUSE_DOWN, down);
  // Removing under an unknown key does nothing, and the function registered for the release still
  // gets its event.
  Cursor::remove("nothing", down);
  stage->pointerDown(1, 1);
  stage->pointerUp(1, 1);
  EXPECT_EQ(log, (std::vector<std::string>{"mouseUp"}));
}

TEST_F(CursorTest, AFunctionMayRemoveItselfWhileCalled) {
  int calls = 0;
  Cursor::Listener once;
  // The body refers to once, so the variable is declared first and captured by reference; by the
  // time the event comes it holds the finished listener. The removal happens while the functions
  // for this event are being called, which must not upset that pass.
  once = Cursor::Listener::keyed(&calls, 1, [&](runtime::MouseEvent&) {
    ++calls;
    Cursor::remove(Cursor::MOUSE_UP, once);
  });
  Cursor::add(Cursor::MOUSE_UP, once);
  stage->pointerUp(0, 0);
  stage->pointerUp(0, 0);
  EXPECT_EQ(calls, 1);
}

TEST_F(CursorTest, InitAgainListensOnce) {
  int calls = 0;
  Cursor::add(Cursor::MOUSE_DOWN, [&](runtime::MouseEvent&) { ++calls; });
  // Together with SetUp this makes three inits. A second listener on the stage would push calls
  // above 1, and a registry emptied by init would leave it at 0.
  Cursor::init();
  Cursor::init();
  stage->pointerDown(0, 0);
  EXPECT_EQ(calls, 1);
}

TEST_F(CursorTest, WheelGivesItsWholeDeltaOnce) {
  EXPECT_EQ(Cursor::wheel(), 0);
  stage->wheel(3);
  EXPECT_EQ(Cursor::wheel(), 3);
  EXPECT_EQ(Cursor::wheel(), 0);
  stage->wheel(-5);
  stage->wheel(2);
  // An unread delta is replaced, not added to: -5 followed by 2 gives 2 and not -3.
  EXPECT_EQ(Cursor::wheel(), 2);  // the last one
}

TEST_F(CursorTest, DoubleClickSetsItsFlagOnce) {
  auto target = box(100, 100);
  // Without this flag an object does not report double clicks.
  target->setDoubleClickEnabled(true);
  root->addChild(target);
  for (int i = 0; i < 2; ++i) {
    stage->pointerDown(10, 10);
    stage->pointerUp(10, 10);
    // The clock moves only 100 ms between the clicks, close enough for the second to make a double
    // click.
    clock_->advance(100);
  }
  EXPECT_EQ(Cursor::mouseDobleClick(), 1);
  EXPECT_EQ(Cursor::mouseDobleClick(), 0);
}

// ---- position and velocity ----

TEST_F(CursorTest, PositionAndVelocityChangeOnlyOnTicks) {
  // With the root at (10, 20), the stage point (110, 70) becomes (100, 50). The velocity equals
  // it, because the last known position was (0, 0).
  root->setX(10);
  root->setY(20);
  stage->pointerMove(110, 70);
  EXPECT_EQ(Cursor::x, 0);
  tick();
  EXPECT_EQ(Cursor::x, 100);  // in the root's coordinates
  EXPECT_EQ(Cursor::y, 50);
  EXPECT_EQ(Cursor::velocity.x, 100);
  EXPECT_EQ(Cursor::velocity.y, 50);
  // Two moves fall into one tick and only the last counts: 150 - 110 = 40 and 55 - 70 = -15.
  stage->pointerMove(140, 60);
  stage->pointerMove(150, 55);
  tick();
  EXPECT_EQ(Cursor::velocity.x, 40);
  EXPECT_EQ(Cursor::velocity.y, -15);
  // A tick without movement brings the velocity back to 0, while x stays at 150 - 10 = 140.
  tick();
  EXPECT_EQ(Cursor::velocity.x, 0);
  EXPECT_EQ(Cursor::velocity.y, 0);
  EXPECT_EQ(Cursor::x, 140);
}

TEST_F(CursorTest, InitTakesThePositionFromTheRoot) {
  stage->pointerMove(300, 400);
  // Taking the position at once keeps the first tick from seeing a jump; starting from 0 it would
  // report a velocity of 300.
  Cursor::init();
  EXPECT_EQ(Cursor::x, 300);
  EXPECT_EQ(Cursor::y, 400);
  tick();
  EXPECT_EQ(Cursor::velocity.x, 0);
}

// ---- dragging ----

class CursorDragTest : public CursorTest {
 protected:
  void SetUp() override {
    CursorTest::SetUp();
    layer = std::make_shared<runtime::Sprite>();
    layer->setX(50);
    layer->setY(50);
    root->addChild(layer);
    handle = box(10, 10);
    handle->setX(20);
    handle->setY(30);
    layer->addChild(handle);
    // Reads handle whenever it runs, so a test that empties handle has to replace this function
    // first.
    Cursor::onUpdate = [this] { seen.emplace_back(handle->x(), handle->y()); };
  }
  std::shared_ptr<runtime::Sprite> layer;
  std::shared_ptr<runtime::Sprite> handle;
  std::vector<std::pair<double, double>> seen;
};

TEST_F(CursorDragTest, TheTargetSitsAtThePointerPlusThePressOffsetAfterEveryTick) {
  moveTo(100, 100);  // (50, 50) in the layer
  stage->pointerDown(100, 100);
  Cursor::startDrag(handle);
  EXPECT_FALSE(stage->cursorVisible());
  // The offset is the target's position minus the pointer, both in the layer: 20 - 50 = -30 and 30
  // - 50 = -20.
  EXPECT_EQ(Cursor::dragOffset().x, -30);
  EXPECT_EQ(Cursor::dragOffset().y, -20);
  // The last point is repeated, so that one tick has no movement; onUpdate is expected for it too.
  const std::vector<std::pair<double, double>> path = {
      {200, 150}, {0, 0}, {123.5, 77.25}, {123.5, 77.25}};
  for (const auto& [px, py] : path) {
    moveTo(px, py);
    // Subtracting 50 turns stage into layer coordinates and the other number is the press offset:
    // 200 gives 120 and 150 gives 80.
    EXPECT_EQ(handle->x(), px - 50 - 30);
    EXPECT_EQ(handle->y(), py - 50 - 20);
    // onUpdate runs after the step and sees where it went.
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), std::make_pair(handle->x(), handle->y()));
  }
  // One call per tick, and none from startDrag itself.
  EXPECT_EQ(seen.size(), path.size());
}

TEST_F(CursorDragTest, SmoothingMovesByAShareOfTheRemainingDistance) {
  moveTo(70, 80);  // the handle's own position: offset 0
  Cursor::startDrag(handle);
  Cursor::SMOOTH_DRAG_VEL = 4;
  moveTo(170, 80);
  // The goal is 120 in the layer. A quarter of the remaining 100 leads to 45, and the next tick
  // adds a quarter of the remaining 75, giving 63.75.
  EXPECT_EQ(handle->x(), 20 + 100 / 4.0);
  tick();
  EXPECT_EQ(handle->x(), 45 + 75 / 4.0);
  for (double bad : {0.0, -2.0, std::nan("")}) {
    // Dividing by zero, a negative number or NaN would throw the target off; taken as 1, the whole
    // distance is covered in one tick.
    Cursor::SMOOTH_DRAG_VEL = bad;  // counts as 1
    moveTo(70, 80);
    EXPECT_EQ(handle->x(), 20) << bad;
  }
}

TEST_F(CursorDragTest, AnAreaHoldsTheDragTarget) {
  // Content 300 wide over a frame 100 wide at x = 0: x stays within -200..0.
  auto frame = box(100, 100);
  root->addChild(frame);
  auto content = box(300, 300);
  root->addChild(content);
  moveTo(0, 0);
  Cursor::startDrag(content, frame);
  // Pointer and content both start at 0, so the offset is 0 and the pointer gives the wanted
  // position. 150 is held at 0, -100 passes, and -500 stops at 100 - 300 = -200.
  for (const auto& [px, expected] :
       std::vector<std::pair<double, double>>{{150, 0}, {-100, -100}, {-500, -200}}) {
    moveTo(px, px);
    EXPECT_EQ(content->x(), expected) << px;
    EXPECT_EQ(content->y(), expected) << px;
  }

  // An "area" child stands for the content's size, times the content's scale.
  auto framed = box(1000, 1000);
  auto area = box(100, 150);
  area->setName("area");
  framed->addChild(area);
  framed->setScaleX(2);
  root->addChild(framed);
  moveTo(0, 0);
  Cursor::startDrag(framed, frame);
  // The child counts as 100 x 2 = 200 wide and 150 high, as only x is scaled. The limits are
  // therefore -100 and -50, while the sprite's own 1000 pixels would have let -500 through.
  moveTo(-500, -500);
  EXPECT_EQ(framed->x(), 100 - 200);
  EXPECT_EQ(framed->y(), 100 - 150);
}

TEST_F(CursorDragTest, ATargetOffTheTreeIsLeftAloneUntilItHasAParentAgain) {
  moveTo(70, 80);
  Cursor::startDrag(handle);
  // Without a parent there are no coordinates to place the target in, so the tick skips both the
  // move and onUpdate but keeps the drag.
  layer->removeChild(handle.get());
  moveTo(300, 300);
  EXPECT_EQ(handle->x(), 20);
  EXPECT_TRUE(seen.empty());
  layer->addChild(handle);
  moveTo(300, 300);
  // The drag resumes with the old offset of 0: 300 - 50 = 250.
  EXPECT_EQ(handle->x(), 250);
  EXPECT_EQ(seen.size(), 1u);

  // A target that died is simply gone.
  layer->removeChild(handle.get());
  // The fixture held the last reference, so this destroys the sprite: the drag does not keep its
  // target alive.
  handle.reset();
  seen.clear();
  // The function from SetUp would read the handle that was just emptied.
  Cursor::onUpdate = [this] { seen.emplace_back(0, 0); };
  moveTo(10, 10);
  EXPECT_TRUE(seen.empty());
  EXPECT_FALSE(Cursor::dragTarget());
}

TEST_F(CursorDragTest, ANewDragReplacesTheTarget) {
  auto other = box(5, 5);
  layer->addChild(other);
  moveTo(70, 80);
  Cursor::startDrag(handle);
  Cursor::startDrag(other);
  moveTo(170, 180);
  EXPECT_EQ(handle->x(), 20);
  // The new target starts at 0 with the pointer at 20 in the layer, an offset of -20, so it lands
  // on 170 - 50 - 20 = 100. The first target stays where it was.
  EXPECT_EQ(other->x(), 100);
  Cursor::startDrag(nullptr);  // nothing to drag: the drag goes on
  EXPECT_EQ(Cursor::dragTarget(), other);
}

TEST_F(CursorDragTest, StopDragRunsOnUpdateOnceAndGivesThePointerBack) {
  moveTo(70, 80);
  Cursor::startDrag(handle);
  moveTo(90, 80);
  seen.clear();
  Cursor::stopDrag();
  // This call comes from stopDrag itself; later ticks add none, as the size after the next move
  // shows.
  EXPECT_EQ(seen.size(), 1u);
  EXPECT_TRUE(Cursor::onUpdate);  // stays set
  EXPECT_TRUE(stage->cursorVisible());
  EXPECT_FALSE(Cursor::isCustom);
  moveTo(300, 300);
  EXPECT_EQ(handle->x(), 40);
  EXPECT_EQ(seen.size(), 1u);
}

// ---- custom cursor ----

TEST_F(CursorTest, ShowWithALabelBeforeAnyCustomClipShowsTheSystemPointer) {
  Cursor::hide();
  EXPECT_FALSE(stage->cursorVisible());
  Cursor::show("hand");
  EXPECT_TRUE(stage->cursorVisible());
  EXPECT_FALSE(Cursor::isCustom);
}

TEST_F(CursorTest, TheCustomCursorFollowsThePointerAtItsLabel) {
  auto holder = std::make_shared<runtime::Sprite>();
  root->addChild(holder);
  auto clip = cursorClip();
  holder->addChild(clip);
  root->addChild(box(50, 50));
  // The clip is taken from its holder and made deaf to the mouse, so that it cannot catch events
  // meant for what lies under the pointer. It stays unused until show is called with a label.
  Cursor::setCustom(clip);
  EXPECT_EQ(clip->parent(), nullptr);
  EXPECT_FALSE(clip->mouseEnabled());
  EXPECT_FALSE(clip->mouseChildren());
  EXPECT_FALSE(Cursor::isCustom);
  EXPECT_TRUE(stage->cursorVisible());

  moveTo(100, 200);
  Cursor::show("wait");
  EXPECT_TRUE(Cursor::isCustom);
  EXPECT_FALSE(stage->cursorVisible());
  EXPECT_TRUE(clip->visible());
  EXPECT_EQ(clip->currentFrame(), 3);
  EXPECT_EQ(root->getChildIndex(clip.get()), root->numChildren() - 1);
  // show places the clip at the pointer right away, without waiting for a tick.
  EXPECT_EQ(clip->x(), 100);
  EXPECT_EQ(clip->y(), 200);
  EXPECT_EQ(*Cursor::label, "wait");

  root->addChild(box(10, 10));  // something new on top: the cursor comes back to the front
  Cursor::SMOOTH_DRAG_VEL = 2;
  moveTo(300, 200);
  // The custom cursor is smoothed like a dragged target: half of the way from 100 to 300 ends at
  // 200.
  EXPECT_EQ(clip->x(), 200);
  EXPECT_EQ(root->getChildIndex(clip.get()), root->numChildren() - 1);

  Cursor::show();
  EXPECT_FALSE(clip->visible());
  EXPECT_TRUE(stage->cursorVisible());
  EXPECT_FALSE(Cursor::isCustom);
  // Once the system pointer is back, the hidden clip must stay where it is while the pointer moves
  // on.
  const double left = clip->x();
  moveTo(10, 10);
  EXPECT_EQ(clip->x(), left);
}

TEST_F(CursorTest, TheCustomCursorMirrorsLeftOfItsFlipPoint) {
  auto clip = cursorClip();
  Cursor::setCustom(clip, nullptr, runtime::Point{400, 100});
  Cursor::show("arrow");
  // 500 lies right of the flip point's x of 400 and 300 lies left of it. The height is the same
  // both times, so only the side changes the sign of scale and rotation.
  moveTo(500, 140);
  EXPECT_EQ(clip->scaleX(), 1);
  EXPECT_DOUBLE_EQ(clip->rotation(), 10);
  moveTo(300, 140);
  EXPECT_EQ(clip->scaleX(), -1);
  EXPECT_DOUBLE_EQ(clip->rotation(), -10);
}

TEST_F(CursorTest, TheCustomCursorShowsOnlyOverItsArea) {
  auto area = box(200, 200);
  // The area covers x from 100 to 300 and y from 0 to 200, so only the move to 150 is inside.
  area->setX(100);
  root->addChild(area);
  auto clip = cursorClip();
  Cursor::setCustom(clip, area);
  Cursor::show("hand");
  moveTo(50, 50);  // outside
  EXPECT_TRUE(stage->cursorVisible());
  EXPECT_FALSE(clip->visible());
  moveTo(150, 50);  // inside: faded in
  EXPECT_FALSE(stage->cursorVisible());
  EXPECT_TRUE(clip->visible());
  EXPECT_LT(clip->alpha(), 0.5);
  // Forty ticks take about 667 ms, enough for the fade to end at exactly 1.
  for (int i = 0; i < 40; ++i) tick();
  EXPECT_EQ(clip->alpha(), 1);
  // Leaving has no fade: the clip is gone and the system pointer back within the same tick.
  moveTo(20, 50);
  EXPECT_TRUE(stage->cursorVisible());
  EXPECT_FALSE(clip->visible());
}

TEST_F(CursorTest, StopDragShowsTheCustomCursorWhenTheCookieSaysSo) {
  plox::Data::init();
  plox::Data::setCookie("cursor", true);
  auto clip = cursorClip();
  Cursor::setCustom(clip);
  auto target = box(10, 10);
  root->addChild(target);

  // No label stored yet: the system pointer.
  Cursor::startDrag(target);
  Cursor::stopDrag();
  EXPECT_TRUE(stage->cursorVisible());
  EXPECT_FALSE(Cursor::isCustom);

  // The label stays stored through the drag, so stopDrag can bring the clip back at "hand", which
  // is frame 2.
  Cursor::show("hand");
  Cursor::startDrag(target);
  EXPECT_FALSE(stage->cursorVisible());
  Cursor::stopDrag();
  EXPECT_TRUE(Cursor::isCustom);
  EXPECT_FALSE(stage->cursorVisible());
  EXPECT_EQ(clip->currentFrame(), 2);

  // The label is still stored, so the cookie alone decides that the system pointer returns.
  plox::Data::setCookie("cursor", false);
  Cursor::startDrag(target);
  Cursor::stopDrag();
  EXPECT_FALSE(Cursor::isCustom);
  EXPECT_TRUE(stage->cursorVisible());
  EXPECT_FALSE(clip->visible());
}

TEST_F(CursorTest, ANewCustomClipReplacesTheOld) {
  auto first = cursorClip();
  Cursor::setCustom(first);
  Cursor::show("hand");
  auto second = cursorClip();
  Cursor::setCustom(second);
  EXPECT_EQ(Cursor::target, second);
  // The first clip was on the root when it was replaced; left there, it would stay visible as a
  // second, motionless cursor.
  EXPECT_EQ(first->parent(), nullptr);
  Cursor::show("arrow");
  EXPECT_TRUE(second->visible());
}

// ---- hit tests and distance ----

TEST_F(CursorTest, HitTestsAndDistanceUseThePointerOfTheTick) {
  auto layer = std::make_shared<runtime::Sprite>();
  layer->setX(100);
  root->addChild(layer);
  auto target = box(40, 40);
  target->setX(10);
  target->setY(10);
  layer->addChild(target);

  // The target covers 110 to 150 across and 10 to 50 down on the stage, so (130, 30) hits it.
  moveTo(130, 30);
  EXPECT_TRUE(Cursor::hitTest(*target));
  stage->pointerMove(500, 500);  // not taken until the next tick
  EXPECT_TRUE(Cursor::hitTest(*target));
  tick();
  EXPECT_FALSE(Cursor::hitTest(*target));

  // The object's own pointer position against the rectangle's size, ends included.
  const runtime::Rectangle rect{0, 0, 20, 30};
  const std::vector<std::tuple<double, double, bool>> cases = {
      {110, 10, true}, {130, 40, true}, {131, 40, false}, {120, 41, false}, {109, 20, false}};
  for (const auto& [px, py, inside] : cases) {
    stage->pointerMove(px, py);
    EXPECT_EQ(Cursor::hitTestRectangle(rect, *target), inside) << px << "," << py;
  }

  stage->pointerMove(140, 50);  // (40, 50) in the layer
  // The target sits at (10, 10) in the layer, so the sides are 30 and 40 and the distance is 50.
  EXPECT_DOUBLE_EQ(Cursor::distance(*target), 50);
  // Only the pointer is taken in the root's coordinates, (140, 50). The target keeps its own x and
  // y of 10, which leaves 130 and 40.
  EXPECT_DOUBLE_EQ(Cursor::distance(*target, root.get()), std::hypot(130, 40));
}

// ---- start-up ----

TEST_F(CursorTest, StartUpStartsThePointer) {
  // Undoes the init from SetUp, so that whatever works below was started by the hook.
  Cursor::reset();
  // setStartHook returns the hook it replaces. Setting null is a way to read it, and it must be
  // put back at once for later start-ups.
  Plox::StartHook hook = Plox::setStartHook(Plox::Service::POINTER, nullptr);
  Plox::setStartHook(Plox::Service::POINTER, hook);
  ASSERT_TRUE(hook);
  hook();
  stage->pointerDown(5, 5);
  EXPECT_TRUE(Cursor::isDown);
  stage->pointerMove(40, 60);
  Motor::tick();
  EXPECT_EQ(Cursor::x, 40);
  EXPECT_EQ(Cursor::y, 60);
}
