#pragma once
// Measures the way from one point to another (see Bearing) with a screen bearing whose 0 points
// up and which grows clockwise (y grows downward), in [0, 360). A measurement allocates nothing.
//
// A point is anything with numeric x and y (fields or accessors, see PointXY.hpp).
#include <cstdint>
#include <optional>
#include <vector>

#include "plox/system/math/Bearing.hpp"
#include "plox/system/math/PointXY.hpp"
#include "plox/system/math/Vector3.hpp"

namespace plox {

class TrigY : public Bearing<TrigY, 90> {
 public:
  static constexpr std::int32_t SIN_CACHE_SIZE = 134;

  // (sine, 0, cosine) of 0.05, 0.10, ... radians, built on first use.
  static inline std::vector<Vector3> sinCache;

  // Forgets the last results; the sine cache stays, as it never changes (tests).
  static void reset() { resetResults(); }

  using Bearing::getAll;
  using Bearing::getSinCos;
  using Bearing::hipotenusa;
  using Bearing::tsunami;
  template <class A, class B>
  static TrigY getAll(const A& a, const B& b) {
    return getAll(pointxy::x(a), pointxy::y(a), pointxy::x(b), pointxy::y(b));
  }
  template <class A, class B>
  static TrigY getSinCos(const A& a, const B& b) {
    return getSinCos(pointxy::x(a), pointxy::y(a), pointxy::x(b), pointxy::y(b));
  }
  template <class A, class B>
  static TrigY hipotenusa(const A& a, const B& b) {
    return hipotenusa(pointxy::x(a), pointxy::y(a), pointxy::x(b), pointxy::y(b));
  }
  template <class A, class B>
  static TrigY tsunami(const A& a, const B& b, std::int32_t reach = 200) {
    return tsunami(pointxy::x(a), pointxy::y(a), pointxy::x(b), pointxy::y(b), reach);
  }

  // Entry i of the sine cache; nothing outside 0..133.
  static std::optional<Vector3> getSinCache(std::int32_t i);
};

}  // namespace plox
