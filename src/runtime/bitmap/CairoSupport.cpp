/*
 * Wraps the cairo calls for creating image surfaces and for loading a path, stroke style or colour
 * into a context. The setters change context state without drawing, so the caller strokes or fills
 * afterwards.
 */
#include "runtime/bitmap/CairoSupport.hpp"

#include <algorithm>
#include <cmath>

namespace runtime {

cairo_surface_t* newImageSurface(int width, int height) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    // On failure cairo returns an error surface, not null, and it still has to be released.
    cairo_surface_destroy(s);
    return nullptr;
  }
  return s;
}

void setPath(cairo_t* cr, const Path& path) {
  cairo_new_path(cr);
  for (const PathOp& op : path) {
    switch (op.kind) {
      case PathOp::MOVE:
        cairo_move_to(cr, op.p[0], op.p[1]);
        break;
      case PathOp::LINE:
        cairo_line_to(cr, op.p[0], op.p[1]);
        break;
      case PathOp::CURVE:
        // Two control points, then the end point.
        cairo_curve_to(cr, op.p[0], op.p[1], op.p[2], op.p[3], op.p[4], op.p[5]);
        break;
      case PathOp::CLOSE:
        cairo_close_path(cr);
        break;
      case PathOp::RECT:
        cairo_rectangle(cr, op.p[0], op.p[1], op.p[2], op.p[3]);
        break;
    }
  }
}

void setStrokeStyle(cairo_t* cr, const StrokeStyle& style, bool deviceHairline) {
  double w = style.thickness;
  if (w <= 0) {
    double dx = 1, dy = 0;
    // Converts one device pixel to user units under the current matrix, so the transform must be
    // set before this call. At a scale of 2 the width becomes 0.5; hypot keeps the length right
    // under rotation.
    if (deviceHairline) cairo_device_to_user_distance(cr, &dx, &dy);
    w = std::hypot(dx, dy);
  }
  cairo_set_line_width(cr, w);
  cairo_set_line_cap(cr, style.caps == CapsStyle::ROUND  ? CAIRO_LINE_CAP_ROUND
                         : style.caps == CapsStyle::NONE ? CAIRO_LINE_CAP_BUTT
                                                         : CAIRO_LINE_CAP_SQUARE);
  cairo_set_line_join(cr, style.joints == JointStyle::ROUND   ? CAIRO_LINE_JOIN_ROUND
                          : style.joints == JointStyle::BEVEL ? CAIRO_LINE_JOIN_BEVEL
                                                              : CAIRO_LINE_JOIN_MITER);
  // Limits below 1 are raised to 1.
  cairo_set_miter_limit(cr, std::max(1.0, style.miterLimit));
}

void setSourceColor(cairo_t* cr, const Rgba& color) {
  cairo_set_source_rgba(cr, color.red, color.green, color.blue, color.alpha);
}

}  // namespace runtime
