#pragma once
// TrigY's measuring calculator (see Bearing) on coordinates read under keys the caller names
// ("y" and "x" unless given, the vertical key first), so one pair of objects is measured in any
// plane: `Trigonometry::hipotenusa(a, b, "z", "x")` works in x–z. Its bearing has 0 pointing
// left and grows clockwise, 90 up: every angle is TrigY's plus 90, not brought back below 360.
//
// A keyed object is a data record (runtime::Value: its members by name, a missing or non-numeric
// member not a number) or anything with numeric x, y and z (fields or accessors, display objects
// through pointers too); a key other than "x", "y" or "z" reads such an object as not a number.
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "plox/system/math/Bearing.hpp"
#include "plox/system/math/PointXY.hpp"
#include "runtime/core/Value.hpp"

namespace runtime {
class DisplayObject;
}

namespace plox {

class Trigonometry : public Bearing<Trigonometry, 180> {
 public:
  // "UP", "DOWN", "LEFT" or "RIGHT" after getFace; empty before.
  static inline std::string face;

  // The coordinate of p under key (see above).
  template <class P>
  static double coord(const P& p, std::string_view key) {
    if constexpr (std::is_same_v<P, runtime::Value>) {
      const runtime::Value& v = p[key];
      return v.isUndefined() ? std::nan("") : v.toNumber();
    } else if constexpr (requires { *p; }) {
      return coord(*p, key);
    } else {
      if (key == "x") return pointxy::x(p);
      if (key == "y") return pointxy::y(p);
      if (key == "z") {
        if constexpr (requires { p.z(); }) {
          return p.z();
        } else if constexpr (requires { p.z; }) {
          return static_cast<double>(p.z);
        }
      }
      return std::nan("");
    }
  }

  using Bearing::getAll;
  using Bearing::getSinCos;
  using Bearing::hipotenusa;
  using Bearing::tsunami;
  template <class A, class B>
  static Trigonometry hipotenusa(const A& a, const B& b, std::string_view keyY = "y",
                                 std::string_view keyX = "x") {
    return hipotenusa(coord(a, keyX), coord(a, keyY), coord(b, keyX), coord(b, keyY));
  }
  template <class A, class B>
  static Trigonometry getSinCos(const A& a, const B& b, std::string_view keyY = "y",
                                std::string_view keyX = "x") {
    return getSinCos(coord(a, keyX), coord(a, keyY), coord(b, keyX), coord(b, keyY));
  }
  template <class A, class B>
  static Trigonometry getAll(const A& a, const B& b, std::string_view keyY = "y",
                             std::string_view keyX = "x") {
    return getAll(coord(a, keyX), coord(a, keyY), coord(b, keyX), coord(b, keyY));
  }
  // On the keys "x" and "y".
  template <class A, class B>
  static Trigonometry tsunami(const A& a, const B& b, std::int32_t reach = 200) {
    return tsunami(coord(a, "x"), coord(a, "y"), coord(b, "x"), coord(b, "y"), reach);
  }

  // dx, dy from (ax, ay) to the pointer in the object's own space; their length (h untouched).
  static double distanceMouse(double ax, double ay, const runtime::DisplayObject& object);
  template <class A>
  static double distanceMouse(const A& a, const runtime::DisplayObject& object) {
    return distanceMouse(coord(a, "x"), coord(a, "y"), object);
  }

  // The side a direction (horizontal hx, vertical vy) mostly faces: "UP" (vy < 0) or "DOWN" when
  // hx lies strictly inside ±threshold, else "LEFT" or "RIGHT" by the sign of hx. With
  // normalize the direction is first made unit length, so the threshold is a cosine.
  static Trigonometry getFace(double hx, double vy, double threshold = 0.75,
                              bool normalize = false);
  // The object's own x and y as the direction (a velocity, a Vector2, a record).
  template <class P>
  static Trigonometry getFace(const P& direction, double threshold = 0.75, bool normalize = false) {
    return getFace(coord(direction, "x"), coord(direction, "y"), threshold, normalize);
  }

  // Every result field back to its initial value.
  static void reset();
};

}  // namespace plox
