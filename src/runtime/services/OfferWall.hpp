#pragma once
// An offer-wall service through which the player earns points. The game connects it with an
// application id and a secret key (settings of the build, never traced), opens it, asks for the
// balance, and listens for OfferWallEvent reports on it. The desktop has none (NullOfferWall);
// tests install a ScriptedOfferWall.
#include <memory>
#include <string>

#include "runtime/core/EventDispatcher.hpp"
#include "runtime/services/OfferWallEvent.hpp"

namespace runtime {

class OfferWall : public EventDispatcher {
 public:
  // True when connected (reports arrive later, as events).
  virtual bool connect(const std::string& appId, const std::string& secretKey) = 0;
  virtual bool isConnected() const = 0;
  virtual void showOffers() = 0;
  // Asks for the point balance: BALANCE or BALANCE_FAILED follows.
  virtual void getBalance() = 0;
  // How the wall opens over the game, in the service's transition codes.
  static constexpr int TRANSITION_EXPAND = 10;
  virtual void setTransitionEffect(int code) { transitionEffect_ = code; }
  int transitionEffect() const { return transitionEffect_; }

  // The service in use (a NullOfferWall unless one was installed); nullptr restores the null one.
  static std::shared_ptr<OfferWall> instance();
  static std::shared_ptr<OfferWall> setInstance(std::shared_ptr<OfferWall> wall);

 private:
  int transitionEffect_ = 0;
};

// No offer wall on this device: nothing connects, and every request says so once in the trace.
class NullOfferWall : public OfferWall {
 public:
  static constexpr const char* NOT_AVAILABLE =
      "OfferWall: no offer wall is available on this device";
  bool connect(const std::string& appId, const std::string& secretKey) override;
  bool isConnected() const override { return false; }
  void showOffers() override;
  void getBalance() override;

 private:
  void sayUnavailable();
  bool said_ = false;
};

// Does what the test tells it: records the calls and dispatches the reports it is given.
class ScriptedOfferWall : public OfferWall {
 public:
  bool connect(const std::string& appId, const std::string& secretKey) override;
  bool isConnected() const override { return connected_; }
  void showOffers() override { ++offersShown; }
  void getBalance() override { ++balanceRequests; }

  // Reports, as the service would send them.
  void reportBalance(int points);
  void earnPoints(int points);
  void failBalance(const std::string& message);

  bool acceptConnect = true;
  int connectCalls = 0;
  int offersShown = 0;
  int balanceRequests = 0;
  std::string lastAppId;
  std::string lastSecretKey;

 private:
  bool connected_ = false;
};

}  // namespace runtime
