#include "plox/system/math/TrigY.hpp"

namespace plox {

std::optional<Vector3> TrigY::getSinCache(std::int32_t i) {
  if (sinCache.empty()) {
    // Summed step by step, as the table has always been built.
    double value = 0;
    sinCache.reserve(SIN_CACHE_SIZE);
    for (std::int32_t k = 0; k < SIN_CACHE_SIZE; ++k) {
      value += 0.05;
      sinCache.emplace_back(std::sin(value), 0, std::cos(value));
    }
  }
  if (i < 0 || i >= SIN_CACHE_SIZE) return std::nullopt;
  return sinCache[static_cast<std::size_t>(i)];
}

}  // namespace plox
