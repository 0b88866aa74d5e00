// The slider's travel, handle placement, bar friction, steps and handle length.
#include "plox/gui/Slider.hpp"
#include "support/ScreensFixture.hpp"

namespace screentest {
namespace {

class SliderTest : public ScreensTest {
 protected:
  // A horizontal slider on the root: a bar of barWidth x 10 and a handle of handleWidth x 10.
  plox::Slider::Ptr make(double barWidth = 200, double handleWidth = 20) {
    auto c = add(clip("volume"), *root);
    add(clip("bar_btn", barWidth, 10), *c);
    add(clip("slider_btn", handleWidth, 10), *c);
    auto s = plox::Slider::create(c, [this](double p) { updates.push_back(p); });
    return s;
  }
  // The percents the slider reported through its callback, in order.
  std::vector<double> updates;
};

TEST_F(SliderTest, SetPercentPlacesTheHandleWithinTheTravel) {
  auto s = make();
  EXPECT_TRUE(s->isHorizontal);
  // The slider's width is the handle's travel, not the bar's length: 200 - 20 = 180.
  EXPECT_EQ(s->width, 180);
  s->setPercent(50);
  EXPECT_EQ(s->slider->target->x(), 90);
  // Values past the end are cut to 100, which puts the handle at the full travel of 180.
  s->setPercent(150);
  EXPECT_EQ(s->percent, 100);
  EXPECT_EQ(s->slider->target->x(), 180);
  // setPercent moves the handle without calling back, while minus reports the new value: 100 - 30
  // = 70.
  EXPECT_TRUE(updates.empty());
  s->minus(30);
  EXPECT_EQ(updates, std::vector<double>{70});
}

TEST_F(SliderTest, BarDrawsTheHandleTowardThePointer) {
  auto s = make();
  stage->pointerMove(100, 5);  // aim: (100 - 10) * 100 / 180 = 50 percent
  s->bar->_mouseDown();
  EXPECT_NEAR(s->percent, 5, 1e-9);  // a tenth of the gap at once
  // Each tick takes a tenth of what is left: 5 + (50 - 5) / 10 = 9.5.
  tick();
  EXPECT_NEAR(s->percent, 9.5, 1e-9);
  s->bar->_mouseUp();
  tick(5);
  EXPECT_NEAR(s->percent, 9.5, 1e-9);  // released: off the frame loop

  // A friction of 1 closes the whole gap in one step, so the handle lands at 50 percent of 180,
  // which is 90.
  s->BAR_FRICTION = 1;
  s->bar->_mouseDown();
  EXPECT_NEAR(s->percent, 50, 1e-9);
  EXPECT_NEAR(s->slider->target->x(), 90, 1e-9);
}

TEST_F(SliderTest, HandleFollowsThePointerFromWhereItWasGrabbed) {
  auto s = make();
  s->setPercent(50);          // handle at 90..110
  stage->pointerMove(95, 5);  // grabbed 5 in from its left edge
  s->slider->_mouseDown();
  EXPECT_NEAR(s->percent, 50, 1e-9);
  // The grab offset of 5 is kept while dragging: 113 - 5 = 108.
  stage->pointerMove(113, 5);
  tick();
  EXPECT_NEAR(s->slider->target->x(), 108, 1e-9);
}

TEST_F(SliderTest, TallerThanWideWorksAlongY) {
  auto c = add(clip("scroll"), *root);
  add(clip("bar_btn", 10, 200), *c);
  add(clip("slider_btn", 10, 20), *c);
  // The optional mask travels with the handle along the same axis, so both end at y 90.
  auto mask = add(clip("mask_mc", 10, 10), *c);
  auto s = plox::Slider::create(c);
  EXPECT_FALSE(s->isHorizontal);
  EXPECT_EQ(s->height, 180);
  s->setPercent(50);
  EXPECT_EQ(s->slider->target->y(), 90);
  EXPECT_EQ(s->slider->target->x(), 0);
  EXPECT_EQ(mask->y(), 90);
}

TEST_F(SliderTest, StepsAndNoTravel) {
  auto s = make();
  s->steps = 5;
  s->setPercent(60);
  EXPECT_EQ(s->_currentStep, 2);

  // A handle as long as the bar leaves a travel of 0, where the pointer's aim would divide by
  // zero; percent and handle must stay at 0.
  auto full = make(200, 200);
  stage->pointerMove(150, 5);
  full->bar->_mouseDown();
  tick();
  EXPECT_EQ(full->percent, 0);
  EXPECT_EQ(full->slider->target->x(), 0);
}

TEST_F(SliderTest, HandleLengthFromTheContentLength) {
  struct Case {
    double n, length;
  };
  // With a bar of 100, content of 30 leaves 100 - 30 = 70, and content of 400 gives 100 * 100 /
  // 400 = 25. For 1000 (10) and 100 (100 - 100 = 0) the result is raised to the minimum of 20.
  for (const Case& k : {Case{30, 70}, Case{400, 25}, Case{1000, 20}, Case{100, 20}}) {
    auto s = make(100, 10);
    s->resizeHandler(k.n);
    EXPECT_NEAR(s->slider->target->width(), k.length, 1e-9) << k.n;
    // The travel has to follow the new handle length, or percents would map to wrong places.
    EXPECT_NEAR(s->width, 100 - k.length, 1e-9) << k.n;
  }
}

TEST_F(SliderTest, WheelOnlyWhileEnabled) {
  auto s = make();
  s->setPercent(50);
  s->enableDelta();
  // A wheel delta of 3 takes 6 percent off, two for each unit.
  stage->wheel(3);
  EXPECT_EQ(s->percent, 44);
  s->disable();
  stage->wheel(3);
  EXPECT_EQ(s->percent, 44);
  EXPECT_EQ(s->target->alpha(), 0.5);
  s->enable();
  // The slider is enabled again here, so only the wheel switch can be what keeps the percent at
  // 44.
  s->disableDelta();
  stage->wheel(3);
  EXPECT_EQ(s->percent, 44);
}

}  // namespace
}  // namespace screentest
