/*
 * Checks the platform, the processor and the form of both settings, in that order, and calls the
 * offer-wall service only when they all pass. The flag and the kept instance are written after a
 * successful connection, so each early return leaves them as they were.
 */
#include "game/com/brevonic/TapJoyHelper.hpp"

#include <cctype>
#include <string>

#include "runtime/core/Trace.hpp"
#include "runtime/services/Capabilities.hpp"
#include "runtime/services/LaunchParameters.hpp"

namespace com::brevonic {

void TapJoyHelper::Connect(int platform) {
  if (platform != TAPJOY_ANDROID && platform != TAPJOY_IOS) return;
  if (runtime::Capabilities::cpuArchitecture() != "ARM") return;
  const bool android = platform == TAPJOY_ANDROID;
  const char* idName = android ? ANDROID_APP_ID : IOS_APP_ID;
  const char* keyName = android ? ANDROID_SECRET_KEY : IOS_SECRET_KEY;
  const std::string which = android ? "ANDROID" : "IOS";
  const std::string id = runtime::LaunchParameters::get(idName).value_or("");
  const std::string key = runtime::LaunchParameters::get(keyName).value_or("");
  if (!isAppId(id) || !isSecretKey(key)) {
    // The trace names the two settings but not their values, which keeps the secret key out of the
    // log.
    runtime::trace(std::string("[TapJoyHelper::Connect]...NOT CONNECTED ") + which +
                   ": the settings " + idName + " and " + keyName + " are missing or malformed");
    return;
  }
  std::shared_ptr<runtime::OfferWall> wall = runtime::OfferWall::instance();
  if (!wall || !wall->connect(id, key)) {
    runtime::trace("[TapJoyHelper::Connect]...NOT CONNECTED " + which);
    return;
  }
  extensionInitialized = true;
  runtime::trace("[TapJoyHelper::Connect]...CONNECTED " + which);
  instance_ = wall;
  instance_->setTransitionEffect(runtime::OfferWall::TRANSITION_EXPAND);
}

bool TapJoyHelper::isAppId(std::string_view id) {
  if (id.size() != 36) return false;
  for (std::size_t i = 0; i < id.size(); ++i) {
    const char c = id[i];
    // The hyphens stand after groups of 8, 4, 4 and 4 digits: 8, then 8+1+4 = 13, 18 and 23.
    // Capital hex digits are refused.
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (c != '-') return false;
    } else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
      return false;
    }
  }
  return true;
}

bool TapJoyHelper::isSecretKey(std::string_view key) {
  if (key.size() != 20) return false;
  // The cast matters because std::isalnum is undefined for negative values, which a plain char can
  // hold.
  for (char c : key)
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
  return true;
}

void TapJoyHelper::reset() {
  instance_.reset();
  extensionInitialized = false;
}

}  // namespace com::brevonic
