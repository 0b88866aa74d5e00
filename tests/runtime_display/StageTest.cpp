// Stage settings and the frame step.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/display/MovieClip.hpp"
#include "runtime/display/Sprite.hpp"
#include "runtime/display/Stage.hpp"

using namespace runtime;

TEST(Stage, SettingsValidateAndReportChanges) {
  auto stage = std::make_shared<Stage>(320, 480);
  int resizes = 0;
  std::vector<bool> fullScreen;
  stage->addEventListener(Event::RESIZE, [&](Event&) { ++resizes; });
  stage->addEventListener(FullScreenEvent::FULL_SCREEN,
                          [&](Event& e) { fullScreen.push_back(static_cast<FullScreenEvent&>(e).fullScreen); });
  // Setting the current size sends no RESIZE, so only the next call counts.
  stage->setStageSize(320, 480);
  stage->setStageSize(640, 960);
  EXPECT_EQ(resizes, 1);
  EXPECT_EQ(stage->stageWidth(), 640);

  stage->setDisplayState("fullScreen");
  stage->setDisplayState("fullScreen");
  // An unknown state is ignored without an event, just like setting the current one again, which
  // leaves one event per real change.
  stage->setDisplayState("bogus");
  stage->setDisplayState("normal");
  EXPECT_EQ(fullScreen, (std::vector<bool>{true, false}));
  EXPECT_EQ(stage->displayState(), "normal");

  // Names are matched without regard to case and read back in lower case. An unknown name keeps
  // the previous quality, so "ultra" reads "medium" only because of the row before it.
  struct Case {
    const char* set;
    const char* read;
  } qualities[] = {{"HIGH", "high"}, {"low", "low"}, {"Medium", "medium"}, {"ultra", "medium"}, {"best", "best"}};
  for (const auto& q : qualities) {
    stage->setQuality(q.set);
    EXPECT_EQ(stage->quality(), q.read) << q.set;
  }
  stage->setScaleMode("noScale");
  stage->setScaleMode("whatever");
  EXPECT_EQ(stage->scaleMode(), "noScale");
  stage->setAlign("tl");
  EXPECT_EQ(stage->align(), "TL");
  // A rate of 0 must not be taken over; the stage has to keep a positive one.
  stage->setFrameRate(0);
  EXPECT_GT(stage->frameRate(), 0);
}

TEST(Stage, EnterFrameReachesTheTreeParentsFirstAndSurvivesRemovals) {
  auto stage = std::make_shared<Stage>();
  auto a = std::make_shared<Sprite>();
  auto b = std::make_shared<Sprite>();
  auto c = std::make_shared<Sprite>();
  a->setName("a");
  b->setName("b");
  c->setName("c");
  stage->addChild(a);
  a->addChild(b);
  stage->addChild(c);
  std::vector<std::string> order;
  // The pointer is captured by value, since the loop variable is gone when the listeners run. This
  // listener is added to a before the removing one, so a is recorded first.
  for (auto* o : {a.get(), b.get(), c.get()}) {
    o->addEventListener(Event::ENTER_FRAME, [&order, o](Event&) { order.push_back(o->name()); });
  }
  // a takes c off the stage before c's turn: c hears nothing this frame.
  a->addEventListener(Event::ENTER_FRAME, [&](Event&) { stage->removeChild(c.get()); });
  // Never added to the stage, so the frame step must not reach it.
  auto off = std::make_shared<Sprite>();
  int offCalls = 0;
  off->addEventListener(Event::ENTER_FRAME, [&](Event&) { ++offCalls; });
  stage->enterFrame();
  EXPECT_EQ(order, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(offCalls, 0);
}
