#pragma once
// Cairo plumbing shared by the bitmaps, the display list's geometry queries and the renderer.
#include <cairo.h>

#include "runtime/bitmap/VectorPath.hpp"

namespace runtime {

// A cleared premultiplied ARGB32 image surface, or nullptr when it cannot be allocated.
cairo_surface_t* newImageSurface(int width, int height);

// Replaces the context's current path with `path`.
void setPath(cairo_t* cr, const Path& path);
// Line width, caps, joints and miter limit of `style` (not its colour). A hairline is one device
// pixel wide, or one unit when `deviceHairline` is false (geometry queries).
void setStrokeStyle(cairo_t* cr, const StrokeStyle& style, bool deviceHairline);
void setSourceColor(cairo_t* cr, const Rgba& color);

}  // namespace runtime
