// The frame screens on the game's own pack: the studio logo's timing, the title's buttons and
// tutorial switch, the pause pop-up's answers, the level select's locks, pages and choice, and
// the coin store's purchases, each with its analytics events and trace lines.
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "game/com/brevonic/MixPanelHelper.hpp"
#include "game/project/Destructible.hpp"
#include "game/project/GameClasses.hpp"
#include "game/project/Popup_Menu.hpp"
#include "game/project/Popup_StoreMain.hpp"
#include "game/project/Screen_Game.hpp"
#include "game/project/Screen_LevelSelect.hpp"
#include "game/project/Screen_Splash.hpp"
#include "game/project/Screen_Studio.hpp"
#include "game/project/Standalone.hpp"
#include "plox/game/GameLogic.hpp"
#include "plox/game/Level.hpp"
#include "plox/game/LevelEditor.hpp"
#include "plox/game/Score.hpp"
#include "plox/system/Music.hpp"
#include "runtime/assets/AssetLibrary.hpp"
#include "runtime/core/Trace.hpp"
#include "runtime/display/TextField.hpp"
#include "runtime/io/JSON.hpp"
#include "support/GameFixture.hpp"
#include "support/ScreensFixture.hpp"

using com::brevonic::MixPanelHelper;
using plox::GameScreen;
using project::Screen_Splash;
using project::Standalone;

namespace {

// Brings the pack's screens up on a test stage and checks them from outside. A test shows a screen
// by name, acts on it through press() or click(), steps the clock with tick(), then reads back the
// layers, text fields, record, analytics file or trace. SetUp() registers the screen classes
// before GameScreen::scan(pack), because tests cast what getInstance() returns to those classes.
// Screens, music, game logic and the editor switch are static state, so TearDown() resets them
// before the pack and library go. LevelSelect and Store build on this with helpers that find a
// slot or read the written record.
class FrameScreens : public testsupport::GameTestOn<screentest::ScreensTest> {
 protected:
  void SetUp() override {
    GameTestOn::SetUp();
    plox::LevelEditor::isEnabled = false;
    project::registerBehaviors();
    GameScreen::registerClass<project::Screen_Studio>("Screen_Studio");
    GameScreen::registerClass<Screen_Splash>("Screen_Splash");
    GameScreen::registerClass<project::Popup_Menu>("Popup_Menu");
    GameScreen::registerClass<project::Screen_LevelSelect>("Screen_LevelSelect");
    GameScreen::registerClass<project::Popup_StoreMain>("Popup_StoreMain");
    // The real game screen, whatever another test of this program registered before.
    GameScreen::registerClass<project::Screen_Game>("Screen_Game");
    lib = runtime::AssetLibrary::openFolder(PLOX_SOURCE_DIR "/assets", nullptr, true);
    lib->registerSounds();
    pack = lib->createRoot();
    root->addChild(pack);
    Standalone::mSaveData0 = std::make_shared<project::SaveData>();
    // With nothing stored yet this yields the starting record, whose 500 coins the store tests
    // count on.
    Standalone::mSaveData0->GetSavedData(project::SaveData::STORE_NAME);
    GameScreen::scan(pack);
    // A static flag that some tests leave false, so each test starts from a known value.
    Screen_Splash::AT_SPLASH_SCREEN = true;
  }
  void TearDown() override {
    GameScreen::reset();
    plox::GameLogic::clear();
    plox::Music::reset();
    pack.reset();
    lib.reset();
    GameTestOn::TearDown();
    plox::LevelEditor::isEnabled = true;
  }

  // The layer must be one that exists, such as "Screen" or "Popup", since the entry is
  // dereferenced at once. A layer with nothing shown gives an empty string, which is how tests
  // check that a pop-up has closed.
  static std::string current(const std::string& layer) {
    auto c = GameScreen::layers[layer]->current;
    return c ? c->name : std::string();
  }
  static runtime::DisplayObjectContainer& screenClip(const std::string& screen) {
    return *GameScreen::getInstance(screen)->target;
  }
  // A missing child, or one that is not a text field, comes back as a marker string, so the
  // comparison fails with the field's name in its message instead of crashing on a null pointer.
  static std::string text(const runtime::DisplayObjectContainer& parent, const std::string& name) {
    auto field = std::dynamic_pointer_cast<runtime::TextField>(parent.getChildByName(name));
    return field ? field->text() : "(no field " + name + ")";
  }
  // Calls the button's handler directly, so position, visibility and whatever lies over the button
  // play no part; click() is the helper that goes through the pointer.
  static void press(const std::string& screen, const std::string& button) {
    auto s = GameScreen::getInstance(screen);
    for (const auto& b : s->buttons)
      if (b->name == button) return s->_mouseDown(*b);
    ADD_FAILURE() << screen << " has no button " << button;
  }
  // A press and release at the middle of the object, through the stage's pointer.
  void click(const runtime::DisplayObjectPtr& object) {
    // In a helper this assertion returns from click() only; the calling test carries on with a
    // failure recorded.
    ASSERT_TRUE(object);
    // Bounds are taken in stage coordinates because the pointer calls below expect them, wherever
    // the object is nested.
    runtime::Rectangle b = object->getBounds(stage.get());
    double x = b.x + b.width / 2, y = b.y + b.height / 2;
    stage->pointerMove(x, y);
    stage->pointerDown(x, y);
    stage->pointerUp(x, y);
  }
  // The analytics events written so far (away from ARM devices they go to the local file), as
  // "name key=value" lines.
  static std::vector<std::string> events() {
    // A file that was not written yet reads as no lines, so an empty result means no event was
    // sent. The file grows through a test, and a test that wants only the latest events has to
    // delete it first.
    std::vector<std::string> out;
    std::ifstream in(std::filesystem::path(runtime::SharedObject::storageDirectory()) /
                     "analytics.jsonl");
    for (std::string line; std::getline(in, line);) {
      const runtime::Value e = runtime::JSON::parse(line);
      std::string entry = e["event"].toString();
      // The keys are tried in this fixed order and absent ones are skipped, so an expected line
      // can be written out literally, such as "event_store_button from_screen=title_screen".
      for (const char* key : {"from_screen", "Item_True", "Item_False"})
        if (!e["properties"][key].isUndefined())
          entry += std::string(" ") + key + "=" + e["properties"][key].toString();
      out.push_back(entry);
    }
    return out;
  }
  // Refers to the live record the screens use, so a test can change coins or levels in place;
  // nothing reaches the store until something writes it.
  static project::SaveData& record() { return *Standalone::mSaveData0; }

  runtime::AssetLibraryPtr lib;
  std::shared_ptr<runtime::MovieClip> pack;
};

// ---- studio logo ----

TEST_F(FrameScreens, TheLogoStaysPastItsTimeThenTheLayerIsEmptyForOneTickThenTheNextScreen) {
  // The editor switch decides what follows the logo: the title when it is on, the welcome-back
  // screen when it is off.
  for (bool editor : {false, true}) {
    SCOPED_TRACE(editor ? "editor on" : "editor off");
    plox::LevelEditor::isEnabled = editor;
    GameScreen::show("Screen_Studio");
    const double shownAt = clock_->nowMs();
    int ticks = 0;
    // The limit of 400 ticks ends the loop if the logo never goes away. With steps of 1000/60 ms,
    // 150 steps make 2500 ms, which is not yet past the limit, so step 151 at about 2516.7 ms
    // hides it.
    while (current("Screen") == "Screen_Studio" && ticks < 400) {
      tick();
      ++ticks;
      if (current("Screen") == "Screen_Studio") {
        EXPECT_LE(clock_->nowMs(), shownAt + 2500 + 1000.0 / 60);
      }
    }
    // Hidden at the first tick past 2500 ms.
    EXPECT_GT(clock_->nowMs(), shownAt + 2500);
    EXPECT_LE(clock_->nowMs(), shownAt + 2500 + 1000.0 / 60);
    EXPECT_EQ(current("Screen"), "");
    tick();
    EXPECT_EQ(current("Screen"), editor ? "Screen_Splash" : "Screen_WelcomeBack");
    // Puts another screen in the layer, so the second round shows the logo anew.
    GameScreen::show("Screen_Splash");
  }
}

// ---- title ----

TEST_F(FrameScreens, TheTutorialSwitchIsSilentWhileSetUpAndPressesOnceTheTitleWasShown) {
  auto splash = GameScreen::getInstance("Screen_Splash");
  auto toggle = splash->button_booleans.at("tutorial");
  // This local variable hides the fixture's press() helper for the rest of the test.
  auto press = plox::Sounds::getSound("Sound_Press");
  ASSERT_TRUE(press);
  // Stopped first, so that isPlaying() below can only report a sound started by the switch.
  press->stop();
  toggle->switchValue();
  EXPECT_FALSE(press->isPlaying());

  GameScreen::show("Screen_Splash");
  EXPECT_EQ(plox::Music::Current, std::optional<std::string>("Music_GUI"));
  toggle->switchValue();
  EXPECT_TRUE(press->isPlaying());
}

TEST_F(FrameScreens, TitleButtonsResetTheFlowAndTheStoreSendsItsEventFirst) {
  GameScreen::show("Screen_Splash");
  plox::Score::increase(120);
  plox::Level::setLevel(5, false);
  // Makes sure the level really moved to 5, so the 0 after "play" is a reset and not just the
  // starting value.
  ASSERT_EQ(plox::Data::get("level"), 5);
  press("Screen_Splash", "play");
  EXPECT_EQ(plox::Score::totalscore(), 0);
  EXPECT_EQ(plox::Data::get("level"), 0);
  EXPECT_EQ(current("Screen"), "Screen_LevelSelect");

  GameScreen::show("Screen_Splash");
  press("Screen_Splash", "get_coins");
  // Also covers the "play" press above, since the file has collected events from the start of the
  // test.
  EXPECT_TRUE(events().empty());
  EXPECT_EQ(current("Popup"), "");
  press("Screen_Splash", "store");
  EXPECT_EQ(events(), std::vector<std::string>{"event_store_button from_screen=title_screen"});
  EXPECT_EQ(current("Popup"), "Popup_StoreMain");
  EXPECT_EQ(current("Screen"), "Screen_Splash");
  EXPECT_TRUE(Screen_Splash::AT_SPLASH_SCREEN);
}

// ---- pause pop-up ----

TEST_F(FrameScreens, ThePauseMenuQuitsToTheTitleOrResumesWithTheRememberedMusic) {
  auto menu = std::dynamic_pointer_cast<project::Popup_Menu>(GameScreen::getInstance("Popup_Menu"));
  ASSERT_TRUE(menu);
  // Set false as if in a level, so the true after the "yes" answer must come from that answer.
  Screen_Splash::AT_SPLASH_SCREEN = false;
  GameScreen::show("Popup_Menu");
  EXPECT_EQ(text(*menu->target, "screenMsg"), "Quit to Main Menu? Any progress will be lost.");
  click(menu->target->getChildByName("yesBtn"));
  EXPECT_TRUE(Screen_Splash::AT_SPLASH_SCREEN);
  EXPECT_EQ(current("Popup"), "");
  EXPECT_EQ(current("Screen"), "Screen_Splash");

  // One way of answering "no": the music remembered in PlayedLast and whether the game had ended
  // go in; the music expected in Current and whether play goes on come out. With nothing
  // remembered no music starts, and an ended game gets its music back but does not resume.
  struct Case {
    std::optional<std::string> remembered;
    bool ended;
    std::optional<std::string> music;
    bool resumed;
  };
  for (const Case& c : {Case{std::nullopt, false, std::nullopt, true},
                        Case{"Music_Game", false, "Music_Game", true},
                        Case{"Music_Game", true, "Music_Game", false}}) {
    SCOPED_TRACE(c.remembered.value_or("(none)") + (c.ended ? " ended" : ""));
    plox::Music::stop();
    plox::Music::Current.reset();
    // Set after the music is stopped and Current cleared, so neither step can replace the
    // remembered value under test.
    plox::Music::PlayedLast = c.remembered;
    plox::GameLogic::isPaused = true;
    // Starts false, so a true afterwards shows that the "no" answer resumed the game.
    plox::GameLogic::isPlaying = false;
    plox::GameLogic::isEnded = c.ended;
    GameScreen::show("Popup_Menu");
    // Shown again: the listeners stay single, so one click answers once.
    click(menu->target->getChildByName("noBtn"));
    EXPECT_EQ(plox::Music::Current, c.music);
    EXPECT_EQ(plox::GameLogic::isPlaying, c.resumed);
    EXPECT_EQ(current("Popup"), "");
  }
}

// ---- level select ----

class LevelSelect : public FrameScreens {
 protected:
  std::shared_ptr<project::Screen_LevelSelect> screen() {
    return std::dynamic_pointer_cast<project::Screen_LevelSelect>(
        GameScreen::getInstance("Screen_LevelSelect"));
  }
  // Maps a level number from 1 to 24 to its clip. Each page names its twelve slots level0 to
  // level11, so 12 is level11 on page1, 13 is level0 on page2 and 14 is level1 on page2.
  runtime::DisplayObjectContainerPtr slot(int number) {
    auto page = std::dynamic_pointer_cast<runtime::DisplayObjectContainer>(
        screenClip("Screen_LevelSelect").getChildByName(number <= 12 ? "page1" : "page2"));
    return std::dynamic_pointer_cast<runtime::DisplayObjectContainer>(
        page->getChildByName("level" + std::to_string((number - 1) % 12)));
  }
  bool locked(int number) { return slot(number)->getChildByName("lock")->visible(); }
  void arrow(const char* name) {
    click(screenClip("Screen_LevelSelect").getChildByName(name));
    // Twenty ticks are about 0.33 s at 60 a second.
    tick(20);  // the slide of 0.25 s is over
  }
};

// Clicks through the pointer: the slot's children take no pointer events, so a press on its
// number or lock reaches the slot; the trace lines name the slot, the index and the open limit.
TEST_F(LevelSelect, SlotsAnswerThePointerWithTheirFacesAndRefuseOrStartALevel) {
  // Twelve levels passed leave 13 open and 14 locked, which puts the border between open and
  // locked on page 2.
  record().lastPassedLevel = 12;
  GameScreen::show("Screen_LevelSelect");
  arrow("pageLeftBtn");  // on page 1 already: nothing
  EXPECT_EQ(screen()->mCurrentPage, 1);
  arrow("pageRightBtn");
  // Under the pointer a slot shows its "on" face with the same number and lock, and "off"
  // again when the pointer leaves.
  for (int n : {13, 14}) {
    SCOPED_TRACE(n);
    auto clip = std::dynamic_pointer_cast<runtime::MovieClip>(slot(n));
    runtime::Rectangle b = clip->getBounds(stage.get());
    // Only moves, without a press, so the change of face comes from hovering alone.
    stage->pointerMove(b.x + b.width / 2, b.y + b.height / 2);
    EXPECT_EQ(clip->currentFrameLabel(), "on");
    EXPECT_EQ(text(*clip, "lvl"), std::to_string(n));
    EXPECT_EQ(locked(n), n > 13);
    // A point near the stage's corner, away from the slots.
    stage->pointerMove(1, 1);
    EXPECT_EQ(clip->currentFrameLabel(), "off");
    EXPECT_EQ(text(*clip, "lvl"), std::to_string(n));
    EXPECT_EQ(locked(n), n > 13);
  }

  // Capturing starts after the hovering, because the full list of lines is compared and an extra
  // line would fail it.
  runtime::TraceCapture trace;
  // Slot 14 becomes the zero-based level 13, and 13 is above the 12 passed, so it is refused. Slot
  // 13 becomes level 12, which is not above 12, and starts below.
  click(slot(14)->getChildByName("lock"));
  EXPECT_EQ(trace.lines(), (std::vector<std::string>{
                               "[Screen_LevelSelect::onButtonPressed] 14",
                               "[Screen_LevelSelect::loadLevel] - levelNum 13",
                               "[Screen_LevelSelect::loadLevel] - lastPassedLevel 12",
                           }));
  EXPECT_EQ(current("Screen"), "Screen_LevelSelect");
  EXPECT_TRUE(Screen_Splash::AT_SPLASH_SCREEN);

  // Cleared so that the 12 read afterwards must have been written by starting the level.
  record().currentLevel = 0;
  click(slot(13)->getChildByName("lvl"));
  EXPECT_FALSE(Screen_Splash::AT_SPLASH_SCREEN);
  EXPECT_EQ(static_cast<double>(record().currentLevel), 12);
  EXPECT_EQ(plox::Data::get("level"), 12);
  EXPECT_EQ(current("Screen"), "Screen_Game");

  // Starting the level turned AT_SPLASH_SCREEN off, so going back from here also shows that the
  // back button turns it on again.
  GameScreen::show("Screen_LevelSelect");
  click(screenClip("Screen_LevelSelect").getChildByName("backBtn"));
  EXPECT_EQ(current("Screen"), "Screen_Splash");
  EXPECT_TRUE(Screen_Splash::AT_SPLASH_SCREEN);
}

// ---- coin store ----

class Store : public FrameScreens {
 protected:
  // A click made before that tick would find no listeners, so tests open the store through this
  // helper.
  void open() {
    GameScreen::show("Popup_StoreMain");
    tick();  // the transition wait ends at the next tick
  }
  runtime::DisplayObjectContainerPtr item(int i) {
    return std::dynamic_pointer_cast<runtime::DisplayObjectContainer>(
        screenClip("Popup_StoreMain").getChildByName("storeItem" + std::to_string(i)));
  }
  // The record as a new run reads it back from the store.
  static std::unique_ptr<project::SaveData> stored() {
    runtime::SharedObject::resetForTests();
    // A separate object is filled, so record() keeps its values in memory and the two can differ,
    // as when 777 coins are held but 500 are stored.
    auto again = std::make_unique<project::SaveData>();
    again->GetSavedData(project::SaveData::STORE_NAME);
    return again;
  }
};

// Tries each price at its edge: 250 coins buy slot 0 and 249 do not, 500 buy slot 1, and 1250 buy
// slot 2 where 1249 do not. A purchase at 250 leaves 0 coins, one more bomb and 250 spent; a
// refusal at 249 changes none of these.
TEST_F(Store, BuysWithEnoughCoinsAndRefusesWithoutAndShowsEveryChange) {
  struct Case {
    double coins;
    int slot;
    bool bought;
  };
  for (const Case& c : {Case{250, 0, true}, Case{249, 0, false}, Case{500, 1, true},
                        Case{1249, 2, false}, Case{1250, 2, true}}) {
    SCOPED_TRACE(std::to_string(c.coins) + " slot " + std::to_string(c.slot));
    // events() reads the whole file, so the events of the round before have to go.
    std::filesystem::remove(std::filesystem::path(runtime::SharedObject::storageDirectory()) /
                            "analytics.jsonl");
    record().coinCount = c.coins;
    record().totalCoinsSpent = 0;
    // Written before the store opens, to give the stored coins a known start: after a refusal at
    // 249 the store must still read 249.
    record().SetSavedData();
    open();
    auto& store = screenClip("Popup_StoreMain");
    // numberToString prints whole numbers without decimals, as the label does; std::to_string
    // would give "250.000000".
    EXPECT_EQ(text(store, "coinsAmount"), runtime::numberToString(c.coins));
    const std::string name = text(*item(c.slot), "bombName");
    // Read from the label instead of assumed to be 0, because the record lives on between rounds:
    // slot 0 already holds one bomb when the second round begins.
    const double held = std::stod(text(*item(c.slot), "bombQuantity"));
    const double cost = std::stod(text(*item(c.slot), "bombCost"));
    click(item(c.slot));

    // The press itself is reported whether or not the purchase succeeds; a refusal adds a second
    // event after it.
    std::vector<std::string> sent{"event_items_button Item_True=" + name};
    if (!c.bought) sent.push_back("event_not_enough_coins Item_False=" + name);
    EXPECT_EQ(events(), sent);
    const double coins = c.bought ? c.coins - cost : c.coins;
    EXPECT_EQ(text(store, "coinsAmount"), runtime::numberToString(coins));
    EXPECT_EQ(text(*item(c.slot), "bombQuantity"),
              runtime::numberToString(held + (c.bought ? 1 : 0)));
    EXPECT_EQ(static_cast<double>(record().totalCoinsSpent), c.bought ? cost : 0);
    // Written at once when bought, not at all when refused.
    EXPECT_EQ(static_cast<double>(stored()->coinCount), coins);
    // Closed in each round, so the next open() shows the pop-up again with that round's coins.
    click(store.getChildByName("backBtn"));
    EXPECT_EQ(current("Popup"), "");
  }
}

TEST_F(Store, ANewRecordBuysTwoSplicersOrOneRocketButNoTracer) {
  open();
  EXPECT_EQ(text(screenClip("Popup_StoreMain"), "coinsAmount"), "500");
  // At 250 coins each, two clicks use up the starting 500 and the third is refused, leaving two
  // bombs and 0 coins.
  for (int i = 0; i < 3; ++i) click(item(0));
  EXPECT_EQ(static_cast<double>(record().coinCount), 0);
  EXPECT_EQ(record().playerInventory->inventory[0]->itemCount, 2);
  EXPECT_EQ(static_cast<double>(record().greenBombsPurchased), 2);
  // The slot costing 1250 is tried first, while the 500 coins are still there; its refusal must
  // leave them whole for the slot costing exactly 500.
  record().coinCount = 500;
  click(item(2));
  click(item(1));
  EXPECT_EQ(record().playerInventory->inventory[2]->itemCount, 0);
  EXPECT_EQ(record().playerInventory->inventory[1]->itemCount, 1);
  EXPECT_EQ(static_cast<double>(record().rocketBombsPurchased), 1);
  EXPECT_EQ(static_cast<double>(record().coinCount), 0);
}

TEST_F(Store, ClosingWritesTheRecordAndFreeCoinsTracesAndSendsWithoutTheOfferWall) {
  open();
  // Changed in memory only, with no click, so the label can follow just by the open pop-up
  // refreshing it on a tick.
  record().coinCount = 777;  // as offer-wall coins arriving while open
  tick();
  EXPECT_EQ(text(screenClip("Popup_StoreMain"), "coinsAmount"), "777");
  runtime::TraceCapture trace;
  click(screenClip("Popup_StoreMain").getChildByName("earnFreeCoinsBtn"));
  EXPECT_TRUE(trace.contains("[Popup_StoreMain::earnFreeCoinsButtonClicked]...extension is null."));
  EXPECT_EQ(events(),
            std::vector<std::string>{"event_earn_free_coins_button from_screen=store_main"});
  // The free-coins button does not write the record, so the store still has the starting 500; the
  // back button then writes the 777.
  EXPECT_EQ(static_cast<double>(stored()->coinCount), 500);
  click(screenClip("Popup_StoreMain").getChildByName("backBtn"));
  EXPECT_EQ(static_cast<double>(stored()->coinCount), 777);
  EXPECT_EQ(current("Popup"), "");
}

// The store works from the labels' text at the moment of the click, so each case breaks one label.
// A blank price must not give a free bomb, a price of -100 must not raise the coins to 600, and
// the unknown name has an affordable price, so only the name can stop it.
TEST_F(Store, ASlotWithoutAPriceOrWithAnUnknownBombTakesNoCoins) {
  open();
  auto field = [&](const char* name) {
    return std::dynamic_pointer_cast<runtime::TextField>(item(0)->getChildByName(name));
  };
  for (auto [name, cost] : {std::pair<const char*, const char*>{"Splicer Bomb", ""},
                            {"Splicer Bomb", "-100"},
                            {"Mystery Bomb", "10"}}) {
    SCOPED_TRACE(std::string(name) + " / " + cost);
    // Both labels are set in every round because the pop-up stays open and keeps the text of the
    // round before.
    field("bombName")->setText(name);
    field("bombCost")->setText(cost);
    click(item(0));
    EXPECT_EQ(static_cast<double>(record().coinCount), 500);
    EXPECT_EQ(static_cast<double>(record().totalCoinsSpent), 0);
    EXPECT_EQ(record().playerInventory->inventory[0]->itemCount, 0);
  }
}

}  // namespace
