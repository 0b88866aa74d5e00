#pragma once
// Reachability probe: while started, sends a HEAD request for its address every pollInterval
// milliseconds of the program clock (the first at the next network poll) and reports whether
// the service answered successfully. A StatusEvent (and onStatus) follows the first answer and
// every change; `available` always holds the last answer. Probes never overlap: a period that
// ends while a probe is still out starts the next one as soon as it is answered.
#include <functional>
#include <memory>

#include "runtime/core/EventDispatcher.hpp"
#include "runtime/net/Network.hpp"
#include "runtime/net/URLLoader.hpp"
#include "runtime/net/URLRequest.hpp"

namespace runtime {

class URLMonitor : public EventDispatcher {
 public:
  static constexpr double kDefaultPollIntervalMs = 5000;

  // The request's method is replaced by HEAD.
  explicit URLMonitor(URLRequest probe);
  ~URLMonitor() override;

  void start();
  void stop();
  bool running() const { return running_; }
  bool available() const { return available_; }

  void setPollInterval(double ms);
  double pollInterval() const { return pollIntervalMs_; }

  // Called after each StatusEvent with the new availability.
  std::function<void(bool available)> onStatus;

 private:
  void tick();
  void answer(bool ok);

  URLRequest request_;
  URLLoader loader_;
  Network::HookId hook_ = 0;
  bool running_ = false;
  bool available_ = false;
  bool reported_ = false;
  double pollIntervalMs_ = kDefaultPollIntervalMs;
  double nextProbeMs_ = 0;
  std::shared_ptr<char> alive_ = std::make_shared<char>(0);
};

}  // namespace runtime
