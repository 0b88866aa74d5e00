#pragma once
// What display content draws through: paths, bitmaps and laid-out text, in the local space the
// renderer has set up. The renderer implements it; display objects and art only describe their
// drawing to it, so another renderer replaces the implementation and nothing in the tree.
#include <memory>

#include "runtime/bitmap/Geometry.hpp"
#include "runtime/bitmap/VectorPath.hpp"
#include "runtime/display/Matrix.hpp"

// Text is shaped and laid out by Pango; a renderer draws the laid-out glyphs.
using PangoLayout = struct _PangoLayout;

namespace runtime {

class BitmapData;

// A fill with a bitmap's pixels: `matrix` maps the bitmap's space to local space. Outside the
// bitmap it repeats, or its edge pixels extend.
struct BitmapFill {
  const BitmapData* bitmap = nullptr;
  Matrix matrix;
  bool repeat = true;
  bool smooth = false;
};

class PaintContext {
 public:
  virtual ~PaintContext() = default;

  // save() and restore() bracket changes of the transform and the clip.
  virtual void save() = 0;
  virtual void restore() = 0;
  // Local space to device pixels.
  virtual Matrix transform() const = 0;
  virtual void scale(double sx, double sy) = 0;
  virtual void clipRect(const Rectangle& r) = 0;

  // Fills use the even-odd rule.
  virtual void fill(const Path& path, const Rgba& color) = 0;
  // A disposed bitmap or a singular matrix fills nothing.
  virtual void fill(const Path& path, const BitmapFill& bitmap) = 0;
  virtual void stroke(const Path& path, const StrokeStyle& style) = 0;
  // The whole bitmap with its top-left corner at the origin; its edges are as the sampling
  // gives them (smooth or nearest pixel).
  virtual void drawImage(const BitmapData& image, bool smooth) = 0;
  // The layout's top-left corner at (x, y).
  virtual void drawText(PangoLayout* layout, double x, double y) = 0;
};

}  // namespace runtime
