// Panels on a real stage: pop-up buttons, the delayed hide, toggles and choice buttons of a
// panel, controllers and the inventory's counts.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "plox/gui/Component.hpp"
#include "plox/gui/Controller.hpp"
#include "plox/gui/Displayer.hpp"
#include "plox/gui/Inventory.hpp"
#include "support/WidgetFixture.hpp"

using plox::Button;
using plox::Component;
using plox::Controller;
using plox::Data;
using plox::Inventory;
using runtime::Value;
using widgettest::labelledClip;
using widgettest::placed;
using widgettest::plainClip;

namespace {

// A panel whose toggles find their handlers in the subclass's table.
class SettingsPanel : public Component {
 public:
  using Component::Component;
  // Its name is "on_" plus the toggle's name, which the panel takes from the clip "music_boolean".
  // The calls are kept in order so that a test can see the starting value as well as later
  // changes.
  void on_music(bool v) { music.push_back(v); }
  // Asks the subclass's table first and then Component, so inherited members stay reachable by
  // name. callMember must look things up in the same order, or a name reported here could end up
  // at a different member.
  bool hasMember(std::string_view n) const override {
    return table().has(n) || Component::hasMember(n);
  }
  Value callMember(std::string_view n, const runtime::Args& args) override {
    return table().has(n) ? table().call(*this, n, args) : Component::callMember(n, args);
  }
  // Built on the first call and shared by all panels of this type. It holds member pointers and no
  // object, which is why call is handed *this.
  static const Table<SettingsPanel>& table() {
    static const Table<SettingsPanel> t =
        Table<SettingsPanel>().add("on_music", &SettingsPanel::on_music);
    return t;
  }
  std::vector<bool> music;
};

// Builds panels from clips on a real stage and works them with pointer events and ticks.
// Controllers and displayers register in static pools, which are emptied after each test so that
// the names of one do not turn up in the next.
class PanelTest : public widgettest::WidgetTest {
 protected:
  void TearDown() override {
    Controller::pool.clear();
    plox::Displayer::clearPool();
    WidgetTest::TearDown();
  }
  // A pop-up clip 300 x 200 at (100, 100) with "yes", "no" and "cancel" buttons side by side.
  std::shared_ptr<runtime::MovieClip> popupClip() {
    auto clip = placed(plainClip("quit_popup"), *panel("screen"), 100, 100);
    clip->graphics().beginFill(0x202020);
    clip->graphics().drawRect(0, 0, 300, 200);
    clip->graphics().endFill();
    // On the stage the three buttons cover x 100 to 190, 200 to 290 and 300 to 390, at y 200 to
    // 250. Taps at x 120, 220 or 320 with y 220 therefore hit yes, no and cancel.
    placed(labelledClip("yes_btn", 90, 50), *clip, 0, 100);
    placed(labelledClip("no_btn", 90, 50), *clip, 100, 100);
    placed(labelledClip("cancel_btn", 90, 50), *clip, 200, 100);
    return clip;
  }
  // A whole gesture, ending with the pointer parked far from the clips. The last move rolls the
  // button out, so the next tap starts with a new roll-over and no button is left in its over
  // state.
  void tap(double x, double y) {
    stage->pointerMove(x, y);
    stage->pointerDown(x, y);
    stage->pointerUp(x, y);
    stage->pointerMove(790, 1010);
  }
  // Two ticks more than the time asks for, so that a fade has surely ended when the test looks at
  // its result.
  void ticksFor(double seconds) { tick(static_cast<int>(seconds * 60) + 2); }
};

TEST_F(PanelTest, PopupYesHidesAndUpdatesNoAndCancelOnlyHide) {
  struct Case {
    double x;
    int updates;
  } cases[] = {{120, 1}, {220, 0}, {320, 0}};  // yes, no, cancel
  for (const Case& c : cases) {
    auto clip = popupClip();
    // Kept now because the clip has no parent once the pop-up has closed, and the screen must
    // still be removed at the end of the round.
    auto screen = clip->parent();
    int updates = 0, presses = 0;
    bool sawNoArgument = false;
    auto p = Component::create(clip, [&](const Value& v) {
      ++updates;
      // The update for "yes" carries an undefined value. The flag starts as false, so it also
      // proves that the callback ran.
      sawNoArgument = v.isUndefined();
    });
    p->mouseDown = [&](Button&) { ++presses; };
    p->popup();
    ticksFor(p->fadeTime);
    EXPECT_DOUBLE_EQ(clip->alpha(), 1);
    tap(c.x, 220);
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(updates, c.updates) << c.x;
    if (c.updates) {
      EXPECT_TRUE(sawNoArgument);
    }
    // Hiding takes half as long as showing, so half the fade time is enough here.
    ticksFor(p->fadeTime / 2);
    EXPECT_FALSE(clip->visible());
    EXPECT_EQ(clip->parent(), nullptr) << "a pop-up leaves the display";
    stage->removeChild(screen);
  }
}

TEST_F(PanelTest, TheSameButtonsOnAPlainPanelOnlyReachMouseDown) {
  auto clip = popupClip();
  int updates = 0;
  std::vector<std::string> pressed;
  auto p = Component::create(clip, [&](const Value&) { ++updates; });
  p->mouseDown = [&](Button& b) { pressed.push_back(b.name); };
  // The difference from the test above is show in place of popup: the names "yes" and "cancel"
  // then have no meaning of their own, and presses are merely passed on.
  p->show();
  ticksFor(p->fadeTime);
  tap(120, 220);
  tap(320, 220);
  // Leaves a full second in which a hide started by mistake would become visible.
  ticksFor(1);
  EXPECT_EQ(pressed, (std::vector<std::string>{"yes", "cancel"}));
  EXPECT_EQ(updates, 0);
  EXPECT_TRUE(clip->visible());
  EXPECT_NE(clip->parent(), nullptr);
}

TEST_F(PanelTest, RollOversAndOutsAreForwardedButNotReleases) {
  auto p = Component::create(popupClip());
  std::vector<std::string> seen;
  // The third handler is handed over too, but a complete tap must leave no "up" in the list.
  p->setEvents([&](Button& b) { seen.push_back("over " + b.name); },
               [&](Button& b) { seen.push_back("out " + b.name); },
               [&](Button& b) { seen.push_back("up " + b.name); });
  tap(220, 220);
  EXPECT_EQ(seen, (std::vector<std::string>{"over no", "out no"}));
}

TEST_F(PanelTest, HideDelayedWaitsUntilThePointerHasLeft) {
  auto clip = popupClip();
  auto p = Component::create(clip);
  p->show();
  ticksFor(p->fadeTime);
  stage->pointerMove(150, 150);
  tick();
  // The panel looks at the pointer every 100 ticks from here. At tick 100 it is still over the
  // clip, so nothing happens; it leaves after tick 150; tick 199 is still too early and tick 200
  // starts the hide.
  p->hideDelayed();
  tick(100);  // first look: still over
  tick(50);
  EXPECT_DOUBLE_EQ(clip->alpha(), 1);
  stage->pointerMove(700, 900);
  tick(49);  // the second look comes 100 ticks after the first
  EXPECT_DOUBLE_EQ(clip->alpha(), 1);
  tick(1);
  ticksFor(p->fadeTime / 2);
  EXPECT_FALSE(clip->visible());
  // Not a pop-up: it stays on the display.
  EXPECT_NE(clip->parent(), nullptr);
}

TEST_F(PanelTest, ShowFillsFieldsAndFadesIn) {
  auto clip = popupClip();
  auto title = placed(plainClip("title"), *clip);
  auto field = std::make_shared<runtime::TextField>();
  field->setName("textField");
  title->addChild(field);
  auto p = Component::create(clip);
  // The record's key is matched with the child clip "title", and the text goes to the "textField"
  // inside it. The field gets one space after the text, hence "Quit? " below.
  p->show(Value::record({{"title", "Quit?"}}));
  EXPECT_EQ(field->text(), "Quit? ");
  // No tick has passed since show, so this sees the start of the fade and not its result.
  EXPECT_LT(clip->alpha(), 0.5);
  ticksFor(p->fadeTime);
  EXPECT_DOUBLE_EQ(clip->alpha(), 1);
}

TEST_F(PanelTest, ToggleHandlersAreFoundOnThePanelSubclass) {
  auto clip = placed(plainClip("settings_panel"), *panel("screen"));
  auto toggle = placed(plainClip("music_boolean"), *clip);
  placed(labelledClip("true_btn"), *toggle);
  placed(labelledClip("false_btn"), *toggle);
  auto p = Component::create<SettingsPanel>(clip);
  EXPECT_EQ(p->name, "settings");
  ASSERT_EQ(p->button_booleans.count("music"), 1u);
  // The handler has already been called once with true when create returns, so a subclass must be
  // ready for that call before anyone touches the toggle.
  EXPECT_EQ(p->music, (std::vector<bool>{true}));
  p->button_booleans.at("music")->off();
  EXPECT_EQ(p->music, (std::vector<bool>{true, false}));
}

TEST_F(PanelTest, ChoiceButtonsFormOneGroupOfThePanel) {
  auto clip = placed(plainClip("levels_panel"), *panel("screen"));
  auto choice = placed(plainClip("choice"), *clip);
  placed(labelledClip("a_btn"), *choice, 0, 0);
  placed(labelledClip("b_btn"), *choice, 200, 0);
  std::vector<std::string> pressed;
  auto p = Component::create(clip);
  p->mouseDown = [&](Button& b) { pressed.push_back(b.name); };
  // The map is keyed by button name. Both buttons share one group, which is how pressing "b" takes
  // the selection away from "a".
  ASSERT_EQ(p->buttons_choice.size(), 2u);
  tap(10, 10);
  tap(210, 10);
  EXPECT_FALSE(p->buttons_choice.at("a")->isSelected());
  EXPECT_TRUE(p->buttons_choice.at("b")->isSelected());
  EXPECT_EQ(p->buttons_choice.at("a")->group, p->buttons_choice.at("b")->group);
  EXPECT_EQ(pressed, (std::vector<std::string>{"a", "b"}));
}

TEST_F(PanelTest, ControllerPlusMinusGetDataAndRestore) {
  // Sets 5 as the upper bound before the controller exists. The lower bound met further down is 0.
  Data::setup("basic", 5);
  auto clip = placed(plainClip("basic_counter"), *panel("editor"));
  placed(labelledClip("plus_btn"), *clip, 0, 0);
  placed(labelledClip("minus_btn"), *clip, 200, 0);
  auto c = Component::create<Controller>(clip);
  EXPECT_EQ(Controller::pool.at("basic"), c);
  tap(10, 10);
  EXPECT_EQ(Data::get("basic"), 1);
  // A snapshot: the presses that follow change Data but not this record, so it can bring the value
  // back to 1.
  Value saved = Controller::getData();
  EXPECT_EQ(saved["basic"], Value(1));

  // Eight presses from 1 would make 9, but the value stops at 5. After the restore, two minus
  // presses go from 1 to 0 and stay there.
  for (int i = 0; i < 8; ++i) tap(10, 10);
  EXPECT_EQ(Data::get("basic"), 5);  // within the bounds
  Controller::restore(saved);
  EXPECT_EQ(Data::get("basic"), 1);
  tap(210, 10);
  tap(210, 10);
  EXPECT_EQ(Data::get("basic"), 0);

  // Names without a controller are restored too; members that are no number are skipped.
  Controller::restore(Value::record({{"basic", 3}, {"bomber", 2}, {"cloud", "many"}}));
  EXPECT_EQ(Data::get("basic"), 3);
  EXPECT_EQ(Data::get("bomber"), 2);
  EXPECT_EQ(Data::get("cloud"), 0);
  // Zeroes the names that have a controller in the pool. "bomber" has none and keeps its 2,
  // although restore was able to set it.
  Controller::reset();
  EXPECT_EQ(Data::get("basic"), 0);
  EXPECT_EQ(Data::get("bomber"), 2);
}

TEST_F(PanelTest, ControllerScanMakesOneForEveryChild) {
  auto editor = panel("editor");
  // The controller's name is the part before the underscore, so "_c" serves as well as "_counter"
  // in the test above.
  placed(plainClip("basic_c"), *editor);
  placed(plainClip("cloud_c"), *editor);
  EXPECT_EQ(Controller::scan(editor).size(), 2u);
  EXPECT_EQ(Controller::pool.count("basic"), 1u);
  EXPECT_EQ(Controller::pool.count("cloud"), 1u);
}

class InventoryTest : public PanelTest {
 protected:
  // Choice buttons and displays for the four kinds, counts set first.
  std::shared_ptr<Inventory> inventory(const std::vector<std::pair<std::string, double>>& counts,
                                       bool autoSelect = false) {
    // The counts have to be in Data before the inventory is created, as it reads them then and
    // disables the empty kinds straight away.
    for (const auto& [kind, count] : counts) Data::set(kind, count);
    auto clip = placed(plainClip("bombs_inventory"), *panel("game"));
    auto choice = placed(plainClip("choice"), *clip);
    double x = 0;
    for (const auto& [kind, count] : counts) {
      // Button and display share the kind as the first part of their names, which is what ties a
      // choice to its count.
      placed(labelledClip(kind + "_btn"), *choice, x, 0);
      auto display = placed(plainClip(kind + "_displayer"), *clip, x, 100);
      auto field = std::make_shared<runtime::TextField>();
      field->setName("textField");
      display->addChild(field);
      x += 120;
    }
    auto inv = Component::create<Inventory>(
        clip, [this](const Value& v) { updates.push_back(v.toString()); });
    // Set after creation, so building the inventory selects nothing by itself. Tests call
    // autoSelect or select for the first choice.
    inv->isAutoSelect = autoSelect;
    return inv;
  }
  std::vector<std::string> updates;
};

TEST_F(InventoryTest, CountsTotalAndDisabledChoices) {
  auto inv = inventory({{"basic", 0}, {"splicer", 12}, {"bomber", 9}, {"cloud", 0}});
  // 0 + 12 + 9 + 0. A kind with a count of 0 stays in values and in the button map; it is shown at
  // half opacity and cannot be pressed.
  EXPECT_EQ(inv->total, 21);
  EXPECT_EQ(inv->values["splicer"], Value(12));
  EXPECT_EQ(inv->values["basic"], Value(0));
  for (const char* off : {"basic", "cloud"}) {
    EXPECT_DOUBLE_EQ(inv->buttons_choice.at(off)->target->alpha(), 0.5) << off;
    EXPECT_FALSE(inv->buttons_choice.at(off)->isButtonEnabled) << off;
    EXPECT_DOUBLE_EQ(inv->displayers.at(off)->target->alpha(), 0.5) << off;
  }
  EXPECT_DOUBLE_EQ(inv->displayers.at("bomber")->target->alpha(), 1);
  // Displays show their counts at once.
  EXPECT_EQ(inv->displayers.at("splicer")->textField->text(), "12");

  // "basic" comes first but is empty, so the choice falls on "splicer". The selection is reported
  // through the update callback, with the name as its value.
  inv->autoSelect();
  ASSERT_TRUE(inv->selected);
  EXPECT_EQ(inv->selected->name, "splicer");
  EXPECT_TRUE(inv->selected->isSelected());
  EXPECT_EQ(updates, (std::vector<std::string>{"splicer"}));
}

TEST_F(InventoryTest, AllCountsZeroSelectNothing) {
  auto inv = inventory({{"basic", 0}, {"splicer", 0}, {"bomber", 0}, {"cloud", 0}});
  // With nothing to choose, selected stays empty and no update is sent, so callers must test
  // selected before using it.
  inv->autoSelect();
  EXPECT_FALSE(inv->selected);
  EXPECT_EQ(inv->total, 0);
  EXPECT_TRUE(updates.empty());
}

TEST_F(InventoryTest, ACountChangeRefreshesAndAutoSelectReplacesAnEmptyChoice) {
  auto inv = inventory({{"basic", 0}, {"splicer", 12}, {"bomber", 9}, {"cloud", 0}}, true);
  inv->autoSelect();
  ASSERT_TRUE(inv->selected);
  EXPECT_EQ(inv->selected->name, "splicer");
  // Setting the count is enough: the inventory follows Data without being called. The total goes
  // from 21 to 24, and the button and display of "cloud" come back.
  Data::set("cloud", 3);
  EXPECT_EQ(inv->total, 24);
  EXPECT_TRUE(inv->buttons_choice.at("cloud")->isButtonEnabled);
  EXPECT_DOUBLE_EQ(inv->displayers.at("cloud")->target->alpha(), 1);
  // The selected kind runs out, and with isAutoSelect on another takes its place. The total is 24
  // - 12 = 12, made up of 9 for "bomber" and 3 for "cloud".
  Data::set("splicer", 0);
  ASSERT_TRUE(inv->selected);
  EXPECT_EQ(inv->selected->name, "bomber");
  EXPECT_EQ(inv->total, 12);
}

TEST_F(InventoryTest, TheTotalIsA32BitSumThatWrapsInsteadOfOverflowing) {
  auto inv = inventory({{"basic", 2147483647.0}, {"splicer", 2}});
  // 2147483647 + 2 = 2147483649, and taking away 2^32 = 4294967296 leaves -2147483647. The single
  // counts are not affected by the wrap.
  EXPECT_EQ(inv->total, -2147483647);
  EXPECT_EQ(inv->values["basic"], Value(2147483647));
}

TEST_F(InventoryTest, SelectByNamePressesThatChoice) {
  auto inv = inventory({{"basic", 4}, {"splicer", 12}});
  inv->select("basic");
  ASSERT_TRUE(inv->selected);
  EXPECT_EQ(inv->selected->name, "basic");
  // An unknown name leaves the choice as it was and sends no update, so the list below still holds
  // one entry.
  inv->select("rocket");
  EXPECT_EQ(inv->selected->name, "basic");
  EXPECT_EQ(updates, (std::vector<std::string>{"basic"}));
}

}  // namespace
