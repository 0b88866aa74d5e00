#pragma once
// Analytics events: track() queues an event with its properties and the registered super
// properties. With an allowed endpoint, queued events are posted as JSON from the network
// poll (batches of kBatchSize, one request at a time, a failed batch retried after a growing
// delay on the program clock; a batch the server refuses with a 4xx is dropped). Without one
// they are appended at once as JSON lines to "analytics.jsonl" in the data folder, each line
// whole (a full disk loses the event, never a line's end), rotated to "analytics.jsonl.1" past
// the settings' logLimitBytes (4 MiB). Events still unsent when the client goes away are kept,
// the same way, in "analytics-queue.jsonl" and sent by the next client. The token is sent
// only as a request header: never logged, never stored.
//
// Each event: {"event": name, "properties": {...}, "time": milliseconds since 1970}.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "runtime/analytics/AnalyticsSettings.hpp"
#include "runtime/analytics/LineLog.hpp"
#include "runtime/core/Value.hpp"
#include "runtime/net/Network.hpp"

namespace runtime {

class URLLoader;

class AnalyticsClient {
 public:
  static constexpr std::size_t kBatchSize = 50;
  static constexpr std::size_t kMaxQueued = 1000;
  static constexpr double kFirstRetryMs = 5000;
  static constexpr double kMaxRetryMs = 300000;
  static constexpr const char* kLogFile = "analytics.jsonl";
  static constexpr const char* kQueueFile = "analytics-queue.jsonl";

  explicit AnalyticsClient(AnalyticsSettings settings);
  ~AnalyticsClient();
  AnalyticsClient(const AnalyticsClient&) = delete;
  AnalyticsClient& operator=(const AnalyticsClient&) = delete;

  // `properties`: a node whose named members are the properties (anything else: none).
  void track(const std::string& event, const Value& properties = Value());
  // Merges the node's named members into the super properties.
  void registerSuperProperties(const Value& properties);
  void unregisterSuperProperty(const std::string& name);
  const nlohmann::json& superProperties() const { return super_; }

  // True when events go to the endpoint, false when they go to the file.
  bool usesEndpoint() const { return !settings_.endpoint.empty(); }
  std::filesystem::path logFile() const { return settings_.dataFolder / kLogFile; }
  // Where the log's older lines went when it last rotated.
  std::filesystem::path rotatedLogFile() const { return log_->rotated(); }
  std::size_t queued() const { return queue_.size(); }
  bool sending() const { return inFlight_ > 0; }
  // Sends at the next network poll even while a retry delay runs.
  void flush() { retryAtMs_ = 0; }

  // The JSON of a value: texts, numbers (not finite: null), bools, null; nodes as objects of
  // their named members or arrays of their entries; anything else null.
  static nlohmann::json toJson(const Value& v, int depth = 0);

 private:
  void tick();
  void send();
  void sent(bool ok, int status);
  void append(const nlohmann::json& line);
  void keepUnsent();
  void takeKept();

  AnalyticsSettings settings_;
  nlohmann::json super_ = nlohmann::json::object();
  std::unique_ptr<LineLog> log_;
  std::deque<nlohmann::json> queue_;
  std::unique_ptr<URLLoader> loader_;
  std::size_t inFlight_ = 0;
  double retryAtMs_ = 0;
  double retryDelayMs_ = kFirstRetryMs;
  Network::HookId hook_ = 0;
  bool writeFailed_ = false;
};

}  // namespace runtime
