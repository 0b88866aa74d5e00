/*
 * Checks how a clip keeps its stored bounds, joins and leaves the frame loop, passes updates on to
 * child clips and turns pointer events into button calls. Bounds are worked out by resize() and
 * updateBounds(), not when x or y is written. Frames are driven by hand with Motor::tick(), and
 * the pointer by calls on a stage that buttonOnStage() builds. The tests count calls through a
 * subclass, which also shows that the base class goes through its overridable methods. Several
 * cases destroy or disable a clip halfway, since neither the loop nor the stage may call it
 * afterwards.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TestClips.hpp"
#include "plox/Plox.hpp"
#include "plox/canvas/Clip.hpp"
#include "plox/system/Cursor.hpp"
#include "plox/system/Motor.hpp"
#include "runtime/core/Clock.hpp"
#include "runtime/display/Sprite.hpp"
#include "runtime/display/Stage.hpp"
#include "support/Fixture.hpp"

using plox::Clip;
using plox::Motor;

namespace {

// Counts what reaches the overridable steps and handlers.
class CountingClip : public Clip {
 public:
  // Counts first and then hands on to the base, so the clip behaves as usual. The over and out
  // handlers further down only count.
  void update() override {
    ++updates;
    Clip::update();
  }
  void render() override {
    ++renders;
    Clip::render();
  }
  void _mouseDown(runtime::MouseEvent& e) override {
    ++downs;
    Clip::_mouseDown(e);
  }
  void _mouseUp(runtime::MouseEvent& e) override {
    ++ups;
    Clip::_mouseUp(e);
  }
  void _mouseOver(runtime::MouseEvent&) override { ++overs; }
  void _mouseOut(runtime::MouseEvent&) override { ++outs; }
  void stop() override {
    ++stops;
    Clip::stop();
  }
  int updates = 0, renders = 0, downs = 0, ups = 0, overs = 0, outs = 0, stops = 0;
};

class ClipTest : public testsupport::FrameworkTest {
 protected:
  // A stage with a 100 x 100 button clip at (0, 0); the pointer service listens to it.
  std::shared_ptr<runtime::MovieClip> buttonOnStage() {
    stage = std::make_shared<runtime::Stage>(400, 400);
    // The stage has to be in place before Cursor::init(), which attaches the pointer service to
    // it.
    plox::Plox::stage = stage;
    auto clip = cliptest::makeClip(1);
    clip->graphics().beginFill(0xFF0000);
    clip->graphics().drawRect(0, 0, 100, 100);
    clip->graphics().endFill();
    stage->addChild(clip);
    plox::Cursor::init();
    return clip;
  }

  // Kept by the fixture so that tests can send pointer events to it.
  runtime::StagePtr stage;
};

TEST_F(ClipTest, ResizeStoresHalvesCutAndBoundsByAlignment) {
  // Bounds are cut toward zero. Centred, left is 10.5 - 50 = -39.5, stored as -39, and right is
  // 10.5 + 50 = 60.5, stored as 60, so the two lie 99 apart and not 101. On the floor, y is the
  // bottom edge: top is 20 - 51 = -31 and the centre is 20 - 25 = -5.
  struct Case {
    std::uint32_t align;
    std::int32_t left, right, top, bottom, front, back;
    double cx, cy;
  };
  // x 10.5, y 20, z 4; size 101 x 51 x 11 (halves 50, 25, 5).
  const std::vector<Case> cases = {
      {Clip::ALIGN_TOPLEFT, 10, 111, 20, 71, 4, 15, 60.5, 45},
      {Clip::ALIGN_CENTER, -39, 60, -5, 45, -1, 9, 10.5, 20},
      {Clip::ALIGN_FLOOR, -39, 60, -31, 20, -1, 9, 10.5, -5},
  };
  for (const Case& c : cases) {
    Clip clip;
    clip.setAlign(c.align);
    clip.x = 10.5;
    clip.y = 20;
    clip.z = 4;
    clip.resize(101, 51, 11);
    EXPECT_EQ(clip.width, 101u);
    EXPECT_EQ(clip.height, 51u);
    EXPECT_EQ(clip.depth, 11u);
    EXPECT_EQ(clip.width2, 50u);
    EXPECT_EQ(clip.height2, 25u);
    EXPECT_EQ(clip.depth2, 5u);
    EXPECT_EQ(clip.left, c.left) << "align " << c.align;
    EXPECT_EQ(clip.right, c.right) << "align " << c.align;
    EXPECT_EQ(clip.top, c.top) << "align " << c.align;
    EXPECT_EQ(clip.bottom, c.bottom) << "align " << c.align;
    EXPECT_EQ(clip.front, c.front) << "align " << c.align;
    EXPECT_EQ(clip.back, c.back) << "align " << c.align;
    EXPECT_DOUBLE_EQ(clip.center.x, c.cx) << "align " << c.align;
    EXPECT_DOUBLE_EQ(clip.center.y, c.cy) << "align " << c.align;
    // The centre's z stays 0 whatever the clip's z and depth are.
    EXPECT_EQ(clip.center.z, 0);
  }
}

TEST_F(ClipTest, ResizeWithoutWidthOrHeightChangesNothing) {
  Clip clip;
  clip.resize(40, 30);
  // Zero and NaN both count as not given. The whole call is then refused: the depth of 7 isn't
  // taken either.
  for (auto [w, h] : std::vector<std::pair<double, double>>{{0, 10}, {10, 0}, {std::nan(""), 10}}) {
    clip.resize(w, h, 7);
    EXPECT_EQ(clip.width, 40u);
    EXPECT_EQ(clip.height, 30u);
    EXPECT_EQ(clip.depth, 0u);
    EXPECT_EQ(clip.right, 40);
  }
}

TEST_F(ClipTest, PositionChangesWaitForTheNextBoundsUpdate) {
  Clip clip;
  clip.resize(100, 50);
  clip.x = 30;
  // The bounds are stored values, so writing x leaves them stale until they are worked out again.
  EXPECT_EQ(clip.left, 0);
  EXPECT_EQ(clip.right, 100);
  clip.updateBounds();
  EXPECT_EQ(clip.left, 30);
  EXPECT_EQ(clip.right, 130);
}

TEST_F(ClipTest, AlignAboveTwoIsStoredAsTwo) {
  Clip clip;
  for (std::uint32_t a : {0u, 1u, 2u, 3u, 7u, 0xFFFFFFFFu}) {
    clip.setAlign(a);
    EXPECT_EQ(clip.align(), std::min(a, 2u));
  }
}

TEST_F(ClipTest, PlayJoinsTheFrameLoopOnceOnlyWhenSelfControlled) {
  CountingClip self;
  self.play();
  // Were the clip registered twice, the two ticks below would give four updates instead of two.
  self.start();  // twice counts once
  EXPECT_TRUE(self.playing);
  EXPECT_TRUE(Motor::has(&self));
  Motor::tick();
  Motor::tick();
  EXPECT_EQ(self.updates, 2);
  EXPECT_EQ(self.renders, 2);
  self.pause();
  EXPECT_FALSE(self.playing);
  EXPECT_FALSE(Motor::has(&self));
  Motor::tick();
  EXPECT_EQ(self.updates, 2);

  CountingClip owned;
  // Such a clip counts as playing, but the loop doesn't drive it; its owner has to call update().
  owned.selfControlled = false;
  owned.play();
  EXPECT_TRUE(owned.playing);
  EXPECT_FALSE(Motor::has(&owned));
  Motor::tick();
  EXPECT_EQ(owned.updates, 0);
}

TEST_F(ClipTest, HideGoesThroughTheOverriddenStop) {
  CountingClip clip;
  clip.play();
  clip.hide();
  // Shows that hide() calls stop() virtually, so a subclass that overrides stop() sees it.
  EXPECT_EQ(clip.stops, 1);
  EXPECT_FALSE(clip.playing);
  EXPECT_FALSE(Motor::has(&clip));
}

TEST_F(ClipTest, ChildClipsAreUpdatedAndRenderedOnce) {
  CountingClip parent;
  auto child = std::make_shared<CountingClip>();
  parent.addClip(child);
  // Adding the same child again must not make it run twice per update.
  parent.addClip(child);
  parent.update();
  parent.render();
  EXPECT_EQ(child->updates, 1);
  EXPECT_EQ(child->renders, 1);
  parent.remove(child);
  parent.update();
  EXPECT_EQ(child->updates, 1);
}

TEST_F(ClipTest, DestroyedClipLeavesTheFrameLoop) {
  auto clip = std::make_unique<CountingClip>();
  clip->play();
  // There is nothing to expect here: the test passes if the tick doesn't touch the destroyed clip,
  // which must have left the loop in its destructor.
  clip.reset();
  Motor::tick();
}

TEST_F(ClipTest, PressThenReleaseAnywhereReachesMouseUpOnce) {
  auto target = buttonOnStage();
  CountingClip clip;
  clip.target = target;
  clip.enableButton();
  clip.enableButton();  // wiring twice is once
  EXPECT_TRUE(clip.isButtonEnabled);
  EXPECT_TRUE(target->mouseEnabled());
  EXPECT_TRUE(target->buttonMode());
  EXPECT_FALSE(target->mouseChildren());

  stage->pointerDown(50, 50);
  EXPECT_EQ(clip.downs, 1);
  // Once pressed, the clip waits for a release anywhere on the stage. That wait ends with the
  // first release, so the press and release outside the button below change neither count.
  stage->pointerUp(300, 300);  // released away from the button
  EXPECT_EQ(clip.ups, 1);
  stage->pointerDown(300, 300);
  stage->pointerUp(300, 300);
  EXPECT_EQ(clip.downs, 1);
  EXPECT_EQ(clip.ups, 1);

  // The pointer events above may have raised these counts already, so only the difference is
  // checked.
  const int overs = clip.overs, outs = clip.outs;
  stage->pointerMove(50, 50);
  EXPECT_EQ(clip.overs, overs + 1);
  stage->pointerMove(300, 300);
  EXPECT_EQ(clip.outs, outs + 1);
}

TEST_F(ClipTest, DisableButtonBetweenPressAndReleaseDropsTheRelease) {
  auto target = buttonOnStage();
  CountingClip clip;
  clip.target = target;
  clip.enableButton();
  stage->pointerDown(50, 50);
  // Disabling must also cancel the pending wait for a release, not just further presses.
  clip.disableButton();
  EXPECT_FALSE(clip.isButtonEnabled);
  stage->pointerUp(50, 50);
  EXPECT_EQ(clip.ups, 0);
  stage->pointerDown(50, 50);
  EXPECT_EQ(clip.downs, 1);
}

TEST_F(ClipTest, ClipDestroyedBetweenPressAndReleaseIsNotCalled) {
  auto target = buttonOnStage();
  auto clip = std::make_unique<CountingClip>();
  clip->target = target;
  clip->enableButton();
  stage->pointerDown(50, 50);
  // The target stays on the stage without its clip, so listeners left on either would call a
  // destroyed object.
  clip.reset();
  stage->pointerUp(50, 50);
  stage->pointerDown(50, 50);
  stage->pointerUp(50, 50);
}

TEST_F(ClipTest, MouseSwitchesOfBlockAndContent) {
  auto target = buttonOnStage();
  CountingClip clip;
  clip.target = target;
  clip.enableButton();
  clip.blockMouse();
  EXPECT_FALSE(clip.isButtonEnabled);
  EXPECT_FALSE(target->mouseEnabled());
  EXPECT_FALSE(target->mouseChildren());
  EXPECT_FALSE(target->buttonMode());
  stage->pointerDown(50, 50);
  EXPECT_EQ(clip.downs, 0);

  clip.enableButton();
  // The pointer now passes to the target's children but not to the target itself, which undoes the
  // button that was just enabled.
  clip.enableContent();
  EXPECT_FALSE(target->mouseEnabled());
  EXPECT_TRUE(target->mouseChildren());
  EXPECT_FALSE(target->buttonMode());
  stage->pointerDown(50, 50);
  EXPECT_EQ(clip.downs, 0);
}

TEST_F(ClipTest, SetSpriteWrapsTheTargetInItsPlace) {
  auto parent = std::make_shared<runtime::Sprite>();
  auto below = std::make_shared<runtime::Sprite>();
  auto target = cliptest::makeClip(2);
  parent->addChild(below);
  parent->addChild(target);
  target->setX(30);
  target->setY(40);
  Clip clip;
  clip.setTarget(target);
  EXPECT_EQ(clip.target, target);
  EXPECT_EQ(clip.sprite, target);
  // The new sprite takes over the target's parent, place in the order and position, and the target
  // moves inside it to (0, 0). 30 + 0 and 40 + 0 leave it where it was on screen.
  clip.setSprite();
  ASSERT_NE(clip.sprite, nullptr);
  EXPECT_NE(clip.sprite, target);
  EXPECT_EQ(clip.sprite->parent(), parent.get());
  EXPECT_EQ(parent->getChildIndex(clip.sprite.get()), parent->numChildren() - 1);
  EXPECT_EQ(target->parent(), clip.sprite.get());
  EXPECT_EQ(clip.sprite->x(), 30);
  EXPECT_EQ(clip.sprite->y(), 40);
  EXPECT_EQ(target->x(), 0);
  EXPECT_EQ(target->y(), 0);
}

}  // namespace
