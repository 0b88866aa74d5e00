#pragma once
// A glow moved by `distance` pixels at `angle` degrees (0 = right, 90 = down).
#include <cstdint>

namespace runtime {

struct DropShadowFilter {
  double distance = 4;
  double angle = 45;
  std::uint32_t color = 0x000000;  // 0xRRGGBB
  double alpha = 1;
  double blurX = 4;
  double blurY = 4;
  double strength = 1;
  int quality = 1;
  bool inner = false;
  bool knockout = false;
  bool hideObject = false;
  bool operator==(const DropShadowFilter&) const = default;
};

}  // namespace runtime
