#pragma once
// Recorded vector drawing: fills (solid, bitmap), line styles and path commands, replayed through
// a paint context by paint(). Fills use the even-odd rule; every fill takes hits, alpha 0 included.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "runtime/bitmap/Geometry.hpp"
#include "runtime/bitmap/VectorPath.hpp"
#include "runtime/display/Matrix.hpp"
#include "runtime/display/PaintContext.hpp"

namespace runtime {

class BitmapData;

class Graphics {
 public:
  Graphics() = default;
  // Copies would share the owner's change hook; copyFrom() takes another drawing instead.
  Graphics(const Graphics&) = delete;
  Graphics& operator=(const Graphics&) = delete;
  void copyFrom(const Graphics& other);

  // colour is 0xRRGGBB; alpha 0..1.
  void beginFill(std::uint32_t color, double alpha = 1);
  // The bitmap fills the shape through `matrix` (bitmap space to local space), tiled when repeat.
  void beginBitmapFill(std::shared_ptr<BitmapData> bitmap, const Matrix& matrix = Matrix(),
                       bool repeat = true, bool smooth = false);
  void endFill();
  // thickness < 0 (or NaN) switches lines off; 0 is a hairline.
  void lineStyle(double thickness, std::uint32_t color = 0, double alpha = 1,
                 CapsStyle caps = CapsStyle::ROUND, JointStyle joints = JointStyle::ROUND,
                 double miterLimit = 3);
  void lineStyleNone();
  void moveTo(double x, double y);
  void lineTo(double x, double y);
  void curveTo(double controlX, double controlY, double anchorX, double anchorY);
  void cubicCurveTo(double c1x, double c1y, double c2x, double c2y, double ax, double ay);
  void drawRect(double x, double y, double w, double h);
  // ellipseWidth/Height are the corner ellipse's full size (height defaults to the width).
  void drawRoundRect(double x, double y, double w, double h, double ellipseWidth,
                     double ellipseHeight = -1);
  void drawCircle(double x, double y, double radius);
  // (x, y) is the top-left corner of the ellipse's bounds.
  void drawEllipse(double x, double y, double w, double h);
  void clear();

  bool empty() const { return commands_.empty(); }
  // Replays the drawing in the context's current space.
  void paint(PaintContext& ctx) const;
  // Whether a fill or a stroke covers the local point.
  bool hitTest(double x, double y) const;
  // Local bounds of the fills, with or without the strokes' width.
  Rectangle bounds(bool withStrokes = true) const;
  // Bumps on every change (for cached rasters).
  std::uint64_t revision() const { return revision_; }
  // Called after every change (the owner uses it to mark itself changed).
  void setOnChange(std::function<void()> fn) { onChange_ = std::move(fn); }

 private:
  struct Command;
  struct Part;
  void record(Command c);
  const std::vector<Part>& parts() const;

  std::vector<std::shared_ptr<const Command>> commands_;
  mutable std::shared_ptr<std::vector<Part>> parts_;
  std::uint64_t revision_ = 0;
  std::function<void()> onChange_;
};

}  // namespace runtime
