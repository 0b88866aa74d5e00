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

std::string textOf(const runtime::DisplayObjectContainer& parent, const char* name) {
  auto field = ScreenKit::child<runtime::TextField>(parent, name);
  return field ? field->text() : std::string();
}

void setText(const runtime::DisplayObjectContainer& parent, const char* name,
             const std::string& text) {
  if (auto field = ScreenKit::child<runtime::TextField>(parent, name)) field->setText(text);
}

}  // namespace

Popup_StoreMain::~Popup_StoreMain() {
  for (const auto& weak : listened_)
    if (auto object = weak.lock()) object->removeEventListener(listeners_[object.get()]);
}

std::shared_ptr<runtime::MovieClip> Popup_StoreMain::slot(int index) const {
  return target ? ScreenKit::child<runtime::MovieClip>(*target, "storeItem" + std::to_string(index))
                : nullptr;
}

void Popup_StoreMain::drawSlots() {
  if (!Standalone::mSaveData0) return;
  const auto& items = Standalone::mSaveData0->playerInventory->inventory;
  for (int i = 0; i < SLOTS; ++i) {
    auto s = slot(i);
    if (!s) continue;
    const auto& item = items[static_cast<std::size_t>(i)];
    if (auto icon = ScreenKit::child<runtime::MovieClip>(*s, "itemIcon"))
      icon->gotoAndStop(item->itemFrame);
    setText(*s, "bombName", item->itemName);
    setText(*s, "bombCost", decimal(item->itemCost));
    setText(*s, "bombQuantity", decimal(static_cast<double>(item->itemCount)));
    s->setMouseChildren(false);
  }
}

void Popup_StoreMain::showCoins() {
  if (!target || !Standalone::mSaveData0) return;
  setText(*target, "coinsAmount", decimal(static_cast<double>(Standalone::mSaveData0->coinCount)));
}

void Popup_StoreMain::init() { drawSlots(); }

void Popup_StoreMain::show() {
  showCoins();
  GameScreen::show();
  play();
  mScreenState = SCREEN_TRANSITION_IN;
  startTime_ = ScreenKit::now();
}

void Popup_StoreMain::listen(const runtime::DisplayObjectPtr& object, std::function<void()> fn) {
  if (!object || listeners_.count(object.get())) return;
  listeners_[object.get()] = object->addEventListener(
      runtime::MouseEvent::CLICK, [fn = std::move(fn)](runtime::Event&) { fn(); });
  listened_.push_back(object);
}

void Popup_StoreMain::update() {
  GameScreen::update();
  showCoins();
  if (mScreenState != SCREEN_TRANSITION_IN || !ScreenKit::transitionOver(startTime_) || !target)
    return;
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

void Popup_StoreMain::close() {
  if (Standalone::mSaveData0) Standalone::mSaveData0->SetSavedData();
  pause();
  GameScreen::hide("Popup_StoreMain", FADE_OUT);
}

void Popup_StoreMain::earnFreeCoins() {
  if (TapJoyHelper::extensionInitialized && TapJoyHelper::TapJoy()) {
    TapJoyHelper::TapJoy()->showOffers();
  } else {
    runtime::trace("[Popup_StoreMain::earnFreeCoinsButtonClicked]...extension is null.");
  }
  track(MixPanelHelper::EVENT_EARN_FREE_COINS_BUTTON, "from_screen", "store_main");
}

void Popup_StoreMain::buy(int slotIndex) {
  auto s = slot(slotIndex);
  SaveData* record = Standalone::mSaveData0.get();
  if (!s || !record) return;
  const std::string bomb = textOf(*s, "bombName");
  std::optional<long long> price = ScreenKit::wholeNumber(textOf(*s, "bombCost"));
  track(MixPanelHelper::EVENT_ITEMS_BUTTON, "Item_True", bomb);
  // A slot without a price sells nothing.
  if (!price || *price < 0) return;
  const double cost = static_cast<double>(*price);
  if (static_cast<double>(record->coinCount) < cost) {
    track(MixPanelHelper::EVENT_NOT_ENOUGH_COINS, "Item_False", bomb);
    return;
  }
  const auto& items = record->playerInventory->inventory;
  auto add = [](MaskedNumber& n) { n = static_cast<double>(n) + 1; };
  if (bomb == "Splicer Bomb") {
    add(items[Inv::INVENTORY_GREEN_BOMB]->itemCount);
    add(record->greenBombsPurchased);
  } else if (bomb == "Tracer Bomb") {
    add(items[Inv::INVENTORY_PINK_BOMB]->itemCount);
    add(record->pinkBombsPurchased);
  } else if (bomb == "Rocket Bomb") {
    add(items[Inv::INVENTORY_ROCKET_BOMB]->itemCount);
    add(record->rocketBombsPurchased);
  } else {
    // Coins are never taken for something that was not given.
    runtime::trace("[Popup_StoreMain::buy] no bomb is sold as \"" + bomb + "\"");
    return;
  }
  record->coinCount = static_cast<double>(record->coinCount) - cost;
  record->totalCoinsSpent = static_cast<double>(record->totalCoinsSpent) + cost;
  showCoins();
  drawSlots();
  record->SetSavedData();
}

}  // namespace project
