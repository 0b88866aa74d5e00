#pragma once
// Events of a periodic Timer: one per period, then one when the repeat count is reached.
#include "runtime/core/Event.hpp"

namespace runtime {

class TimerEvent : public Event {
 public:
  static constexpr const char* TIMER = Event::TIMER;
  static constexpr const char* TIMER_COMPLETE = Event::TIMER_COMPLETE;
  explicit TimerEvent(std::string type) : Event(std::move(type)) {}
};

}  // namespace runtime
