/*
 * Converts colour words between straight and premultiplied alpha, and rounds computed channel
 * values to bytes.
 */
#pragma once
// Conversions between the API's unpremultiplied 0xAARRGGBB and cairo's premultiplied ARGB32.
#include <cstdint>

namespace runtime::pixel {

inline std::uint32_t premultiply(std::uint32_t argb) {
  std::uint32_t a = argb >> 24;
  if (a == 0xFF) return argb;
  if (a == 0) return 0;
  // Adding 127 rounds to nearest: colour 101 at alpha 128 gives 13055 / 255 = 51.
  auto mul = [a](std::uint32_t c) { return (c * a + 127) / 255; };
  return (a << 24) | (mul((argb >> 16) & 0xFF) << 16) | (mul((argb >> 8) & 0xFF) << 8) |
         mul(argb & 0xFF);
}

inline std::uint32_t unpremultiply(std::uint32_t p) {
  std::uint32_t a = p >> 24;
  if (a == 0xFF) return p;
  if (a == 0) return 0;
  auto div = [a](std::uint32_t c) {
    std::uint32_t v = (c * 255 + a / 2) / a;
    // Colour above alpha is not valid premultiplied data; unclamped, it could exceed a byte and
    // spill into the neighbouring channel.
    return v > 255 ? 255u : v;
  };
  return (a << 24) | (div((p >> 16) & 0xFF) << 16) | (div((p >> 8) & 0xFF) << 8) | div(p & 0xFF);
}

inline std::uint8_t clampByte(double v) {
  if (!(v > 0)) return 0;  // also NaN
  if (v >= 255) return 255;
  return static_cast<std::uint8_t>(v + 0.5);
}

}  // namespace runtime::pixel
