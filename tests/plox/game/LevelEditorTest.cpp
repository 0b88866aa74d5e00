// The level editor: opening it, its commands by button, new objects from the palette, and the
// configuration it saves.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "FlowFixture.hpp"
#include "runtime/io/FileDialog.hpp"

using flowtest::box;
using flowtest::clip;
using flowtest::placed;
using plox::Data;
using plox::GameLogic;
using plox::GameObject;
using plox::Level;
using plox::LevelEditor;

namespace {

// Drives the editor through its buttons rather than its methods. The panel is built in code with
// the names the editor's commands go by, then handed to a LevelEditor that works on the levels
// configured in SetUp.
class LevelEditorTest : public flowtest::FlowTest {
 protected:
  void SetUp() override {
    FlowTest::SetUp();
    dialog = std::make_shared<runtime::RecordingFileDialog>();
    // The current dialog is global, so the earlier one is kept here and put back in TearDown.
    // Saves land in the recording dialog, where a test can read their name and bytes.
    previousDialog = runtime::FileDialog::setCurrent(dialog);
    // Two levels told apart by time (10 and 15) and background (1 and 2). The scoring entry has
    // nothing to do with levels; the save test uses it to check that the rest of the configuration
    // survives.
    config(
        "<data><levels><item><time>10</time><background>1</background></item>"
        "<item><time>15</time><background>2</background></item></levels>"
        "<scoring><mineleft>50</mineleft></scoring></data>");
    game = gameScreen();
    logic = std::make_unique<GameLogic>(game);
    panel = placed(clip("editor"), *game);
    for (const char* name :
         {"play", "new", "save", "delete", "prev", "next", "pushback", "pullfront",
          "nextBackground", "prevBackground", "moretime", "lesstime"})
      placed(box(std::string(name) + "_btn", 10, 10), *panel);
    // The palette: piece_btn creates an object of linkage "piece". The controllers clip below
    // works alike, with basic_ctrl changing the value named "basic".
    auto elements = placed(clip("elements"), *panel);
    placed(box("piece_btn", 10, 10), *elements);
    auto controllers = placed(clip("controllers"), *panel);
    auto basic = placed(clip("basic_ctrl"), *controllers);
    placed(box("plus_btn", 10, 10), *basic);
    placed(box("minus_btn", 10, 10), *basic);
    editor = std::make_unique<LevelEditor>(panel);
  }
  void TearDown() override {
    // The editor goes before the logic it was built after, and both go before the base fixture is
    // torn down.
    editor.reset();
    logic.reset();
    runtime::FileDialog::setCurrent(previousDialog);
    FlowTest::TearDown();
  }
  // Presses the button called name + "_btn" in the given clip, or in the panel when none is given.
  // A failed ASSERT leaves only this helper, so the test itself carries on after a missing button.
  void press(const std::string& name, const std::shared_ptr<runtime::MovieClip>& in = nullptr) {
    auto c = std::dynamic_pointer_cast<runtime::MovieClip>(
        (in ? in : panel)->getChildByName(name + "_btn"));
    ASSERT_TRUE(c) << name;
    auto button = plox::Button::find(c.get());
    ASSERT_TRUE(button) << name;
    button->_mouseDown();
  }
  std::shared_ptr<runtime::MovieClip> child(const std::string& name) {
    return std::dynamic_pointer_cast<runtime::MovieClip>(panel->getChildByName(name));
  }
  // Needs a current level: it reads through Level::current without checking it.
  static double currentTime() { return Level::current->record["time"].toNumber(); }

  std::shared_ptr<runtime::RecordingFileDialog> dialog;
  std::shared_ptr<runtime::FileDialog> previousDialog;
  std::shared_ptr<runtime::MovieClip> game, panel;
  std::unique_ptr<GameLogic> logic;
  std::unique_ptr<LevelEditor> editor;
};

TEST_F(LevelEditorTest, ShowStopsTheFlowAndMakesTheLevelEditable) {
  EXPECT_EQ(LevelEditor::instance, editor.get());
  GameLogic::prepareLevel();
  GameLogic::getReady();
  seconds(2.1);
  ASSERT_TRUE(GameLogic::isPlaying);
  // Written into the record while the level is already showing, so the piece can appear only if
  // show() builds the level again from its record.
  Level::current->record.set(
      "gameobjects", runtime::Value::list({runtime::Value::record({{"linkage", "piece"}})}));
  editor->show();
  EXPECT_EQ(GameObject::count("piece"), 1u) << "the level shown again";
  EXPECT_FALSE(GameLogic::isPlaying);
  EXPECT_TRUE(GameLogic::isEnded);
  EXPECT_TRUE(panel->visible());
  EXPECT_EQ(plox::Music::Current, "Music_GUI");
  EXPECT_TRUE(root->mouseEnabled() && root->mouseChildren());
  EXPECT_TRUE(Level::dragEnabled());
  EXPECT_EQ(flowtest::Piece::dragEnables, 1);
  editor->hide();
  EXPECT_FALSE(panel->visible());
  EXPECT_FALSE(Level::dragEnabled());
}

TEST_F(LevelEditorTest, WithoutLevelsShowMakesAnEmptyOne) {
  Level::fill(runtime::Value::node());
  ASSERT_TRUE(Level::pool.empty());
  // Starts from a value other than 0, so that the zeroing below can be seen.
  Data::set("basic", 7);
  editor->show();
  ASSERT_EQ(Level::pool.size(), 1u);
  EXPECT_EQ(Data::get("basic"), 0) << "an empty level zeroes the controllers";
  EXPECT_EQ(Level::current->record["gameobjects"].size(), 0u);
  EXPECT_TRUE(Level::current->record.has("background"));
}

TEST_F(LevelEditorTest, NewDeleteAndMovingBetweenLevelsStoreTheLevelFirst) {
  editor->show();
  press("piece", child("elements"));
  ASSERT_EQ(GameObject::count("piece"), 1u);
  EXPECT_EQ(flowtest::Piece::pointerDrops, 1);
  // Leaving a level stores its live objects in its record first, then clears them from the
  // display. That is why the piece is found in level 0's record while none is live.
  press("next");
  EXPECT_EQ(Data::get("level"), 1);
  EXPECT_EQ(GameObject::count("piece"), 0u);
  ASSERT_EQ(Level::pool[0]->record["gameobjects"].length(), 1u);
  EXPECT_EQ(Level::pool[0]->record["gameobjects"][0]["x"], runtime::Value(123));
  press("prev");
  EXPECT_EQ(GameObject::count("piece"), 1u) << "the stored object is shown again";

  // The new level goes to the end and becomes current: index 2 of three, with background 3 both on
  // display and in the record.
  press("new");
  ASSERT_EQ(Level::pool.size(), 3u);
  EXPECT_EQ(Data::get("level"), 2);
  EXPECT_EQ(Level::background->currentFrame(), 3);
  EXPECT_EQ(Level::current->record["background"], runtime::Value(3));
  EXPECT_EQ(GameObject::count("piece"), 0u);

  // Deleting the last level falls back to the one before it, index 1, whose time is 15.
  press("delete");
  EXPECT_EQ(Level::pool.size(), 2u);
  EXPECT_EQ(Data::get("level"), 1);
  EXPECT_EQ(currentTime(), 15);

  // The level now shown has no objects, so the background commands leave this count alone. Going
  // back to level 0 brings its piece, and the count rises.
  const int enables = flowtest::Piece::dragEnables;
  press("prevBackground");
  EXPECT_EQ(Level::background->currentFrame(), 1);
  press("nextBackground");
  EXPECT_EQ(Level::background->currentFrame(), 2);
  EXPECT_EQ(flowtest::Piece::dragEnables, enables) << "no object on this level to enable";
  press("prev");
  EXPECT_GT(flowtest::Piece::dragEnables, enables) << "every command enables dragging again";
}

TEST_F(LevelEditorTest, MoreAndLessTimeStayAtTenOrAbove) {
  editor->show();
  // One press adds 10, taking the first level from 10 to 20, both on the running clock and in the
  // record.
  press("moretime");
  EXPECT_EQ(GameLogic::time->max(), 20);
  EXPECT_EQ(Level::current->record["time"], runtime::Value(20));
  press("next");
  EXPECT_EQ(GameLogic::time->max(), 15);
  // From 15 a press ends at 10, and another press leaves it there: 10 is the lowest time the
  // editor allows.
  press("lesstime");
  EXPECT_EQ(GameLogic::time->max(), 10);
  press("lesstime");
  EXPECT_EQ(Level::current->record["time"], runtime::Value(10));
}

TEST_F(LevelEditorTest, ControllersOfThePanelSetTheirNamedValues) {
  editor->show();
  // Set after show(), so that the press below starts from a known 2 and must give 3.
  Data::set("basic", 2);
  auto basic = std::dynamic_pointer_cast<runtime::MovieClip>(
      child("controllers")->getChildByName("basic_ctrl"));
  press("plus", basic);
  EXPECT_EQ(Data::get("basic"), 3);
  // The value reaches the record when the level is left, not when the button is pressed; the check
  // reads it from the level just left.
  press("next");
  EXPECT_EQ(Level::pool[0]->record["controllers"]["basic"], runtime::Value(3));
}

TEST_F(LevelEditorTest, SavingWritesTheEditedLevelsInTheirNewOrder) {
  editor->show();
  press("piece", child("elements"));
  auto piece = GameObject::get("piece");
  // Rotation is changed on the clip and radius in the object's data. Saving has to gather from
  // both places.
  piece->target->setRotation(45);
  piece->data.set("radius", 80);
  // The order of times goes from 10, 15 to 15, 10, and the index follows the edited level to 1.
  press("pushback");  // the first level goes second, and stays the one shown
  EXPECT_EQ(Data::get("level"), 1);
  EXPECT_EQ(currentTime(), 10);
  EXPECT_EQ(GameObject::count("piece"), 1u);
  press("save");
  ASSERT_EQ(dialog->saves.size(), 1u);
  EXPECT_EQ(dialog->saves[0].name, "config.xml");
  const std::string& text = dialog->saves[0].bytes;
  // rfind with position 0 can match only at the start, so this asks whether the text begins with
  // <data>.
  EXPECT_EQ(text.rfind("<data>", 0), 0u);
  // Decoded again rather than compared as text, so the checks do not depend on layout or on the
  // order of fields.
  const runtime::Value saved = plox::XMLCodec::dec(text);
  EXPECT_EQ(saved["scoring"]["mineleft"], runtime::Value(50)) << "the rest of the configuration";
  const runtime::Value& levels = saved["levels"];
  ASSERT_EQ(levels.length(), 2u);
  EXPECT_EQ(levels[0]["time"], runtime::Value(15));
  EXPECT_EQ(levels[1]["time"], runtime::Value(10));
  const runtime::Value& objects = levels[1]["gameobjects"];
  ASSERT_EQ(objects.length(), 1u);
  EXPECT_EQ(objects[0]["linkage"], runtime::Value("piece"));
  EXPECT_EQ(objects[0]["x"], runtime::Value(123));
  EXPECT_EQ(objects[0]["y"], runtime::Value(45));
  EXPECT_EQ(objects[0]["rotation"], runtime::Value(45));
  EXPECT_EQ(objects[0]["radius"], runtime::Value(80));

  press("pullfront");
  EXPECT_EQ(Data::get("level"), 0);
  EXPECT_EQ(currentTime(), 10);
}

TEST_F(LevelEditorTest, PlayHidesThePanelAndRunsTheLevel) {
  Data::setCookie("tutorial", true);
  editor->show();
  press("piece", child("elements"));
  // Taken after the piece was placed, so the equality below shows that starting play does not
  // enable dragging on the rebuilt piece.
  const int enables = flowtest::Piece::dragEnables;
  press("play");
  EXPECT_FALSE(panel->visible());
  EXPECT_EQ(Level::current->record["gameobjects"].length(), 1u) << "stored before playing";
  // One piece, not two: the edited object gives way to the one built from the record.
  EXPECT_EQ(GameObject::count("piece"), 1u) << "prepared from the stored record";
  EXPECT_EQ(flowtest::Piece::dragEnables, enables);
  EXPECT_TRUE(plox::Tutorial::enabled());
  seconds(2.1);
  EXPECT_TRUE(GameLogic::isPlaying);
}

}  // namespace
