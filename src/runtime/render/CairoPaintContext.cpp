/*
 * Turns the paint calls of display content into cairo and pango calls on a borrowed context. The
 * drawing methods save and restore around their work, so colour, fill rule and pattern do not leak
 * into the next call. A scale or a clip does last, until the caller's matching restore().
 */
#include "runtime/render/CairoPaintContext.hpp"

#include <pango/pangocairo.h>

#include "runtime/bitmap/BitmapData.hpp"
#include "runtime/bitmap/CairoSupport.hpp"

namespace runtime {

// Cairo orders its fields xx, yx, xy, yy, x0, y0, so x becomes a*x + c*y + tx.
cairo_matrix_t toCairo(const Matrix& m) { return cairo_matrix_t{m.a, m.b, m.c, m.d, m.tx, m.ty}; }

Matrix fromCairo(const cairo_matrix_t& m) { return {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0}; }

void CairoPaintContext::save() { cairo_save(cr_); }

void CairoPaintContext::restore() { cairo_restore(cr_); }

Matrix CairoPaintContext::transform() const {
  cairo_matrix_t m;
  cairo_get_matrix(cr_, &m);
  return fromCairo(m);
}

void CairoPaintContext::scale(double sx, double sy) { cairo_scale(cr_, sx, sy); }

void CairoPaintContext::clipRect(const Rectangle& r) {
  // A path left over from before would otherwise join the clip. The clip can only shrink until
  // restore().
  cairo_new_path(cr_);
  cairo_rectangle(cr_, r.x, r.y, r.width, r.height);
  cairo_clip(cr_);
}

void CairoPaintContext::fill(const Path& path, const Rgba& color) {
  cairo_save(cr_);
  // Under even-odd a square drawn inside another leaves a hole, whichever way the two run.
  cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_EVEN_ODD);
  setPath(cr_, path);
  setSourceColor(cr_, color);
  cairo_fill(cr_);
  cairo_restore(cr_);
}

void CairoPaintContext::fill(const Path& path, const BitmapFill& fill) {
  if (!fill.bitmap || !fill.bitmap->surface()) return;
  // Cairo's pattern matrix leads from the drawing to the bitmap, the reverse of fill.matrix: at a
  // scale of 2, x = 10 reads bitmap column 5. A matrix without an inverse draws nothing.
  Matrix inverse = fill.matrix;
  if (!inverse.invert()) return;
  cairo_surface_t* surface = fill.bitmap->surface();
  cairo_surface_flush(surface);
  cairo_save(cr_);
  cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_EVEN_ODD);
  setPath(cr_, path);
  cairo_pattern_t* pat = cairo_pattern_create_for_surface(surface);
  cairo_matrix_t cm = toCairo(inverse);
  cairo_pattern_set_matrix(pat, &cm);
  cairo_pattern_set_extend(pat, fill.repeat ? CAIRO_EXTEND_REPEAT : CAIRO_EXTEND_PAD);
  cairo_pattern_set_filter(pat, fill.smooth ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST);
  cairo_set_source(cr_, pat);
  // The context holds its own reference to the pattern by now.
  cairo_pattern_destroy(pat);
  cairo_fill(cr_);
  cairo_restore(cr_);
}

void CairoPaintContext::stroke(const Path& path, const StrokeStyle& style) {
  cairo_save(cr_);
  setPath(cr_, path);
  setStrokeStyle(cr_, style, true);
  setSourceColor(cr_, style.color);
  cairo_stroke(cr_);
  cairo_restore(cr_);
}

void CairoPaintContext::drawImage(const BitmapData& image, bool smooth) {
  cairo_surface_t* surface = image.surface();
  if (!surface) return;
  cairo_surface_flush(surface);
  cairo_save(cr_);
  cairo_set_source_surface(cr_, surface, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr_),
                           smooth ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST);
  cairo_paint(cr_);
  cairo_restore(cr_);
}

void CairoPaintContext::drawText(PangoLayout* layout, double x, double y) {
  if (!layout) return;
  cairo_save(cr_);
  // Pango puts the layout's top left corner here, not its baseline.
  cairo_move_to(cr_, x, y);
  pango_cairo_show_layout(cr_, layout);
  // cairo_save() does not cover the path, so the point set above is cleared by hand.
  cairo_new_path(cr_);
  cairo_restore(cr_);
}

}  // namespace runtime
