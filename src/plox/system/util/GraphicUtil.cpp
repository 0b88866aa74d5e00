/*
 * Draws simple shapes on a graphics surface, converts colours, applies a tint or glow, and builds
 * colour matrices. Apart from drawRectXY, the drawing methods clear the surface first, so that one
 * is the building block where several shapes must stay together. Each matrix builder forms its own
 * rows and hands them to applyMatrix along with the caller's base, so effects chain by passing one
 * result on as the next base, and toFilter turns the final list into a filter. Tint and glow
 * settings live in shared objects until reset.
 */
#include "plox/system/util/GraphicUtil.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "runtime/core/Value.hpp"

namespace plox {

namespace {

using ColorMatrix = GraphicUtil::ColorMatrix;
constexpr double R = GraphicUtil::R;
constexpr double G = GraphicUtil::G;
constexpr double B = GraphicUtil::B;

bool isMatrix(const ColorMatrix& m) { return m.size() == GraphicUtil::MATRIX_LENGTH; }

// A builder's own matrix from its three colour rows; the alpha row is always (0, 0, 0, 1, 0).
ColorMatrix rows(std::initializer_list<double> red, std::initializer_list<double> green,
                 std::initializer_list<double> blue) {
  ColorMatrix m;
  m.reserve(GraphicUtil::MATRIX_LENGTH);
  for (const auto* row : {&red, &green, &blue}) m.insert(m.end(), row->begin(), row->end());
  m.insert(m.end(), {0, 0, 0, 1, 0});
  return m;
}

// Shared body of the area builders, which differ in the display type P and in alpha: 0 for the
// invisible areas, 1 for the visible one. With a null parent the object stays unattached and the
// caller's pointer keeps it alive.
template <class P>
std::shared_ptr<P> area(double w, double h, std::uint32_t colour, double alpha,
                        runtime::DisplayObjectContainer* parent) {
  auto object = std::make_shared<P>();
  GraphicUtil::drawRect(object->graphics(), w, h, colour, alpha);
  if (parent) parent->addChild(object);
  return object;
}

}  // namespace

std::shared_ptr<runtime::Sprite> GraphicUtil::drawArea(double w, double h,
                                                       runtime::DisplayObjectContainer* parent) {
  return area<runtime::Sprite>(w, h, 0, 0, parent);
}

std::shared_ptr<runtime::MovieClip> GraphicUtil::drawAreaMC(
    double w, double h, runtime::DisplayObjectContainer* parent) {
  return area<runtime::MovieClip>(w, h, 0, 0, parent);
}

std::shared_ptr<runtime::Sprite> GraphicUtil::drawVisibleArea(
    double w, double h, runtime::DisplayObjectContainer* parent) {
  return area<runtime::Sprite>(w, h, 0, 1, parent);
}

void GraphicUtil::drawRect(runtime::Graphics& surface, double w, double h, std::uint32_t colour,
                           double alpha) {
  surface.clear();
  drawRectXY(surface, 0, 0, w, h, colour, alpha);
}

void GraphicUtil::drawRectXY(runtime::Graphics& surface, double x, double y, double w, double h,
                             std::uint32_t colour, double alpha) {
  surface.beginFill(colour, alpha);
  surface.drawRect(x, y, w, h);
  surface.endFill();
}

void GraphicUtil::drawRoundRect(runtime::Graphics& surface, double w, double h, double corner,
                                std::uint32_t colour, double alpha) {
  surface.clear();
  surface.beginFill(colour, alpha);
  surface.drawRoundRect(0, 0, w, h, corner, corner);
  surface.endFill();
}

void GraphicUtil::drawLine(runtime::Graphics& surface, double x1, double y1, double x2, double y2,
                           double thickness, std::uint32_t colour, double alpha) {
  drawLinePoints(surface, {{x1, y1}, {x2, y2}}, thickness, colour, alpha);
}

void GraphicUtil::drawLinePoints(runtime::Graphics& surface,
                                 const std::vector<runtime::Point>& points, double thickness,
                                 std::uint32_t colour, double alpha) {
  surface.clear();
  // Checked after the clear, so an empty list erases the surface. A single point only moves the
  // pen and strokes nothing.
  if (points.empty()) return;
  surface.lineStyle(thickness, colour, alpha);
  surface.moveTo(points.front().x, points.front().y);
  for (std::size_t i = 1; i < points.size(); ++i) surface.lineTo(points[i].x, points[i].y);
}

void GraphicUtil::drawGrid(runtime::Graphics& surface, double w, double h, double step,
                           std::optional<std::uint32_t> lineColour,
                           std::optional<std::uint32_t> fillColour) {
  surface.clear();
  if (fillColour.value_or(0) != 0) drawRectXY(surface, 0, 0, w, h, *fillColour, 1);
  surface.lineStyle(0, lineColour.value_or(0));
  // Positions are whole numbers, so a step under 1 would never move on.
  const std::int32_t whole = runtime::toInt32(step);
  if (whole < 1) return;
  for (std::int32_t x = 0; x <= w; x += whole) {
    surface.moveTo(x, 0);
    surface.lineTo(x, h);
  }
  for (std::int32_t y = 0; y <= h; y += whole) {
    surface.moveTo(0, y);
    surface.lineTo(w, y);
  }
}

void GraphicUtil::drawRectDonut(runtime::Graphics& surface, double w, double h, double x, double y,
                                double iw, double ih) {
  surface.clear();
  surface.beginFill(0);
  surface.drawRect(0, 0, w, h);
  // The hole exists because both shapes belong to one fill, where an area covered twice is left
  // empty. Filled separately, the second rectangle would just be painted over the first.
  surface.drawRect(x, y, iw, ih);
  surface.endFill();
}

void GraphicUtil::drawCircDonut(runtime::Graphics& surface, double w, double h, double cx,
                                double cy, double r) {
  surface.clear();
  surface.beginFill(0);
  surface.drawRect(0, 0, w, h);
  // As in drawRectDonut, the circle must be drawn before endFill to cut a hole.
  surface.drawCircle(cx, cy, r);
  surface.endFill();
}

void GraphicUtil::drawMap(runtime::Graphics& surface, const std::vector<runtime::Point>& cells,
                          double size) {
  surface.clear();
  // One fill per cell: a cell listed twice stays white instead of cancelling itself out.
  for (const runtime::Point& cell : cells)
    drawRectXY(surface, cell.x * size, cell.y * size, size, size, 0xFFFFFF, 1);
}

GraphicUtil::RGB GraphicUtil::HEXtoRGB(std::uint32_t colour) {
  // 0xFF8040 gives 255, 128 and 64. The red part is not masked, so a colour with its top bit set
  // yields a negative rb: 0xFFFF8040 gives -1.
  return {static_cast<std::int32_t>(colour) >> 16, static_cast<std::int32_t>((colour >> 8) & 0xFF),
          static_cast<std::int32_t>(colour & 0xFF)};
}

std::int32_t GraphicUtil::RGBtoHEX(std::int32_t r, std::int32_t g, std::int32_t b) {
  // Shifted as unsigned so a negative channel wraps instead of being undefined.
  return static_cast<std::int32_t>((static_cast<std::uint32_t>(r) << 16) |
                                   (static_cast<std::uint32_t>(g) << 8) |
                                   static_cast<std::uint32_t>(b));
}

void GraphicUtil::setColor(runtime::DisplayObject& object, std::uint32_t colour) {
  colorTransform.setColor(colour);
  object.setColorTransform(colorTransform);
}

void GraphicUtil::setGlow(runtime::DisplayObject& object, std::uint32_t colour, double alpha,
                          double blurX, double blurY, double strength, bool inner, bool knockout,
                          int quality) {
  // All eight settings are written on every call, so none of them carries over from the previous
  // object's glow.
  glowFilter.color = colour;
  glowFilter.alpha = alpha;
  glowFilter.blurX = blurX;
  glowFilter.blurY = blurY;
  glowFilter.strength = strength;
  glowFilter.inner = inner;
  glowFilter.knockout = knockout;
  glowFilter.quality = quality;
  object.setFilters({glowFilter});
}

ColorMatrix GraphicUtil::colorize(const ColorMatrix& base, std::uint32_t colour, double amount) {
  // Here a missing amount means the full tint, whereas the other builders return base.
  if (std::isnan(amount)) amount = 1;
  const double r = static_cast<double>((colour >> 16) & 0xFF) / 255;
  const double g = static_cast<double>((colour >> 8) & 0xFF) / 255;
  const double b = static_cast<double>(colour & 0xFF) / 255;
  const double i = 1 - amount;
  // Blends the identity, weighted i, with a matrix that replaces each channel by luminance times
  // the colour's share. Amount 0 gives the identity. Amount 1 with 0xFF0000 leaves only the red
  // row, (R, G, B), so white becomes pure red.
  return applyMatrix(rows({i + amount * r * R, amount * r * G, amount * r * B, 0, 0},
                          {amount * g * R, i + amount * g * G, amount * g * B, 0, 0},
                          {amount * b * R, amount * b * G, i + amount * b * B, 0, 0}),
                     base);
}

ColorMatrix GraphicUtil::setThreshold(const ColorMatrix& base, double t) {
  if (std::isnan(t)) return base;
  // Each channel becomes 256 × (luminance - t), and limiting to the channel range does the split.
  // With t = 128, a grey of 129 gives 256 and shows white, while 128 gives 0 and shows black.
  const double offset = -256 * t;
  return applyMatrix(
      rows({R * 256, G * 256, B * 256, 0, offset}, {R * 256, G * 256, B * 256, 0, offset},
           {R * 256, G * 256, B * 256, 0, offset}),
      base);
}

ColorMatrix GraphicUtil::setHue(const ColorMatrix& base, double degrees) {
  if (std::isnan(degrees)) return base;
  const double rad = degrees * std::numbers::pi / 180;
  const double c = std::cos(rad);
  const double s = std::sin(rad);
  // At 0 degrees c is 1 and s is 0, which leaves the identity. In each row the weights add up to 1
  // at any angle, because the c and s parts cancel out (in green 0.143 + 0.14 - 0.283 = 0), so
  // greys keep their value. Changing one coefficient alone would tint them.
  return applyMatrix(
      rows({R + c * (1 - R) - s * R, G - c * G - s * G, B - c * B + s * (1 - B), 0, 0},
           {R - c * R + s * 0.143, G + c * (1 - G) + s * 0.14, B - c * B - s * 0.283, 0, 0},
           {R - c * R - s * (1 - R), G - c * G + s * G, B + c * (1 - B) + s * B, 0, 0}),
      base);
}

ColorMatrix GraphicUtil::setBrightness(const ColorMatrix& base, double b) {
  if (std::isnan(b)) return base;
  // 1.5 adds 50 to each channel and 0 takes 100 away. applyMatrix cuts the fraction, so 1.255 adds
  // 25, not 25.5.
  const double offset = b * 100 - 100;
  return applyMatrix(rows({1, 0, 0, 0, offset}, {0, 1, 0, 0, offset}, {0, 0, 1, 0, offset}), base);
}

ColorMatrix GraphicUtil::setSaturation(const ColorMatrix& base, double s) {
  if (std::isnan(s)) return base;
  const double i = 1 - s;
  // Mixes each channel with the luminance. Every row adds up to i + s = 1, so greys do not change.
  // At s = 0 the three rows are equal, and above 1 i turns negative and pushes the channels
  // further away from grey.
  return applyMatrix(rows({i * R + s, i * G, i * B, 0, 0}, {i * R, i * G + s, i * B, 0, 0},
                          {i * R, i * G, i * B + s, 0, 0}),
                     base);
}

ColorMatrix GraphicUtil::setContrast(const ColorMatrix& base, double c) {
  if (std::isnan(c)) return base;
  const double f = c + 0.01;
  // Chosen so that the middle value 128 maps to itself: 128 × f + 128 × (1 - f) = 128. For c = 2,
  // f is 2.01 and the offset -129.28, which applyMatrix cuts to -129. The factor is exactly
  // neutral at c = 0.99.
  const double offset = 128 * (1 - f);
  return applyMatrix(rows({f, 0, 0, 0, offset}, {0, f, 0, 0, offset}, {0, 0, f, 0, offset}), base);
}

// Multiplies the 4×5 matrices as if each had a fifth row (0, 0, 0, 0, 1). The order matters,
// because m also scales base's offsets: contrast 2 after brightness 1.1 gives an offset of 2.01 ×
// 10 - 129 = -108.9.
ColorMatrix GraphicUtil::applyMatrix(const ColorMatrix& m, const ColorMatrix& base) {
  if (!isMatrix(m) || !isMatrix(base)) return base;
  // A separate result is needed because every output row reads all four rows of base.
  ColorMatrix out(MATRIX_LENGTH, 0);
  for (std::size_t i = 0; i < 4; ++i) {
    for (std::size_t j = 0; j < 5; ++j) {
      double sum = 0;
      for (std::size_t k = 0; k < 4; ++k) sum += m[i * 5 + k] * base[k * 5 + j];
      // Only m's own offset is cut; the scaled offsets from base keep their fractions.
      if (j == 4) sum += std::trunc(m[i * 5 + 4]);
      out[i * 5 + j] = sum;
    }
  }
  return out;
}

runtime::ColorMatrixFilter GraphicUtil::toFilter(const ColorMatrix& m) {
  runtime::ColorMatrixFilter filter;
  // The length check also protects the copy, which writes as many numbers as m holds into the
  // filter's matrix.
  if (isMatrix(m)) std::copy(m.begin(), m.end(), filter.matrix.begin());
  return filter;
}

void GraphicUtil::reset() {
  // Affects later calls only through the shared settings; tints and glows are not removed from any
  // object here.
  colorTransform = runtime::ColorTransform();
  glowFilter = runtime::GlowFilter();
}

}  // namespace plox
