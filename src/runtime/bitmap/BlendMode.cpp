/*
 * Translates blend modes to and from their names, and to the cairo operator used for compositing.
 * Both name lookups scan one table, so a listed mode's name leads back to the same mode. The
 * operator mapping is a separate switch, so a new mode has to be added in both places.
 */
#include "runtime/bitmap/BlendMode.hpp"

#include <array>
#include <utility>

namespace runtime {

namespace {
// The size is explicit: when adding an entry, raise it too, or the initialiser will not compile.
constexpr std::array<std::pair<BlendMode, std::string_view>, 14> kNames{{
    {BlendMode::NORMAL, "normal"},
    {BlendMode::LAYER, "layer"},
    {BlendMode::MULTIPLY, "multiply"},
    {BlendMode::SCREEN, "screen"},
    {BlendMode::LIGHTEN, "lighten"},
    {BlendMode::DARKEN, "darken"},
    {BlendMode::DIFFERENCE, "difference"},
    {BlendMode::ADD, "add"},
    {BlendMode::SUBTRACT, "subtract"},
    {BlendMode::INVERT, "invert"},
    {BlendMode::ALPHA, "alpha"},
    {BlendMode::ERASE, "erase"},
    {BlendMode::OVERLAY, "overlay"},
    {BlendMode::HARDLIGHT, "hardlight"},
}};
}  // namespace

std::optional<BlendMode> blendModeFromName(std::string_view name) {
  // The match is exact and case-sensitive: "Normal" finds nothing.
  for (const auto& [mode, n] : kNames)
    if (n == name) return mode;
  return std::nullopt;
}

std::string_view blendModeName(BlendMode mode) {
  for (const auto& [m, n] : kNames)
    if (m == mode) return n;
  return "normal";
}

cairo_operator_t cairoOperator(BlendMode mode) {
  switch (mode) {
    case BlendMode::NORMAL:
    // A layer is composited like NORMAL at this step.
    case BlendMode::LAYER:
      return CAIRO_OPERATOR_OVER;
    case BlendMode::MULTIPLY:
      return CAIRO_OPERATOR_MULTIPLY;
    case BlendMode::SCREEN:
      return CAIRO_OPERATOR_SCREEN;
    case BlendMode::LIGHTEN:
      return CAIRO_OPERATOR_LIGHTEN;
    case BlendMode::DARKEN:
      return CAIRO_OPERATOR_DARKEN;
    case BlendMode::DIFFERENCE:
    case BlendMode::SUBTRACT:
    case BlendMode::INVERT:
      return CAIRO_OPERATOR_DIFFERENCE;
    case BlendMode::ADD:
      return CAIRO_OPERATOR_ADD;
    case BlendMode::ALPHA:
      return CAIRO_OPERATOR_DEST_IN;
    case BlendMode::ERASE:
      return CAIRO_OPERATOR_DEST_OUT;
    case BlendMode::OVERLAY:
      return CAIRO_OPERATOR_OVERLAY;
    case BlendMode::HARDLIGHT:
      return CAIRO_OPERATOR_HARD_LIGHT;
  }
  // Reached for a value outside the enumerators, which is then drawn as NORMAL.
  return CAIRO_OPERATOR_OVER;
}

}  // namespace runtime
