/*
 * Decides whether a rendered bitmap matches a stored PNG and returns the verdict as a gtest
 * assertion result that carries its own message. The checks run in a fixed order: missing
 * reference, unreadable reference, different size, then pixel by pixel. One loop both counts the
 * pixels beyond the tolerance and builds the difference image, yet neither image is saved when the
 * comparison passes.
 */
#include "RefImage.hpp"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace reftest {

namespace fs = std::filesystem;

testing::AssertionResult matchesReference(const runtime::BitmapData& actual,
                                          const std::string& name, Tolerance tolerance,
                                          const std::string& outputName) {
  // A separate output name lets a test compare with a reference without overwriting the images
  // saved under that reference's own name.
  const std::string out = outputName.empty() ? name : outputName;
  const fs::path ref = fs::path(PLOX_SOURCE_DIR) / "tests/runtime/render/ref" / (name + ".png");
  const fs::path outDir = fs::path(PLOX_BINARY_DIR) / "test_runtime_render";
  std::error_code ec;
  fs::create_directories(outDir, ec);
  const fs::path actualPath = outDir / (out + ".actual.png");
  const fs::path diffPath = outDir / (out + ".diff.png");
  std::string error;

  if (!fs::exists(ref)) {
    const char* update = std::getenv("PLOX_UPDATE_REFS");
    // Exactly "1" counts; with another value a missing reference stays a failure.
    if (update && std::string(update) == "1") {
      if (!actual.encodePNG(ref.string(), &error))
        return testing::AssertionFailure() << "cannot write reference: " << error;
      return testing::AssertionSuccess() << "wrote new reference " << ref.string();
    }
    (void)actual.encodePNG(actualPath.string());  // a help for the reader of the failure
    return testing::AssertionFailure()
           << "reference " << ref.string() << " is missing (actual image: " << actualPath.string()
           << "; PLOX_UPDATE_REFS=1 writes it)";
  }
  auto expected = runtime::BitmapData::decodePNG(ref.string(), &error);
  if (!expected) return testing::AssertionFailure() << error;
  // Must come before the loop, which reads both bitmaps with the coordinates of the actual one.
  if (expected->width() != actual.width() || expected->height() != actual.height()) {
    (void)actual.encodePNG(actualPath.string());  // a help for the reader of the failure
    return testing::AssertionFailure()
           << name << ": size " << actual.width() << "x" << actual.height() << " differs from "
           << expected->width() << "x" << expected->height() << " of " << ref.string()
           << " (actual image: " << actualPath.string() << ")";
  }

  const int w = actual.width(), h = actual.height();
  runtime::BitmapData diff(w, h, false, 0xFF000000);
  long bad = 0;
  int worst = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint32_t a = actual.getPixel32(x, y), e = expected->getPixel32(x, y);
      int maxd = 0;
      std::uint32_t d = 0;
      // Takes blue, green, red and alpha in turn. Alpha counts towards maxd but is left out of the
      // picture, which is kept opaque.
      for (int shift = 0; shift < 32; shift += 8) {
        int ca = int((a >> shift) & 0xFF), ce = int((e >> shift) & 0xFF);
        int dc = std::abs(ca - ce);
        maxd = std::max(maxd, dc);
        // Four times brighter so small differences can be seen: 2 becomes 8, and 64 or more
        // becomes 255.
        if (shift < 24) d |= std::uint32_t(std::min(255, dc * 4)) << shift;
      }
      worst = std::max(worst, maxd);
      if (maxd > tolerance.perChannel) {
        ++bad;
        d |= 0x00FF0000;  // mark pixels beyond the tolerance in red
      }
      diff.setPixel32(x, y, 0xFF000000 | d);
    }
  // With a fraction of 0.02, a 200 x 90 image may have 360 bad pixels; with 0.0, one is too many.
  if (double(bad) <= tolerance.badFraction * w * h) return testing::AssertionSuccess();
  // Helps for the reader of the failure, which is reported either way.
  (void)actual.encodePNG(actualPath.string());
  (void)diff.encodePNG(diffPath.string());
  return testing::AssertionFailure()
         << name << ": " << bad << " of " << (w * h) << " pixels differ by more than "
         << tolerance.perChannel << " (worst " << worst << ") from " << ref.string()
         << "; actual: " << actualPath.string() << ", difference: " << diffPath.string();
}

}  // namespace reftest
