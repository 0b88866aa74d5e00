/*
 * Checks how Benchmark samples frame rate and memory once a second, keeps a history with extremes,
 * and shows them in an overlay opened from the context menu. Its state is static, so the tests
 * read it directly, and the sampling tests begin with init, which sets that state up. Calling
 * frames(n, ms) runs n display frames of ms each; a sample falls due when they add up to 1000 ms,
 * and it reads whatever memoryBytes holds then. The graph's points are tested as a plain function,
 * and the last test goes through the program's own start-up and reset.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "plox/Plox.hpp"
#include "plox/Services.hpp"
#include "plox/screen/Benchmark.hpp"
#include "plox/screen/GameScreen.hpp"
#include "plox/system/util/Depth.hpp"
#include "runtime/display/ContextMenu.hpp"
#include "runtime/io/SharedObject.hpp"
#include "support/DebugFixture.hpp"

using plox::Benchmark;
using plox::BenchmarkContent;

namespace {

class BenchmarkTest : public debugtest::DebugTest {
 protected:
  // Chooses the benchmark's entry the way a player does: a right click, then a click on the row.
  void chooseEntry() {
    // A failed ASSERT leaves only this helper, not the test that called it, and needs the helper
    // to return void.
    ASSERT_TRUE(stage->openContextMenu(300, 300));
    const auto view = stage->contextMenuView();
    ASSERT_EQ(view->items().size(), 1u);
    // Taken from the open menu, so the click hits the row however the menu is laid out.
    const runtime::Point row = view->rowCentre(0);
    stage->pointerDown(row.x, row.y);
    stage->pointerUp(row.x, row.y);
  }
  // Opens the menu to read the caption and closes it again, so chooseEntry can open it afresh. It
  // returns a string, which rules out ASSERT, so a menu that does not open yields a marker text
  // that matches no caption.
  std::string entryCaption() {
    if (!stage->openContextMenu(300, 300)) return "(no menu)";
    std::string caption = stage->contextMenuView()->items().at(0)->caption;
    stage->closeContextMenu();
    return caption;
  }
};

TEST_F(BenchmarkTest, InitOnceMakesTheOverlayTheExtremesAndTheEntryAndStarts) {
  Benchmark::init();
  ASSERT_TRUE(Benchmark::content);
  EXPECT_TRUE(Benchmark::started);
  // The extremes start at the wrong ends, so the first sample replaces them both; denorm_min is
  // the smallest positive double.
  EXPECT_EQ(Benchmark::minFps, std::numeric_limits<double>::max());
  EXPECT_EQ(Benchmark::maxMem, std::numeric_limits<double>::denorm_min());
  const auto menu = root->contextMenu();
  ASSERT_TRUE(menu);
  EXPECT_TRUE(menu->builtInItemsHidden());
  ASSERT_EQ(menu->customItems.size(), 1u);
  EXPECT_EQ(menu->customItems[0]->caption, "Benchmarks");
  EXPECT_TRUE(menu->customItems[0]->separatorBefore);

  frames(40, 25);  // one sample
  const auto content = Benchmark::content;
  Benchmark::init();  // again: nothing changes, nothing restarts
  EXPECT_EQ(Benchmark::content, content);
  EXPECT_EQ(root->contextMenu(), menu);
  EXPECT_EQ(Benchmark::fpsList.size(), 1u);
  // A second init that started over would have put this back to its starting value.
  EXPECT_NE(Benchmark::minFps, std::numeric_limits<double>::max());
}

TEST_F(BenchmarkTest, WithoutTheMenuFlagThereIsNoEntryButSamplingRuns) {
  // Set before init, which is where the flag decides whether the menu is made.
  Benchmark::ON_MENU = false;
  Benchmark::init();
  EXPECT_FALSE(root->contextMenu());
  EXPECT_FALSE(stage->openContextMenu(300, 300));
  frames(40, 25);
  EXPECT_EQ(Benchmark::fpsList.size(), 1u);
}

TEST_F(BenchmarkTest, EachSecondASampleOfDisplayFramesAndMemoryWhileHiddenTheExtremesFollow) {
  Benchmark::init();
  EXPECT_DOUBLE_EQ(Benchmark::currentFps(), 0);  // no time has passed, no sample yet
  EXPECT_DOUBLE_EQ(Benchmark::averageFps(), 0);
  // 39 frames of 25 ms are 975 ms: no sample is due, yet the running figure is already 39 / 0.975
  // = 40.
  frames(39, 25);
  EXPECT_TRUE(Benchmark::fpsList.empty());  // not a second yet
  EXPECT_DOUBLE_EQ(Benchmark::currentFps(), 40);
  frames(1, 25);
  ASSERT_EQ(Benchmark::fpsList.size(), 1u);
  EXPECT_DOUBLE_EQ(Benchmark::fpsList[0], 40);
  EXPECT_DOUBLE_EQ(Benchmark::memList[0], 5);  // 5 x 1,024,000 bytes
  // The count starts again with each sample. With no time passed since then, currentFps has
  // nothing to divide by and falls back on the newest entry.
  EXPECT_EQ(Benchmark::frames, 0);
  EXPECT_DOUBLE_EQ(Benchmark::currentFps(), 40);  // right at the sample: the one just taken

  memoryBytes = 2 * 1024000.0;
  frames(10, 100);
  memoryBytes = 8 * 1024000.0;
  // 64 frames of 15.625 ms make exactly 1000 ms, and the step has an exact binary value, so no
  // rounding moves the sample to another frame.
  frames(64, 15.625);
  EXPECT_FALSE(Benchmark::displayed);
  EXPECT_EQ(Benchmark::fpsList, (std::vector<double>{64, 10, 40}));  // newest first
  EXPECT_EQ(Benchmark::memList, (std::vector<double>{8, 2, 5}));
  // The slowest second is neither the first nor the last, so an extreme that merely followed the
  // newest sample would fail here.
  EXPECT_DOUBLE_EQ(Benchmark::minFps, 10);
  EXPECT_DOUBLE_EQ(Benchmark::maxFps, 64);
  EXPECT_DOUBLE_EQ(Benchmark::minMem, 2);
  EXPECT_DOUBLE_EQ(Benchmark::maxMem, 8);
  EXPECT_DOUBLE_EQ(Benchmark::averageFps(), 114 / 3.0);
}

TEST_F(BenchmarkTest, ASampleIsMeasuredOnceForTheListsTheExtremesAndTheDrawing) {
  // Memory that grows with every look at it: the figures of one sample must still agree.
  runtime::System::setMemorySource([n = 0.0]() mutable { return ++n * 1024000.0; });
  Benchmark::init();
  Benchmark::showOverlay();
  frames(40, 25);
  frames(40, 25);
  ASSERT_EQ(Benchmark::memList.size(), 2u);
  // Each reading gives a new number, so the list and the maximum agree only if both were fed from
  // one reading.
  EXPECT_EQ(Benchmark::memList[0], Benchmark::maxMem);
  const std::string info = Benchmark::content->info()->text();
  // The expected figure comes from maxMem and not from a literal, because the count of readings
  // made along the way is not what is tested. Readings are whole, hence the ".000".
  EXPECT_NE(
      info.find("Memory Used " + std::to_string(static_cast<int>(Benchmark::maxMem)) + ".000"),
      std::string::npos)
      << info;
}

TEST_F(BenchmarkTest, TheSixtyFirstSamplePushesTheOldestOut) {
  Benchmark::init();
  for (int second = 1; second <= 61; ++second) {
    // Each second has its own number as its memory figure, so the values name the samples: after
    // 61 of them the list runs from 61 down to 2.
    memoryBytes = second * 1024000.0;
    frames(10, 100);
  }
  ASSERT_EQ(Benchmark::memList.size(), 60u);
  ASSERT_EQ(Benchmark::fpsList.size(), 60u);
  EXPECT_DOUBLE_EQ(Benchmark::memList.front(), 61);
  EXPECT_DOUBLE_EQ(Benchmark::memList.back(), 2);
  EXPECT_DOUBLE_EQ(Benchmark::minMem, 1);  // the extremes remember what the list forgot
}

TEST_F(BenchmarkTest, TheEntryOpensAndClosesTheOverlayOnTopOfTheRoot) {
  Benchmark::init();
  // Added after init, so the overlay is on top only if opening it puts it there.
  root->addChild(std::make_shared<runtime::Sprite>());
  frames(40, 25);
  EXPECT_EQ(entryCaption(), "Benchmarks");

  chooseEntry();
  EXPECT_TRUE(Benchmark::displayed);
  EXPECT_EQ(Benchmark::content->parent(), root.get());
  EXPECT_EQ(root->getChildAt(root->numChildren() - 1), Benchmark::content);
  // The overlay takes part in resizing only while it is open; closing it must take the callback
  // out of the pool again.
  EXPECT_TRUE(plox::GameScreen::resizePool.contains(&Benchmark::resize));
  // The overlay covers the root's other children, so it must let the pointer through to them.
  EXPECT_FALSE(Benchmark::content->mouseEnabled());
  EXPECT_EQ(entryCaption(), "Hide Benchmarks");
  EXPECT_NE(Benchmark::content->info()->text().find("Current Fps 40.000"), std::string::npos);

  chooseEntry();
  EXPECT_FALSE(Benchmark::displayed);
  EXPECT_EQ(Benchmark::content->parent(), nullptr);
  EXPECT_FALSE(plox::GameScreen::resizePool.contains(&Benchmark::resize));
  EXPECT_EQ(entryCaption(), "Benchmarks");
}

TEST_F(BenchmarkTest, TheOverlayReadsTheFiguresAndRedrawsEachSampleWhileShown) {
  Benchmark::init();
  Benchmark::showOverlay();  // before a second has run: no extremes to show yet
  // One content object lasts through hiding and showing, so this reference stays good for the
  // whole test.
  const auto& c = *Benchmark::content;
  EXPECT_EQ(c.minFpsLabel()->text(), "");
  EXPECT_EQ(c.info()->text(),
            "Current Fps 0.000   |   Average Fps 0.000   |   Memory Used 5.000 Mb");
  Benchmark::hideOverlay();

  // The overlay is hidden while this second runs, yet its figures are there at the next showing.
  frames(40, 25);
  Benchmark::showOverlay();
  EXPECT_EQ(c.maxFpsLabel()->text(), "40.000 Fps");
  EXPECT_EQ(c.minFpsLabel()->text(), "0.000 Fps");  // the first showing saw no frames yet
  memoryBytes = 6.5 * 1024000.0;
  frames(20, 50);
  EXPECT_EQ(c.maxFpsLabel()->text(), "40.000 Fps");
  EXPECT_EQ(c.maxMemLabel()->text(), "6.500 Mb");
  EXPECT_EQ(c.minMemLabel()->text(), "5.000 Mb");
  // The average is over the two samples, (20 + 40) / 2 = 30, while the current figure is the
  // newest one alone.
  EXPECT_EQ(c.info()->text(),
            "Current Fps 20.000   |   Average Fps 30.000   |   Memory Used 6.500 Mb");
  // The text is aligned by its right edge, 20 pixels in from the 800 wide stage, so its x depends
  // on its width.
  EXPECT_NEAR(c.info()->x(), 800 - c.info()->width() - 20, 1e-9);
  EXPECT_DOUBLE_EQ(c.fpsGraph()->x(), 65);
  EXPECT_DOUBLE_EQ(c.memGraph()->y(), 90);
  EXPECT_FALSE(c.fpsGraph()->graphics().empty());
  EXPECT_FALSE(c.box()->graphics().empty());
}

TEST(BenchmarkGraph, PointsStepOverTheHistoryAndRiseWithTheSample) {
  // `lo` and `hi` are the extremes that scale the height, `w` is the full width and `history` the
  // number of samples the axis has room for. In the first case 45 lies halfway between 30 and 60,
  // so y is -17.5.
  struct Case {
    std::vector<double> samples;
    double lo, hi, w;
    int history;
    std::vector<runtime::Point> points;
  };
  const std::vector<Case> cases = {
      // (800 - 80) / 59 per sample; y from 0 at the lowest to -35 at the highest.
      {{60, 30, 45}, 30, 60, 800, 60, {{0, -35}, {720.0 / 59, 0}, {1440.0 / 59, -17.5}}},
      // The width is cut to a whole number before the step.
      {{1, 2}, 1, 2, 480.7, 3, {{0, 0}, {200, -35}}},
      // Equal extremes (one sample so far): halfway up.
      {{5}, 5, 5, 800, 60, {{0, -17.5}}},
      // One sample of history: every point at the axis's start.
      {{4, 8}, 4, 8, 800, 1, {{0, 0}, {0, -35}}},
  };
  for (const auto& c : cases) {
    // The last two cases are the ones where a plain formula would divide by zero: hi - lo in one,
    // history - 1 in the other.
    const auto got = BenchmarkContent::graphPoints(c.samples, c.lo, c.hi, c.w, c.history);
    ASSERT_EQ(got.size(), c.points.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_NEAR(got[i].x, c.points[i].x, 1e-9) << i;
      EXPECT_NEAR(got[i].y, c.points[i].y, 1e-9) << i;
    }
  }
}

TEST_F(BenchmarkTest, StartUpStartsTheBenchmarkAndAResetForgetsIt) {
  runtime::SharedObject::setStorageDirectory(std::string(PLOX_BINARY_DIR) +
                                             "/tests/plox/system/debug-store");
  runtime::SharedObject::resetForTests();
  auto doc = plox::Plox::create();
  // The fixture has already filled these and put its own root on the stage. They are cleared and
  // that root removed so the new document can take their place.
  plox::Plox::root.reset();
  plox::Plox::stage.reset();
  plox::Depth::removeChild(root);
  stage->addChild(doc);
  // The document starts on a frame, not when it is added.
  stage->enterFrame();
  ASSERT_TRUE(doc->started());
  EXPECT_TRUE(Benchmark::initialised);
  ASSERT_TRUE(doc->contextMenu());
  EXPECT_EQ(doc->contextMenu()->customItems.at(0)->caption, "Benchmarks");
  // The reset has to drop the overlay as well as the flag, so that a later init builds everything
  // anew.
  plox::resetServices();
  EXPECT_FALSE(Benchmark::initialised);
  EXPECT_FALSE(Benchmark::content);
  EXPECT_TRUE(Benchmark::ON_MENU);
  // The stored objects are forgotten before the directory changes, so none made here is carried
  // into later tests.
  runtime::SharedObject::resetForTests();
  runtime::SharedObject::setStorageDirectory("");
}

}  // namespace
