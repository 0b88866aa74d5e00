#pragma once
// A stage with a framework root that has not started (its content never reports loaded), so a
// test drives the benchmark and the debug output itself; memory figures come from a fixed source.
#include <memory>

#include "plox/Plox.hpp"
#include "runtime/display/Stage.hpp"
#include "runtime/services/System.hpp"
#include "support/Fixture.hpp"

namespace debugtest {

class DebugTest : public testsupport::FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    previousMemory_ = runtime::System::setMemorySource([this] { return memoryBytes; });
    stage = std::make_shared<runtime::Stage>(800, 600);
    root = plox::Plox::createIn(*stage);
    plox::Plox::stage = stage;
    plox::Plox::root = root;
  }
  void TearDown() override {
    FrameworkTest::TearDown();
    runtime::System::setMemorySource(previousMemory_);
  }

  // Display frames of `ms` each.
  void frames(int n, double ms) {
    for (int i = 0; i < n; ++i) {
      clock_->advance(ms);
      stage->enterFrame();
    }
  }

  double memoryBytes = 5 * 1024000.0;  // 5 "Mb"
  runtime::StagePtr stage;
  std::shared_ptr<plox::Plox> root;

 private:
  runtime::System::MemorySource previousMemory_;
};

}  // namespace debugtest
