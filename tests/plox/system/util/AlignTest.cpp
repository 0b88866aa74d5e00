// Alignment: centring, fitting, grids and the margin system.
#include <vector>

#include "support/ScreensFixture.hpp"

namespace screentest {
namespace {

using plox::Align;

class AlignTest : public ScreensTest {};

TEST_F(AlignTest, SelfCenterUsesTheScaledAreaOrTheOwnSize) {
  // Without an "area" child the clip's own 200 x 100 is halved.
  auto plain = clip("plain", 200, 100);
  Align::selfCenter(plain);
  EXPECT_DOUBLE_EQ(plain->x(), -100);
  EXPECT_DOUBLE_EQ(plain->y(), -50);

  auto holder = std::make_shared<runtime::Sprite>();
  // The clip's own art is 500 wide, but the 100 x 60 area decides: at scale 2 it measures 200 x
  // 120, and half of that gives (-100, -60).
  auto withArea = clip("withArea", 500, 500);
  add(clip("area", 100, 60), *withArea);
  withArea->setScaleX(2);
  withArea->setScaleY(2);
  Align::selfCenter(withArea, holder);
  EXPECT_DOUBLE_EQ(withArea->x(), -100);
  EXPECT_DOUBLE_EQ(withArea->y(), -60);
  EXPECT_EQ(withArea->parent(), holder.get());

  // The foot variant lifts by the full scaled height of the area, 120, so the bottom edge rests on
  // the origin.
  Align::selfCenterFoot(withArea);
  EXPECT_DOUBLE_EQ(withArea->y(), -120);
}

TEST_F(AlignTest, FitInsideOrCoverTheFrame) {
  struct Case {
    bool fill;
    double w, h, x, y;
  };
  // The picture is 400 x 200 and the frame 100 x 100 at (10, 10). Fitting inside scales by 0.25 to
  // 100 x 50, centred at y = 10 + 25 = 35. Covering scales by 0.5 to 200 x 100, centred at x = 10
  // + 50 - 100 = -40.
  for (const Case& k : {Case{false, 100, 50, 10, 35}, Case{true, 200, 100, -40, 10}}) {
    auto holder = clip("holder");
    auto frame = add(clip("area", 100, 100), *holder, 10, 10);
    auto picture = add(clip("picture", 400, 200), *holder);
    picture->setScaleX(7);  // reset first
    // With no frame passed, the picture must still land in the holder's "area" child.
    Align::fit(picture, k.fill ? frame : nullptr, k.fill);
    EXPECT_NEAR(picture->width(), k.w, 1e-9) << k.fill;
    EXPECT_NEAR(picture->height(), k.h, 1e-9) << k.fill;
    EXPECT_NEAR(picture->x(), k.x, 1e-9) << k.fill;
    EXPECT_NEAR(picture->y(), k.y, 1e-9) << k.fill;
  }
}

TEST_F(AlignTest, CenterWithReparentMovesIntoTheFramesParent) {
  auto other = clip("other");
  auto frameParent = clip("frameParent");
  auto frame = add(clip("frame", 100, 40), *frameParent, 50, 0);
  auto object = add(clip("object", 20, 20), *other);
  // The result is in the space of the frame's parent: x = 50 + (100 - 20) / 2 = 90 and y = (40 -
  // 20) / 2 = 10.
  Align::center(object, frame, true);
  EXPECT_DOUBLE_EQ(object->x(), 90);
  EXPECT_DOUBLE_EQ(object->y(), 10);
  EXPECT_EQ(object->parent(), frameParent.get());
}

TEST_F(AlignTest, ConstrainOverflowCoversTheFrameWhenLarger) {
  auto frame = clip("frame", 100, 100);
  auto content = clip("content", 300, 50);
  content->setX(50);
  // Content 300 wide covers a frame of 100 only while x lies in -200..0, so 50 is pulled to 0 and
  // -500 to -200.
  Align::constrainOverflow(content, frame);
  EXPECT_DOUBLE_EQ(content->x(), 0);
  content->setX(-500);
  Align::constrainOverflow(content, frame);
  EXPECT_DOUBLE_EQ(content->x(), -200);
  // Smaller on y: kept inside, less the margin.
  content->setY(90);
  // The lowest allowed y is 100 - 50 - 5 = 45.
  Align::constrainOverflow(content, frame, 5);
  EXPECT_DOUBLE_EQ(content->y(), 45);
}

TEST_F(AlignTest, Grids) {
  std::vector<runtime::DisplayObjectPtr> cells;
  for (int i = 0; i < 5; ++i) cells.push_back(clip("c", 10, 10));
  // The forced form steps by a fixed 20 whatever the cell size: index 3 is column 1, row 1.
  Align::toColumnsForced(cells, 20, 20, 2);
  const double expected[5][2] = {{0, 0}, {20, 0}, {0, 20}, {20, 20}, {0, 40}};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(cells[i]->x(), expected[i][0]) << i;
    EXPECT_EQ(cells[i]->y(), expected[i][1]) << i;
  }
  // Here the 5s are gaps added to the cell size of 10. Column 1 starts at 10 + 5 = 15; rows also
  // have a gap above the first, so they start at 5 and 20.
  Align::toColumns(cells, 5, 5, 2);
  EXPECT_EQ(cells[1]->x(), 15);
  EXPECT_EQ(cells[1]->y(), 5);
  EXPECT_EQ(cells[3]->y(), 20);
  Align::toColumnsForced(cells, 20, 20, 0);  // no columns counts as one
  EXPECT_EQ(cells[4]->y(), 80);
  const runtime::Point mid = Align::getPointsAxis(cells);
  EXPECT_EQ(mid.y, 40);
}

TEST_F(AlignTest, MarginsCloseUpHiddenChildren) {
  auto column = clip("column");
  auto area = add(clip("area", 50, 10), *column);
  auto a = add(clip("a", 20, 20), *column, 0, 10);
  auto b = add(clip("b", 20, 20), *column, 0, 40);
  auto c = add(clip("c", 20, 20), *column, 0, 80);
  Align::getMargins(column);
  const Align::MarginData* m = Align::marginsOf(column.get());
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->margins, (std::vector<double>{10, 10, 20}));
  EXPECT_EQ(m->areaMargin, 10);
  b->setVisible(false);
  // The hidden b drops out together with its margin. c keeps its own 20 below a, which ends at 30,
  // so it lands at 50 and ends at 70; the area margin of 10 makes the area 80 high.
  Align::setMargins(column);
  EXPECT_EQ(a->y(), 10);
  EXPECT_EQ(c->y(), 50);
  EXPECT_DOUBLE_EQ(area->height(), 80);
  // Measured once: a second measure keeps the first record.
  Align::getMargins(column);
  // Measuring the closed-up column afresh would lose the place of b, so the first record has to
  // survive for it to be shown again.
  EXPECT_EQ(Align::marginsOf(column.get())->margins, (std::vector<double>{10, 10, 20}));
  // Nothing visible: nothing moves.
  a->setVisible(false);
  c->setVisible(false);
  Align::setMargins(column);
  EXPECT_DOUBLE_EQ(area->height(), 80);
}

}  // namespace
}  // namespace screentest
