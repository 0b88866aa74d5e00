/*
 * Probes an address from the network poll and reports when its reachability changes. start() hooks
 * tick() into the poll, tick() loads the request when one is due and none is out, and the loader's
 * closing events lead to answer().
 */
#include "runtime/net/URLMonitor.hpp"

#include <algorithm>

#include "runtime/core/Clock.hpp"
#include "runtime/net/StatusEvent.hpp"

namespace runtime {

URLMonitor::URLMonitor(URLRequest probe) : request_(std::move(probe)) {
  request_.method = URLRequestMethod::HEAD;
  loader_.addEventListener(Event::COMPLETE, [this](Event&) { answer(true); });
  loader_.addEventListener(ErrorEvent::IO_ERROR, [this](Event&) { answer(false); });
  loader_.addEventListener(ErrorEvent::SECURITY_ERROR, [this](Event&) { answer(false); });
}

URLMonitor::~URLMonitor() {
  alive_.reset();
  stop();
}

void URLMonitor::start() {
  if (running_) return;
  running_ = true;
  nextProbeMs_ = programClock().nowMs();
  hook_ = Network::addPollHook([this] { tick(); });
}

// Keeps available_ and reported_, so after a restart an answer equal to the last one stays silent.
void URLMonitor::stop() {
  if (!running_) return;
  running_ = false;
  Network::removePollHook(hook_);
  hook_ = 0;
  loader_.close();
}

void URLMonitor::setPollInterval(double ms) { pollIntervalMs_ = std::max(1.0, ms); }

void URLMonitor::tick() {
  if (!running_ || loader_.loading()) return;
  const double now = programClock().nowMs();
  if (now < nextProbeMs_) return;
  nextProbeMs_ = now + pollIntervalMs_;
  loader_.load(request_);
}

void URLMonitor::answer(bool ok) {
  const bool changed = !reported_ || ok != available_;
  available_ = ok;
  reported_ = true;
  if (!changed) return;
  // A StatusEvent listener may destroy the monitor; the weak pointer shows this without touching a
  // member.
  std::weak_ptr<char> alive = alive_;
  StatusEvent e(ok);
  dispatchEvent(e);
  if (alive.expired()) return;
  if (onStatus) onStatus(ok);
}

}  // namespace runtime
