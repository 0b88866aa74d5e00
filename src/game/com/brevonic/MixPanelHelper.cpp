/*
 * Builds the shared analytics client on the first mixPanel() call and returns that same object
 * until reset(). The launch parameters are read only at that moment, so they must be in place
 * before first use. settings() fills in token and endpoint together or neither.
 */
#include "game/com/brevonic/MixPanelHelper.hpp"

#include <string>

#include "runtime/core/Trace.hpp"
#include "runtime/services/Capabilities.hpp"
#include "runtime/services/LaunchParameters.hpp"

namespace com::brevonic {

namespace {

runtime::AnalyticsSettings settings() {
  runtime::AnalyticsSettings s;
  s.dataFolder = runtime::AnalyticsSettings::defaultDataFolder();
  const std::string token = runtime::LaunchParameters::get(MixPanelHelper::TOKEN).value_or("");
  const std::string endpoint =
      runtime::LaunchParameters::get(MixPanelHelper::ENDPOINT).value_or("");
  if (token.empty() && endpoint.empty()) return s;
  // Tested before the values are checked, so other processors get no trace about bad settings.
  if (runtime::Capabilities::cpuArchitecture() != "ARM") return s;  // nothing connects
  if (!MixPanelHelper::isToken(token) || endpoint.empty()) {
    runtime::trace(std::string("[MixPanelHelper] the settings ") + MixPanelHelper::TOKEN +
                   " (32 lower-case hexadecimal characters) and " + MixPanelHelper::ENDPOINT +
                   " are needed to send events; they stay on this device");
    return s;
  }
  s.token = token;
  s.endpoint = endpoint;
  return s;
}

}  // namespace

runtime::AnalyticsClient& MixPanelHelper::mixPanel() {
  if (!client_) client_ = std::make_unique<runtime::AnalyticsClient>(settings());
  return *client_;
}

bool MixPanelHelper::isToken(std::string_view token) {
  if (token.size() != 32) return false;
  for (char c : token)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

// References obtained from mixPanel() dangle after this; the next call reads the settings afresh.
void MixPanelHelper::reset() { client_.reset(); }

}  // namespace com::brevonic
