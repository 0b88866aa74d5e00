/*
 * Holds the one installed offer wall and implements the null and the scripted variant. Callers
 * reach the wall through instance(), which falls back to a null wall, so they need no null check.
 * Requests go into the wall as calls and answers come back as events dispatched on it.
 */
#include "runtime/services/OfferWall.hpp"

#include "runtime/core/Trace.hpp"

namespace runtime {
namespace {

std::shared_ptr<OfferWall>& installed() {
  static std::shared_ptr<OfferWall> wall = std::make_shared<NullOfferWall>();
  return wall;
}

}  // namespace

std::shared_ptr<OfferWall> OfferWall::instance() { return installed(); }

std::shared_ptr<OfferWall> OfferWall::setInstance(std::shared_ptr<OfferWall> wall) {
  // The move empties the slot, and the next line refills it in either case; the old wall goes to
  // the caller, who can reinstall it later.
  std::shared_ptr<OfferWall> previous = std::move(installed());
  installed() = wall ? std::move(wall) : std::make_shared<NullOfferWall>();
  return previous;
}

void NullOfferWall::sayUnavailable() {
  // The flag belongs to the object, so a newly made null wall traces its line once more.
  if (said_) return;
  said_ = true;
  trace(NOT_AVAILABLE);
}

bool NullOfferWall::connect(const std::string&, const std::string&) {
  sayUnavailable();
  return false;
}

void NullOfferWall::showOffers() { sayUnavailable(); }
void NullOfferWall::getBalance() { sayUnavailable(); }

bool ScriptedOfferWall::connect(const std::string& appId, const std::string& secretKey) {
  ++connectCalls;
  lastAppId = appId;
  lastSecretKey = secretKey;
  connected_ = acceptConnect;
  return connected_;
}

void ScriptedOfferWall::reportBalance(int points) {
  OfferWallEvent e(OfferWallEvent::BALANCE, std::to_string(points));
  dispatchEvent(e);
}

void ScriptedOfferWall::earnPoints(int points) {
  OfferWallEvent e(OfferWallEvent::POINTS_EARNED, std::to_string(points));
  dispatchEvent(e);
}

void ScriptedOfferWall::failBalance(const std::string& message) {
  OfferWallEvent e(OfferWallEvent::BALANCE_FAILED, message);
  dispatchEvent(e);
}

}  // namespace runtime
