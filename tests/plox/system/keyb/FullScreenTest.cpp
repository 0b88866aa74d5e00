/*
 * Checks that the full-screen service switches the stage's display state and reports changes to
 * its listeners, whoever made them. Each test starts from reset services, a new stage and one
 * listener that notes every report in a list. The stage must be set in Plox before init, which is
 * where the service attaches to it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "plox/Plox.hpp"
#include "plox/system/FullScreen.hpp"
#include "runtime/display/Stage.hpp"

using plox::FullScreen;

namespace {

class FullScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FullScreen::reset();
    plox::Plox::reset();
    stage = std::make_shared<runtime::Stage>(800, 1024);
    plox::Plox::stage = stage;
    FullScreen::init();
    FullScreen::add(listener);
  }
  void TearDown() override {
    FullScreen::reset();
    plox::Plox::reset();
  }

  runtime::StagePtr stage;
  std::vector<bool> told;
  // Kept as a member so that add and remove are given the same listener: a second add has to be
  // ignored, and remove has to find it.
  FullScreen::Listener listener = [this](bool on) { told.push_back(on); };
};

TEST_F(FullScreenTest, ReadingTheStatusChangesNothing) {
  EXPECT_FALSE(FullScreen::status());
  EXPECT_FALSE(FullScreen::status());
  EXPECT_EQ(stage->displayState(), "normal");
  EXPECT_TRUE(told.empty());
}

TEST_F(FullScreenTest, OnAndOffSwitchTheStageAndTellTheListeners) {
  FullScreen::on();
  EXPECT_EQ(stage->displayState(), "fullScreen");
  EXPECT_TRUE(FullScreen::status());
  FullScreen::on();  // already there: no second change
  FullScreen::off();
  EXPECT_EQ(stage->displayState(), "normal");
  FullScreen::off();
  // Four calls give two reports, because a call that finds the stage already in the wanted state
  // changes nothing.
  EXPECT_EQ(told, (std::vector<bool>{true, false}));
}

TEST_F(FullScreenTest, ChangesMadeElsewhereAreReportedToo) {
  FullScreen::add(listener);  // twice is once
  stage->setDisplayState("fullScreenInteractive");
  EXPECT_TRUE(FullScreen::status());
  FullScreen::on();
  EXPECT_EQ(stage->displayState(), "fullScreenInteractive") << "already full screen";
  stage->setDisplayState("normal");
  EXPECT_EQ(told, (std::vector<bool>{true, false}));

  FullScreen::remove(listener);
  FullScreen::on();
  // Still two, since this switch came after the listener was removed.
  EXPECT_EQ(told.size(), 2u);
}

TEST_F(FullScreenTest, WithoutAStageNothingHappens) {
  FullScreen::reset();
  plox::Plox::reset();
  FullScreen::init();
  FullScreen::add(listener);
  FullScreen::on();
  EXPECT_FALSE(FullScreen::status());
  FullScreen::off();
  stage->setDisplayState("fullScreen");  // a stage nobody listens to
  EXPECT_TRUE(told.empty());
}

}  // namespace
