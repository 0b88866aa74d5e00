#pragma once
// The offer wall through which the player earns free coins. `Connect` asks the service to
// connect with the application id and secret key of the target platform and keeps the connected
// instance; every offer-wall button tests `extensionInitialized` first. The ids and keys are
// run-time settings (launch parameters, best from the environment: VANTREL_PARAM_ followed by
// the setting's name), never part of the program and never traced. Away from ARM devices, on
// the PC target or without valid settings nothing connects.
#include <memory>
#include <string_view>

#include "runtime/services/OfferWall.hpp"

namespace com::brevonic {

class TapJoyHelper {
 public:
  static constexpr int TAPJOY_ANDROID = 0;
  static constexpr int TAPJOY_IOS = 1;
  static constexpr int TAPJOY_PC = 2;
  // The target platform of this build.
  static constexpr int TARGET_PLATFORM = TAPJOY_ANDROID;

  // The names of the settings holding each platform's application id and secret key.
  static constexpr const char* ANDROID_APP_ID = "OFFER_WALL_APP_ID";
  static constexpr const char* ANDROID_SECRET_KEY = "OFFER_WALL_SECRET_KEY";
  static constexpr const char* IOS_APP_ID = "OFFER_WALL_IOS_APP_ID";
  static constexpr const char* IOS_SECRET_KEY = "OFFER_WALL_IOS_SECRET_KEY";

  // True once the service has been asked to connect and did.
  static inline bool extensionInitialized = false;

  // The connected instance; null until Connect has connected.
  static std::shared_ptr<runtime::OfferWall> TapJoy() { return instance_; }

  static void Connect(int platform = TARGET_PLATFORM);

  // The forms the service issues: a UUID in lower case (8-4-4-4-12) and 20 letters and digits.
  static bool isAppId(std::string_view id);
  static bool isSecretKey(std::string_view key);

  // Forgets the instance and the flag (tests).
  static void reset();

 private:
  static inline std::shared_ptr<runtime::OfferWall> instance_;
};

}  // namespace com::brevonic
