#pragma once
// The game's random draws. Every draw comes from one replaceable source (uniform from 0 included
// to 1 excluded), so tests can script the draws; `fake` is a separate seeded generator.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

#include "runtime/core/Value.hpp"

namespace plox {

class Random {
 public:
  using Source = std::function<double()>;

  // One fresh draw from the installed source.
  static double draw();
  // Installs a source (an empty function restores the default generator); returns the previous.
  static Source setSource(Source source);

  // Replays the given draws in a loop while alive, then restores the previous source.
  class ScriptedDraws {
   public:
    explicit ScriptedDraws(std::vector<double> draws);
    ~ScriptedDraws();
    ScriptedDraws(const ScriptedDraws&) = delete;
    ScriptedDraws& operator=(const ScriptedDraws&) = delete;
    // How many draws were taken so far.
    std::size_t taken() const { return *taken_; }

   private:
    std::shared_ptr<std::size_t> taken_;
    Source previous_;
  };

  // draw × (b − a) + a, rounded when asked, drawn again while it equals exclude (loosely: a text
  // holding the same number counts). When exclude is the only value the range can give, that
  // value is returned instead of drawing forever; redraws are capped at MAX_REDRAWS.
  static double range(double a, double b = 0, bool round = false,
                      const runtime::Value& exclude = runtime::Value());
  static double spectrum(double k = 1);
  static bool chance(double p = 0.5);
  static std::int32_t ranggeInt(std::int32_t a, std::int32_t b = 0);
  // The values' common type, so 1 and 2.5 give a real, not a cut whole number.
  template <class... V, class T = std::common_type_t<V...>>
  static T switcher(V... values) {
    const T all[] = {static_cast<T>(values)...};
    const std::size_t count = sizeof...(V);
    std::size_t i = static_cast<std::size_t>(draw() * static_cast<double>(count));
    return all[i < count ? i : count - 1];
  }
  template <class T>
  static std::optional<T> arraySlot(const std::vector<T>& list) {
    if (list.empty()) return std::nullopt;
    std::size_t i = static_cast<std::size_t>(draw() * static_cast<double>(list.size()));
    return list[i < list.size() ? i : list.size() - 1];
  }
  // The list part of a node; undefined for an empty list.
  static runtime::Value arraySlot(const runtime::Value& list);
  template <class A, class B, class T = std::common_type_t<A, B>>
  static T randomOr(A a, B b) {
    return draw() < 0.5 ? static_cast<T>(a) : static_cast<T>(b);
  }
  static double sign(double v) { return chance() ? v : -v; }

  static void setSeed(double s);
  static double seed();
  static double fake();
  static double fakeRange(double a, double b = 0, bool round = false);
  static bool fakeBoolean() { return fake() < 0.5; }

  // Redraws allowed for one excluded value before the last draw is taken as it is.
  static constexpr int MAX_REDRAWS = 1000;
};

}  // namespace plox
