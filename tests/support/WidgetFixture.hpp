/*
 * Sets up a stage, a root and a cookie folder for each widget test and takes them through a fixed
 * order of steps. SetUp starts with the base fixture, then prepares the cookie, then the stage and
 * root, and the cursor service last. Tests build clips with the free functions, hang them under a
 * panel on the root, and move time on with tick(), which drives the manual clock and the frame
 * loop together.
 */
#pragma once
// A stage with the pointer service, the common fixture's manual clock and reset services, the
// frame loop and an open cookie, and clips built in code: buttons with the state labels and a hit
// area, toggles and panels.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "plox/Plox.hpp"
#include "plox/gui/button/Button.hpp"
#include "plox/gui/button/Button_Boolean.hpp"
#include "plox/system/Cursor.hpp"
#include "plox/system/Data.hpp"
#include "plox/system/FullScreen.hpp"
#include "plox/system/Motor.hpp"
#include "plox/system/Sounds.hpp"
#include "plox/system/Tweenr.hpp"
#include "runtime/display/MovieClip.hpp"
#include "runtime/display/Stage.hpp"
#include "runtime/display/TextField.hpp"
#include "runtime/display/Timeline.hpp"
#include "runtime/io/SharedObject.hpp"
#include "support/Fixture.hpp"

namespace widgettest {

// Frame 1 has no label; then "over" 2, "out" 3, "down" 4, "select" 5.
inline std::shared_ptr<runtime::MovieClip> labelledClip(const std::string& name, double w = 100,
                                                        double h = 50) {
  // The vector counts from 0 and frame numbers from 1, so frames[1] is frame 2.
  auto t = std::make_shared<runtime::Timeline>();
  t->frames.resize(5);
  t->frames[1].labels.push_back("over");
  t->frames[2].labels.push_back("out");
  t->frames[3].labels.push_back("down");
  t->frames[4].labels.push_back("select");
  auto clip = std::make_shared<runtime::MovieClip>(t);
  clip->setName(name);
  // The timeline's frames carry no art here, so this rectangle is what gives the clip its w by h
  // area.
  clip->graphics().beginFill(0x3366FF);
  clip->graphics().drawRect(0, 0, w, h);
  clip->graphics().endFill();
  return clip;
}

// Draws nothing, so the clip has no area until something is added to it. The frame count must not
// be negative, as the cast would turn it into a huge size.
inline std::shared_ptr<runtime::MovieClip> plainClip(const std::string& name, int frames = 1) {
  auto t = std::make_shared<runtime::Timeline>();
  t->frames.resize(static_cast<std::size_t>(frames));
  auto clip = std::make_shared<runtime::MovieClip>(t);
  clip->setName(name);
  return clip;
}

// Keeps the child's own type in the result, so a test can make, place and store a clip in one
// expression. The child is already in position when addChild() runs.
template <class T>
std::shared_ptr<T> placed(std::shared_ptr<T> child, runtime::DisplayObjectContainer& parent,
                          double x = 0, double y = 0) {
  child->setX(x);
  child->setY(y);
  parent.addChild(child);
  return child;
}

class WidgetTest : public testsupport::FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    // Named after the running test, so tests with different names do not share a cookie.
    dir_ = std::string(PLOX_BINARY_DIR) + "/tests/widgets-cookie-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // A run that stopped before TearDown leaves its folder behind, and old cookies would leak into
    // this test.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    runtime::SharedObject::setStorageDirectory(dir_);
    runtime::SharedObject::resetForTests();
    // The folder and the cookie's name must be in place before init() runs.
    plox::Data::COOKIE_ID = "WidgetTest";
    plox::Data::init();
    stage = std::make_shared<runtime::Stage>(800, 1024);
    plox::Plox::stage = stage;
    root = std::make_shared<plox::Plox>();
    stage->addChild(root);
    plox::Plox::root = root;
    // Comes last, when Plox::stage and Plox::root already point at this test's objects.
    plox::Cursor::init();
  }

  void TearDown() override {
    // Unlike in most fixtures' SetUp order, the base goes first here too: the services are reset
    // while the cookie folder still exists. The folder is deleted only after the shared objects
    // are reset.
    FrameworkTest::TearDown();
    runtime::SharedObject::resetForTests();
    runtime::SharedObject::setStorageDirectory("");
    std::filesystem::remove_all(dir_);
  }

  // Runs n frames of 1/60 second, about 16.67 ms each, so tick(60) covers one second. The clock
  // moves first, so each Motor tick sees the new time.
  void tick(int n = 1) {
    for (int i = 0; i < n; ++i) {
      clock_->advance(1000.0 / 60);
      plox::Motor::tick();
    }
  }

  // A container on the stage for the clips of one test.
  std::shared_ptr<runtime::MovieClip> panel(const std::string& name = "panel") {
    auto p = plainClip(name);
    root->addChild(p);
    return p;
  }

  runtime::StagePtr stage;
  std::shared_ptr<plox::Plox> root;

 private:
  std::string dir_;
};

}  // namespace widgettest
