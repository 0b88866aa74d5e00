#pragma once
// A blurred copy of the object's alpha in one colour, behind (or, inner, inside) the object.
#include <cstdint>

namespace runtime {

struct GlowFilter {
  std::uint32_t color = 0xFF0000;  // 0xRRGGBB
  double alpha = 1;
  double blurX = 6;
  double blurY = 6;
  double strength = 2;
  int quality = 1;
  bool inner = false;
  bool knockout = false;  // show only the glow, not the object
  bool operator==(const GlowFilter&) const = default;
};

}  // namespace runtime
