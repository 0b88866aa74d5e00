/*
 * Turns events into JSON and, when an endpoint is in use, moves them through one queue whose first
 * inFlight_ entries are the batch being posted. The poll hook runs tick, which calls send once
 * nothing is in flight and the retry time has come; the loader's events end in sent, which removes
 * the batch or leaves it for another try. Without an endpoint, the queue only carries events kept
 * by an earlier client from takeKept to the log, inside the constructor.
 */
#include "runtime/analytics/AnalyticsClient.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <system_error>

#include "runtime/core/Clock.hpp"
#include "runtime/core/Trace.hpp"
#include "runtime/net/URLLoader.hpp"

namespace runtime {
namespace {
// Bounds the recursion of toJson, since a node may hold itself: depths 0 to 64 are converted and
// anything deeper becomes null.
constexpr int kMaxDepth = 64;

// Wall-clock time for the event's own stamp; retry delays use the program clock instead.
std::int64_t epochMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// Game texts are not checked for valid UTF-8; replace what is not rather than fail.
std::string dumpLine(const nlohmann::json& j) {
  // The indent of -1 keeps the JSON on one line, and newlines inside texts are escaped, so
  // takeKept can read back one event per line.
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}
}  // namespace

AnalyticsClient::AnalyticsClient(AnalyticsSettings settings) : settings_(std::move(settings)) {
  // Must come before logFile() and takeKept(), which build their paths from the folder.
  if (settings_.dataFolder.empty()) settings_.dataFolder = AnalyticsSettings::defaultDataFolder();
  log_ = std::make_unique<LineLog>(logFile(), settings_.logLimitBytes);
  if (!settings_.endpoint.empty() && !AnalyticsSettings::endpointAllowed(settings_.endpoint)) {
    trace("[Analytics] endpoint " + Network::addressForLog(settings_.endpoint) +
          " refused (the token is only sent over https): events go to " + kLogFile);
    // An empty endpoint is what usesEndpoint() tests, so this switches the client to the file for
    // its whole life.
    settings_.endpoint.clear();
  }
  takeKept();
  if (!usesEndpoint()) {
    for (const auto& e : queue_) append(e);
    queue_.clear();
    return;
  }
  loader_ = std::make_unique<URLLoader>();
  loader_->addEventListener(Event::COMPLETE, [this](Event&) { sent(true, loader_->status()); });
  loader_->addEventListener(ErrorEvent::IO_ERROR,
                            [this](Event&) { sent(false, loader_->status()); });
  // Status 0 is outside the 4xx range, so sent keeps the batch and tries it again later.
  loader_->addEventListener(ErrorEvent::SECURITY_ERROR, [this](Event&) { sent(false, 0); });
  hook_ = Network::addPollHook([this] { tick(); });
}

AnalyticsClient::~AnalyticsClient() {
  if (hook_) Network::removePollHook(hook_);
  loader_.reset();  // a batch in flight is still queued
  inFlight_ = 0;
  keepUnsent();
}

nlohmann::json AnalyticsClient::toJson(const Value& v, int depth) {
  if (depth > kMaxDepth) return nullptr;
  switch (v.type()) {
    case Value::Type::BOOL:
      return v.asBool();
    case Value::Type::NUMBER: {
      const double d = v.asNumber();
      if (!std::isfinite(d)) return nullptr;
      // Whole numbers are written without a fraction, 5.0 as 5, while 2.5 stays a double. The
      // bound lies below 2^53, so the cast is exact.
      if (d == std::trunc(d) && std::fabs(d) < 9.0e15) return static_cast<std::int64_t>(d);
      return d;
    }
    case Value::Type::STRING:
      return v.asString();
    case Value::Type::NODE: {
      const NodePtr& node = v.asNode();
      // One named member is enough to make the node an object, and its list entries are then left
      // out; a node with neither gives an empty array.
      if (node->memberCount() > 0) {
        nlohmann::json out = nlohmann::json::object();
        for (const auto& [name, member] : node->members()) {
          if (member.isUndefined() || member.isCallable()) continue;
          out[name] = toJson(member, depth + 1);
        }
        return out;
      }
      nlohmann::json out = nlohmann::json::array();
      for (const auto& entry : node->list()) out.push_back(toJson(entry, depth + 1));
      return out;
    }
    default:
      return nullptr;
  }
}

void AnalyticsClient::registerSuperProperties(const Value& properties) {
  if (!properties.isNode()) return;
  for (const auto& [name, member] : properties.asNode()->members()) {
    if (member.isUndefined() || member.isCallable()) continue;
    // Converted now, so later changes to the node do not reach the stored property; a name already
    // registered is overwritten.
    super_[name] = toJson(member);
  }
}

void AnalyticsClient::unregisterSuperProperty(const std::string& name) { super_.erase(name); }

void AnalyticsClient::track(const std::string& event, const Value& properties) {
  // Works on a copy, so an event's own property wins over a super property of the same name for
  // this event only.
  nlohmann::json props = super_;
  if (properties.isNode()) {
    for (const auto& [name, member] : properties.asNode()->members()) {
      if (member.isUndefined() || member.isCallable()) continue;
      props[name] = toJson(member);
    }
  }
  nlohmann::json line = {{"event", event}, {"properties", std::move(props)}, {"time", epochMs()}};
  if (!usesEndpoint()) {
    append(line);
    return;
  }
  // With 1000 queued and 50 in flight, entry 50 goes; entries 0 to 49 must stay in place because
  // sent erases the posted batch by count from the front.
  if (queue_.size() >= kMaxQueued && queue_.size() > inFlight_) {
    // Keep the newest; the batch in flight stays where it is.
    queue_.erase(queue_.begin() + static_cast<long>(inFlight_));
    trace("[Analytics] queue full: the oldest unsent event was dropped");
  }
  queue_.push_back(std::move(line));
}

void AnalyticsClient::tick() {
  if (inFlight_ > 0 || queue_.empty()) return;
  if (programClock().nowMs() < retryAtMs_) return;
  send();
}

void AnalyticsClient::send() {
  const std::size_t n = std::min(kBatchSize, queue_.size());
  nlohmann::json batch = nlohmann::json::array();
  for (std::size_t i = 0; i < n; ++i) batch.push_back(queue_[i]);
  URLRequest request(settings_.endpoint);
  request.method = URLRequestMethod::POST;
  request.contentType = "application/json";
  request.data = dumpLine(batch);
  if (!settings_.token.empty())
    request.requestHeaders.push_back({"Authorization", "Bearer " + settings_.token});
  // Set before load, so sent finds the batch's size even if an event arrives during the call.
  inFlight_ = n;
  loader_->load(request);
}

void AnalyticsClient::sent(bool ok, int status) {
  const std::size_t n = std::min(inFlight_, queue_.size());
  inFlight_ = 0;
  // 408 (timeout) and 429 (too many requests) may pass with time, so they are retried like a 503;
  // a 400 would fail again, and its batch is dropped.
  const bool refused = status >= 400 && status < 500 && status != 408 && status != 429;
  if (ok || refused) {
    queue_.erase(queue_.begin(), queue_.begin() + static_cast<long>(n));
    retryDelayMs_ = kFirstRetryMs;
    retryAtMs_ = 0;
    if (refused)
      trace("[Analytics] " + std::to_string(n) + " events refused (HTTP status " +
            std::to_string(status) + ")");
    return;
  }
  // The waits run 5, 10, 20, 40, 80 and 160 seconds, then stay at 300 until a batch is accepted or
  // refused.
  retryAtMs_ = programClock().nowMs() + retryDelayMs_;
  retryDelayMs_ = std::min(retryDelayMs_ * 2, kMaxRetryMs);
}

void AnalyticsClient::append(const nlohmann::json& line) {
  std::string why;
  if (log_->append(dumpLine(line), &why)) {
    writeFailed_ = false;
  } else if (!writeFailed_) {
    // Once until a line goes out again: a full disk would otherwise trace every event.
    writeFailed_ = true;
    trace("[Analytics] an event was lost: " + why);
  }
}

void AnalyticsClient::keepUnsent() {
  if (queue_.empty()) return;
  LineLog kept(settings_.dataFolder / kQueueFile);
  std::size_t lost = 0;
  std::string why;
  for (const auto& e : queue_) {
    if (!kept.append(dumpLine(e), &why)) ++lost;
  }
  if (lost > 0) trace("[Analytics] " + std::to_string(lost) + " unsent events lost: " + why);
  queue_.clear();
}

void AnalyticsClient::takeKept() {
  const std::filesystem::path file = settings_.dataFolder / kQueueFile;
  std::ifstream in(file, std::ios::binary);
  if (!in) return;
  std::string line;
  // A last line without its newline was cut short: it is no event.
  while (std::getline(in, line) && !in.eof()) {
    nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
    if (j.is_discarded() || !j.is_object()) continue;
    // Keeps the newest events; taking from the front is fine here because no batch can be in
    // flight during construction.
    if (queue_.size() >= kMaxQueued) queue_.pop_front();
    queue_.push_back(std::move(j));
  }
  in.close();
  std::error_code ec;
  // Removed so the next client does not take the same events again; the error code keeps a failed
  // removal from throwing out of the constructor.
  std::filesystem::remove(file, ec);
}

}  // namespace runtime
