// The screen manager: scan of the root, binding by instance name, show and hide by name.
#include <algorithm>
#include <string>
#include <vector>

#include "plox/system/util/encoder/XMLCodec.hpp"
#include "runtime/core/Trace.hpp"
#include "runtime/display/TextField.hpp"
#include "support/ScreensFixture.hpp"

namespace screentest {
namespace {

// Makes a named text field, used both as the root's config carrier and as the inner field of a
// text clip.
std::shared_ptr<runtime::TextField> textField(const std::string& name, const std::string& text) {
  auto f = std::make_shared<runtime::TextField>();
  f->setName(name);
  f->setText(text);
  return f;
}

// A game class: counts its hides, records whether construct ran after the binding's hide, and
// answers the toggle "sound".
class Screen_Title : public plox::GameScreen {
 public:
  using GameScreen::GameScreen;
  void hide() override {
    // Counts calls made by the binding as well as those made by a layer, since both reach this
    // override.
    ++hides;
    GameScreen::hide();
  }
  // Claims only "on_sound", the handler name for a toggle called "sound": the prefix "on_" and
  // then the toggle's name.
  bool hasMember(std::string_view member) const override { return member == "on_sound"; }
  runtime::Value callMember(std::string_view member, const runtime::Args& args) override {
    // Each call appends, so the list shows how often the handler ran as well as with which value.
    if (member == "on_sound") soundValues.push_back(args.at(0).toBoolean());
    return runtime::Value();
  }
  int hides = 0;
  // Stays -1 if construct never runs, which keeps that case apart from a construct that ran before
  // any hide (0).
  int hidesBeforeConstruct = -1;
  std::vector<bool> soundValues;

 protected:
  // Takes a snapshot of the count. A value of 1 proves that the binding had already hidden the
  // screen when the game class got its turn.
  void construct() override { hidesBeforeConstruct = hides; }
};

// Registers the game class around each test and takes it out again, because the class registry is
// global and outlives the fixture.
class GameScreenTest : public ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    // The key has a "project." prefix while the clips are named just "Screen_Title"; the scan must
    // match the two for the casts in the tests below to succeed.
    plox::GameScreen::registerClass<Screen_Title>("project.Screen_Title");
  }
  void TearDown() override {
    runtime::ClassRegistry::global().remove("project.Screen_Title");
    ScreensTest::TearDown();
  }
};

TEST_F(GameScreenTest, ScanMakesScreensInTheirLayersAndReadsTheConfig) {
  runtime::TraceCapture trace;
  add(clip("Screen_Title", 100, 100), *root);
  add(clip("Popup_Menu", 100, 100), *root);
  add(clip("Odd_Thing", 100, 100), *root);
  add(clip("plain", 100, 100), *root);
  // Two clips share this name on purpose: the pool is keyed by name and ends up with one entry for
  // both.
  add(clip("Popup_Twice", 100, 100), *root);
  add(clip("Popup_Twice", 100, 100), *root);
  // Differs from the real config field only in its capital letter and holds another title, so
  // reading the wrong field would show up as "Wrong".
  add(textField("Config", "<data><text><title>Wrong</title></text></data>"), *root);
  add(textField("config", "<data><text><title>Hello</title></text></data>"), *root);
  plox::GameScreen::scan(root);

  EXPECT_TRUE(
      std::dynamic_pointer_cast<Screen_Title>(plox::GameScreen::getInstance("Screen_Title")));
  EXPECT_EQ(plox::GameScreen::getInstance("Popup_Menu")->screenLayer->name(), "Popup");
  EXPECT_EQ(plox::GameScreen::getInstance("plain"), nullptr);
  // The four are Screen_Title, Popup_Menu, Odd_Thing and a single Popup_Twice. The clip "plain"
  // has no layer prefix and makes no screen.
  EXPECT_EQ(plox::GameScreen::pool.size(), 4u);
  // A prefix of no known layer makes a layer above "HUD".
  const auto& c = *plox::GameScreen::container;
  // Child indexes run from back to front, so the last index is the topmost layer: "Odd" on top,
  // "HUD" just below it and "Background" at 0.
  EXPECT_EQ(c.getChildIndex(plox::GameScreen::layers.at("Odd").get()), c.numChildren() - 1);
  EXPECT_EQ(c.getChildIndex(plox::GameScreen::layers.at("HUD").get()), c.numChildren() - 2);
  EXPECT_EQ(c.getChildIndex(plox::GameScreen::layers.at("Background").get()), 0);
  // Only the field named exactly "config" is read, and it leaves the display.
  EXPECT_EQ(plox::Data::config["text"]["title"].toString(), "Hello");
  EXPECT_EQ(root->getChildByName("config"), nullptr);
  EXPECT_NE(root->getChildByName("Config"), nullptr);
  EXPECT_TRUE(trace.contains("NEW SCREEN Popup_Menu"));
  // Screens left the root for their holders, hidden.
  EXPECT_EQ(root->getChildByName("Popup_Menu"), nullptr);
  EXPECT_FALSE(plox::GameScreen::getInstance("Popup_Menu")->sprite->visible());
}

TEST_F(GameScreenTest, GameClassIsBoundBeforeItsOwnConstruction) {
  auto title = clip("Screen_Title", 100, 100);
  add(toggleClip("Sound"), *title);
  // The stored value must be set before the scan, because binding the toggle is what passes it on
  // to the game class.
  plox::Data::setCookie("sound", false);
  add(title, *root);
  plox::GameScreen::scan(root);
  auto s = std::dynamic_pointer_cast<Screen_Title>(plox::GameScreen::getInstance("Screen_Title"));
  ASSERT_TRUE(s);
  // One hide, made by the binding, comes before construct; a game class can therefore rely on its
  // screen being bound and hidden at that point.
  EXPECT_EQ(s->hidesBeforeConstruct, 1);
  // The stored false reaches on_sound exactly once, without a click.
  EXPECT_EQ(s->soundValues, std::vector<bool>{false});
  ASSERT_EQ(s->button_booleans.count("sound"), 1u);
}

TEST_F(GameScreenTest, BindingByInstanceName) {
  auto c = clip("Screen_Bound", 400, 300);
  // The scale makes the centring check meaningful: with a scale of 1, an offset that ignored it
  // would give the same result.
  c->setScaleX(2);
  c->setScaleY(2);
  // The clip named "area" sets the size used for centring, in place of the 400 by 300 of the whole
  // clip.
  auto area = add(clip("area", 100, 60), *c);
  add(clip("area_inner", 10, 10), *area);
  add(clip("play_btn", 20, 20), *c);
  add(clip("score_displayer", 20, 20), *c);
  add(toggleClip("music"), *c);
  auto anim = add(clip("anim", 10, 10, 4, {{2, "in"}}), *c);
  // The button and the toggle inside "anim" must be bound to the screen just like its direct
  // children.
  add(clip("info_btn", 10, 10), *anim);
  add(toggleClip("tutorial"), *anim);
  auto voice = add(clip("voiceOver", 10, 10, 3, {{2, "start"}}), *c);
  auto s = plox::GameScreen::create(c);

  EXPECT_EQ(s->screenLayer->name(), "Screen");
  std::vector<std::string> names;
  for (const auto& b : s->buttons) names.push_back(b->name);
  // Sorted because the order in which the buttons are bound is not part of the check.
  std::sort(names.begin(), names.end());
  // The "_btn" ending is dropped from the name, and "info" comes from inside anim. The two
  // toggles, music and tutorial, are kept apart in button_booleans.
  EXPECT_EQ(names, (std::vector<std::string>{"info", "play"}));
  EXPECT_EQ(s->button_booleans.size(), 2u);
  EXPECT_NE(plox::Displayer::getInstance("score"), nullptr);
  ASSERT_TRUE(s->anim);
  // Centred on the holder by the area times the clip's scale.
  EXPECT_EQ(c->parent(), s->sprite.get());
  // Half the scaled area, negated: 100 * 2 / 2 gives -100 for x, and 60 * 2 / 2 gives -60 for y.
  EXPECT_DOUBLE_EQ(c->x(), -100);
  EXPECT_DOUBLE_EQ(c->y(), -60);
  // Only the children take the mouse; the area takes none.
  EXPECT_FALSE(c->mouseEnabled());
  EXPECT_TRUE(c->mouseChildren());
  EXPECT_FALSE(area->mouseEnabled());
  EXPECT_FALSE(area->mouseChildren());

  plox::GameScreen::show("Screen_Bound");
  // Showing sends anim to its label "in" and voiceOver to its label "start", both on frame 2 here.
  // Hiding returns both to frame 1 and stops them, so the next show starts afresh.
  EXPECT_EQ(anim->currentFrame(), 2);
  EXPECT_TRUE(s->anim->playing);
  EXPECT_EQ(voice->currentFrame(), 2);
  EXPECT_TRUE(voice->isPlaying());
  plox::GameScreen::hide("Screen_Bound");
  EXPECT_EQ(anim->currentFrame(), 1);
  EXPECT_FALSE(s->anim->playing);
  EXPECT_EQ(voice->currentFrame(), 1);
  EXPECT_FALSE(voice->isPlaying());
}

// A name beginning with "instance" is treated as one the author did not choose. The screen object
// is still made and returned, but its play_btn stays unbound and a lookup by name finds nothing.
TEST_F(GameScreenTest, InstanceNamedScreensAreNeitherBoundNorRegistered) {
  auto c = clip("instance12_x", 10, 10);
  add(clip("play_btn", 5, 5), *c);
  auto s = plox::GameScreen::create(c);
  EXPECT_TRUE(s->buttons.empty());
  EXPECT_EQ(plox::GameScreen::getInstance("instance12_x"), nullptr);
}

TEST_F(GameScreenTest, ShowOfTheCurrentScreenStillResizesAndPlaysTheSound) {
  plox::GameScreen::create(clip("Screen_A", 10, 10));
  plox::GameScreen::screenSound = "Sound_Screen";
  int resizes = 0;
  // Kept in a variable because the same function object is handed to removeResize at the end of
  // the test.
  runtime::Fn<void()> counter = [&resizes] { ++resizes; };
  plox::GameScreen::addResize(counter);
  plox::GameScreen::show("Screen_A");
  EXPECT_EQ(resizes, 1);
  ASSERT_TRUE(plox::Sounds::exists("Sound_Screen"));
  auto sound = plox::Sounds::getSound("Sound_Screen");
  EXPECT_TRUE(sound->isPlaying());
  // Stopped so that the later isPlaying check can only pass if the second show starts the sound
  // again.
  sound->stop();
  stage->setStageSize(600, 900);  // a resize of its own
  // Changing the stage size has already called the counter, so it is cleared to count only the
  // resize made by show.
  resizes = 0;
  plox::GameScreen::show("Screen_A");
  EXPECT_EQ(resizes, 1);
  EXPECT_TRUE(sound->isPlaying());
  EXPECT_EQ(plox::GameScreen::stageWidth, 600);
  // The centre is half the new stage size: 900 / 2 = 450 down, and 600 / 2 = 300 across, where the
  // container is placed.
  EXPECT_EQ(plox::GameScreen::stageCenter.y, 450);
  EXPECT_EQ(plox::GameScreen::container->x(), 300);
  EXPECT_EQ(plox::GameScreen::getInstance("Screen_A")->width, 600u);
  plox::GameScreen::removeResize(counter);
  // An unknown name gives null and is not an error.
  EXPECT_EQ(plox::GameScreen::show("Screen_Unknown"), nullptr);
}

TEST_F(GameScreenTest, ButtonNamedLikeAScreenOpensIt) {
  auto menu = clip("Screen_Menu", 100, 100);
  auto open = add(clip("Screen_LevelSelect_btn", 20, 20), *menu);
  auto nowhere = add(clip("Screen_Nowhere_btn", 20, 20), *menu);
  plox::GameScreen::create(menu);
  // Made after the menu that links to it: a button does not need its target screen to exist when
  // it is bound.
  auto select = plox::GameScreen::create(clip("Screen_LevelSelect", 100, 100));
  std::vector<std::string> hooked;
  plox::GameScreen::mouseDownHook = [&hooked](plox::GameScreen& s, plox::Button& b) {
    hooked.push_back(s.name + "/" + b.name);
  };
  plox::GameScreen::show("Screen_Menu");
  plox::Button::find(nowhere.get())->_mouseDown();
  // No screen is called "Screen_Nowhere", so the press leaves the menu current.
  EXPECT_EQ(select->screenLayer->current->name, "Screen_Menu");
  plox::Button::find(open.get())->_mouseDown();
  EXPECT_EQ(select->screenLayer->current, select);
  // The hook runs for both presses, whether or not a screen opens, and sees the button's name
  // without "_btn".
  EXPECT_EQ(hooked, (std::vector<std::string>{"Screen_Menu/Screen_Nowhere",
                                              "Screen_Menu/Screen_LevelSelect"}));
}

TEST_F(GameScreenTest, InitPutsTheConfiguredTextsAndTheLanguageFrame) {
  auto c = clip("Screen_Texts", 100, 100);
  auto title = add(clip("title_text", 10, 10), *c);
  // The text goes into the child called "textField" of a clip named after the entry plus "_text";
  // here "title_text" takes text.title from the config.
  auto field = add(textField("textField", "as authored"), *title);
  auto language = add(clip("language", 10, 10, 3, {{2, "en"}, {3, "de"}}), *c);
  plox::GameScreen::create(c);
  plox::GameScreen::show("Screen_Texts");
  EXPECT_EQ(field->text(), "as authored");  // no "text" entry: left alone
  EXPECT_FALSE(language->isPlaying());

  // Texts and language are applied in init, which a show of the current screen skips. Hiding first
  // makes the next show run it again.
  plox::GameScreen::hide("Screen_Texts");
  plox::Data::loadConfig(plox::XMLCodec::toObject("<data><text><title>Hi</title></text></data>"));
  // The value is used as a frame label: "de" is on frame 3 of the language clip.
  plox::Data::data["language"] = runtime::Value("de");
  plox::GameScreen::show("Screen_Texts");
  EXPECT_EQ(field->text(), "Hi");
  EXPECT_FALSE(title->mouseEnabled());
  EXPECT_EQ(language->currentFrame(), 3);
}

TEST_F(GameScreenTest, StartUpMakesTheLayersAndScansTheRoot) {
  // The fixture has already set up a program, so its state and its root are cleared away to let a
  // new one start from nothing.
  plox::GameScreen::reset();
  plox::Plox::reset();
  stage->removeChild(root.get());
  auto app = plox::Plox::create();
  // Added before the program reaches the stage, so the clip is already there when start-up scans
  // the root.
  add(clip("Screen_Start", 50, 50), *app);
  stage->addChild(app);
  // Start-up is complete only after this frame has run, so the checks must follow it.
  stage->enterFrame();
  ASSERT_TRUE(app->initialized());
  EXPECT_EQ(plox::GameScreen::container->parent(), app.get());
  EXPECT_EQ(plox::GameScreen::layers.size(), 7u);
  EXPECT_NE(plox::GameScreen::getInstance("Screen_Start"), nullptr);
  EXPECT_EQ(stage->scaleMode(), "noScale");
  EXPECT_EQ(stage->align(), "TL");
}

}  // namespace
}  // namespace screentest
