#pragma once
// The game started as the program starts it: the pack's root made as the document class on a
// stage, its start-up run, the frame loop stepped by hand on a manual clock. The architecture can
// be set to "ARM" before start() to take the phone's paths.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "game/com/brevonic/MixPanelHelper.hpp"
#include "game/com/brevonic/TapJoyHelper.hpp"
#include "game/project/GameClasses.hpp"
#include "game/project/Screen_Splash.hpp"
#include "game/project/Standalone.hpp"
#include "game/symbols/SymbolClasses.hpp"
#include "plox/game/behavior/Behavior.hpp"
#include "plox/system/GameScreen.hpp"
#include "plox/system/Motor.hpp"
#include "runtime/assets/AssetLibrary.hpp"
#include "runtime/assets/ClassRegistry.hpp"
#include "runtime/core/Event.hpp"
#include "runtime/display/Stage.hpp"
#include "runtime/io/SharedObject.hpp"
#include "runtime/services/Capabilities.hpp"
#include "runtime/services/LaunchParameters.hpp"
#include "runtime/services/NativeApplication.hpp"
#include "runtime/services/OfferWall.hpp"
#include "runtime/sound/SoundLibrary.hpp"
#include "support/GameFixture.hpp"

namespace gamescreens {

class GameTest : public testsupport::GameTest {
 protected:
  void SetUp() override {
    testsupport::GameTest::SetUp();
    dir_ = std::filesystem::path(PLOX_BINARY_DIR) / "tests" /
           ("game-screens-" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    runtime::SharedObject::setStorageDirectory(dir_.string());
    // The global registry, as the program's own start: screens are found there by name.
    plox::Behavior::registerClasses(registry_);
    symbols::registerClasses(registry_);
    project::registerClasses(registry_);
  }

  void TearDown() override {
    root.reset();
    stage.reset();
    library.reset();
    testsupport::GameTest::TearDown();
    std::filesystem::remove_all(dir_);
  }

  // The root made and started as the shell does it.
  void start() {
    library = runtime::AssetLibrary::openFolder(PLOX_SOURCE_DIR "/assets", &registry_);
    library->registerSymbols(registry_);
    library->registerSounds();
    stage = std::make_shared<runtime::Stage>(800, 1280);
    root = std::dynamic_pointer_cast<project::Standalone>(library->createRoot());
    ASSERT_TRUE(root) << "the pack's root is not the document class";
    stage->addChild(root);
    runtime::ProgressEvent progress(runtime::ProgressEvent::PROGRESS, 1, 1);
    root->dispatchEvent(progress);
  }

  void tick(int n = 1) {
    for (int i = 0; i < n; ++i) {
      clock_->advance(1000.0 / 60);
      plox::Motor::tick();
    }
  }

  std::string current(const std::string& layer) const {
    auto it = plox::GameScreen::layers.find(layer);
    if (it == plox::GameScreen::layers.end() || !it->second->current) return "";
    return it->second->current->name;
  }

  void click(const runtime::DisplayObjectPtr& object) {
    ASSERT_TRUE(object);
    runtime::MouseEvent e(runtime::MouseEvent::CLICK);
    object->dispatchEvent(e);
  }

  std::string storedText() const {
    std::ifstream in(dir_ / "VT_SaveData0.json");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  runtime::ClassRegistry& registry_ = runtime::ClassRegistry::global();
  runtime::AssetLibraryPtr library;
  runtime::StagePtr stage;
  std::shared_ptr<project::Standalone> root;
  std::filesystem::path dir_;
};

}  // namespace gamescreens
