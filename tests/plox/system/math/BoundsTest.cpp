/*
 * Checks a box that keeps whole-number edges and unsigned sizes. Edges come from the constructor,
 * from a centre or foot point with a size, or from a rectangle, display object or record. The
 * constrain calls then move points and objects against those edges and report whether anything
 * moved. The size and construct tests reuse one box from step to step, so many expected values
 * rest on what earlier calls left behind, and their order matters.
 */
#include <gtest/gtest.h>

#include <memory>

#include "plox/system/math/Bounds.hpp"
#include "plox/system/math/Vector2.hpp"
#include "runtime/display/Shape.hpp"
#include "runtime/display/Sprite.hpp"

using plox::Bounds;
using plox::Vector2;

namespace {

// A shape of w × h drawn about its origin (placed by its centre) or from it (top-left).
std::shared_ptr<runtime::Shape> box(double w, double h, bool centred) {
  auto s = std::make_shared<runtime::Shape>();
  s->graphics().beginFill(0x336699);
  s->graphics().drawRect(centred ? -w / 2 : 0, centred ? -h / 2 : 0, w, h);
  return s;
}

TEST(Bounds, EdgesAndSizesCutAndWrap) {
  // The arguments run top, bottom, left, right. Fractions are dropped, so 120.99 becomes 120 and
  // the width is 120 - 20 = 100.
  const Bounds b(10.9, 50.2, 20.5, 120.99);
  EXPECT_EQ(b.top, 10);
  EXPECT_EQ(b.bottom, 50);
  EXPECT_EQ(b.left, 20);
  EXPECT_EQ(b.right, 120);
  EXPECT_EQ(b.width, 100u);
  EXPECT_EQ(b.height, 40u);
  EXPECT_EQ(b.toString(), "BOUNDS Left 20 Right 120 Top 10 Bottom 50");

  const Bounds reversed(0, 0, 10, 5);
  EXPECT_EQ(reversed.width, 4294967291u);  // 2^32 - 5
  // Cutting goes toward zero, not down: -3.7 becomes -3, and the height is 0 - (-3) = 3.
  const Bounds negative(-3.7, 0, -1.5, 0);
  EXPECT_EQ(negative.top, -3);
  EXPECT_EQ(negative.left, -1);
  EXPECT_EQ(negative.height, 3u);
}

TEST(Bounds, ConstrainMovesPointsOntoTheBox) {
  const Bounds b(0, 100, 0, 100);
  struct Case {
    double x, y, ex, ey;
    bool movedX, movedY;
  };
  const Case cases[] = {
      {-5, 150, 0, 100, true, true},                                    // left of and below
      {50, 50, 50, 50, false, false},  {0, 100, 0, 100, false, false},  // on the edges
      {150, 50, 100, 50, true, false}, {50, -1, 50, 0, false, true},
  };
  for (const Case& c : cases) {
    Vector2 p(c.x, c.y);
    // The result tells whether the point moved; a point exactly on an edge counts as inside and
    // gives false.
    EXPECT_EQ(b.constrain(p), c.movedX || c.movedY);
    EXPECT_EQ(p.x, c.ex);
    EXPECT_EQ(p.y, c.ey);
    // Starts from a fresh point because p already lies on the box. Each single-axis call must
    // leave the other coordinate alone.
    Vector2 q(c.x, c.y);
    EXPECT_EQ(b.constrainX(q), c.movedX);
    EXPECT_EQ(q.y, c.y);
    EXPECT_EQ(b.constrainY(q), c.movedY);
  }
  // Display objects too.
  auto s = std::make_shared<runtime::Sprite>();
  s->setX(-20);
  EXPECT_TRUE(b.constrain(s));
  EXPECT_EQ(s->x(), 0);
}

TEST(Bounds, SizesAurasAndReset) {
  Bounds b(10, 50, 20, 120);
  // The order is width, height, depth. Halves are whole numbers too, so a height of 31 gives 15.
  b.setSize(0, 31, 0);  // 0 keeps
  EXPECT_EQ(b.width, 100u);
  EXPECT_EQ(b.height, 31u);
  EXPECT_EQ(b.halfWidth, 50u);
  EXPECT_EQ(b.halfHeight, 15u);
  EXPECT_EQ(b.depth, 0u);

  // Centre (100, 50) and width 40 give left 100 - 20 = 80. Top and bottom are 50 - 15 and 50 + 15,
  // so they lie 30 apart although the height is 31.
  b.setAura(100, 50, 40);  // height kept from setSize
  EXPECT_EQ(b.width, 40u);
  EXPECT_EQ(b.height, 31u);
  EXPECT_EQ(b.halfWidth, 20u);
  EXPECT_EQ(b.halfHeight, 15u);
  EXPECT_EQ(b.left, 80);
  EXPECT_EQ(b.right, 120);
  EXPECT_EQ(b.top, 35);
  EXPECT_EQ(b.bottom, 65);
  b.setAura();  // centre absent counts as 0
  EXPECT_EQ(b.left, -20);
  EXPECT_EQ(b.bottom, 15);

  b.setSize(10, 4, 9);
  // calcAura takes the centre from x and y. With half sizes 5 and 2 around 10 and -3, the edges
  // are 5, 15, -5 and -1.
  b.x = 10.7;
  b.y = -3.2;
  b.calcAura();
  EXPECT_EQ(b.left, 5);
  EXPECT_EQ(b.right, 15);
  EXPECT_EQ(b.top, -5);
  EXPECT_EQ(b.bottom, -1);
  EXPECT_EQ(b.centerX, 10);
  EXPECT_EQ(b.centerY, -3);

  // For the foot variant y is the bottom edge and x still the middle: top is 50 - 30 = 20 and
  // centerY is 50 - 15 = 35.
  b.setSize(20, 30);
  b.x = 10;
  b.y = 50;
  b.calcAuraFoot();
  EXPECT_EQ(b.left, 0);
  EXPECT_EQ(b.right, 20);
  EXPECT_EQ(b.top, 20);
  EXPECT_EQ(b.bottom, 50);
  EXPECT_EQ(b.centerX, 10);
  EXPECT_EQ(b.centerY, 35);

  b.radius = 7;
  // Edges, width and radius are cleared, but the depth of 9, the half width and the centre
  // survive. Code that reuses a box can't take those for zero.
  b.reset();
  EXPECT_EQ(b.toString(), "BOUNDS Left 0 Right 0 Top 0 Bottom 0");
  EXPECT_EQ(b.width, 0u);
  EXPECT_EQ(b.radius, 0u);
  EXPECT_EQ(b.depth, 9u);
  EXPECT_EQ(b.halfWidth, 10u);
  EXPECT_EQ(b.centerY, 35);
}

TEST(Bounds, ConstructFromRectanglesObjectsAndRecords) {
  Bounds b;
  b.construct(runtime::Rectangle(5, 6, 7, 8));
  EXPECT_EQ(b.toString(), "BOUNDS Left 5 Right 12 Top 6 Bottom 14");
  EXPECT_EQ(b.width, 7u);

  auto shape = box(30, 40, false);
  shape->setX(10);
  shape->setY(20);
  b.construct(runtime::Value(std::static_pointer_cast<runtime::DisplayObject>(shape)));
  EXPECT_EQ(b.toString(), "BOUNDS Left 10 Right 40 Top 20 Bottom 60");
  EXPECT_EQ(b.height, 40u);

  // A record sets the fields it names and derives nothing from them: right stays 40 from the shape
  // above, and width takes -1 wrapped to 2^32 - 1. Unknown keys are ignored.
  b.construct(runtime::Value::record(
      {{"left", 3.9}, {"width", -1}, {"scale", 2}, {"hit", true}, {"unknown", 5}}));
  EXPECT_EQ(b.left, 3);
  EXPECT_EQ(b.right, 40);
  EXPECT_EQ(b.width, 4294967295u);
  EXPECT_EQ(b.scale, 2);
  EXPECT_TRUE(b.hit);
}

TEST(Bounds, CropConstrainKeepsACentredObjectCoveringTheBox) {
  const Bounds b(0, 200, 0, 200);
  struct Case {
    double size, at, expected;
  };
  // An object 300 wide reaches 150 to each side, so it covers 0 to 200 only with its centre
  // between 50 and 150. One 50 wide can't cover the box and goes to 200 - 25 = 175, wherever it
  // was.
  const Case cases[] = {
      {300, 200, 150}, {300, 100, 100}, {300, 0, 50},    // larger: covers
      {50, 10, 175},   {50, 500, 175},  {50, 175, 175},  // smaller: against right and bottom
  };
  for (const Case& c : cases) {
    auto s = box(c.size, c.size, true);
    s->setX(c.at);
    s->setY(c.at);
    EXPECT_EQ(b.cropConstrain(*s), c.at != c.expected) << c.size << " at " << c.at;
    EXPECT_EQ(s->x(), c.expected);
    EXPECT_EQ(s->y(), c.expected);
  }
}

TEST(Bounds, CropConstrainTopLeftSizesByTheAreaChildTimesScale) {
  const Bounds b(0, 200, 0, 200);
  auto s = std::make_shared<runtime::Sprite>();
  auto area = box(100, 100, false);
  area->setName("area");
  s->addChild(area);
  s->addChild(box(1000, 10, false));  // wider art does not count
  s->setScaleX(3);                    // 300 wide
  s->setScaleY(1);                    // 100 high
  s->setX(-50);
  s->setY(-50);
  // On x the object spans -50 to 250 and may stay. On y it is 100 high, so its top goes to 200 -
  // 100 = 100.
  EXPECT_TRUE(b.cropConstrainTOPLEFT(*s));
  EXPECT_EQ(s->x(), -50);  // covers already on x
  EXPECT_EQ(s->y(), 100);  // too short: against the bottom
  // Starting at 10 leaves a gap on the left, so x goes back to 0. The next call finds nothing to
  // move and returns false, so a settled object stays settled.
  s->setX(10);
  EXPECT_TRUE(b.cropConstrainTOPLEFT(*s));
  EXPECT_EQ(s->x(), 0);
  EXPECT_FALSE(b.cropConstrainTOPLEFT(*s));

  // Without an "area" child the object's own size counts: x becomes 200 - 50 = 150, while -20 to
  // 280 already covers the height.
  auto plain = box(50, 300, false);
  plain->setX(0);
  plain->setY(-20);
  EXPECT_TRUE(b.cropConstrainTOPLEFT(*plain));
  EXPECT_EQ(plain->x(), 150);
  EXPECT_EQ(plain->y(), -20);
}

}  // namespace
