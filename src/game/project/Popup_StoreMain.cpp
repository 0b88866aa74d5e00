/*
 * Runs the coin store from the save record: the slots are drawn from its inventory, and a purchase
 * reads name and price back from the slot's text fields. Showing the screen starts a transition,
 * and the update that finds it over attaches the click listeners and makes the screen active. A
 * purchase changes the record, redraws the store and writes the record at once.
 */
#include "game/project/Popup_StoreMain.hpp"

#include "game/com/brevonic/MixPanelHelper.hpp"
#include "game/com/brevonic/TapJoyHelper.hpp"
#include "game/project/ScreenKit.hpp"
#include "game/project/Standalone.hpp"
#include "runtime/core/Event.hpp"
#include "runtime/core/Node.hpp"
#include "runtime/core/Trace.hpp"
#include "runtime/display/TextField.hpp"

namespace project {

namespace {

using com::brevonic::MixPanelHelper;
using com::brevonic::TapJoyHelper;
using Inv = PlayerInventory;

std::string decimal(double n) { return runtime::numberToString(n); }

void track(const char* event, const char* key, const std::string& value) {
  runtime::Value props = runtime::Value::node();
  props.asNode()->set(key, runtime::Value(value));
  MixPanelHelper::mixPanel().track(event, props);
}

// A missing field reads as empty text, which `buy` takes as no price.
std::string textOf(const runtime::DisplayObjectContainer& parent, const char* name) {
  auto field = ScreenKit::child<runtime::TextField>(parent, name);
  return field ? field->text() : std::string();
}

void setText(const runtime::DisplayObjectContainer& parent, const char* name,
             const std::string& text) {
  if (auto field = ScreenKit::child<runtime::TextField>(parent, name)) field->setText(text);
}

}  // namespace

// Listeners sit on display objects that may outlive this screen or be gone already, so each is
// locked before its raw pointer is used as the key.
Popup_StoreMain::~Popup_StoreMain() {
  for (const auto& weak : listened_)
    if (auto object = weak.lock()) object->removeEventListener(listeners_[object.get()]);
}

std::shared_ptr<runtime::MovieClip> Popup_StoreMain::slot(int index) const {
  return target ? ScreenKit::child<runtime::MovieClip>(*target, "storeItem" + std::to_string(index))
                : nullptr;
}

// Needs the save record; without one the slots keep what they show. Redrawn after a purchase
// because the quantity has changed.
void Popup_StoreMain::drawSlots() {
  const std::shared_ptr<SaveData> record = Standalone::saveRecord();
  if (!record) return;
  const auto& items = record->playerInventory->inventory;
  for (int i = 0; i < SLOTS; ++i) {
    auto s = slot(i);
    if (!s) continue;
    const auto& item = items[static_cast<std::size_t>(i)];
    if (auto icon = ScreenKit::child<runtime::MovieClip>(*s, "itemIcon"))
      icon->gotoAndStop(item->itemFrame);
    setText(*s, "bombName", item->itemName);
    setText(*s, "bombCost", decimal(item->itemCost));
    setText(*s, "bombQuantity", decimal(static_cast<double>(item->itemCount)));
    // Clicks on the icon or texts then count as clicks on the slot, which holds the listener.
    s->setMouseChildren(false);
  }
}

void Popup_StoreMain::showCoins() {
  const std::shared_ptr<SaveData> record = Standalone::saveRecord();
  if (!target || !record) return;
  setText(*target, "coinsAmount", decimal(static_cast<double>(record->coinCount)));
}

void Popup_StoreMain::init() { drawSlots(); }

// The start time is taken anew on each showing, so `update` waits out the transition again.
void Popup_StoreMain::show() {
  showCoins();
  GameScreen::show();
  play();
  mScreenState = SCREEN_TRANSITION_IN;
  startTime_ = ScreenKit::now();
}

// Each object is listened to once, however often the store is shown; a second listener would make
// one click buy twice.
void Popup_StoreMain::listen(const runtime::DisplayObjectPtr& object, std::function<void()> fn) {
  if (!object || listeners_.count(object.get())) return;
  listeners_[object.get()] = object->addEventListener(
      runtime::MouseEvent::CLICK, [fn = std::move(fn)](runtime::Event&) { fn(); });
  listened_.push_back(object);
}

void Popup_StoreMain::update() {
  GameScreen::update();
  showCoins();
  // Coins are refreshed above in any state, but the rest runs once per showing, as the state turns
  // active at its end.
  if (mScreenState != SCREEN_TRANSITION_IN || !ScreenKit::transitionOver(startTime_) || !target)
    return;
  // The handlers hold the screen weakly, so a listener left on a clip does not keep it alive, and
  // a click after its end does nothing.
  std::weak_ptr<Popup_StoreMain> weak = self<Popup_StoreMain>();
  auto mine = [weak](auto action) {
    return [weak, action] {
      if (auto me = weak.lock()) action(*me);
    };
  };
  listen(target->getChildByName("backBtn"), mine([](Popup_StoreMain& me) { me.close(); }));
  listen(target->getChildByName("earnFreeCoinsBtn"),
         mine([](Popup_StoreMain& me) { me.earnFreeCoins(); }));
  for (int i = 0; i < SLOTS; ++i) listen(slot(i), mine([i](Popup_StoreMain& me) { me.buy(i); }));
  mScreenState = SCREEN_ACTIVE;
}

// The record is written before the screen is paused and hidden.
void Popup_StoreMain::close() {
  Standalone::setSavedData();
  pause();
  GameScreen::hide("Popup_StoreMain", FADE_OUT);
}

void Popup_StoreMain::earnFreeCoins() {
  if (TapJoyHelper::extensionInitialized && TapJoyHelper::TapJoy()) {
    TapJoyHelper::TapJoy()->showOffers();
  } else {
    runtime::trace("[Popup_StoreMain::earnFreeCoinsButtonClicked]...extension is null.");
  }
  // Recorded whether or not the offer wall could be opened.
  track(MixPanelHelper::EVENT_EARN_FREE_COINS_BUTTON, "from_screen", "store_main");
}

// All checks come before the first change to the record, so a refused purchase leaves coins, stock
// and counters as they were.
void Popup_StoreMain::buy(int slotIndex) {
  auto s = slot(slotIndex);
  const std::shared_ptr<SaveData> record = Standalone::saveRecord();
  if (!s || !record) return;
  const std::string bomb = textOf(*s, "bombName");
  std::optional<long long> price = ScreenKit::wholeNumber(textOf(*s, "bombCost"));
  // Tracks the click itself, ahead of the price and coin checks.
  track(MixPanelHelper::EVENT_ITEMS_BUTTON, "Item_True", bomb);
  // A slot without a price sells nothing.
  if (!price || *price < 0) return;
  const double cost = static_cast<double>(*price);
  // An exact balance is enough: 250 coins buy a bomb priced 250 and leave 0.
  if (static_cast<double>(record->coinCount) < cost) {
    track(MixPanelHelper::EVENT_NOT_ENOUGH_COINS, "Item_False", bomb);
    return;
  }
  // The shown name picks the table entry, and through it both the stock slot and the purchase
  // counter.
  const Inv::Bomb* sold = Inv::byStoreName(bomb);
  MaskedNumber* purchased = sold ? record->counter(sold->purchasedKey) : nullptr;
  if (!sold || !purchased) {
    // Coins are never taken for something that was not given.
    runtime::trace("[Popup_StoreMain::buy] no bomb is sold as \"" + bomb + "\"");
    return;
  }
  record->playerInventory->inventory[sold->slot]->itemCount += 1;
  *purchased += 1;
  // With 500 coins and a price of 250, coins drop to 250, the total spent grows by 250, and stock
  // and purchase count each rise by one.
  record->coinCount -= cost;
  record->totalCoinsSpent += cost;
  showCoins();
  drawSlots();
  record->SetSavedData();
}

}  // namespace project
