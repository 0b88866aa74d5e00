/*
 * Fills both account values from the launch parameters; a missing one becomes empty text, so
 * configured() returns false.
 */
#include "runtime/services/OfferWallSettings.hpp"

#include "runtime/services/LaunchParameters.hpp"

namespace runtime {

OfferWallSettings OfferWallSettings::fromLaunchParameters() {
  OfferWallSettings s;
  s.appId = LaunchParameters::get(APP_ID).value_or("");
  s.secretKey = LaunchParameters::get(SECRET_KEY).value_or("");
  return s;
}

}  // namespace runtime
