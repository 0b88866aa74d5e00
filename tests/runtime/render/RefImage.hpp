#pragma once
// Compares rendered pixels with a reference PNG in tests/runtime/render/ref/. On a mismatch the
// actual image and a difference image go to the build folder and the failure names them.
// A missing reference is written when PLOX_UPDATE_REFS=1 (and then must be looked at by eye).
#include <gtest/gtest.h>

#include <string>

#include "runtime/bitmap/BitmapData.hpp"

namespace reftest {

struct Tolerance {
  int perChannel = 2;        // largest allowed difference of a channel (0..255)
  double badFraction = 0.0;  // share of pixels allowed beyond it (text may shift a little)
};

testing::AssertionResult matchesReference(const runtime::BitmapData& actual,
                                          const std::string& name, Tolerance tolerance = {},
                                          const std::string& outputName = "");

}  // namespace reftest
