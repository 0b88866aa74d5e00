/*
 * Ties the game to the program around it. Construction sets the class-wide settings, makes and
 * loads the save record, and hooks the bomb stock into the level flow; on ARM it also adds the
 * activation listeners, the offer wall and the network monitor. Points from the offer wall pass
 * through parsePoints to addCoins and are saved at once. Deactivation saves, pauses and stops the
 * music, and Back or Home saves and exits. The save record, the network flag and the set-up flag
 * are shared by the class, not held per object.
 */
#include "game/project/Standalone.hpp"

#include <cctype>
#include <string>

#include "game/com/brevonic/MixPanelHelper.hpp"
#include "game/com/brevonic/TapJoyHelper.hpp"
#include "game/project/Screen_Splash.hpp"
#include "plox/game/GameLogic.hpp"
#include "plox/game/LevelEditor.hpp"
#include "plox/screen/Benchmark.hpp"
#include "plox/screen/GameScreen.hpp"
#include "plox/system/Data.hpp"
#include "plox/system/Music.hpp"
#include "runtime/core/Event.hpp"
#include "runtime/core/Trace.hpp"
#include "runtime/net/StatusEvent.hpp"
#include "runtime/net/URLRequest.hpp"
#include "runtime/services/Capabilities.hpp"
#include "runtime/services/LaunchParameters.hpp"
#include "runtime/services/NativeApplication.hpp"
#include "runtime/services/OfferWallEvent.hpp"

namespace project {

namespace {

using com::brevonic::MixPanelHelper;
using com::brevonic::TapJoyHelper;

runtime::NativeApplication& app() { return runtime::NativeApplication::nativeApplication(); }

}  // namespace

void Standalone::setUpClass() {
  // A record dropped since the set-up (the field is public) is made again, not read through.
  if (!mSaveData0) mSaveData0 = std::make_shared<SaveData>();
  // The settings are applied once, so a later call does not undo a change made since, such as
  // turning the level editor on. reset clears the flag and lets them apply again.
  if (classSetUp_) return;
  classSetUp_ = true;
  plox::Data::COOKIE_ID = "Vantrel";
  plox::Benchmark::ON_MENU = true;
  plox::LevelEditor::isEnabled = false;
}

Standalone::Standalone() : Standalone(nullptr) {}

Standalone::Standalone(runtime::TimelinePtr timeline) : plox::Plox(std::move(timeline)) {
  // The class set-up comes before anything of the framework reads its settings, and the
  // framework starts only after this constructor returned (a later frame or load report).
  setUpClass();
  construct();
}

Standalone::~Standalone() {
  // The root may outlive the application object (both are kept until the program ends).
  if (auto a = app_.lock()) {
    // These handlers hold a bare this and would call into a dead object if the application raised
    // an event after the root had gone.
    a->removeEventListener(activateId_);
    a->removeEventListener(deactivateId_);
    a->removeEventListener(keysId_);
  }
  unregisterTapJoyEvents();
  // Cleared only when this object is the registered root, so the end of some other instance leaves
  // the hook in place.
  if (plox::GameLogic::inventoryHook && plox::Plox::root.get() == this)
    plox::GameLogic::inventoryHook = nullptr;
}

void Standalone::construct() {
  app_ = runtime::NativeApplication::instance();
  if (runtime::Capabilities::cpuArchitecture() == "ARM") {
    runtime::trace("[Standalone::Standalone] - ARM Detected.");
    // An id of 0 stands for "not registered", here and in the key and offer wall handling. Whoever
    // removes a listener outside the destructor must set its id back to 0, or it will not be added
    // again.
    if (!activateId_)
      activateId_ = app().addEventListener(runtime::Event::ACTIVATE,
                                           [this](runtime::Event&) { handleActivate(); });
    if (!deactivateId_)
      deactivateId_ = app().addEventListener(runtime::Event::DEACTIVATE,
                                             [this](runtime::Event&) { handleDeactivate(); });
    TapJoyHelper::Connect();
    registerTapJoyEvents();
    startNetworkMonitor();
  }
  // The record is loaded before the analytics properties are registered from it, and those come
  // before the opening event is tracked.
  mSaveData0->GetSavedData(SaveData::STORE_NAME);
  mSaveData0->registerMixpanelSuperProperties();
  MixPanelHelper::mixPanel().track(MixPanelHelper::EVENT_APP_OPENED);
  // The level flow asks for the bomb stock before each level.
  plox::GameLogic::inventoryHook = &Standalone::getInventory;
}

void Standalone::registerTapJoyEvents() {
  runtime::trace("[Standalone::registerTapJoyEvents]");
  std::shared_ptr<runtime::OfferWall> wall = TapJoyHelper::TapJoy();
  if (!wall) return;
  // The wall is kept weakly next to the ids it gave out, so unregistering goes to that same wall
  // and does nothing if it has died.
  tapJoy_ = wall;
  // The balance asked for in handleActivate is answered here and needs no action: coins are
  // credited from POINTS_EARNED alone.
  balanceId_ = wall->addEventListener(runtime::OfferWallEvent::BALANCE, [](runtime::Event&) {});
  pointsId_ =
      wall->addEventListener(runtime::OfferWallEvent::POINTS_EARNED, [this](runtime::Event& e) {
        auto* o = dynamic_cast<runtime::OfferWallEvent*>(&e);
        // An event of an unexpected class passes on an empty text, which parsePoints refuses, so
        // no coins are added.
        tapPointsEarnedEvents(o ? o->value : std::string());
      });
  failedId_ =
      wall->addEventListener(runtime::OfferWallEvent::BALANCE_FAILED, [this](runtime::Event& e) {
        auto* o = dynamic_cast<runtime::OfferWallEvent*>(&e);
        tapEvents(e.type(), o ? o->value : std::string());
      });
}

void Standalone::unregisterTapJoyEvents() {
  if (auto wall = tapJoy_.lock()) {
    wall->removeEventListener(balanceId_);
    wall->removeEventListener(pointsId_);
    wall->removeEventListener(failedId_);
  }
  // Emptying the pointer and the ids makes a second call harmless; handleKeys may unregister first
  // and the destructor then calls this again.
  tapJoy_.reset();
  balanceId_ = pointsId_ = failedId_ = 0;
}

void Standalone::startNetworkMonitor() {
  // A launch parameter can replace the built-in probe address.
  const std::string probe =
      runtime::LaunchParameters::get(NETWORK_PROBE_SETTING).value_or(NETWORK_PROBE_URL);
  monitor_ = std::make_unique<runtime::URLMonitor>(runtime::URLRequest(probe));
  // The callback writes a static flag and captures nothing, so it does not depend on this object's
  // lifetime.
  monitor_->onStatus = [](bool available) { NETWORK_AVAILABLE = available; };
  monitor_->start();
}

void Standalone::init() {
  if (plox::Plox::stage) plox::Plox::stage->setScaleMode("showAll");
  plox::GameScreen::show("Screen_Studio", plox::GameScreen::FADE_IN);
  plox::GameScreen::screenSound = "Sound_Screen";
}

// ---- the record ----

std::shared_ptr<SaveData> Standalone::saveRecord() { return mSaveData0; }

void Standalone::getInventory() {
  if (mSaveData0) mSaveData0->getCurrentLevelInventory();
}

SaveData& Standalone::getSavedData(const std::string& storeName) {
  // Makes the record if there is none, so the reference returned is valid even before a Standalone
  // was built. The other record methods here do nothing without one.
  setUpClass();
  return mSaveData0->GetSavedData(storeName);
}

void Standalone::setSavedData() {
  if (mSaveData0) mSaveData0->SetSavedData();
}

void Standalone::usedSpecialBomb(const std::string& kind) {
  if (mSaveData0) mSaveData0->useBomb(kind);
}

void Standalone::addCoins(long long n) {
  runtime::trace("[Standalone::addCoins] " + std::to_string(n));
  if (!mSaveData0) return;
  mSaveData0->coinCount = static_cast<double>(mSaveData0->coinCount) + static_cast<double>(n);
  // Saved at once, so coins just credited do not wait for a later deactivation or exit.
  setSavedData();
}

std::optional<long long> Standalone::parsePoints(std::string_view text) {
  // isspace is undefined for negative values, which a plain char can hold; hence the cast.
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
    text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
    text.remove_suffix(1);
  // Seven characters keep n at 9999999 or less, so the loop cannot overflow. The length counts
  // leading zeros: "00000005" is refused although its value is 5.
  if (text.empty() || text.size() > 7) return std::nullopt;
  long long n = 0;
  for (char c : text) {
    // Digits alone pass, so "+5", "-5" and "2.5" give nullopt. For " 250 " the trimmed text builds
    // n as 2, 25, 250.
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  if (n <= 0 || n > MAX_POINTS_PER_REPORT) return std::nullopt;
  return n;
}

// ---- life cycle ----

void Standalone::handleActivate() {
  runtime::trace("[Standalone::handleActivate]");
  if (TapJoyHelper::extensionInitialized) {
    if (auto wall = TapJoyHelper::TapJoy()) wall->getBalance();
  }
  // Activation can come more than once; the id check keeps one key listener, which
  // handleDeactivate takes off again.
  if (!keysId_) {
    keysId_ = app().addEventListener(runtime::KeyboardEvent::KEY_DOWN, [this](runtime::Event& e) {
      auto* k = dynamic_cast<runtime::KeyboardEvent*>(&e);
      handleKeys(k ? k->keyCode : 0);
    });
  }
  app().setSystemIdleMode(runtime::SystemIdleMode::KEEP_AWAKE);
}

void Standalone::handleDeactivate() {
  runtime::trace("[Standalone::handleDeactivate]");
  // Saving comes first, since a mobile system may end a program in the background without further
  // notice.
  setSavedData();
  // Paused already (the pause button, or a deactivation before): the music is stopped, and the
  // pop-up's "no" still owes the track stopped when it opened.
  auto menu = plox::GameScreen::getInstance("Popup_Menu");
  // This must be read before the pop-up is shown below, which could make it current and hide
  // whether the game was paused before.
  const bool pausedAlready = menu && menu->screenLayer && menu->screenLayer->current == menu;
  // Outside a level there is nothing to return to through the pause pop-up, so it stays closed.
  if (!Screen_Splash::AT_SPLASH_SCREEN)
    plox::GameScreen::show("Popup_Menu", plox::GameScreen::FADE_IN);
  if (!pausedAlready) plox::Music::PlayedLast = plox::Music::Current;
  plox::Music::stop();
  plox::GameLogic::pause();
  app().setSystemIdleMode(runtime::SystemIdleMode::NORMAL);
  app().removeEventListener(keysId_);
  keysId_ = 0;
}

void Standalone::handleKeys(unsigned keyCode) {
  runtime::trace("[Standalone::handleKeys]");
  if (keyCode != runtime::NativeApplication::BACK && keyCode != runtime::NativeApplication::HOME)
    return;
  unregisterTapJoyEvents();
  // Taken off before the exit, so a deactivation raised while closing does not open the pause
  // pop-up or save a second time.
  app().removeEventListener(deactivateId_);
  deactivateId_ = 0;
  // Coins and progress of this session would otherwise be lost with the exit.
  setSavedData();
  app().exit(0);
}

void Standalone::tapPointsEarnedEvents(const std::string& value) {
  runtime::trace("[Standalone::tapPointsEarnedEvents]...POINTS EARNED " + value);
  if (!TapJoyHelper::TapJoy()) return;
  std::optional<long long> points = parsePoints(value);
  // A refused report is traced and dropped whole; no part of it is credited.
  if (!points) {
    runtime::trace(
        "[Standalone::tapPointsEarnedEvents] ignored: not a whole number of points "
        "from 1 to " +
        std::to_string(MAX_POINTS_PER_REPORT));
    return;
  }
  addCoins(*points);
}

void Standalone::tapEvents(const std::string& type, const std::string& value) {
  runtime::trace("[Standalone::tapEvents]:" + type + ", " + value);
}

void Standalone::reset() {
  // With the record gone and the flag down, the next setUpClass makes a fresh record and applies
  // the default settings again.
  mSaveData0.reset();
  NETWORK_AVAILABLE = false;
  classSetUp_ = false;
}

}  // namespace project
