#pragma once
// A counter held masked in memory: the number's bits XOR a key that changes on every write, so no
// plain copy of a coin count or a bomb stock sits in memory for a player to find and alter.
// Reads and writes are plain numbers.
#include <atomic>
#include <bit>
#include <chrono>
#include <cstdint>

namespace project {

class MaskedNumber {
 public:
  MaskedNumber(double v = 0) { set(v); }  // NOLINT: a counter takes plain numbers
  MaskedNumber(const MaskedNumber& other) { set(other); }
  MaskedNumber& operator=(const MaskedNumber& other) {
    set(other);
    return *this;
  }
  MaskedNumber& operator=(double v) {
    set(v);
    return *this;
  }

  operator double() const { return std::bit_cast<double>(bits_ ^ mask_); }  // NOLINT

  MaskedNumber& operator+=(double n) {
    set(static_cast<double>(*this) + n);
    return *this;
  }
  MaskedNumber& operator-=(double n) {
    set(static_cast<double>(*this) - n);
    return *this;
  }

 private:
  void set(double v) {
    mask_ = nextMask();
    bits_ = std::bit_cast<std::uint64_t>(v) ^ mask_;
  }

  // splitmix64 over a counter started from the clock.
  static std::uint64_t nextMask() {
    static std::atomic<std::uint64_t> state{
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count())};
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }

  std::uint64_t bits_ = 0;
  std::uint64_t mask_ = 0;
};

}  // namespace project
