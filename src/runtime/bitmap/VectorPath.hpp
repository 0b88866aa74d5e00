#pragma once
// Vector drawing as data: path segments, colours and line styles. Shapes record these, paint
// contexts draw them and geometry queries measure them, so none of them needs the others.
#include <algorithm>
#include <cstdint>
#include <vector>

namespace runtime {

enum class CapsStyle { ROUND, NONE, SQUARE };
enum class JointStyle { ROUND, BEVEL, MITER };

struct PathOp {
  // RECT: p = x, y, width, height (a closed sub-path of its own).
  enum Kind { MOVE, LINE, CURVE, CLOSE, RECT };
  Kind kind;
  double p[6];
};
using Path = std::vector<PathOp>;

// A colour with its components as fractions 0..1 (not premultiplied).
struct Rgba {
  double red = 0, green = 0, blue = 0, alpha = 1;
  // rgb is 0xRRGGBB; alpha is clamped to 0..1.
  static Rgba fromRgb(std::uint32_t rgb, double alpha = 1) {
    return {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0,
            std::clamp(alpha, 0.0, 1.0)};
  }
};

struct StrokeStyle {
  // 0 is a hairline: one device pixel wide at any scale.
  double thickness = 1;
  CapsStyle caps = CapsStyle::NONE;
  JointStyle joints = JointStyle::MITER;
  double miterLimit = 10;
  Rgba color;
};

inline PathOp rectOp(double x, double y, double w, double h) {
  return {PathOp::RECT, {x, y, w, h, 0, 0}};
}

}  // namespace runtime
