#pragma once
// Vector drawing helpers (rectangles, lines, grids, masks with holes, cell maps), colours
// between a number and its channels, a tint or a glow on a display object, and 4×5 colour
// matrices for the colour-matrix filter.
//
// A colour matrix is 20 numbers, four rows of five: the rows give the result's red, green, blue
// and alpha; the first four of a row weight the source's red, green, blue and alpha, the fifth
// is an offset in channel units (0..255). A list of any other length is not a colour matrix.
//
// The tint transform and the glow filter are shared: each setColor or setGlow changes their
// settings for the next call.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "runtime/bitmap/ColorMatrixFilter.hpp"
#include "runtime/bitmap/ColorTransform.hpp"
#include "runtime/bitmap/Geometry.hpp"
#include "runtime/bitmap/GlowFilter.hpp"
#include "runtime/display/DisplayObjectContainer.hpp"
#include "runtime/display/Graphics.hpp"
#include "runtime/display/MovieClip.hpp"
#include "runtime/display/Sprite.hpp"

namespace plox {

class GraphicUtil {
 public:
  using ColorMatrix = std::vector<double>;
  static constexpr std::size_t MATRIX_LENGTH = 20;

  static inline const ColorMatrix IDMatrix{1, 0, 0, 0, 0,  //
                                           0, 1, 0, 0, 0,  //
                                           0, 0, 1, 0, 0,  //
                                           0, 0, 0, 1, 0};
  // Luminance weights of red, green and blue.
  static constexpr double R = 0.212671;
  static constexpr double G = 0.71516;
  static constexpr double B = 0.072169;

  static inline runtime::ColorTransform colorTransform;
  static inline runtime::GlowFilter glowFilter;

  // The channels of a colour: rb is the colour as a signed 32-bit number shifted right 16 bits
  // (whatever lies above bit 23 stays in it), gb and bb the two lower bytes.
  struct RGB {
    std::int32_t rb = 0;
    std::int32_t gb = 0;
    std::int32_t bb = 0;
  };

  // --- drawing (colours 0xRRGGBB, alpha 0..1) ---
  // A new sprite holding an invisible w × h rectangle from (0, 0) that still takes pointer hits;
  // added to parent when given.
  static std::shared_ptr<runtime::Sprite> drawArea(
      double w = 100, double h = 100, runtime::DisplayObjectContainer* parent = nullptr);
  // The same as a clip.
  static std::shared_ptr<runtime::MovieClip> drawAreaMC(
      double w = 100, double h = 100, runtime::DisplayObjectContainer* parent = nullptr);
  // The same with the rectangle opaque black.
  static std::shared_ptr<runtime::Sprite> drawVisibleArea(
      double w = 100, double h = 100, runtime::DisplayObjectContainer* parent = nullptr);
  // Clears, then fills (0, 0, w, h).
  static void drawRect(runtime::Graphics& surface, double w = 100, double h = 100,
                       std::uint32_t colour = 0, double alpha = 0);
  // Adds a filled rectangle without clearing.
  static void drawRectXY(runtime::Graphics& surface, double x = 0, double y = 0, double w = 100,
                         double h = 100, std::uint32_t colour = 0, double alpha = 0);
  // Clears, then fills a rounded rectangle from (0, 0) whose corner ellipse is corner wide and
  // high.
  static void drawRoundRect(runtime::Graphics& surface, double w, double h, double corner = 22,
                            std::uint32_t colour = 0, double alpha = 1);
  // Clears, then strokes one segment.
  static void drawLine(runtime::Graphics& surface, double x1, double y1, double x2, double y2,
                       double thickness = 1, std::uint32_t colour = 0, double alpha = 1);
  // Clears, then strokes a line through the points in order.
  static void drawLinePoints(runtime::Graphics& surface, const std::vector<runtime::Point>& points,
                             double thickness = 1, std::uint32_t colour = 0, double alpha = 1);
  // Clears; a w × h background of fillColour when one other than 0 is given; then hairlines of
  // lineColour (black when absent) at whole-number x = 0, step, 2 × step ... up to w, then at
  // y = 0, step ... up to h. A step under 1 draws no lines.
  static void drawGrid(runtime::Graphics& surface, double w = 100, double h = 100, double step = 10,
                       std::optional<std::uint32_t> lineColour = std::nullopt,
                       std::optional<std::uint32_t> fillColour = std::nullopt);
  // Clears; one black fill of (0, 0, w, h) with the rectangle (x, y, iw, ih) as a hole.
  static void drawRectDonut(runtime::Graphics& surface, double w, double h, double x, double y,
                            double iw, double ih);
  // Clears; one black fill of (0, 0, w, h) with a circular hole of radius r at (cx, cy).
  static void drawCircDonut(runtime::Graphics& surface, double w, double h, double cx, double cy,
                            double r);
  // Clears; a white size × size square at (cell x × size, cell y × size) for each cell.
  static void drawMap(runtime::Graphics& surface, const std::vector<runtime::Point>& cells,
                      double size);

  // --- colours ---
  static RGB HEXtoRGB(std::uint32_t colour);
  static std::int32_t RGBtoHEX(std::int32_t r, std::int32_t g, std::int32_t b);
  // Tints the whole object with the colour (alpha kept) through the shared transform.
  static void setColor(runtime::DisplayObject& object, std::uint32_t colour);
  // Sets the shared glow filter and makes it the object's only filter.
  static void setGlow(runtime::DisplayObject& object, std::uint32_t colour = 0, double alpha = 1,
                      double blurX = 5, double blurY = 5, double strength = 4, bool inner = false,
                      bool knockout = false, int quality = 1);

  // --- colour matrices: each returns base unchanged when its parameter is not a number, else
  // its own matrix applied after base ---
  // Towards the colour's luminance-weighted tint by amount (1: fully; not a number: 1).
  static ColorMatrix colorize(const ColorMatrix& base, std::uint32_t colour, double amount = 100);
  // Black and white, split at the luminance t in channel units.
  static ColorMatrix setThreshold(const ColorMatrix& base, double t);
  static ColorMatrix setHue(const ColorMatrix& base, double degrees);
  // 1 leaves the picture; each step of 1 adds 100 to the channels.
  static ColorMatrix setBrightness(const ColorMatrix& base, double b);
  // 1 leaves colours, 0 is grey.
  static ColorMatrix setSaturation(const ColorMatrix& base, double s);
  static ColorMatrix setContrast(const ColorMatrix& base, double c);
  // base applied first, then m, with m's offsets cut to whole numbers; base itself when either
  // is not a colour matrix.
  static ColorMatrix applyMatrix(const ColorMatrix& m, const ColorMatrix& base);
  // The colour-matrix filter of a matrix; the identity for a list that is not one.
  static runtime::ColorMatrixFilter toFilter(const ColorMatrix& m);

  // The shared transform and glow back to their defaults.
  static void reset();
};

}  // namespace plox
