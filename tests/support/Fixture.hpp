#pragma once
// The common fixture of the framework's tests: a manual program clock and every framework
// service reset before and after each test, so no test sees another's registrations.
#include <gtest/gtest.h>

#include <memory>

#include "runtime/core/Clock.hpp"

namespace testsupport {

class FrameworkTest : public ::testing::Test {
 protected:
  // The program clock starts at `startMs` (a second in by default, so "no time yet" is not 0).
  explicit FrameworkTest(double startMs = 1000)
      : clock_(std::make_shared<runtime::ManualClock>(startMs)) {}

  void SetUp() override;
  void TearDown() override;

  // The program clock while the test runs.
  std::shared_ptr<runtime::ManualClock> clock_;

 private:
  std::shared_ptr<runtime::Clock> previousClock_;
};

}  // namespace testsupport
