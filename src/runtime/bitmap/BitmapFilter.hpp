#pragma once
// Any of the filters (plain data). Display objects keep a list of these; the renderer applies
// them to an offscreen copy of the object, BitmapData::applyFilter to pixels.
#include <cairo.h>

#include <variant>

#include "runtime/bitmap/BlurFilter.hpp"
#include "runtime/bitmap/ColorMatrixFilter.hpp"
#include "runtime/bitmap/DropShadowFilter.hpp"
#include "runtime/bitmap/GlowFilter.hpp"

namespace runtime {

using BitmapFilter = std::variant<BlurFilter, GlowFilter, DropShadowFilter, ColorMatrixFilter>;

// How far a filter may spread pixels beyond the source, per side, in pixels.
struct FilterMargin {
  int left = 0, top = 0, right = 0, bottom = 0;
};
FilterMargin filterMargin(const BitmapFilter& filter);

// Applies a filter in place to a premultiplied ARGB32 image surface. Pixels spread by blur are
// clipped at the surface's edges, so callers leave filterMargin() of room around the content.
// `edgeClamp` treats outside pixels as copies of the edge (for opaque bitmaps) instead of
// transparent.
void applyFilterToSurface(cairo_surface_t* surface, const BitmapFilter& filter,
                          bool edgeClamp = false);

}  // namespace runtime
