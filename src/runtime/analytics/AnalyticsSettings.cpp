/*
 * Gathers where analytics events go from environment variables and a JSON file, and decides which
 * addresses may be used as an endpoint. load() is the joining step: it reads the file, replaces a
 * faulty one with empty settings, then lays the environment values on top field by field. None of
 * these functions keeps state, and none of the loaders calls endpointAllowed() or fills
 * dataFolder, so both are left to the caller.
 */
#include "runtime/analytics/AnalyticsSettings.hpp"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "runtime/core/Trace.hpp"
#include "runtime/io/SharedObject.hpp"
#include "runtime/net/Network.hpp"

namespace runtime {
namespace {
// getenv returns null for an unset variable, and a std::string cannot be built from null, so unset
// and empty both come back as "".
std::string env(const std::string& name) {
  const char* v = std::getenv(name.c_str());
  return v ? std::string(v) : std::string();
}

// The host part of an http(s) address, lower case, without port or brackets.
std::string hostOf(std::string_view url) {
  const auto start = url.find("://");
  if (start == std::string_view::npos) return {};
  std::string_view rest = url.substr(start + 3);
  rest = rest.substr(0, rest.find_first_of("/?#"));
  if (const auto at = rest.rfind('@'); at != std::string_view::npos) rest = rest.substr(at + 1);
  std::string host;
  if (!rest.empty() && rest.front() == '[') {
    host = std::string(rest.substr(1, rest.find(']') - 1));
  } else {
    host = std::string(rest.substr(0, rest.find(':')));
  }
  for (char& c : host) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return host;
}
}  // namespace

AnalyticsSettings AnalyticsSettings::fromEnvironment(std::string_view prefix) {
  AnalyticsSettings s;
  const std::string p(prefix);
  s.endpoint = env(p + "_ANALYTICS_ENDPOINT");
  s.token = env(p + "_ANALYTICS_TOKEN");
  return s;
}

std::optional<AnalyticsSettings> AnalyticsSettings::fromFile(const std::filesystem::path& file,
                                                             std::string* error) {
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return AnalyticsSettings{};
  std::ifstream in(file, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A file that exists but cannot be opened leaves the stream failed without end-of-file, so it is
  // reported here instead of being parsed as empty text.
  if (!in && !in.eof()) {
    if (error) *error = "cannot read the analytics settings";
    return std::nullopt;
  }
  // With exceptions switched off, malformed text comes back as a discarded value, which the next
  // test turns into nullopt.
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    if (error) *error = "the analytics settings are not a JSON object";
    return std::nullopt;
  }
  AnalyticsSettings s;
  auto text_of = [&](const char* key, std::string& out) {
    auto it = j.find(key);
    // A missing key or a value that is not a text leaves the field empty without an error, as with
    // {"endpoint": 5}.
    if (it != j.end() && it->is_string()) out = it->get<std::string>();
  };
  text_of("endpoint", s.endpoint);
  text_of("token", s.token);
  return s;
}

AnalyticsSettings AnalyticsSettings::load(const std::filesystem::path& file,
                                          std::string_view prefix) {
  std::string error;
  std::optional<AnalyticsSettings> fromDisk = fromFile(file, &error);
  // A bad file is traced and then counts as empty, so settings from the environment still work.
  // The traced text is one of the fixed messages of fromFile(), without any of the file's content.
  if (!fromDisk) {
    trace("[Analytics] " + error);
    fromDisk = AnalyticsSettings{};
  }
  AnalyticsSettings fromEnv = fromEnvironment(prefix);
  // Each field is replaced on its own: a token from the environment can join an endpoint from the
  // file. An empty variable does not clear the file's value.
  if (!fromEnv.endpoint.empty()) fromDisk->endpoint = fromEnv.endpoint;
  if (!fromEnv.token.empty()) fromDisk->token = fromEnv.token;
  return *fromDisk;
}

bool AnalyticsSettings::endpointAllowed(std::string_view url) {
  const std::string scheme = Network::schemeOf(url);
  if (scheme == "https") return !hostOf(url).empty();
  if (scheme != "http") return false;
  const std::string host = hostOf(url);
  const bool dotted =
      host.starts_with("127.") && host.find_first_not_of("0123456789.") == std::string::npos;
  return host == "localhost" || host == "::1" || dotted;
}

std::filesystem::path AnalyticsSettings::defaultDataFolder() {
  // The stores' folder, so that --data-dir moves the event files with the save data.
  return SharedObject::storageDirectory();
}

}  // namespace runtime
