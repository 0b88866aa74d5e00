#pragma once
// The common fixture of the framework's tests: a manual program clock and every framework
// service reset before and after each test, so no test sees another's registrations.
#include <gtest/gtest.h>

#include <memory>

#include "runtime/core/Clock.hpp"

namespace testsupport {

class FrameworkTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The program clock while the test runs; starts at `kStart` ms.
  static constexpr double kStart = 1000;
  std::shared_ptr<runtime::ManualClock> clock_ = std::make_shared<runtime::ManualClock>(kStart);

 private:
  std::shared_ptr<runtime::Clock> previousClock_;
};

}  // namespace testsupport
