#pragma once
// Moves a point along the line to another until it stands at a rest distance from it: pulled
// in when farther, pushed out when nearer (a divisor above 1 moves it only part of the way).
// Without a second point the previous measurement is used again; a correction does not
// re-measure. A point lying on the other (length 0) does not move.
//
// A point is anything with numeric x and y (fields or accessors, see PointXY.hpp); `a` is the
// one that moves.
#include <cmath>
#include <cstddef>
#include <vector>

#include "plox/system/math/PointXY.hpp"

namespace plox {

class SpringXY {
 public:
  // Forgets the previous measurement (tests).
  static void reset() {
    dx_ = 0;
    dy_ = 0;
    h_ = 0.001;
    spring_ = 0;
  }

  // A null pointer for b is no point: the previous measurement stays.
  template <class A, class B>
  static void hipotenusa(const A& a, const B& b) {
    if constexpr (requires {
                    *b;
                    static_cast<bool>(b);
                  }) {
      if (!b) return;
    }
    measure(pointxy::x(a), pointxy::y(a), pointxy::x(b), pointxy::y(b));
  }

  // Always corrects.
  template <class A, class B>
  static void apply(A& a, const B& b, double rest = 1, double divisor = 1) {
    hipotenusa(a, b);
    correct(a, rest, divisor);
  }
  template <class A>
  static void apply(A& a, std::nullptr_t = nullptr, double rest = 1, double divisor = 1) {
    correct(a, rest, divisor);
  }

  // Corrects only when nearer than rest (or at it); false, doing nothing, when farther.
  template <class A, class B>
  static bool min(A& a, const B& b, double rest = 1, double divisor = 1) {
    hipotenusa(a, b);
    return min(a, nullptr, rest, divisor);
  }
  template <class A>
  static bool min(A& a, std::nullptr_t = nullptr, double rest = 1, double divisor = 1) {
    return correctIf(h_ <= rest, a, rest, divisor);
  }

  // Corrects only when farther than rest (or at it); false, doing nothing, when nearer.
  template <class A, class B>
  static bool max(A& a, const B& b, double rest = 1, double divisor = 1) {
    hipotenusa(a, b);
    return max(a, nullptr, rest, divisor);
  }
  template <class A>
  static bool max(A& a, std::nullptr_t = nullptr, double rest = 1, double divisor = 1) {
    return correctIf(h_ >= rest, a, rest, divisor);
  }

  // One measurement, then min with minRest and max with maxRest, both always; whether either
  // acted.
  template <class A, class B>
  static bool range(A& a, const B& b, double minRest = 1, double maxRest = 10, double divisor = 1) {
    hipotenusa(a, b);
    return range(a, nullptr, minRest, maxRest, divisor);
  }
  template <class A>
  static bool range(A& a, std::nullptr_t = nullptr, double minRest = 1, double maxRest = 10,
                    double divisor = 1) {
    const bool pushed = min(a, nullptr, minRest, divisor);
    const bool pulled = max(a, nullptr, maxRest, divisor);
    return pushed || pulled;
  }

  // The lists and maps hold pointers to the points (raw or shared), so the moves stick.
  // Every pair of the list once: from the last point to the first, each is taken out of a copy
  // and kept off (min) or held within (max) every point still in the copy; the later point of a
  // pair moves.
  template <class P>
  static void minGroup(const std::vector<P>& points, double rest = 10, double divisor = 1) {
    group(points, rest, divisor, true);
  }
  template <class P>
  static void maxGroup(const std::vector<P>& points, double rest = 10, double divisor = 1) {
    group(points, rest, divisor, false);
  }
  // min over every pair of the map's keys, in the map's order; the earlier point moves.
  template <class Map>
  static void minDict(const Map& map, double rest = 10, double divisor = 1) {
    std::vector<typename Map::key_type> keys;
    for (const auto& entry : map) keys.push_back(entry.first);
    for (std::size_t i = 0; i < keys.size(); ++i)
      for (std::size_t j = i + 1; j < keys.size(); ++j) min(keys[i], keys[j], rest, divisor);
  }

 private:
  static void measure(double ax, double ay, double bx, double by) {
    dx_ = bx - ax;
    dy_ = by - ay;
    h_ = std::sqrt(dx_ * dx_ + dy_ * dy_);
    if (h_ == 0 || std::isnan(h_)) h_ = 0.001;
  }

  template <class A>
  static void correct(A& a, double rest, double divisor) {
    spring_ = (h_ - rest) / h_;
    pointxy::setX(a, pointxy::x(a) + dx_ * spring_ / divisor);
    pointxy::setY(a, pointxy::y(a) + dy_ * spring_ / divisor);
  }

  template <class A>
  static bool correctIf(bool act, A& a, double rest, double divisor) {
    if (act) correct(a, rest, divisor);
    return act;
  }

  template <class P>
  static void group(const std::vector<P>& points, double rest, double divisor, bool keepOff) {
    std::vector<P> copy = points;
    while (!copy.empty()) {
      P a = copy.back();
      copy.pop_back();
      for (const P& b : copy) {
        if (keepOff) {
          min(a, b, rest, divisor);
        } else {
          max(a, b, rest, divisor);
        }
      }
    }
  }

  static inline double dx_ = 0;
  static inline double dy_ = 0;
  static inline double h_ = 0.001;
  static inline double spring_ = 0;
};

}  // namespace plox
