/*
 * Checks the render quality presets and then the start-up of the framework as a whole. The first
 * test calls each preset and reads the quality back from the stage. The second puts a real root on
 * a stage, runs one frame and probes each service through an effect it should have: quality,
 * full-screen reports, key state and mixer volume. It replaces the program clock and the storage
 * folder, which are put back at the end.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "plox/Plox.hpp"
#include "plox/system/Data.hpp"
#include "plox/system/FullScreen.hpp"
#include "plox/system/Keyb.hpp"
#include "plox/system/Motor.hpp"
#include "plox/system/Quality.hpp"
#include "plox/system/Sounds.hpp"
#include "runtime/core/Clock.hpp"
#include "runtime/display/Stage.hpp"
#include "runtime/io/SharedObject.hpp"
#include "runtime/sound/SoundMixer.hpp"

using plox::Quality;

namespace {

TEST(QualityTest, PresetsSetTheStagesRenderQuality) {
  auto stage = std::make_shared<runtime::Stage>(800, 1024);
  plox::Plox::stage = stage;
  // Neighbouring entries differ in quality, so each call has to make a real change. The last one
  // leaves the stage at low, which the check after the reset relies on.
  const std::vector<std::pair<void (*)(), std::string>> presets = {
      {&Quality::low, "low"},     {&Quality::high, "high"},     {&Quality::game, "low"},
      {&Quality::render, "high"}, {&Quality::medium, "medium"}, {&Quality::low, "low"},
  };
  for (const auto& [preset, quality] : presets) {
    preset();
    EXPECT_EQ(stage->quality(), quality);
  }
  // The constants are upper case, while the stage reports its quality in lower case.
  EXPECT_STREQ(Quality::RENDER, "HIGH");
  EXPECT_STREQ(Quality::GAME, "LOW");
  plox::Plox::reset();
  Quality::medium();  // no stage: nothing to set, no crash
  EXPECT_EQ(stage->quality(), "low");
}

// Start-up reaches the full-screen, keyboard, sound and quality services.
TEST(StartUpTest, TheRootStartsTheseServices) {
  runtime::SharedObject::setStorageDirectory(std::string(PLOX_BINARY_DIR) +
                                             "/tests/plox/system/keyb/plox-store");
  runtime::SharedObject::resetForTests();
  auto previousClock = runtime::setProgramClock(std::make_shared<runtime::ManualClock>());
  plox::Motor::reset();
  plox::Data::clear();
  plox::Plox::reset();
  plox::Sounds::reset();

  auto stage = std::make_shared<runtime::Stage>(800, 1024);
  // Set to low first, so that the high quality seen later must come from the start-up.
  stage->setQuality("low");
  auto root = plox::Plox::create();
  stage->addChild(root);
  stage->enterFrame();
  ASSERT_TRUE(root->started());

  EXPECT_EQ(stage->quality(), "high");
  std::vector<bool> told;
  plox::FullScreen::add([&told](bool on) { told.push_back(on); });
  stage->setDisplayState("fullScreen");
  EXPECT_EQ(told, std::vector<bool>{true});
  stage->keyDown(plox::Keyb::M);
  EXPECT_TRUE(plox::Keyb::isDown(plox::Keyb::M));
  ASSERT_NE(plox::Sounds::fx, nullptr);
  ASSERT_NE(plox::Sounds::music, nullptr);
  plox::Sounds::off();
  plox::Motor::tick();
  EXPECT_DOUBLE_EQ(runtime::SoundMixer::soundTransform().volume, 0)
      << "the mixer step runs in the loop";

  // These services are static, and what the start-up left in them would reach later tests in the
  // same process. They are reset before the previous clock returns.
  plox::Keyb::reset();
  plox::FullScreen::reset();
  plox::Sounds::reset();
  plox::Plox::reset();
  plox::Motor::reset();
  plox::Data::clear();
  runtime::SoundMixer::reset();
  runtime::setProgramClock(previousClock);
  runtime::SharedObject::resetForTests();
  runtime::SharedObject::setStorageDirectory("");
}

}  // namespace
