/*
 * Checks that reported memory follows what the process really holds, and that a replacement source
 * is used until the previous one is restored.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "runtime/services/System.hpp"

using runtime::System;

TEST(System, MemoryInUseComesFromTheProcessAndFollowsWhatItHolds) {
  const double before = System::residentBytes();
  EXPECT_GT(before, 0);
  // 64 MB written page by page is resident until freed.
  auto block = std::make_unique<std::vector<char>>(64u << 20, '\1');
  // Asks for only half of the 64 MB, leaving room for other memory being released meanwhile.
  EXPECT_GT(System::residentBytes(), before + 32.0 * (1 << 20));
  EXPECT_GT((*block)[12345], 0);
}

TEST(System, ASourceOfItsOwnReplacesTheMeasurementUntilCleared) {
  auto previous = System::setMemorySource([] { return 2048000.0; });
  EXPECT_DOUBLE_EQ(System::totalMemory(), 2048000.0);
  System::setMemorySource(previous);
  EXPECT_GT(System::totalMemory(), 0);
}
