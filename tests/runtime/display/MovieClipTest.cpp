// Clips with timelines: labels, gotos, identity of named children, scripts and playing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/display/MovieClip.hpp"
#include "runtime/display/Shape.hpp"
#include "runtime/display/Stage.hpp"

using namespace runtime;

namespace {
FramePlacement place(const std::string& name, double x, int* made = nullptr) {
  FramePlacement p;
  p.instanceName = name;
  p.matrix = Matrix(1, 0, 0, 1, x, 0);
  p.create = [made] {
    if (made) ++*made;
    return std::make_shared<Shape>();
  };
  return p;
}

// Frames 1..6: "a" on frames 1-4 (moving on frame 3), "b" on 2-3, "c" on 5; labels "start" on 1,
// "mid" on 3, "end" on 5.
struct ClipFixture : ::testing::Test {
  int madeA = 0, madeB = 0;
  std::shared_ptr<Timeline> tl = std::make_shared<Timeline>();
  void SetUp() override {
    tl->frames.resize(6);
    tl->frames[0].labels = {"start"};
    tl->frames[2].labels = {"mid"};
    tl->frames[4].labels = {"end"};
    tl->frames[0].placements = {place("a", 0, &madeA)};
    tl->frames[1].placements = {place("a", 0, &madeA), place("b", 0, &madeB)};
    tl->frames[2].placements = {place("a", 30, &madeA), place("b", 0, &madeB)};
    tl->frames[3].placements = {place("a", 30, &madeA)};
    tl->frames[4].placements = {place("c", 0)};
  }
  std::shared_ptr<MovieClip> make() { return std::make_shared<MovieClip>(tl); }
};
}  // namespace

TEST_F(ClipFixture, LabelsAndGotosByLabel) {
  auto mc = make();
  EXPECT_EQ(mc->totalFrames(), 6);
  EXPECT_EQ(mc->currentLabels(), (std::vector<FrameLabel>{{"start", 1}, {"mid", 3}, {"end", 5}}));
  EXPECT_TRUE(mc->gotoAndStop("mid"));
  EXPECT_EQ(mc->currentFrame(), 3);
  EXPECT_FALSE(mc->isPlaying());
  mc->gotoAndStop(4);
  EXPECT_EQ(mc->currentLabel(), "mid");    // nearest label before
  EXPECT_EQ(mc->currentFrameLabel(), "");  // none on frame 4 itself
  EXPECT_TRUE(mc->gotoAndPlay("end"));
  EXPECT_TRUE(mc->isPlaying());
  EXPECT_EQ(mc->currentFrame(), 5);
  EXPECT_FALSE(mc->gotoAndStop("nowhere"));
  EXPECT_EQ(mc->currentFrame(), 5);
}

TEST_F(ClipFixture, FrameNumbersOutOfRangeAreClamped) {
  auto mc = make();
  struct Case {
    int asked, shown;
  } cases[] = {{0, 1}, {-5, 1}, {7, 6}, {1000, 6}, {3, 3}};
  for (const auto& c : cases) {
    mc->gotoAndStop(c.asked);
    EXPECT_EQ(mc->currentFrame(), c.shown) << c.asked;
  }
}

TEST_F(ClipFixture, NamedChildrenKeepIdentityAcrossFrames) {
  auto mc = make();
  auto a1 = mc->getChildByName("a");
  ASSERT_NE(a1, nullptr);
  EXPECT_EQ(madeA, 1);
  mc->gotoAndStop(2);
  EXPECT_EQ(mc->getChildByName("a"), a1);
  ASSERT_NE(mc->getChildByName("b"), nullptr);
  EXPECT_EQ(mc->getChildIndex(mc->getChildByName("b").get()), 1);  // stacked in frame order

  // Moved by code: frame 2 -> 3 changes the placement, so the frame's position wins ...
  a1->setX(99);
  mc->gotoAndStop(3);
  EXPECT_EQ(mc->getChildByName("a"), a1);
  EXPECT_DOUBLE_EQ(a1->x(), 30);
  // ... but 3 -> 4 keeps the same placement, so the code's position stays.
  a1->setX(77);
  mc->gotoAndStop(4);
  EXPECT_DOUBLE_EQ(a1->x(), 77);
  EXPECT_EQ(mc->getChildByName("b"), nullptr);  // not on frame 4: removed
  EXPECT_EQ(madeA, 1);
  EXPECT_EQ(madeB, 1);

  mc->gotoAndStop(5);
  EXPECT_EQ(mc->getChildByName("a"), nullptr);
  ASSERT_NE(mc->getChildByName("c"), nullptr);
  mc->gotoAndStop(1);
  EXPECT_EQ(madeA, 2);  // a fresh one after it was gone
  EXPECT_NE(mc->getChildByName("a"), a1);
  EXPECT_DOUBLE_EQ(mc->getChildByName("a")->x(), 0);
}

TEST_F(ClipFixture, CodeAddedChildrenStayThroughFrames) {
  auto mc = make();
  auto mine = std::make_shared<Shape>();
  mine->setName("mine");
  mc->addChild(mine);
  for (int f = 2; f <= 6; ++f) mc->gotoAndStop(f);
  EXPECT_EQ(mc->getChildByName("mine"), mine);
}

TEST_F(ClipFixture, PlayingAdvancesOnEnterFrameAndWraps) {
  auto stage = std::make_shared<Stage>();
  auto mc = make();
  stage->addChild(mc);
  EXPECT_TRUE(mc->isPlaying());
  std::vector<int> seen;
  for (int i = 0; i < 7; ++i) {
    stage->enterFrame();
    seen.push_back(mc->currentFrame());
  }
  // The first frame shows for one frame (its scripts run), then one frame per enter-frame.
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 5, 6, 1}));
  mc->stop();
  stage->enterFrame();
  EXPECT_EQ(mc->currentFrame(), 1);
  mc->nextFrame();
  EXPECT_EQ(mc->currentFrame(), 2);
  mc->prevFrame();
  mc->prevFrame();
  EXPECT_EQ(mc->currentFrame(), 1);
  EXPECT_FALSE(mc->isPlaying());
}

TEST_F(ClipFixture, FrameScriptsRunAfterPlacementInOrder) {
  auto stage = std::make_shared<Stage>();
  auto mc = make();
  stage->addChild(mc);
  std::vector<std::string> log;
  mc->addFrameScript(1, [&] { log.push_back("1"); });
  mc->addFrameScript(
      3, [&] { log.push_back(std::string("3a:b=") + (mc->getChildByName("b") ? "yes" : "no")); });
  mc->addFrameScript(3, [&] { log.push_back("3b"); });
  mc->addEventListener(Event::ENTER_FRAME, [&](Event&) {
    log.push_back("enter" + std::to_string(mc->currentFrame()));
  });

  stage->enterFrame();  // frame 1 shows and runs its script
  stage->enterFrame();  // to 2
  stage->enterFrame();  // to 3
  EXPECT_EQ(log, (std::vector<std::string>{"enter1", "1", "enter2", "enter3", "3a:b=yes", "3b"}));

  log.clear();
  mc->gotoAndStop(1);  // code jumps run the scripts at once
  EXPECT_EQ(log, (std::vector<std::string>{"1"}));
  log.clear();
  mc->gotoAndStop(1);  // staying on a frame does not run it again
  EXPECT_TRUE(log.empty());
}

TEST_F(ClipFixture, FirstFrameScriptRunsOnFirstEnterFrame) {
  auto stage = std::make_shared<Stage>();
  auto mc = make();
  mc->stop();
  int ran = 0;
  mc->addFrameScript(1, [&] { ++ran; });
  stage->addChild(mc);
  stage->enterFrame();
  stage->enterFrame();
  EXPECT_EQ(ran, 1);
}

TEST_F(ClipFixture, DeclarativeActionsAndRunawayScripts) {
  tl->frames[1].actions = {FrameAction{FrameAction::STOP, 0, ""}};
  auto stage = std::make_shared<Stage>();
  auto mc = make();
  stage->addChild(mc);
  for (int i = 0; i < 4; ++i) stage->enterFrame();
  EXPECT_EQ(mc->currentFrame(), 2);
  EXPECT_FALSE(mc->isPlaying());

  // Two frames that jump to each other forever: bounded, no stack overflow.
  int runs = 0;
  mc->addFrameScript(3, [&] {
    ++runs;
    mc->gotoAndPlay(4);
  });
  mc->addFrameScript(4, [&] {
    ++runs;
    mc->gotoAndPlay(3);
  });
  mc->gotoAndPlay(3);
  EXPECT_GT(runs, 1);
  EXPECT_LT(runs, 100);
}

TEST_F(ClipFixture, CloneUsesTheSymbol) {
  auto mc = make();
  mc->setSymbol("Hero");
  auto copy = mc->clone();
  EXPECT_EQ(copy->symbolName(), "Hero");
  EXPECT_EQ(copy->timeline(), mc->timeline());
  EXPECT_NE(copy->getChildByName("a"), mc->getChildByName("a"));

  int factoryCalls = 0;
  mc->setSymbol("Hero", [&] {
    ++factoryCalls;
    return std::make_shared<MovieClip>(tl);
  });
  mc->clone();
  EXPECT_EQ(factoryCalls, 1);
}

TEST(MovieClipPlain, WithoutTimelineHasOneFrame) {
  MovieClip mc;
  EXPECT_EQ(mc.totalFrames(), 1);
  mc.gotoAndPlay(5);
  EXPECT_EQ(mc.currentFrame(), 1);
  EXPECT_TRUE(mc.currentLabels().empty());
  EXPECT_EQ(mc.currentLabel(), "");
}
