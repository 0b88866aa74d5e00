/*
 * Supplies uniform draws and shapes them into ranges, picks and chances. draw asks the installed
 * source, or the built-in generator when there is none, and the other random helpers go through
 * it. The fake functions keep a separate seed that setSource doesn't touch. Source and seed are
 * process-wide, so replacing either affects later callers everywhere.
 */
#include "plox/system/util/Random.hpp"

#include <cmath>
#include <memory>
#include <random>

#include "plox/system/util/MathUtil.hpp"

namespace plox {

namespace {

double defaultDraw() {
  // Seeded once, on the first draw that finds no installed source.
  static std::mt19937_64 engine{std::random_device{}()};
  // 53 random bits: uniform from 0 (included) to 1 (excluded).
  return static_cast<double>(engine() >> 11) * 0x1.0p-53;
}

Random::Source& source() {
  static Random::Source s;
  return s;
}

double& seedValue() {
  static double s = 0;
  return s;
}

}  // namespace

double Random::draw() {
  Source& s = source();
  return s ? s() : defaultDraw();
}

Random::Source Random::setSource(Source s) {
  Source previous = std::move(source());
  source() = std::move(s);
  return previous;
}

// The installed function shares ownership of the list and the counter, so it stays valid even if
// it outlives this object. Nested instances must end in reverse order, since each puts back the
// source it found.
Random::ScriptedDraws::ScriptedDraws(std::vector<double> draws)
    : taken_(std::make_shared<std::size_t>(0)) {
  auto values = std::make_shared<std::vector<double>>(std::move(draws));
  // An empty list becomes a single 0, as the index below is taken modulo the size.
  if (values->empty()) values->push_back(0);
  // Capturing this local copy keeps the lambda from holding a pointer to the object.
  auto taken = taken_;
  previous_ = setSource([values, taken] { return (*values)[(*taken)++ % values->size()]; });
}

Random::ScriptedDraws::~ScriptedDraws() { setSource(std::move(previous_)); }

double Random::range(double a, double b, bool round, const runtime::Value& exclude) {
  auto once = [&] {
    double v = draw() * (b - a) + a;
    return round ? MathUtil::round(v) : v;
  };
  auto excluded = [&](double v) {
    return !exclude.isUndefined() && runtime::looseEquals(runtime::Value(v), exclude);
  };
  double v = once();
  if (!excluded(v)) return v;
  // Coinciding bounds leave only one possible value: nothing else can ever be drawn.
  double lo = round ? MathUtil::round(std::fmin(a, b)) : std::fmin(a, b);
  double hi = round ? MathUtil::round(std::fmax(a, b)) : std::fmax(a, b);
  if (lo == hi) return v;
  for (int i = 0; i < MAX_REDRAWS && excluded(v); ++i) v = once();
  return v;
}

double Random::spectrum(double k) { return draw() * 2 * k - k; }

bool Random::chance(double p) { return draw() < p; }

std::int32_t Random::ranggeInt(std::int32_t a, std::int32_t b) { return MathUtil::randomInt(a, b); }

runtime::Value Random::arraySlot(const runtime::Value& list) {
  return MathUtil::randomArraySlot(list);
}

void Random::setSeed(double s) { seedValue() = s; }

double Random::seed() { return seedValue(); }

// Steps a linear congruential generator and stores the new state, so equal seeds replay equal
// sequences. Seed 0 moves to 49297 and returns 49297 / 233280, about 0.211.
double Random::fake() {
  double& s = seedValue();
  s = std::fmod(s * 9301 + 49297, 233280);
  return s / 233280;
}

double Random::fakeRange(double a, double b, bool round) {
  double v = fake() * (b - a) + a;
  return round ? MathUtil::round(v) : v;
}

}  // namespace plox
