#pragma once
// A 4x5 colour matrix, rows red, green, blue, alpha of the result; each row weights the source's
// unpremultiplied red, green, blue, alpha (0..255) and adds an offset in channel units.
#include <array>

namespace runtime {

struct ColorMatrixFilter {
  std::array<double, 20> matrix{1, 0, 0, 0, 0,  //
                                0, 1, 0, 0, 0,  //
                                0, 0, 1, 0, 0,  //
                                0, 0, 0, 1, 0};
  bool operator==(const ColorMatrixFilter&) const = default;
};

}  // namespace runtime
