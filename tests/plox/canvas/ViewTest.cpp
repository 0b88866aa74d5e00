/*
 * Checks where items land on screen by reading back the sprite that a projection writes to. A
 * projection is a static function that takes a View::Item and places the item's sprite; render3D
 * also reads View::camera, shared static state whose changes last until it is reset. A View object
 * carries camera values of its own, and a Canvas sends its clips through the projection held in
 * view.render. Most comparisons allow 1e-9, because the results are rounded floating-point values.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "plox/canvas/Canvas.hpp"
#include "plox/canvas/Clip.hpp"
#include "plox/canvas/View.hpp"
#include "runtime/display/Sprite.hpp"
#include "support/Fixture.hpp"

using plox::Canvas;
using plox::Vector2;
using plox::Vector3;
using plox::View;

namespace {

class ViewTest : public testsupport::FrameworkTest {
 protected:
  std::shared_ptr<runtime::Sprite> sprite = std::make_shared<runtime::Sprite>();

  // The item holds a raw pointer, so the sprite must outlive it, and a test that swaps in a new
  // sprite has to do so before calling this.
  View::Item item(double x, double y, double z = 0, double scale = 1, double rotation = 0) {
    View::Item i;
    i.sprite = sprite.get();
    i.x = x;
    i.y = y;
    i.z = z;
    i.scale = scale;
    i.rotation = rotation;
    return i;
  }
};

struct Placed {
  double x, y, scaleX, scaleY, rotation;
};

void expectPlaced(const runtime::DisplayObject& s, const Placed& p) {
  EXPECT_NEAR(s.x(), p.x, 1e-9);
  EXPECT_NEAR(s.y(), p.y, 1e-9);
  EXPECT_NEAR(s.scaleX(), p.scaleX, 1e-9);
  EXPECT_NEAR(s.scaleY(), p.scaleY, 1e-9);
  EXPECT_NEAR(s.rotation(), p.rotation, 1e-9);
}

TEST_F(ViewTest, FlatProjectionsPlaceTheSprite) {
  struct Case {
    View::Projection projection;
    double x, y, z, scale, rotation;
    Placed expected;
  };
  // The sprite starts unturned: renderZD and renderISO leave the rotation alone.
  const std::vector<Case> cases = {
      {&View::render2D, 10, 20, 99, 2, 30, {10, 20, 2, 2, 30}},
      // A negative scale mirrors horizontally only.
      {&View::render2D, -5, 7.5, 0, -1, -90, {-5, 7.5, -1, 1, -90}},
      {&View::renderZD, 10, 20, 5, 0.5, 45, {10, 25, 0.5, 0.5, 0}},
      {&View::renderZD, 0, 0, -30, -2, 0, {0, -30, -2, 2, 0}},
      // ((y - x) * 0.707, (x + y) * 0.707 / 2)
      {&View::renderISO, 10, 30, 0, 1, 45, {14.14, 14.14, 1, 1, 0}},
      {&View::renderISO, 100, 0, 7, -1, 0, {-70.7, 35.35, -1, 1, 0}},
  };
  // Depth counts only for renderZD here, which adds it to y: 20 + 5 = 25. For renderISO, (10, 30)
  // gives 20 × 0.707 and 40 × 0.707 / 2, both 14.14.
  for (const Case& c : cases) {
    // A fresh sprite per case: otherwise the turn of -90 left by render2D would still be there
    // when renderZD expects 0.
    sprite = std::make_shared<runtime::Sprite>();
    c.projection(item(c.x, c.y, c.z, c.scale, c.rotation));
    SCOPED_TRACE(::testing::Message() << c.x << ", " << c.y << ", " << c.z);
    expectPlaced(*sprite, c.expected);
  }
}

TEST_F(ViewTest, AnInvisibleItemLeavesItsSpriteAsItWas) {
  for (View::Projection projection :
       {&View::render2D, &View::renderZD, &View::renderISO, &View::render3D}) {
    sprite = std::make_shared<runtime::Sprite>();
    sprite->setX(3);
    sprite->setY(4);
    View::Item i = item(50, 60, 2000, -3, 90);
    // The flag means "leave alone", not "hide": the sprite keeps its place, scale and turn, and
    // also stays visible.
    i.visible = false;
    projection(i);
    expectPlaced(*sprite, {3, 4, 1, 1, 0});
    EXPECT_TRUE(sprite->visible());
  }
}

TEST_F(ViewTest, IsometricPointsGoAndComeBack) {
  EXPECT_DOUBLE_EQ(View::camera.ISO, 0.707);
  for (const Vector2& p :
       {Vector2(0, 0), Vector2(10, 30), Vector2(-42.5, 7), Vector2(800, -1020)}) {
    const Vector2 back = View::ISOToPoint(View::pointToISO(p));
    EXPECT_NEAR(back.x, p.x, 1e-9);
    EXPECT_NEAR(back.y, p.y, 1e-9);
  }
  // The inverse on its own: (14.14, 14.14) is where (10, 30) goes.
  const Vector2 p = View::ISOToPoint(Vector2(14.14, 14.14));
  // Here 14.14 / 0.707 = 20 is y - x and 2 × 14.14 / 0.707 = 40 is x + y, which gives x = 10 and y
  // = 30.
  EXPECT_NEAR(p.x, 10, 1e-9);
  EXPECT_NEAR(p.y, 30, 1e-9);
}

TEST_F(ViewTest, PerspectiveThroughTheClassWideCamera) {
  struct Case {
    const char* what;
    double x, y, z;
    bool shown;
    Placed expected;  // read only when shown
  };
  // The depth scale is fov / (fov + z) with fov at 300: depth 300 gives 0.5, depth -30 gives about
  // 1.11 and is over the limit, and depth -600 gives -1.
  const std::vector<Case> cases = {
      {"straight ahead at depth 0", 0, 0, 0, true, {0, 0, 1, 1, 10}},
      {"300 deep: half size", 30, 60, 300, true, {15, 30, 0.5, 0.5, 10}},
      {"scale 300 / 270, over 1.1", 0, 0, -30, false, {}},
      {"behind the camera", 10, 10, -600, false, {}},
      {"off to the side", 3000, 0, 0, false, {}},
      {"on the edge of the screen", 1000, -1000, 0, true, {1000, -1000, 1, 1, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sprite = std::make_shared<runtime::Sprite>();
    // The scale of 7 must have no effect: the expected sizes come from depth alone, while the
    // rotation of 10 is passed on.
    View::Item i = item(c.x, c.y, c.z, 7, 10);
    i.rotationX = 20;
    i.rotationY = 30;
    i.rotationZ = 40;
    View::render3D(i);
    EXPECT_EQ(sprite->visible(), c.shown);
    if (!c.shown) {
      // Hiding changes only visibility, so place, scale and turn are still those of a new sprite.
      expectPlaced(*sprite, {0, 0, 1, 1, 0});
      continue;
    }
    expectPlaced(*sprite, c.expected);
    EXPECT_DOUBLE_EQ(sprite->rotationX(), 20);
    EXPECT_DOUBLE_EQ(sprite->rotationY(), 30);
    EXPECT_DOUBLE_EQ(sprite->rotationZ(), 40);
  }
}

TEST_F(ViewTest, PerspectiveFollowsTheCameraAndShowsAHiddenSpriteAgain) {
  struct Case {
    const char* what;
    void (*setUp)();
    double x, y, z;
    double sx, sy, k;
  };
  const std::vector<Case> cases = {
      {"camera moved 50 right", [] { View::camera.x = 50; }, 100, 0, 0, 50, 0, 1},
      {"camera rolled 90 degrees", [] { View::camera.rotationZ = 90; }, 100, 0, 0, 0, 100, 1},
      {"zoom 0.5", [] { View::camera.zoom = 0.5; }, 40, 20, 0, 20, 10, 0.5},
      {"fov 100", [] { View::camera.fov = 100; }, 40, 20, 100, 20, 10, 0.5},
      // a = cosX dx - sinX dz = -100, and nothing left in depth.
      {"turned a quarter about y",
       [] {
         // This angle is in radians and counts only after update, whereas rotationZ above is in
         // degrees and takes effect without it.
         View::camera.rotationX = std::numbers::pi / 2;
         View::camera.update();
       },
       0, 0, 100, -100, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The camera is shared by the cases, so without a reset the shift of 50 from the first would
    // carry over into the next.
    View::reset();
    c.setUp();
    // Hidden beforehand, so the check below proves that render3D turns visibility back on.
    sprite->setVisible(false);
    View::render3D(item(c.x, c.y, c.z));
    EXPECT_TRUE(sprite->visible());
    EXPECT_NEAR(sprite->x(), c.sx, 1e-9);
    EXPECT_NEAR(sprite->y(), c.sy, 1e-9);
    EXPECT_NEAR(sprite->scaleX(), c.k, 1e-9);
    EXPECT_NEAR(sprite->scaleY(), c.k, 1e-9);
  }
}

TEST_F(ViewTest, AnInstanceProjectsPointsThroughItsOwnCameraWithoutHidingThem) {
  View view;
  EXPECT_EQ(view.render, &View::render2D);
  view.fov = 100;
  // Depth scale 2: render3D would hide it, point2D still gives the place.
  Vector2 p = view.point2D(nullptr, Vector3(10, 0, -50));
  // 100 / (100 - 50) = 2, so x goes from 10 to 20.
  EXPECT_NEAR(p.x, 20, 1e-9);
  EXPECT_NEAR(p.y, 0, 1e-9);
  // The class-wide camera is not the instance's.
  EXPECT_DOUBLE_EQ(View::camera.fov, 300);

  // A turn counts only once update worked its cosine and sine out.
  view.fov = 300;
  view.rotationY = std::numbers::pi / 2;
  p = view.point2D(nullptr, Vector3(0, 10, 0));
  // The old cosine and sine still apply here, so y stays 10. After update the quarter turn moves
  // that 10 into depth and leaves 0.
  EXPECT_NEAR(p.y, 10, 1e-9);
  view.update();
  p = view.point2D(nullptr, Vector3(0, 10, 0));
  EXPECT_NEAR(p.x, 0, 1e-9);
  EXPECT_NEAR(p.y, 0, 1e-9);
}

// Counts the calls it gets and does nothing else, so the positions set by the test are still the
// ones rendered.
class CountingClip : public plox::Clip {
 public:
  void update() override { ++updates; }
  int updates = 0;
};

TEST_F(ViewTest, ACanvasUpdatesItsClipsAndRendersThemThroughItsView) {
  Canvas canvas(480, 800);
  canvas.setX(15);
  EXPECT_DOUBLE_EQ(canvas.container->x(), 15);
  auto a = std::make_shared<CountingClip>();
  auto b = std::make_shared<CountingClip>();
  a->sprite = std::make_shared<runtime::Sprite>();
  b->sprite = std::make_shared<runtime::Sprite>();
  a->x = 10;
  a->y = 20;
  a->z = 5;
  a->scale = -2;
  b->x = 1;
  canvas.add(a);
  // A repeated clip and a null pointer are both ignored, so four calls leave two clips. A double
  // entry would give the clip two updates in one pass.
  canvas.add(a);
  canvas.add(b);
  canvas.add(nullptr);
  EXPECT_EQ(canvas.size(), 2u);

  canvas.update();
  EXPECT_EQ(a->updates, 1);
  EXPECT_EQ(b->updates, 1);

  canvas.view.render = &View::renderZD;
  canvas.render();
  // The depth of 5 is added to y, 20 + 5 = 25, and the negative scale mirrors the sprite sideways
  // only.
  expectPlaced(*a->sprite, {10, 25, -2, 2, 0});
  EXPECT_DOUBLE_EQ(b->sprite->x(), 1);

  canvas.remove(a);
  // Removing a clip that is no longer held has no effect, and the other clip goes on being
  // updated.
  canvas.remove(a);
  canvas.update();
  EXPECT_EQ(a->updates, 1);
  EXPECT_EQ(b->updates, 2);
  // A clip without a sprite is skipped.
  canvas.add(std::make_shared<CountingClip>());
  canvas.render();
}

}  // namespace
