#pragma once
// Reported by a reachability monitor when the availability of its service is first known and
// whenever it changes.
#include "runtime/core/Event.hpp"

namespace runtime {

class StatusEvent : public Event {
 public:
  static constexpr const char* STATUS = "status";
  explicit StatusEvent(bool isAvailable) : Event(STATUS), available(isAvailable) {}
  bool available = false;
};

}  // namespace runtime
