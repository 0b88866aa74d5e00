/*
 * Resets the services on both sides of a test while the manual clock is installed, and puts the
 * earlier clock back last.
 */
#include "support/Fixture.hpp"

#include "plox/system/Services.hpp"

namespace testsupport {

void FrameworkTest::SetUp() {
  previousClock_ = runtime::setProgramClock(clock_);
  plox::resetServices();
}

void FrameworkTest::TearDown() {
  plox::resetServices();
  runtime::setProgramClock(previousClock_);
}

}  // namespace testsupport
