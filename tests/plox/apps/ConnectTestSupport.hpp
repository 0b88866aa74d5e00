#pragma once
// Stepping the online client's tests: network steps and frame-loop ticks, bounded in time.
#include <functional>

#include "plox/system/Motor.hpp"
#include "runtime/net/Network.hpp"
#include "runtime/online/BackendClient.hpp"
#include "support/NetTestSupport.hpp"

namespace connect_test {

// Network steps and frame-loop ticks until the condition holds (bounded).
inline bool run(const std::function<bool()>& done, int limitMs = 5000) {
  return testing_support::pollUntil(
      [&] {
        plox::Motor::tick();
        return done();
      },
      limitMs);
}

// Until nothing is under way; then a few ticks more for joins, and what they sent.
inline void settle() {
  auto idle = [] {
    return runtime::BackendClient::active() == 0 && runtime::Network::activeLoads() == 0;
  };
  run(idle);
  for (int i = 0; i < 3; ++i) plox::Motor::tick();
  run(idle);
}

}  // namespace connect_test
