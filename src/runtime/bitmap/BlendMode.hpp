#pragma once
// Blend modes of display objects and of drawing into bitmaps. They live here, below the display
// list, because BitmapData::draw takes one; the display list uses this same enum.
#include <cairo.h>

#include <optional>
#include <string_view>

namespace runtime {

enum class BlendMode {
  NORMAL,
  LAYER,
  MULTIPLY,
  SCREEN,
  LIGHTEN,
  DARKEN,
  DIFFERENCE,
  ADD,
  SUBTRACT,
  INVERT,
  ALPHA,
  ERASE,
  OVERLAY,
  HARDLIGHT,
};

// The lower-case names ("normal", "erase", ...); unknown names give nothing.
std::optional<BlendMode> blendModeFromName(std::string_view name);
std::string_view blendModeName(BlendMode mode);

// The cairo operator that composites a layer drawn in this mode onto what lies below it.
// ERASE is DEST_OUT (the layer's alpha removes alpha below); ALPHA is DEST_IN. SUBTRACT and
// INVERT have no cairo operator and are approximated by DIFFERENCE.
cairo_operator_t cairoOperator(BlendMode mode);

}  // namespace runtime
