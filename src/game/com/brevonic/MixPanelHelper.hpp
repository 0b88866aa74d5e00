#pragma once
// The analytics client of the game and the names of its events. The client is made once, when
// the helper is first used, from run-time settings (launch parameters, best from the
// environment as VANTREL_PARAM_ANALYTICS_TOKEN and VANTREL_PARAM_ANALYTICS_ENDPOINT): the
// project token (32 lower-case hexadecimal characters) and the address events are posted to.
// Neither is ever traced. Events are posted only on ARM devices with both settings valid;
// otherwise the client keeps them in its local file. Sending is fire-and-forget.
#include <memory>

#include "runtime/analytics/AnalyticsClient.hpp"

namespace com::brevonic {

class MixPanelHelper {
 public:
  static constexpr const char* EVENT_APP_OPENED = "event_app_opened";
  static constexpr const char* EVENT_STORE_BUTTON = "event_store_button";
  static constexpr const char* EVENT_EARN_FREE_COINS_BUTTON = "event_earn_free_coins_button";
  static constexpr const char* EVENT_ITEMS_BUTTON = "event_items_button";
  static constexpr const char* EVENT_NOT_ENOUGH_COINS = "event_not_enough_coins";

  // The names of the settings.
  static constexpr const char* TOKEN = "ANALYTICS_TOKEN";
  static constexpr const char* ENDPOINT = "ANALYTICS_ENDPOINT";

  static runtime::AnalyticsClient& mixPanel();

  // The form of a project token.
  static bool isToken(std::string_view token);
  // Drops the client (tests; its unsent events are kept for the next one).
  static void reset();

 private:
  static inline std::unique_ptr<runtime::AnalyticsClient> client_;
};

}  // namespace com::brevonic
