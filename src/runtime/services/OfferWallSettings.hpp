#pragma once
// The offer wall's account values. They belong to the service account and come from launch
// parameters (best from the environment: VANTREL_PARAM_OFFER_WALL_APP_ID and
// VANTREL_PARAM_OFFER_WALL_SECRET_KEY), never from the source; they are never traced.
#include <string>

namespace runtime {

class OfferWallSettings {
 public:
  static constexpr const char* APP_ID = "OFFER_WALL_APP_ID";
  static constexpr const char* SECRET_KEY = "OFFER_WALL_SECRET_KEY";

  static OfferWallSettings fromLaunchParameters();
  // Both present.
  bool configured() const { return !appId.empty() && !secretKey.empty(); }

  std::string appId;
  std::string secretKey;
};

}  // namespace runtime
