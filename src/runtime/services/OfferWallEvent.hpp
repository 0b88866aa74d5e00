#pragma once
// What an offer wall reports: the point balance, points earned, and a failed balance request.
// `value` is the points as text (as the service sends them) or the failure's message.
#include <string>

#include "runtime/core/Event.hpp"

namespace runtime {

class OfferWallEvent : public Event {
 public:
  static constexpr const char* BALANCE = "offerWallBalance";
  static constexpr const char* POINTS_EARNED = "offerWallPointsEarned";
  static constexpr const char* BALANCE_FAILED = "offerWallBalanceFailed";

  OfferWallEvent(std::string type, std::string v) : Event(std::move(type)), value(std::move(v)) {}
  std::string value;
};

}  // namespace runtime
