#pragma once
// A box with whole-number edges that clamps points into it and keeps objects covering it. Every
// store into an edge or size cuts toward zero and wraps at 32 bits, so a box built with its
// right edge left of its left one has a huge unsigned width instead of a negative one.
#include <cstdint>
#include <optional>
#include <string>

#include "plox/system/math/PointXY.hpp"
#include "runtime/bitmap/Geometry.hpp"
#include "runtime/core/Value.hpp"

namespace runtime {
class DisplayObject;
}

namespace plox {

class Bounds {
 public:
  std::int32_t top = 0, bottom = 0, left = 0, right = 0, back = 0, front = 0;
  std::uint32_t width = 0, height = 0, depth = 0, radius = 0;
  std::uint32_t halfWidth = 0, halfHeight = 0, halfDepth = 0;
  // The anchor calcAura and calcAuraFoot build the box about, and the centre they leave.
  double x = 0, y = 0, z = 0;
  std::int32_t centerX = 0, centerY = 0;
  // Kept for the box's users; no operation here reads them.
  double rotation = 0, rotationX = 0, rotationY = 0, rotationZ = 0;
  double scale = 1;
  bool hit = false;

  explicit Bounds(double top = 0, double bottom = 0, double left = 0, double right = 0,
                  double back = 0, double front = 0);

  // Sizes that are 0 keep the box's own; the half sizes follow.
  void setSize(double w = 0, double h = 0, double d = 0);
  // From a rectangle, or from a display object's position and size.
  void construct(const runtime::Rectangle& source) { fromRectangle(source); }
  void construct(const runtime::DisplayObject& source);
  // A record's members copied onto the fields of the same names (others ignored); a display
  // object held in the value counts as one.
  void construct(const runtime::Value& source);
  void fromRectangle(const runtime::Rectangle& r);
  // Edges, radius, width and height to 0; depth, half sizes and centre stay.
  void reset();

  // The point moved onto the box's span on that axis; true when it moved.
  template <class P>
  bool constrainX(P& p) const {
    return clampAxis(p, true);
  }
  template <class P>
  bool constrainY(P& p) const {
    return clampAxis(p, false);
  }
  template <class P>
  bool constrain(P& p) const {
    const bool movedX = constrainX(p);
    const bool movedY = constrainY(p);
    return movedX || movedY;
  }

  // The box of size w × h (each kept when 0 or absent) centred on (cx, cy), absent as 0.
  void setAura(std::optional<double> cx = std::nullopt, std::optional<double> cy = std::nullopt,
               std::optional<double> w = std::nullopt, std::optional<double> h = std::nullopt);
  // The box centred on (x, y).
  void calcAura();
  // The box standing on (x, y): its bottom edge at y.
  void calcAuraFoot();

  // Moves an object placed by its centre so that it covers the box (left, then right, then top,
  // then bottom win); one smaller than the box ends against the right and bottom edges. True
  // when it moved.
  bool cropConstrain(runtime::DisplayObject& object) const;
  // The same for an object placed by its top-left corner, sized by its child "area" times its
  // own scale when it has one.
  bool cropConstrainTOPLEFT(runtime::DisplayObject& object) const;

  std::string toString() const;

 private:
  template <class P>
  bool clampAxis(P& p, bool horizontal) const {
    const double v = horizontal ? pointxy::x(p) : pointxy::y(p);
    const double low = horizontal ? left : top;
    const double high = horizontal ? right : bottom;
    double to = v;
    if (v < low) {
      to = low;
    } else if (v > high) {
      to = high;
    }
    if (to == v) return false;
    if (horizontal) {
      pointxy::setX(p, to);
    } else {
      pointxy::setY(p, to);
    }
    return true;
  }
};

}  // namespace plox
