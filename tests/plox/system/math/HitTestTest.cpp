#include <gtest/gtest.h>

#include <memory>

#include "plox/Plox.hpp"
#include "plox/system/math/HitTest.hpp"
#include "runtime/display/Shape.hpp"
#include "runtime/display/Sprite.hpp"
#include "runtime/display/Stage.hpp"

using plox::HitTest;

namespace {

class HitTestTest : public ::testing::Test {
 protected:
  std::shared_ptr<runtime::Stage> stage = std::make_shared<runtime::Stage>(300, 300);

  // A disc of radius 50 about (100, 100) on the stage: its bounding box is 50..150.
  std::shared_ptr<runtime::Sprite> disc() {
    auto s = std::make_shared<runtime::Sprite>();
    s->graphics().beginFill(0xCC3300);
    s->graphics().drawCircle(0, 0, 50);
    s->setX(100);
    s->setY(100);
    stage->addChild(s);
    return s;
  }

  // A sprite with a "points" child holding one probe per given position.
  std::shared_ptr<runtime::Sprite> prober(std::initializer_list<runtime::Point> probes, double x,
                                          double y) {
    auto s = std::make_shared<runtime::Sprite>();
    s->graphics().beginFill(0x0066CC);
    s->graphics().drawRect(0, 0, 20, 20);
    auto points = std::make_shared<runtime::Sprite>();
    points->setName("points");
    for (const runtime::Point& p : probes) {
      auto probe = std::make_shared<runtime::Sprite>();
      probe->setX(p.x);
      probe->setY(p.y);
      points->addChild(probe);
    }
    s->addChild(points);
    s->setX(x);
    s->setY(y);
    stage->addChild(s);
    return s;
  }
};

TEST_F(HitTestTest, MouseTestsTheDrawnShapeNotTheBox) {
  auto d = disc();
  struct Case {
    double x, y;
    bool hit;
  };
  const Case cases[] = {{100, 100, true},
                        {149, 100, true},
                        {55, 55, false},  // box corner
                        {160, 100, false},
                        {100, 52, true}};
  for (const Case& c : cases) {
    stage->pointerMove(c.x, c.y);
    EXPECT_EQ(HitTest::mouse(*d), c.hit) << c.x << "," << c.y;
  }
  stage->pointerMove(100, 100);
  stage->removeChild(d.get());
  EXPECT_FALSE(HitTest::mouse(*d));  // off the stage
}

TEST_F(HitTestTest, ProbesAreTestedAgainstTheShapeInChildOrder) {
  auto d = disc();
  // Probes in the sprite's space: the sprite sits at (40, 40).
  EXPECT_TRUE(HitTest::targetPoints(*prober({{15, 15}, {60, 60}}, 40, 40), *d));  // second hits
  EXPECT_FALSE(HitTest::targetPoints(*prober({{15, 15}, {-30, 100}}, 40, 40), *d));
  // Its own art overlaps the disc's box, but no probe lies on the disc.
  auto corner = prober({{0, 0}}, 45, 45);
  EXPECT_TRUE(corner->hitTestObject(*d));
  EXPECT_FALSE(HitTest::targetPoints(*corner, *d));
  // An empty "points" never hits, even sitting on the disc.
  EXPECT_FALSE(HitTest::targetPoints(*prober({}, 90, 90), *d));
  // A probe inside a scaled sprite is placed by the sprite's transform.
  auto scaled = prober({{30, 30}}, 10, 10);
  scaled->setScaleX(3);
  scaled->setScaleY(3);
  EXPECT_TRUE(HitTest::targetPoints(*scaled, *d));
}

TEST_F(HitTestTest, ProbesAreTakenInTheFrameworkRootsSpace) {
  auto d = disc();
  auto root = std::make_shared<plox::Plox>();
  root->setX(50);
  stage->addChild(root);
  plox::Plox::root = root;
  auto a = prober({{0, 0}}, 110, 100);  // at (160, 100) on the stage: off the disc
  root->addChild(a);
  const bool hit = HitTest::targetPoints(*a, *d);  // (110, 100) in the root: on it
  plox::Plox::root.reset();
  EXPECT_TRUE(hit);
  EXPECT_FALSE(HitTest::targetPoints(*a, *d));  // without a root: the stage's space
}

TEST_F(HitTestTest, WithoutProbesTheBoundingBoxesDecide) {
  auto d = disc();
  auto plain = std::make_shared<runtime::Sprite>();
  plain->graphics().beginFill(0x00AA00);
  plain->graphics().drawRect(0, 0, 20, 20);
  stage->addChild(plain);
  struct Case {
    double x, y;
    bool hit;
  };
  const Case cases[] = {{40, 40, true}, {0, 0, false}, {140, 140, true}, {155, 100, false}};
  for (const Case& c : cases) {
    plain->setX(c.x);
    plain->setY(c.y);
    EXPECT_EQ(HitTest::targetPoints(*plain, *d), c.hit) << c.x << "," << c.y;
  }
}

}  // namespace
