#pragma once
// The program's root display object, the game's document class. Its class set-up names the
// framework's cookie and switches the level editor off; its construction connects the mobile-only
// services (offer wall, network monitor, life cycle), loads the one save record and reports the
// start; `init`, once the framework has started, shows the studio logo.
//
// On ARM devices it follows the application's life cycle: active (kept awake, BACK and HOME
// watched) and inactive (record written, music and level flow paused, the pause pop-up shown
// outside the title screen). BACK or HOME writes the record and ends the program. Offer-wall
// points become coins one for one; a report that is not a positive whole number within
// MAX_POINTS_PER_REPORT is traced and ignored, so coins are never lowered or corrupted.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "game/project/SaveData.hpp"
#include "plox/Plox.hpp"
#include "runtime/core/EventDispatcher.hpp"
#include "runtime/display/Timeline.hpp"
#include "runtime/net/URLMonitor.hpp"
#include "runtime/services/NativeApplication.hpp"

namespace project {

class Standalone : public plox::Plox {
 public:
  // The address the network monitor probes, unless the setting of this name gives another.
  static constexpr const char* NETWORK_PROBE_SETTING = "NETWORK_PROBE_URL";
  static constexpr const char* NETWORK_PROBE_URL = "https://example.com/";
  // More points than this in one report is no real report.
  static constexpr long long MAX_POINTS_PER_REPORT = 1000000;

  // The one save record: made at class set-up, loaded during construction. Every screen and the
  // level rules reach it through `saveRecord()`.
  static inline std::shared_ptr<SaveData> mSaveData0;
  static inline bool NETWORK_AVAILABLE = false;

  // The class set-up: runs once, before the first root is made (construction calls it).
  static void setUpClass();

  Standalone();
  explicit Standalone(runtime::TimelinePtr timeline);
  ~Standalone() override;

  void init() override;

  // The save record; nullptr before the class set-up and after `reset`.
  [[nodiscard]] static std::shared_ptr<SaveData> saveRecord();

  static void getInventory();
  static SaveData& getSavedData(const std::string& storeName);
  static void setSavedData();
  static void usedSpecialBomb(const std::string& kind);

  // The points of an offer-wall report: a positive whole number within the bound, else none.
  static std::optional<long long> parsePoints(std::string_view text);

  // Life cycle (ARM devices; public for the shell's and the tests' sake).
  void handleActivate();
  void handleDeactivate();
  void handleKeys(unsigned keyCode);
  void tapPointsEarnedEvents(const std::string& value);
  void tapEvents(const std::string& type, const std::string& value);

  const runtime::URLMonitor* networkMonitor() const { return monitor_.get(); }

  // Forgets the record, the flags and the class set-up (tests).
  static void reset();

 private:
  void construct();
  void registerTapJoyEvents();
  void unregisterTapJoyEvents();
  void startNetworkMonitor();
  static void addCoins(long long n);

  static inline bool classSetUp_ = false;
  std::unique_ptr<runtime::URLMonitor> monitor_;
  runtime::ListenerId activateId_ = 0, deactivateId_ = 0, keysId_ = 0;
  runtime::ListenerId pointsId_ = 0, balanceId_ = 0, failedId_ = 0;
  std::weak_ptr<runtime::EventDispatcher> tapJoy_;
  std::weak_ptr<runtime::NativeApplication> app_;
};

}  // namespace project
