/*
 * Plays labelled segments of small clips through a TimelineClip and checks which frame the wrapped
 * MovieClip shows as the frame loop advances. A play call picks a segment, either the frames from
 * a label up to the next label or the whole timeline, and shows its starting index at once.
 * Motor::tick then moves the zero-based, possibly fractional index in tc.frame and renders it as a
 * one-based frame number. Motor is shared state, so a self-controlled player joins it when a play
 * starts and has to leave it when it stops, finishes or is destroyed.
 */
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "TestClips.hpp"
#include "plox/gui/TimelineClip.hpp"
#include "plox/system/Motor.hpp"
#include "plox/system/util/Random.hpp"
#include "runtime/core/Clock.hpp"
#include "runtime/core/Trace.hpp"
#include "runtime/display/Stage.hpp"
#include "runtime/display/Timeline.hpp"
#include "support/Fixture.hpp"

using cliptest::makeClip;
using plox::Motor;
using plox::TimelineClip;

namespace {

class TimelineClipTest : public testsupport::FrameworkTest {
 protected:
  // The frame the clip shows after each of n ticks of the frame loop.
  static std::vector<int> run(const TimelineClip& tc, int ticks) {
    // The starting frame is not in the list, since the clip is read after the tick. The player is
    // read too, so a callback that destroys it must not fire inside this helper.
    std::vector<int> shown;
    for (int i = 0; i < ticks; ++i) {
      Motor::tick();
      shown.push_back(tc.target->currentFrame());
    }
    return shown;
  }
};

TEST_F(TimelineClipTest, ConstructionBuildsTheFrameTableAndShowsFrameOneStopped) {
  auto clip = makeClip(6, {{"a", 2}, {"b", 5}});
  // Parked on frame 4 first, so that frame 1 below can only come from the constructor.
  clip->gotoAndStop(4);
  TimelineClip tc(clip);
  EXPECT_EQ(tc._timeline, (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(tc.timeline, tc._timeline);
  EXPECT_EQ(tc.labelFrame.at("a"), 2);
  EXPECT_EQ(tc.labelFrame.at("b"), 5);
  // A segment ends on the frame before the next label, or at the end of the clip: labels at 2 and
  // 5 give 2 to 4 and 5 to 6.
  EXPECT_EQ(tc.labels.at("a"), (std::vector<std::int32_t>{2, 3, 4}));
  EXPECT_EQ(tc.labels.at("b"), (std::vector<std::int32_t>{5, 6}));
  // lastFrame is the highest index of the current segment, not its length: six frames give 5.
  EXPECT_EQ(tc.lastFrame, 5u);
  EXPECT_EQ(tc.frame, 0);
  EXPECT_EQ(clip->currentFrame(), 1);
  EXPECT_FALSE(clip->isPlaying());
  EXPECT_FALSE(tc.playing);
  EXPECT_FALSE(Motor::has(&tc));
  EXPECT_FALSE(tc.label.has_value());
}

TEST_F(TimelineClipTest, EndlessSegmentWrapsToItsSecondFrame) {
  auto clip = makeClip(16, {{"intro", 1}, {"loop", 10}, {"end", 15}});
  TimelineClip tc(clip);
  tc.gotoLabel("loop");
  EXPECT_EQ(clip->currentFrame(), 10);
  EXPECT_TRUE(tc.playing);
  EXPECT_TRUE(Motor::has(&tc));
  EXPECT_EQ(tc.label, "loop");
  // Frames 10 to 14 have lastFrame 4. The step past the end gives index 5, and the wrap takes off
  // lastFrame, not the length: 5 - 4 = 1, which is frame 11. Frame 10 is therefore shown only at
  // the start.
  EXPECT_EQ(run(tc, 10), (std::vector<int>{11, 12, 13, 14, 11, 12, 13, 14, 11, 12}));
  EXPECT_TRUE(tc.playing);
}

TEST_F(TimelineClipTest, CountedPlaysCallBackOnceOnTheTickAfterTheLastFrame) {
  struct Case {
    std::int32_t loops;
    std::vector<int> shownBeforeReach;  // frames of the ticks before the callback
  };
  // Segment "s" is frames 3..5 of a 7-frame clip.
  const std::vector<Case> cases = {
      {1, {4, 5}},
      {0, {4, 5}},        // a count of 0 acts like 1
      {2, {4, 5, 4, 5}},  // the second pass starts at index 1
      {3, {4, 5, 4, 5, 4, 5}},
  };
  // With two plays the index runs 1, 2, then 3 - 2 = 1, 2, and the next step past 2 uses up the
  // last play. Each play thus takes two ticks that show a frame, and one more tick ends the whole
  // run.
  for (const Case& c : cases) {
    auto clip = makeClip(7, {{"s", 3}, {"t", 6}});
    TimelineClip tc(clip);
    int reached = 0;
    tc.gotoLabel("s", c.loops, [&] { ++reached; });
    EXPECT_EQ(clip->currentFrame(), 3) << "loops " << c.loops;
    const int ticks = static_cast<int>(c.shownBeforeReach.size());
    EXPECT_EQ(run(tc, ticks), c.shownBeforeReach) << "loops " << c.loops;
    EXPECT_EQ(reached, 0) << "loops " << c.loops;
    Motor::tick();
    EXPECT_EQ(reached, 1) << "loops " << c.loops;
    EXPECT_EQ(clip->currentFrame(), 5) << "the last frame stays shown, loops " << c.loops;
    EXPECT_EQ(tc.frame, 2);
    EXPECT_FALSE(tc.playing);
    EXPECT_FALSE(Motor::has(&tc));
    // Further ticks would expose a player still in the loop or a callback that can fire twice.
    run(tc, 5);
    EXPECT_EQ(reached, 1) << "loops " << c.loops;
    EXPECT_EQ(clip->currentFrame(), 5);
  }
}

TEST_F(TimelineClipTest, MissingLabelPlaysTheWholeTimelineAndTracesOnlyInDebugMode) {
  for (bool debug : {false, true}) {
    runtime::TraceCapture trace;
    auto clip = makeClip(4);
    TimelineClip tc(clip);
    tc.debugMode = debug;
    int reached = 0;
    tc.gotoLabel("in", 1, [&] { ++reached; });
    EXPECT_FALSE(tc.label.has_value());
    EXPECT_EQ(tc.lastFrame, 3u);
    EXPECT_EQ(clip->currentFrame(), 1);
    // Indexes 1, 2 and 3 show frames 2, 3 and 4; the fourth tick steps past lastFrame, calls back
    // and leaves frame 4 in place.
    EXPECT_EQ(run(tc, 4), (std::vector<int>{2, 3, 4, 4}));
    EXPECT_EQ(reached, 1);
    EXPECT_FALSE(tc.playing);
    if (debug) {
      EXPECT_EQ(trace.lines(), (std::vector<std::string>{"in LABEL NOT FOUND"}));
    } else {
      EXPECT_TRUE(trace.lines().empty());
    }
  }
}

TEST_F(TimelineClipTest, DebugModeTracesNullWithoutALabelAndNothingForAKnownOne) {
  runtime::TraceCapture trace;
  auto clip = makeClip(4, {{"a", 2}});
  TimelineClip tc(clip);
  tc.debugMode = true;
  // Without a label the whole timeline plays, and the missing name is traced as null.
  tc.playFrom(0);
  tc.gotoLabel("a");
  tc.gotoLabel("A");  // labels are matched as the clip spells them
  EXPECT_EQ(trace.lines(), (std::vector<std::string>{"null LABEL NOT FOUND", "A LABEL NOT FOUND"}));
}

// The wrap step adds or subtracts lastFrame, which is 0 for a one-frame segment: it must still
// end within the tick.
TEST_F(TimelineClipTest, OneFrameSegmentEndlessKeepsPlayingOnItsFrame) {
  for (bool backwards : {false, true}) {
    // The label on frame 4 ends the segment "one" at frame 3, so 0 is its only index.
    auto clip = makeClip(5, {{"a", 1}, {"one", 3}, {"b", 4}});
    TimelineClip tc(clip);
    tc.isBackwards = backwards;
    int reached = 0;
    tc.gotoLabel("one", -1, [&] { ++reached; });
    EXPECT_EQ(tc.lastFrame, 0u);
    EXPECT_EQ(run(tc, 5), (std::vector<int>(5, 3))) << "backwards " << backwards;
    EXPECT_TRUE(tc.playing);
    EXPECT_TRUE(Motor::has(&tc));
    EXPECT_EQ(tc.frame, 0);
    EXPECT_EQ(reached, 0);
  }
}

TEST_F(TimelineClipTest, OneFrameSegmentCountedUsesUpAllPlaysInItsFirstTick) {
  for (bool backwards : {false, true}) {
    for (std::int32_t loops : {0, 1, 4}) {
      auto clip = makeClip(5, {{"a", 1}, {"one", 3}, {"b", 4}});
      TimelineClip tc(clip);
      tc.isBackwards = backwards;
      int reached = 0;
      tc.gotoLabel("one", loops, [&] { ++reached; });
      // The plays are counted down inside this one tick, because wrapping by 0 brings the index no
      // nearer to the segment. Four plays of a three-frame segment would need nine ticks instead.
      Motor::tick();
      EXPECT_EQ(reached, 1) << "loops " << loops << " backwards " << backwards;
      EXPECT_FALSE(tc.playing);
      EXPECT_FALSE(Motor::has(&tc));
      // Only an upper bound is checked, as the starting counts 0, 1 and 4 need not end on the same
      // value.
      EXPECT_LE(tc.loops, 0);
      EXPECT_EQ(clip->currentFrame(), 3);
      run(tc, 3);
      EXPECT_EQ(reached, 1);
    }
  }
}

TEST_F(TimelineClipTest, BackwardPlayWrapsAtZeroAndEndsOnIndexZero) {
  auto clip = makeClip(4);
  TimelineClip tc(clip);
  tc.isBackwards = true;
  tc.playFrom(3);
  EXPECT_EQ(clip->currentFrame(), 4);
  // Going backwards, the wrap comes on reaching index 0, not on passing it: from 3 the index goes
  // 2, 1, then 0 + 3 = 3. Frame 1 is therefore not shown in an endless play from the end.
  EXPECT_EQ(run(tc, 7), (std::vector<int>{3, 2, 4, 3, 2, 4, 3}));

  int reached = 0;
  tc.playFrom(3, std::nullopt, 1, [&] { ++reached; });
  EXPECT_EQ(run(tc, 2), (std::vector<int>{3, 2}));
  EXPECT_EQ(reached, 0);
  // Reaching index 0 ends the play before a render, so tc.frame is already 0 while the clip still
  // shows frame 2, which belongs to index 1.
  Motor::tick();
  EXPECT_EQ(reached, 1);
  EXPECT_EQ(tc.frame, 0);
  EXPECT_FALSE(tc.playing);
  EXPECT_EQ(clip->currentFrame(), 2);
}

TEST_F(TimelineClipTest, HalfFrameRateShowsEachFrameForTwoTicks) {
  auto clip = makeClip(8, {{"a", 1}, {"w", 4}, {"b", 8}});
  TimelineClip tc(clip);
  // The index is cut, not rounded, to find its frame: 0.5 still shows frame 4, while 1 and 1.5
  // both show frame 5.
  tc.frameRate = 0.5;
  tc.gotoLabel("w");
  // 3.5 is past the last index: the wrap leaves 0.5, so the last frame shows for one tick.
  EXPECT_EQ(run(tc, 8), (std::vector<int>{4, 5, 5, 6, 6, 7, 4, 5}));
}

TEST_F(TimelineClipTest, HugeRatesNeitherHangNorLeaveTheSegment) {
  // A wrap that kept subtracting lastFrame until the index fits would not end here: taking 4 from
  // 1e300 leaves the double unchanged, and infinity stays infinity.
  for (double rate : {1e6 + 0.5, 1e300, std::numeric_limits<double>::infinity()}) {
    auto clip = makeClip(5);
    TimelineClip tc(clip);
    tc.frameRate = rate;
    tc.playFrom(0);
    for (int frame : run(tc, 3)) {
      EXPECT_GE(frame, 1) << rate;
      EXPECT_LE(frame, 5) << rate;
    }
    int reached = 0;
    tc.playFrom(0, std::nullopt, 3, [&] { ++reached; });
    // One step this large crosses the segment more than three times, so a single tick uses up the
    // count. Frame 1 is what playFrom itself put on show.
    Motor::tick();
    EXPECT_EQ(reached, 1) << rate;
    EXPECT_EQ(clip->currentFrame(), 1) << "stopped before any render, rate " << rate;
  }
}

TEST_F(TimelineClipTest, StopAtShowsTheFrameAndKeepsCountAndCallback) {
  auto clip = makeClip(6, {{"a", 2}, {"b", 5}});
  TimelineClip tc(clip);
  int reached = 0;
  tc.gotoLabel("b", 3, [&] { ++reached; });
  Motor::tick();
  // The tick before only reached index 1 of "b", so no play was used up and the count is still 3.
  // Without a label, index 0 now means frame 1 of the whole timeline, not frame 5.
  tc.stopAt(0);
  EXPECT_EQ(clip->currentFrame(), 1);
  EXPECT_FALSE(tc.label.has_value());
  EXPECT_EQ(tc.timeline, tc._timeline);
  EXPECT_FALSE(tc.playing);
  EXPECT_FALSE(Motor::has(&tc));
  EXPECT_EQ(tc.loops, 3);
  ASSERT_TRUE(tc.onReach);
  // The index counts from the label: "a" starts at frame 2, so index 1 is frame 3.
  tc.stopAt(1, "a");
  EXPECT_EQ(clip->currentFrame(), 3);
  EXPECT_EQ(tc.label, "a");
  run(tc, 3);
  EXPECT_EQ(clip->currentFrame(), 3);
  EXPECT_EQ(reached, 0);
}

TEST_F(TimelineClipTest, IndexOutsideTheSegmentShowsItsLastFrame) {
  auto clip = makeClip(6, {{"a", 2}, {"b", 5}});
  TimelineClip tc(clip);
  tc.stopAt(7, "a");
  EXPECT_EQ(clip->currentFrame(), 4);
  // A start index of -1 asks for a random one, as the next test shows, but -0.5 does not.
  tc.stopAt(-0.5, "b");  // cut to index 0
  EXPECT_EQ(clip->currentFrame(), 5);
}

TEST_F(TimelineClipTest, RandomIndexAvoidsTheIndexHeldBefore) {
  auto clip = makeClip(6, {{"a", 2}, {"b", 5}});
  TimelineClip tc(clip);
  tc.stopAt(1, "a");
  {
    // 0.5 × 2 = 1 (the index held) is drawn again; 0.9 × 2 rounds to 2.
    plox::Random::ScriptedDraws draws({0.5, 0.9});
    tc.playFrom(-1, "a");
    EXPECT_EQ(tc.frame, 2);
    EXPECT_EQ(clip->currentFrame(), 4);
    // Two draws taken means the first was rejected because it hit the held index.
    EXPECT_EQ(draws.taken(), 2u);
  }
  {
    plox::Random::ScriptedDraws draws({0.2});
    tc.stopAt(-1, "b");  // from index 2: 0.2 rounds to 0
    EXPECT_EQ(tc.frame, 0);
    EXPECT_EQ(clip->currentFrame(), 5);
  }
  auto single = makeClip(3, {{"x", 1}, {"one", 2}, {"y", 3}});
  TimelineClip one(single);
  one.stopAt(0, "one");
  // Drawing until the index differs would never end in a segment of one frame.
  one.playFrom(-1, "one");  // the only index is the one held: it is taken
  EXPECT_EQ(one.frame, 0);
  EXPECT_EQ(single->currentFrame(), 2);
}

TEST_F(TimelineClipTest, RandomFrameLiesInTheSegmentAndShowsAtTheNextRender) {
  auto clip = makeClip(5);
  TimelineClip tc(clip);
  tc.playFrom(0);
  {
    plox::Random::ScriptedDraws draws({0.0});
    tc.random();
  }
  EXPECT_EQ(tc.frame, 4);  // (0, lastFrame]: a draw of 0 gives lastFrame
  EXPECT_EQ(clip->currentFrame(), 1);
  {
    plox::Random::ScriptedDraws draws({0.75});
    // The argument takes the place of lastFrame as the upper end: 2 - 0.75 × 2 = 0.5. The fraction
    // is kept, and the clip does not change until a render.
    tc.random(2);
  }
  EXPECT_DOUBLE_EQ(tc.frame, 0.5);
  Motor::tick();
  EXPECT_EQ(clip->currentFrame(), 2);  // 0.5 + 1 = index 1
}

TEST_F(TimelineClipTest, StepsWrapAtTheSegmentEnds) {
  auto clip = makeClip(6, {{"a", 2}, {"b", 5}});
  TimelineClip tc(clip);
  tc.stopAt(2, "a");
  // A manual step wraps to the far end, from index 2 to 0 and back again, unlike playing, which
  // goes from the last index to 1.
  tc.nextFrame();
  EXPECT_EQ(tc.frame, 0);
  EXPECT_EQ(clip->currentFrame(), 2);
  tc.prevFrame();
  EXPECT_EQ(tc.frame, 2);
  EXPECT_EQ(clip->currentFrame(), 4);
}

TEST_F(TimelineClipTest, NotSelfControlledIsTickedByItsOwnerOnly) {
  auto clip = makeClip(4);
  TimelineClip tc(clip, false);
  tc.playFrom(0);
  EXPECT_TRUE(tc.playing);
  EXPECT_FALSE(Motor::has(&tc));
  run(tc, 3);
  EXPECT_EQ(clip->currentFrame(), 1);
  // The owner has to call both, in this order: update moves the index and render shows it.
  // Rendering first would show the index from before the step.
  tc.update();
  tc.render();
  EXPECT_EQ(clip->currentFrame(), 2);
}

TEST_F(TimelineClipTest, PlayFromReplacesSegmentCountAndCallback) {
  auto clip = makeClip(6, {{"a", 2}, {"b", 5}});
  TimelineClip tc(clip);
  int first = 0, second = 0;
  tc.gotoLabel("a", 1, [&] { ++first; });
  Motor::tick();
  // The play of "a" is cut short after one tick, and its callback is dropped rather than called.
  // The new play starts at frame 5, shows 6 on the next tick and calls back on the one after.
  tc.gotoLabel("b", 1, [&] { ++second; });
  run(tc, 4);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  EXPECT_EQ(clip->currentFrame(), 6);
}

TEST_F(TimelineClipTest, CallbackMayChainAnotherPlayOrDestroyTheClip) {
  auto clip = makeClip(6, {{"a", 2}, {"b", 5}});
  auto tc = std::make_shared<TimelineClip>(clip);
  // Both callbacks run during a tick of the player they change: the first replaces the callback
  // being run, the second destroys the player. Capturing tc by reference adds no owner, so reset
  // can free it.
  tc->gotoLabel("a", 1, [&] { tc->gotoLabel("b", 1, [&] { tc.reset(); }); });
  EXPECT_EQ(run(*tc, 3), (std::vector<int>{3, 4, 5}));  // the chained play renders in its tick
  // Plain ticks, because run would read the player after its destruction. The first shows frame 6,
  // the second ends "b" and calls reset.
  Motor::tick();
  Motor::tick();
  EXPECT_EQ(tc, nullptr);
  EXPECT_EQ(clip->currentFrame(), 6);
  // One more tick checks that the loop kept no pointer to the destroyed player.
  Motor::tick();
}

TEST_F(TimelineClipTest, HideStopsAndHidesShowMakesOpaque) {
  auto clip = makeClip(4);
  TimelineClip tc(clip);
  tc.playFrom(0);
  // Made faint so that the alpha of 1 below can only come from show.
  clip->setAlpha(0.2);
  tc.hide();
  EXPECT_FALSE(tc.playing);
  EXPECT_FALSE(Motor::has(&tc));
  EXPECT_FALSE(clip->visible());
  tc.show();
  EXPECT_TRUE(clip->visible());
  EXPECT_EQ(clip->alpha(), 1);
  EXPECT_FALSE(tc.playing);
}

TEST_F(TimelineClipTest, DestroyedWhilePlayingLeavesTheFrameLoop) {
  auto clip = makeClip(4);
  auto tc = std::make_unique<TimelineClip>(clip);
  tc->playFrom(0);
  // The test also owns the clip, so it can still be read once the player is gone.
  tc.reset();
  Motor::tick();
  EXPECT_EQ(clip->currentFrame(), 1);
}

}  // namespace

TEST_F(TimelineClipTest, OnlyThePlayerSetsTheFrameThoughTheClipsFramesSayPlay) {
  // Every frame of the authored clip says "play": on its own it would run on with the stage.
  auto timeline = std::make_shared<runtime::Timeline>();
  timeline->frames.resize(6);
  for (auto& f : timeline->frames) f.actions.push_back({runtime::FrameAction::PLAY, 0, ""});
  auto clip = std::make_shared<runtime::MovieClip>(timeline);
  auto stage = std::make_shared<runtime::Stage>();
  stage->addChild(clip);
  {
    // The block ends the player's life before the last checks, since its destruction is what
    // releases the playhead.
    TimelineClip tc(clip);
    tc.frameRate = 0.5;  // a frame every other tick, so a second stepper would show
    tc.playFrom(0);
    std::vector<int> shown;
    for (int i = 0; i < 6; ++i) {
      // One tick of the program: the framework's loop, then the stage's frame.
      Motor::tick();
      stage->enterFrame();
      shown.push_back(clip->currentFrame());
    }
    // The indexes 0.5, 1, 1.5 up to 3 give these frames. If the stage stepped the clip as well,
    // the frames would run ahead of this list.
    EXPECT_EQ(shown, (std::vector<int>{1, 2, 2, 3, 3, 4}));
    EXPECT_TRUE(clip->playheadHeld());
  }
  // Without its player the clip follows its own actions again.
  EXPECT_FALSE(clip->playheadHeld());
  // The player left the clip on frame 4, so one step of its own leads to 5.
  stage->enterFrame();
  EXPECT_EQ(clip->currentFrame(), 5);
}
