// BitmapData::draw lives here, above the display list, so runtime_bitmap needs no display code.
#include "runtime/bitmap/BitmapData.hpp"
#include "runtime/display/DisplayObject.hpp"
#include "runtime/display/Matrix.hpp"
#include "runtime/render/CairoPaintContext.hpp"
#include "runtime/render/Renderer.hpp"

namespace runtime {

// Renders a display tree into this bitmap by running a Renderer on the cairo context that
// drawWith() supplies. Without a matrix the identity is used. The area is the clip cut to the
// bitmap: on a 100 by 100 bitmap a clip of 50 by 50 at (80, 80) leaves 20 by 20, and an empty area
// draws nothing.
void BitmapData::draw(const DisplayObject& source, const Matrix* matrix,
                      const ColorTransform* colorTransform, BlendMode blendMode,
                      const Rectangle* clipRect, bool smoothing) {
  if (!surface_) return;
  const Matrix m = matrix ? *matrix : Matrix();
  Rectangle area = clipRect ? rect().intersection(*clipRect) : rect();
  if (area.isEmpty()) return;
  drawWith(
      [&](cairo_t* cr) {
        Renderer renderer(false);
        renderer.renderTree(source, cr, m, area, true, smoothing);
      },
      blendMode, colorTransform, clipRect);
}

void BitmapData::draw(const BitmapData& source, const Matrix* matrix,
                      const ColorTransform* colorTransform, BlendMode blendMode,
                      const Rectangle* clipRect, bool smoothing) {
  if (!surface_ || !source.surface_) return;
  // Drawing a bitmap into itself reads a copy.
  std::shared_ptr<BitmapData> copy = &source == this ? clone() : nullptr;
  const BitmapData& from = copy ? *copy : source;
  const Matrix m = matrix ? *matrix : Matrix();
  drawWith(
      [&](cairo_t* cr) {
        // Cairo needs pending drawing on a surface finished before its pixels are read as a
        // source.
        cairo_surface_flush(from.surface_);
        cairo_matrix_t cm = toCairo(m);
        // Set before the source, because cairo fixes a source to the space current when it is set.
        cairo_set_matrix(cr, &cm);
        cairo_set_source_surface(cr, from.surface_, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr),
                                 smoothing ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST);
        // The rectangle is in the source's own pixels, so the matrix carries it along: a 10 by 10
        // source scaled by 2 covers 20 by 20.
        cairo_rectangle(cr, 0, 0, from.width(), from.height());
        cairo_fill(cr);
      },
      blendMode, colorTransform, clipRect);
}

}  // namespace runtime
