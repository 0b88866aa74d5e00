#pragma once
// The common fixture of the game's tests: the framework's (a manual program clock, every
// framework service reset) with the game's and the runtime's class-wide state reset before and
// after each test as well, so no test sees what another left in a screen, the level rules, a
// store, a registry or an installed part. `GameTest` stands on `FrameworkTest`; `GameTestOn<F>`
// puts the same resets around a framework fixture of its own (the screens' stage, say). A test
// that sets state up once for its suite keeps it in its own statics, which no reset touches.
#include <gtest/gtest.h>

#include <type_traits>

#include "game/project/GameReset.hpp"
#include "plox/system/Services.hpp"
#include "runtime/Reset.hpp"
#include "support/Fixture.hpp"

namespace testsupport {

template <class Framework = FrameworkTest>
class GameTestOn : public Framework {
  static_assert(std::is_base_of_v<FrameworkTest, Framework>, "stands on the framework fixture");

 protected:
  using Framework::Framework;

  void SetUp() override {
    // Each layer's users before what they use: the game, then the framework, then the runtime.
    project::resetGame();
    plox::resetServices();
    runtime::resetRuntime();
    Framework::SetUp();
  }

  void TearDown() override {
    project::resetGame();
    Framework::TearDown();
    runtime::resetRuntime();
  }
};

class GameTest : public GameTestOn<> {
 protected:
  using GameTestOn::GameTestOn;
};

}  // namespace testsupport
