/*
 * Steps three phases, each by its own random speed, and stores sine times amplitude, so a
 * multiplier of 20 swings its value between −20 and 20.
 */
#include "plox/system/math/SinCounter.hpp"

#include <cmath>

#include "plox/system/util/Random.hpp"

namespace plox {

namespace {

Vector3 randomPhases() {
  // Separate statements fix the order of the draws; C++ leaves the evaluation order of function
  // arguments open.
  double ax = Random::range(100);
  double ay = Random::range(100);
  double az = Random::range(100);
  return Vector3(ax, ay, az);
}

}  // namespace

SinCounter::SinCounter(double maxInc, double maxMul)
    : maxIncremental(maxInc), maxMultiplier(maxMul), counter(randomPhases()) {
  SinCounter::reset();
}

void SinCounter::reset() {
  randomIncremental(maxIncremental);
  randomMultiplier(maxMultiplier);
}

void SinCounter::randomIncremental(double max, double min) { incremental.randomVal(max, min); }

void SinCounter::randomMultiplier(double max, double min) { multiplier.randomVal(max, min); }

void SinCounter::increment() {
  counter.add(incremental);
  x = std::sin(counter.x) * multiplier.x;
  y = std::sin(counter.y) * multiplier.y;
  z = std::sin(counter.z) * multiplier.z;
}

}  // namespace plox
