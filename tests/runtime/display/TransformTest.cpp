// Transforms: matrices, local/global conversion, size setters and bounds in a given space.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "runtime/display/Shape.hpp"
#include "runtime/display/Sprite.hpp"
#include "runtime/display/Stage.hpp"

using namespace runtime;

namespace {
// Absolute tolerance for results that pass through sine and cosine, where a quarter turn leaves
// tiny residues instead of exact zeros.
constexpr double kEps = 1e-9;

// The offset x, y lies inside the shape's own drawing and does not move the shape, so x() stays 0
// while the bounds start at the given corner.
std::shared_ptr<Shape> box(double x, double y, double w, double h) {
  auto s = std::make_shared<Shape>();
  s->graphics().beginFill(0xFF0000);
  s->graphics().drawRect(x, y, w, h);
  s->graphics().endFill();
  return s;
}
}  // namespace

TEST(Matrix, ConcatInvertAndPoints) {
  // Scale x, scale y, rotation, then the move. The angle here is in radians, while setRotation
  // takes degrees.
  Matrix m = Matrix::createBox(2, 3, 0, 10, 20);
  Matrix r = Matrix::createBox(1, 1, std::numbers::pi / 2);
  Matrix both = m.then(r);  // scale+move, then rotate a quarter turn
  Point p = both.transformPoint({1, 1});
  // (1,1) -> (12, 23) -> rotated by 90 degrees: (-23, 12)
  EXPECT_NEAR(p.x, -23, kEps);
  EXPECT_NEAR(p.y, 12, kEps);
  // invert() works in place and reports success by its result, so a copy is inverted and the
  // forward matrix stays available.
  Matrix inv = both;
  ASSERT_TRUE(inv.invert());
  Point back = inv.transformPoint(p);
  EXPECT_NEAR(back.x, 1, kEps);
  EXPECT_NEAR(back.y, 1, kEps);

  // The determinant is 0*0 - 0*0 = 0, so no inverse exists. The failed call must leave the matrix
  // as it was, including the translation of 5, 5.
  Matrix singular(0, 0, 0, 0, 5, 5);
  EXPECT_FALSE(singular.invert());
  EXPECT_EQ(singular, Matrix(0, 0, 0, 0, 5, 5));
}

// Position is independent of the order of the setters: x and y are set before rotation and scale,
// yet the offsets are neither turned nor scaled by the object's own transform. That is why inner's
// x of 10 adds 10 to the scaled 2, not 20.
TEST(DisplayTransform, LocalToGlobalThroughRotatedScaledParents) {
  auto stage = std::make_shared<Stage>(400, 400);
  auto outer = std::make_shared<Sprite>();
  auto inner = std::make_shared<Sprite>();
  stage->addChild(outer);
  outer->addChild(inner);
  outer->setX(100);
  outer->setY(50);
  outer->setRotation(90);
  inner->setX(10);
  inner->setScaleX(2);
  inner->setScaleY(3);

  // (1, 1) in inner -> (12, 3) in outer -> rotated (-3, 12) -> moved (97, 62).
  Point g = inner->localToGlobal({1, 1});
  EXPECT_NEAR(g.x, 97, kEps);
  EXPECT_NEAR(g.y, 62, kEps);
  Point l = inner->globalToLocal(g);
  EXPECT_NEAR(l.x, 1, kEps);
  EXPECT_NEAR(l.y, 1, kEps);
}

// Angles read back between -180 and 180 by adding or removing full turns: 270 - 360 = -90 and -190
// + 360 = 170, while 180 stays positive. One sprite goes through the cases in turn, so each set
// also has to replace the earlier angle instead of adding to it.
TEST(DisplayTransform, RotationIsNormalisedAndKeepsScale) {
  auto s = std::make_shared<Sprite>();
  s->setScaleX(2);
  struct Case {
    double set, read;
  } cases[] = {{90, 90}, {270, -90}, {-190, 170}, {720, 0}, {180, 180}};
  for (const auto& c : cases) {
    s->setRotation(c.set);
    EXPECT_NEAR(s->rotation(), c.read, 1e-9) << c.set;
    EXPECT_DOUBLE_EQ(s->scaleX(), 2);
  }
}

TEST(DisplayTransform, SetMatrixRoundTripsSkewAndFlip) {
  auto s = std::make_shared<Sprite>();
  // The axes (1, 0.5) and (0.25, 2) have a dot product of 1.25, so they are not perpendicular.
  // Rotation and two scales alone cannot express this matrix; the skew has to survive too.
  Matrix skewed(1, 0.5, 0.25, 2, 3, 4);
  s->setMatrix(skewed);
  Matrix back = s->matrix();
  EXPECT_NEAR(back.a, skewed.a, kEps);
  EXPECT_NEAR(back.b, skewed.b, kEps);
  EXPECT_NEAR(back.c, skewed.c, kEps);
  EXPECT_NEAR(back.d, skewed.d, kEps);
  EXPECT_DOUBLE_EQ(s->x(), 3);

  // The same matrix could be read as a half turn with scales 2 and -1. The expectations below fix
  // the choice: no rotation, and the minus sign on x.
  s->setMatrix(Matrix(-2, 0, 0, 1, 0, 0));  // mirrored art reads as a negative x scale
  EXPECT_NEAR(s->scaleX(), -2, kEps);
  EXPECT_NEAR(s->rotation(), 0, kEps);

  s->resetTransform();
  EXPECT_TRUE(s->matrix().isIdentity());
}

// Sizes are measured in the parent's space, so a setter divides the wanted size by the unscaled
// one: 80 / 40 gives scale 2, and 60 / 20 gives 3 with the earlier minus sign put back.
TEST(DisplayTransform, WidthAndHeightSettersChangeScale) {
  auto holder = std::make_shared<Sprite>();
  auto s = box(-10, 0, 40, 20);
  holder->addChild(s);
  EXPECT_DOUBLE_EQ(s->width(), 40);
  s->setWidth(80);
  EXPECT_DOUBLE_EQ(s->scaleX(), 2);
  EXPECT_DOUBLE_EQ(s->width(), 80);
  s->setScaleY(-1);
  s->setHeight(60);
  EXPECT_DOUBLE_EQ(s->scaleY(), -3);  // the flip stays
  EXPECT_DOUBLE_EQ(s->height(), 60);

  // Rotated: the size in the parent grows proportionally.
  s->setRotation(90);
  // With scales 2 and -3 the 40 by 20 box is 80 by 60 before the turn, so after 90 degrees its
  // height is 80 and the setter is asked for 160.
  double h = s->height();
  s->setHeight(h * 2);
  EXPECT_NEAR(s->height(), h * 2, 1e-6);

  // Nothing to scale: the setter does nothing.
  auto empty = std::make_shared<Sprite>();
  // The unscaled width is 0, so dividing by it would give a scale that is not finite.
  empty->setWidth(50);
  EXPECT_DOUBLE_EQ(empty->scaleX(), 1);
  EXPECT_DOUBLE_EQ(empty->width(), 0);
}

TEST(DisplayTransform, BoundsInAGivenSpace) {
  auto stage = std::make_shared<Stage>(400, 400);
  auto parent = std::make_shared<Sprite>();
  auto child = box(0, 0, 10, 20);
  stage->addChild(parent);
  parent->addChild(child);
  parent->setX(100);
  parent->setScaleX(2);
  child->setX(5);
  child->setRotation(90);  // now covers x -20..0, y 0..10 in the parent, shifted by 5

  // Measured in its own space, the child's position and rotation play no part.
  Rectangle own = child->getBounds(child.get());
  EXPECT_EQ(own, Rectangle(0, 0, 10, 20));
  Rectangle inParent = child->getBounds(parent.get());
  EXPECT_NEAR(inParent.x, -15, kEps);
  EXPECT_NEAR(inParent.y, 0, kEps);
  EXPECT_NEAR(inParent.width, 20, kEps);
  EXPECT_NEAR(inParent.height, 10, kEps);
  // A null target means global space. The parent doubles x and adds 100, so -15 becomes 70 and the
  // width of 20 becomes 40.
  Rectangle global = child->getBounds(nullptr);
  EXPECT_NEAR(global.x, 70, kEps);
  EXPECT_NEAR(global.width, 40, kEps);
  // The parent's own space from the child's point of view: the inverse.
  Rectangle parentInChild = parent->getBounds(child.get());
  EXPECT_NEAR(parentInChild.width, 10, kEps);
  EXPECT_NEAR(parentInChild.height, 20, kEps);

  // Strokes count in getBounds, not in getRect.
  auto line = std::make_shared<Shape>();
  // A line of thickness 4 is centred on the path, so 2 units stick out on each side: 2 + 10 + 2 =
  // 14.
  line->graphics().lineStyle(4, 0);
  line->graphics().drawRect(0, 0, 10, 10);
  EXPECT_NEAR(line->getBounds(line.get()).width, 14, 1e-6);
  EXPECT_NEAR(line->getRect(line.get()).width, 10, 1e-6);
}

TEST(DisplayTransform, HitTestPointAndObject) {
  auto stage = std::make_shared<Stage>(400, 400);
  auto ring = std::make_shared<Shape>();
  ring->graphics().beginFill(0);
  ring->graphics().drawCircle(50, 50, 50);
  ring->graphics().endFill();
  stage->addChild(ring);
  ring->setX(100);
  // The point is in stage coordinates. With the ring at x 100 it is (5, 5) locally, about 63.6
  // from the centre (50, 50) and so beyond the radius of 50. The last argument chooses between the
  // bounding box and the drawn shape.
  EXPECT_TRUE(ring->hitTestPoint(105, 5, false));  // inside the bounding box
  EXPECT_FALSE(ring->hitTestPoint(105, 5, true));  // but off the circle
  EXPECT_TRUE(ring->hitTestPoint(150, 50, true));
  ring->setVisible(false);
  EXPECT_TRUE(ring->hitTestPoint(150, 50, true));  // visibility does not matter here

  // Objects are compared by their bounding boxes: the ring covers 100..200 by 0..100 and this box
  // starts at (195, 95), so they share a corner the circle itself does not reach. Moving the box
  // by 10 starts it at 205, past the ring's edge. The ring is still invisible here.
  auto other = box(195, 95, 10, 10);
  stage->addChild(other);
  EXPECT_TRUE(ring->hitTestObject(*other));
  other->setX(10);
  EXPECT_FALSE(ring->hitTestObject(*other));
}

// revision() reports a change anywhere below an object, while contentRevision() follows only what
// is drawn. A cache keyed on content can thus survive a move.
TEST(DisplayTransform, RevisionsMoveUpTheTree) {
  auto parent = std::make_shared<Sprite>();
  auto child = box(0, 0, 1, 1);
  parent->addChild(child);
  auto parentRev = parent->revision();
  auto childContent = child->contentRevision();
  child->setX(3);
  EXPECT_GT(parent->revision(), parentRev);
  EXPECT_EQ(child->contentRevision(), childContent);  // a move is no content change
  // Taken again after the move, so the checks below measure the repeated setX and then the
  // drawing, not the first change.
  parentRev = parent->revision();
  child->setX(3);
  EXPECT_EQ(parent->revision(), parentRev);  // no change, no new revision
  child->graphics().lineTo(5, 5);
  EXPECT_GT(child->contentRevision(), childContent);
  EXPECT_GT(parent->revision(), parentRev);
}

TEST(DisplayTransform, NonFiniteValuesLeaveTheTransformAlone) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  auto s = std::make_shared<Sprite>();
  s->setX(1);
  s->setY(2);
  s->setScaleX(3);
  s->setRotation(30);
  // The baseline is taken from values that differ from the defaults, so a setter that reset the
  // transform on bad input would show as well.
  Matrix before = s->matrix();
  for (double bad : {nan, inf, -inf}) {
    s->setX(bad);
    s->setY(bad);
    s->setScaleX(bad);
    s->setScaleY(bad);
    s->setRotation(bad);
    s->setWidth(bad);
    // One bad entry rejects the whole matrix; the finite entries beside it must not be taken over
    // either.
    s->setMatrix(Matrix(bad, 0, 0, 1, 0, 0));
  }
  EXPECT_EQ(s->matrix(), before);
}
