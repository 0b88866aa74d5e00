// The save record in the local store: first start, reload, bomb use, the inventory's named values
// and the analytics super properties.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "game/com/brevonic/MixPanelHelper.hpp"
#include "game/project/SaveData.hpp"
#include "game/project/Standalone.hpp"
#include "plox/game/LevelEditor.hpp"
#include "plox/system/Benchmark.hpp"
#include "plox/system/Data.hpp"
#include "runtime/core/Trace.hpp"
#include "runtime/io/JSON.hpp"
#include "runtime/io/SharedObject.hpp"
#include "runtime/services/Capabilities.hpp"
#include "runtime/services/LaunchParameters.hpp"
#include "support/GameFixture.hpp"

namespace {

using project::PlayerInventory;
using project::SaveData;

// The key names in the order the stored record lists them. The tests compare whole vectors, so
// order counts as much as spelling: a key added to, dropped from or moved in what the record
// writes needs the same change here.
const std::vector<std::string> KEYS = {"coins",
                                       "currentScore",
                                       "startingGreenBombCount",
                                       "startingPinkBombCount",
                                       "startingRocketBombCount",
                                       "greenBombsPurchased",
                                       "pinkBombsPurchased",
                                       "rocketBombsPurchased",
                                       "greenBombsUsed",
                                       "pinkBombsUsed",
                                       "rocketBombsUsed",
                                       "gameInterrupted",
                                       "mouseCursorOn",
                                       "musicOn",
                                       "soundEffectsOn",
                                       "tutorialOn",
                                       "lastPassedLevel",
                                       "currentLevel",
                                       "greenBombs",
                                       "pinkBombs",
                                       "rocketBombs",
                                       "totalCoinsSpent"};

// Joins the captured lines so that a failed expectation can print the whole trace.
std::string textOf(const runtime::TraceCapture& trace) {
  std::string all;
  for (const std::string& line : trace.lines()) all += line + "\n";
  return all;
}

// Matches a complete line, while trace.contains is also satisfied by a part of one. Use this where
// the exact wording matters.
bool hasLine(const runtime::TraceCapture& trace, const std::string& line) {
  const auto& lines = trace.lines();
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Gives each test a storage folder named after it, so a record written by one test is not found by
// another. Reads go through reload() or storedKeys(), which reset the shared objects first.
class SaveDataTest : public testsupport::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    dir = std::filesystem::path(PLOX_BINARY_DIR) / "tests" /
          ("savedata-" +
           std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // An earlier run that was cut short may have left its folder behind. A record found there
    // would turn a first start into a reload.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    runtime::SharedObject::setStorageDirectory(dir.string());
  }
  void TearDown() override {
    GameTest::TearDown();
    std::filesystem::remove_all(dir);
  }

  // The record as a later run finds it.
  std::unique_ptr<SaveData> reload() {
    // Without the reset, the lookup could return the object still held from the write, and a value
    // that never reached the file would pass.
    runtime::SharedObject::resetForTests();
    auto s = std::make_unique<SaveData>();
    s->GetSavedData(SaveData::STORE_NAME);
    return s;
  }

  // Names in stored order. It resets the shared objects too, so the list shows what was written
  // and not what a live SaveData holds.
  std::vector<std::string> storedKeys() {
    runtime::SharedObject::resetForTests();
    return runtime::SharedObject::getLocal(SaveData::STORE_NAME)->data().asNode()->names();
  }

  std::filesystem::path dir;
};

TEST_F(SaveDataTest, FirstStartCreatesTheRecordAndWritesItAtOnce) {
  runtime::TraceCapture trace;
  SaveData s;
  // The call hands back the record itself, not a copy, hence the comparison of addresses.
  EXPECT_EQ(&s.GetSavedData(SaveData::STORE_NAME), &s);
  EXPECT_EQ(s.coinCount, 500);
  EXPECT_EQ(s.lastPassedLevel, 0);
  for (const auto& slot : s.playerInventory->inventory) EXPECT_EQ(slot->itemCount, 0);
  EXPECT_TRUE(trace.contains("[SaveData::CreateSaveData()]"));
  EXPECT_TRUE(trace.contains("[SaveData::SetSavedData()]"));
  // The loaded message belongs to a record that was already stored; a first start must go through
  // creation and the first write instead.
  EXPECT_FALSE(trace.contains("Save Data Loaded."));
  EXPECT_TRUE(std::filesystem::exists(dir / "VT_SaveData0.json"));
  EXPECT_EQ(storedKeys(), KEYS);
}

// Most changed values differ from a new record's, so a key that is skipped on writing or reading
// shows up as its default.
TEST_F(SaveDataTest, ReloadReadsEveryKeyBack) {
  {
    SaveData s;
    s.GetSavedData(SaveData::STORE_NAME);
    s.coinCount = 1234;
    s.lastPassedLevel = 5;
    s.currentLevel = 3;
    s.totalCoinsSpent = 750;
    s.pinkBombsPurchased = 2;
    s.musicOn = false;
    // The three counts differ, so two kinds swapped between slot and key would be noticed.
    s.playerInventory->inventory[PlayerInventory::INVENTORY_GREEN_BOMB]->itemCount = 1;
    s.playerInventory->inventory[PlayerInventory::INVENTORY_ROCKET_BOMB]->itemCount = 2;
    s.playerInventory->inventory[PlayerInventory::INVENTORY_PINK_BOMB]->itemCount = 3;
    s.SetSavedData();
  }
  // Capturing starts after the first record is finished; its own creation message would otherwise
  // break the check that nothing is created on reload.
  runtime::TraceCapture trace;
  auto s = reload();
  EXPECT_TRUE(trace.contains("[SaveData::GetSavedData()] - Save Data Loaded."));
  EXPECT_FALSE(trace.contains("[SaveData::CreateSaveData()]"));
  EXPECT_EQ(s->coinCount, 1234);
  EXPECT_EQ(s->lastPassedLevel, 5);
  EXPECT_EQ(s->currentLevel, 3);
  EXPECT_EQ(s->totalCoinsSpent, 750);
  EXPECT_EQ(s->pinkBombsPurchased, 2);
  EXPECT_FALSE(s->musicOn);
  // Left untouched above: a flag that was not changed comes back as true beside musicOn, which was
  // stored as false.
  EXPECT_TRUE(s->tutorialOn);
  const auto& slots = s->playerInventory->inventory;
  EXPECT_EQ(slots[PlayerInventory::INVENTORY_GREEN_BOMB]->itemCount, 1);
  EXPECT_EQ(slots[PlayerInventory::INVENTORY_ROCKET_BOMB]->itemCount, 2);
  EXPECT_EQ(slots[PlayerInventory::INVENTORY_PINK_BOMB]->itemCount, 3);
}

TEST_F(SaveDataTest, MissingOrBrokenKeysKeepANewRecordsValues) {
  auto store = runtime::SharedObject::getLocal(SaveData::STORE_NAME);
  store->data().asNode()->set("coins", runtime::Value(42));
  // Text is not converted to a number, so the level stays at a new record's 0.
  store->data().asNode()->set("lastPassedLevel", runtime::Value("abc"));
  // A flag must be stored as a boolean. The number 0 is not read as false, and tutorialOn keeps
  // its default of true.
  store->data().asNode()->set("tutorialOn", runtime::Value(0));
  store->data().asNode()->set("somethingElse", runtime::Value("kept"));
  ASSERT_TRUE(store->flush());
  auto s = reload();
  EXPECT_EQ(s->coinCount, 42);
  EXPECT_EQ(s->lastPassedLevel, 0);
  EXPECT_TRUE(s->tutorialOn);
  // The store was filled in another order and with only some of the keys. Writing brings in the
  // full set in the order of KEYS, and the unknown key is kept behind them.
  s->SetSavedData();
  std::vector<std::string> expected = KEYS;
  expected.push_back("somethingElse");
  EXPECT_EQ(storedKeys(), expected);
}

TEST_F(SaveDataTest, AHandEditedRecordIsHeldToItsRangesKeyByKey) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // One stored value under one key, with what the load must make of it. A number out of range
  // moves to the nearer bound, a fraction is cut (12.75 becomes 12), and a value of the wrong type
  // gives way to the default, so true for rocketBombs loads as 0 and not 1.
  struct Case {
    const char* key;
    runtime::Value stored;
    double loaded;  // the flags: 1 for true
    // Whether the load must name the key in the trace. Values already in range, the bounds
    // included, must pass silently.
    bool traced;
  };
  const std::vector<Case> cases = {
      // Levels: none passed up to all 24; the level last started is one of the 24.
      {"lastPassedLevel", runtime::Value(-3), 0, true},
      {"lastPassedLevel", runtime::Value(1000), 24, true},
      {"lastPassedLevel", runtime::Value(2.5), 2, true},
      {"lastPassedLevel", runtime::Value(24), 24, false},
      {"currentLevel", runtime::Value(24), 23, true},
      {"currentLevel", runtime::Value(-1), 0, true},
      {"currentLevel", runtime::Value(23), 23, false},
      // Coins and stock: whole numbers from 0 to the cap.
      {"coins", runtime::Value(-50), 0, true},
      {"coins", runtime::Value(1e308), SaveData::MAX_COUNT, true},
      {"coins", runtime::Value(12.75), 12, true},
      {"coins", runtime::Value(SaveData::MAX_COUNT), SaveData::MAX_COUNT, false},
      {"coins", runtime::Value(0), 0, false},
      {"greenBombs", runtime::Value(-2), 0, true},
      {"pinkBombs", runtime::Value(1e12), SaveData::MAX_COUNT, true},
      {"totalCoinsSpent", runtime::Value(-1), 0, true},
      // Not a number at all: a new record's value.
      {"coins", runtime::Value(nan), 500, true},
      {"coins", runtime::Value("lots"), 500, true},
      {"rocketBombs", runtime::Value(true), 0, true},
      {"musicOn", runtime::Value("yes"), 1, true},
      {"musicOn", runtime::Value(false), 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + runtime::JSON::stringify(c.stored).value_or("NaN"));
    runtime::SharedObject::resetForTests();
    {
      auto store = runtime::SharedObject::getLocal(SaveData::STORE_NAME);
      // Drops the previous case's keys, so that only the key under test can cause a correction.
      store->clear();
      // These three values must survive whatever happens to the tested key. The 7 and the false
      // differ from what a new record would hold, so replacing the whole record because of one bad
      // key would fail here.
      store->data().asNode()->set("pinkBombsPurchased", runtime::Value(7));
      store->data().asNode()->set("tutorialOn", runtime::Value(false));
      store->data().asNode()->set("somethingElse", runtime::Value("kept"));
      store->data().asNode()->set(c.key, c.stored);
      ASSERT_TRUE(store->flush());
    }
    runtime::TraceCapture trace;
    auto s = reload();
    // The quotes keep a key from matching inside a longer one: greenBombs is also the start of
    // greenBombsUsed.
    const std::string named = std::string("\"") + c.key + "\"";
    EXPECT_EQ(trace.contains(named), c.traced) << textOf(trace);
    // The rest of the record is taken as it is.
    EXPECT_FALSE(trace.contains("\"pinkBombsPurchased\"")) << textOf(trace);
    EXPECT_EQ(s->pinkBombsPurchased, 7);
    EXPECT_FALSE(s->tutorialOn);
    s->SetSavedData();
    // Reads the corrected value back from the store, so the correction must be written as well as
    // held in memory.
    runtime::SharedObject::resetForTests();
    const runtime::Value& written = runtime::SharedObject::getLocal(SaveData::STORE_NAME)->data();
    const runtime::Value& value = written[c.key];
    // Flags and numbers share one expected column, so a boolean is turned into 1 or 0 before
    // comparing.
    EXPECT_EQ(value.isBool() ? (value.asBool() ? 1 : 0) : value.toNumber(), c.loaded);
    EXPECT_EQ(written["somethingElse"].toString(), "kept");
  }
}

TEST_F(SaveDataTest, EveryCorrectedKeyIsNamedOnItsOwnLine) {
  auto store = runtime::SharedObject::getLocal(SaveData::STORE_NAME);
  store->data().asNode()->set("coins", runtime::Value(-5));
  store->data().asNode()->set("lastPassedLevel", runtime::Value(-3));
  store->data().asNode()->set("greenBombs", runtime::Value(1e308));
  store->data().asNode()->set("currentLevel", runtime::Value(3));
  ASSERT_TRUE(store->flush());
  runtime::TraceCapture trace;
  auto s = reload();
  // The line gives the key, the stored value, the allowed range and the value now used, so the
  // whole wording is checked.
  EXPECT_TRUE(hasLine(trace,
                      "[SaveData::GetSavedData()] - \"coins\" -5 is not a whole number "
                      "from 0 to 1000000000; now 0."))
      << textOf(trace);
  EXPECT_TRUE(hasLine(trace,
                      "[SaveData::GetSavedData()] - \"lastPassedLevel\" -3 is not a whole "
                      "number from 0 to 24; now 0."))
      << textOf(trace);
  EXPECT_TRUE(hasLine(trace,
                      "[SaveData::GetSavedData()] - \"greenBombs\" 1e+308 is not a whole "
                      "number from 0 to 1000000000; now 1000000000."))
      << textOf(trace);
  EXPECT_FALSE(trace.contains("\"currentLevel\"")) << textOf(trace);
  // Level 1 is open again, and the level last started stays.
  EXPECT_EQ(s->lastPassedLevel, 0);
  EXPECT_EQ(s->currentLevel, 3);
}

// The kinds map to slots as splicer to green, bomber to rocket and cloud to pink. A basic bomb has
// no slot, so all three stay at 5, yet the record is still written.
TEST_F(SaveDataTest, UseBombLowersItsKindsStockAndWritesForEveryKind) {
  struct Case {
    const char* kind;
    double green, rocket, pink;
  };
  for (const Case& k : {Case{"splicer", 4, 5, 5}, Case{"bomber", 5, 4, 5}, Case{"cloud", 5, 5, 4},
                        Case{"basic", 5, 5, 5}}) {
    SaveData s;
    s.GetSavedData(SaveData::STORE_NAME);
    for (const auto& slot : s.playerInventory->inventory) slot->itemCount = 5;
    s.coinCount = 77;  // only a write puts this into the store
    runtime::TraceCapture trace;
    s.useBomb(k.kind);
    EXPECT_TRUE(trace.contains("[SaveData::useBomb()]")) << k.kind;
    auto r = reload();
    EXPECT_EQ(r->coinCount, 77) << k.kind;
    const auto& slots = r->playerInventory->inventory;
    EXPECT_EQ(slots[PlayerInventory::INVENTORY_GREEN_BOMB]->itemCount, k.green) << k.kind;
    EXPECT_EQ(slots[PlayerInventory::INVENTORY_ROCKET_BOMB]->itemCount, k.rocket) << k.kind;
    EXPECT_EQ(slots[PlayerInventory::INVENTORY_PINK_BOMB]->itemCount, k.pink) << k.kind;
    // Empties the store for the next kind. Otherwise the 77 would already be there, and a missing
    // write would go unnoticed.
    runtime::SharedObject::getLocal(SaveData::STORE_NAME)->clear();
  }
}

TEST_F(SaveDataTest, StockGoesIntoTheNamedValuesOfItsKinds) {
  SaveData s;
  auto& slots = s.playerInventory->inventory;
  slots[PlayerInventory::INVENTORY_GREEN_BOMB]->itemCount = 1;
  slots[PlayerInventory::INVENTORY_ROCKET_BOMB]->itemCount = 2;
  slots[PlayerInventory::INVENTORY_PINK_BOMB]->itemCount = 3;
  // Copies the slot counts into the values named after the bomb kinds. The record was never
  // loaded, so the counts come straight from the slots set above.
  s.getCurrentLevelInventory();
  EXPECT_EQ(plox::Data::get("splicer"), 1);
  EXPECT_EQ(plox::Data::get("bomber"), 2);
  EXPECT_EQ(plox::Data::get("cloud"), 3);
}

TEST_F(SaveDataTest, AFailedWriteIsTraced) {
  SaveData s;
  s.GetSavedData(SaveData::STORE_NAME);
  // A folder where the record's file should be: the store cannot replace it.
  const auto file = dir / "VT_SaveData0.json";
  std::filesystem::remove(file);
  // The inner folder keeps the outer one from being empty; an empty folder can be removed as
  // easily as a file, and the write might then succeed.
  std::filesystem::create_directories(file / "blocker");
  runtime::TraceCapture trace;
  s.SetSavedData();
  EXPECT_TRUE(trace.contains("[SaveData::SetSavedData()] - the save record could not be written."));
}

TEST_F(SaveDataTest, SuperPropertiesComeBeforeTheFirstEvent) {
  {
    SaveData s;
    s.GetSavedData(SaveData::STORE_NAME);
    s.lastPassedLevel = 7;
    s.totalCoinsSpent = 1500;
    s.SetSavedData();
  }
  auto s = reload();
  // Has to run before track: the event is expected to carry the properties registered up to that
  // moment.
  s->registerMixpanelSuperProperties();
  com::brevonic::MixPanelHelper::mixPanel().track(com::brevonic::MixPanelHelper::EVENT_APP_OPENED);
  // The log holds one JSON object per line in the test's storage folder. The loop keeps the last
  // line, which is the event just tracked.
  std::ifstream in(dir / "analytics.jsonl");
  std::string line, last;
  while (std::getline(in, line)) last = line;
  const runtime::Value event = runtime::JSON::parse(last);
  EXPECT_EQ(event["event"].toString(), "event_app_opened");
  EXPECT_EQ(event["properties"]["highest_level"].toNumber(), 7);
  EXPECT_EQ(event["properties"]["total_coins_spent"].toNumber(), 1500);
}

// A freshly built inventory already has names, frames and prices without any save record; only the
// counts start at 0.
TEST_F(SaveDataTest, TheSlotsComeFromTheBuiltInDocument) {
  PlayerInventory p;
  struct Case {
    std::size_t slot;
    const char* name;
    const char* frame;
    double cost;
  };
  for (const Case& k :
       {Case{PlayerInventory::INVENTORY_GREEN_BOMB, "Splicer Bomb", "greenBomb", 250},
        Case{PlayerInventory::INVENTORY_ROCKET_BOMB, "Rocket Bomb", "rocketBomb", 500},
        Case{PlayerInventory::INVENTORY_PINK_BOMB, "Tracer Bomb", "pinkBomb", 1250}}) {
    EXPECT_EQ(p.inventory[k.slot]->itemName, k.name);
    EXPECT_EQ(p.inventory[k.slot]->itemFrame, k.frame);
    EXPECT_EQ(p.inventory[k.slot]->itemCost, k.cost);
    EXPECT_EQ(p.inventory[k.slot]->itemCount, 0);
  }
}

TEST_F(SaveDataTest, InventoryItemCounts) {
  project::InventoryItem item("Splicer Bomb", 3);
  // Taking 5 from 3 stops at 0 and leaves no debt, so adding 2 and removing 1 afterwards gives 1.
  item.Remove(5);
  EXPECT_EQ(item.itemCount, 0);
  item.Add(2);
  item.Remove(1);
  EXPECT_EQ(item.itemCount, 1);
  // Set takes a negative count as given. Remove then leaves it at -2, neither lowering it to -3
  // nor lifting it to 0.
  item.Set(-2);
  item.Remove(1);
  EXPECT_EQ(item.itemCount, -2);
}

TEST_F(SaveDataTest, CountersAreNotHeldAsPlainNumbers) {
  SaveData s;
  s.coinCount = 500;
  // The eight bytes an ordinary double of 500 would occupy; they must not appear anywhere in the
  // counter's memory.
  const std::uint64_t plain = std::bit_cast<std::uint64_t>(500.0);
  unsigned char bytes[sizeof(project::MaskedNumber)];
  std::memcpy(bytes, static_cast<const void*>(&s.coinCount), sizeof bytes);
  // Tries every byte offset, not just aligned ones. Adding on the left of the comparison avoids
  // the unsigned wrap-around that a subtraction would give for an object smaller than eight bytes.
  for (std::size_t i = 0; i + sizeof plain <= sizeof bytes; ++i)
    EXPECT_NE(std::memcmp(bytes + i, &plain, sizeof plain), 0);
  // Arithmetic must still work on the real value: 500 plus 25 reads back as 525.
  s.coinCount += 25;
  EXPECT_EQ(s.coinCount, 525);
}

TEST_F(SaveDataTest, TheDocumentClassLoadsARecordAgainAfterItsRecordWasDropped) {
  // The class set-up changes these; the other tests here expect them as they were.
  const std::string cookie = plox::Data::COOKIE_ID;
  const bool onMenu = plox::Benchmark::ON_MENU, editor = plox::LevelEditor::isEnabled;
  // Starts from a class whose set-up has not been done, whatever ran before.
  project::Standalone::reset();
  SaveData& first = project::Standalone::getSavedData(SaveData::STORE_NAME);
  first.coinCount = 321;
  first.SetSavedData();
  // Dropped while the class set-up stays done.
  project::Standalone::mSaveData0.reset();
  SaveData& again = project::Standalone::getSavedData(SaveData::STORE_NAME);
  EXPECT_EQ(project::Standalone::saveRecord().get(), &again);
  EXPECT_EQ(again.coinCount, 321);
  project::Standalone::reset();
  // The checks above are EXPECT and not ASSERT, so a failed one still reaches these lines. An
  // early return would leave the changed values to later tests.
  plox::Data::COOKIE_ID = cookie;
  plox::Benchmark::ON_MENU = onMenu;
  plox::LevelEditor::isEnabled = editor;
}

}  // namespace
