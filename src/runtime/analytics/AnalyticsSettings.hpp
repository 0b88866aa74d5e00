#pragma once
// Where analytics events go, read at run time: never built in, never written to the trace.
// With an endpoint, events are posted there with the token; without one they are appended to
// a JSON-lines file in the data folder.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace runtime {

struct AnalyticsSettings {
  std::string endpoint;              // https (plain http only to this machine)
  std::string token;                 // sent as a bearer token
  std::filesystem::path dataFolder;  // empty: the stores' folder (SharedObject::storageDirectory)
  // The local log rotates past this size (see LineLog); not read from the environment or file.
  std::size_t logLimitBytes = 4u << 20;

  // <PREFIX>_ANALYTICS_ENDPOINT and <PREFIX>_ANALYTICS_TOKEN; unset variables stay empty.
  static AnalyticsSettings fromEnvironment(std::string_view prefix);
  // A JSON object with "endpoint" and "token" texts. A missing file gives empty settings;
  // an unreadable or malformed one gives nullopt and `error`.
  [[nodiscard]] static std::optional<AnalyticsSettings> fromFile(const std::filesystem::path& file,
                                                                 std::string* error = nullptr);
  // The file's settings with the environment's on top.
  static AnalyticsSettings load(const std::filesystem::path& file, std::string_view prefix);

  // True when the endpoint may carry the token: https, or http to a loopback host.
  static bool endpointAllowed(std::string_view url);
  // SharedObject::storageDirectory(): --data-dir, else $XDG_DATA_HOME/vantrel, else
  // ~/.local/share/vantrel.
  static std::filesystem::path defaultDataFolder();
};

}  // namespace runtime
