#pragma once
// Vector art from outside the display list (for example SVG rendered by the asset reader):
// its bounds in local space and a way to draw it. Shared by every Art showing it, never changed
// once made, so rasters may be cached by (source, scale).
#include "runtime/bitmap/Geometry.hpp"
#include "runtime/display/PaintContext.hpp"

namespace runtime {

class ArtSource {
 public:
  virtual ~ArtSource() = default;
  virtual Rectangle bounds() const = 0;
  // Draws in the context's current space (local coordinates).
  virtual void paint(PaintContext& ctx) const = 0;
  // Whether the art covers the local point; by default its bounds.
  virtual bool hitTest(double x, double y) const { return bounds().contains(x, y); }
};

}  // namespace runtime
