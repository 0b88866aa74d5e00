#pragma once
// The game started as on a phone: the ARM paths of the life cycle, the network monitor's probe on
// a closed loopback port (never reached) and, when asked for, a connected scripted offer wall.
#include <memory>

#include "ScreensFixture.hpp"

namespace gamescreens {

class PhoneGameTest : public GameTest {
 protected:
  void startOnPhone(bool withOfferWall) {
    runtime::Capabilities::setCpuArchitecture("ARM");
    runtime::LaunchParameters::set(project::Standalone::NETWORK_PROBE_SETTING,
                                   "http://127.0.0.1:9/");
    if (withOfferWall) {
      runtime::LaunchParameters::set("OFFER_WALL_APP_ID", "0123abcd-0123-4567-89ab-0123456789ab");
      runtime::LaunchParameters::set("OFFER_WALL_SECRET_KEY", "A1b2C3d4E5f6G7h8I9j0");
      wall = std::make_shared<runtime::ScriptedOfferWall>();
      runtime::OfferWall::setInstance(wall);
    }
    start();
  }

  std::shared_ptr<runtime::ScriptedOfferWall> wall;
};

}  // namespace gamescreens
