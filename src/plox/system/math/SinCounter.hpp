#pragma once
// Three sine oscillators with random speeds and amplitudes; x, y and z hold their values.
#include "plox/system/math/Vector3.hpp"

namespace plox {

class SinCounter : public Vector3 {
 public:
  explicit SinCounter(double maxIncremental = 0.1, double maxMultiplier = 50);

  double maxIncremental;
  double maxMultiplier;
  Vector3 counter;
  Vector3 incremental;
  Vector3 multiplier;

  // New random speeds and amplitudes; the current values stay.
  void reset() override;
  void randomIncremental(double max = 0.5, double min = 0.01);
  void randomMultiplier(double max = 100, double min = 1);
  // Advances the phases and recomputes the values.
  void increment();
};

}  // namespace plox
