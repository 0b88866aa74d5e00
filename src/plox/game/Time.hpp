#pragma once
// The level clock: whole seconds counted down (or up) on the named value of the clock's name, so
// a value display of that name redraws by itself. The frame loop's once-a-second registry drives
// it while it plays; reaching 0 while counting down stops it and calls onTimeOut once.
//
// Clocks live in `pool` by name for the rest of the run; the one named "time" is `instance`.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "plox/system/Data.hpp"

namespace plox {

class Time : public std::enable_shared_from_this<Time> {
 public:
  using Ptr = std::shared_ptr<Time>;
  using Callback = std::function<void()>;

  static inline Ptr instance;
  // Clocks made without a name so far.
  static inline std::uint32_t count = 0;
  static inline std::map<std::string, Ptr> pool;

  // A clock of `seconds` registered under its name: the given one, else "time_" and the number
  // of unnamed clocks made so far including this one. A clock made under a taken name replaces
  // the earlier one in the pool.
  static Ptr create(std::int32_t seconds = 120, Callback onTimeOut = nullptr,
                    const std::optional<std::string>& name = std::nullopt);
  // The clock of that name, else a new one of 120 seconds.
  static Ptr getInstance(const std::string& name);
  // Stops and forgets every clock and the unnamed count (tests).
  static void clear();

  // The named value's maximum; setting it also makes it the start value and resets.
  void max(double seconds);
  double max() const;
  // The maximum grows by `seconds`, held at 10 or more; then as max(set).
  void increaseMax(double seconds = 10);
  // reset, then play.
  void start();
  void play();
  // pause and stop both only stop the counting.
  void pause();
  void stop();
  // Non-zero seconds first become the maximum; then stopped, back at the start value.
  void reset(double seconds = 0);
  // Adds the seconds within the named value's bounds, then plays.
  void increase(double seconds);
  // The seconds as minutes and seconds.
  std::string formatted() const;
  bool playing() const { return isPlaying_; }
  const Data::Ptr& data() const { return data_; }

  std::int32_t initialSeconds = 0;
  std::string name;
  std::int32_t seconds = 0;
  bool isCountdown = true;
  bool isMute = true;
  Callback onTimeOut = [] {};
  Callback onUpdate = [] {};

  struct Token {};
  Time(Token, std::int32_t startSeconds, Callback timeOut, std::string clockName);
  ~Time();
  Time(const Time&) = delete;
  Time& operator=(const Time&) = delete;

 private:
  // One counted second (the once-a-second registry's entry).
  void second();
  // The named value's reach callback at 0.
  void reachZero();

  Data::Ptr data_;
  bool isPlaying_ = false;
  // Set while a counted second changes the named value.
  bool counting_ = false;
};

}  // namespace plox
