// The game's asset pack as the game's code finds it: every instance name, frame label, sound and
// configuration key that the code looks up is there with the right kind of child, every symbol
// draws, and every level can be passed with the bombs it gives.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <set>
#include <sstream>

#include "plox/system/util/encoder/XMLCodec.hpp"
#include "runtime/assets/AssetLibrary.hpp"
#include "runtime/bitmap/BitmapData.hpp"
#include "runtime/display/MovieClip.hpp"
#include "runtime/display/TextField.hpp"
#include "runtime/render/Renderer.hpp"
#include "support/GameFixture.hpp"

using namespace runtime;

namespace {

// What checkKind demands of a child. Clip asks only for a MovieClip and Text for a TextField; the
// others are clips that must also carry certain frame labels or children.
enum class Kind { Clip, Text, Button, Choice, Toggle, Display, Message };

// The pack is opened once for the whole suite and its root is shared by the tests. A frame chosen
// or a text set on a child of that root stays for the tests that follow, so a test must set what
// it depends on.
struct Pack : testsupport::GameTest {
  // The configuration travels inside the pack, as XML in the root's text field "config". It is
  // decoded once here, and the tests read the resulting value by key.
  static void SetUpTestSuite() {
    lib = AssetLibrary::openFolder(PLOX_SOURCE_DIR "/assets", nullptr, true);
    root = lib->createRoot();
    auto text = std::dynamic_pointer_cast<TextField>(root->getChildByName("config"));
    ASSERT_TRUE(text);
    config = plox::XMLCodec::toObject(text->text());
  }
  static void TearDownTestSuite() {
    // The clips are let go before the library that made them.
    root.reset();
    lib.reset();
  }
  static inline AssetLibraryPtr lib;
  static inline MovieClipPtr root;
  static inline Value config;
};

// The child at a path of instance names ("panel/gameItem0/title") below a clip.
DisplayObjectPtr find(const DisplayObjectPtr& from, const std::string& path) {
  DisplayObjectPtr at = from;
  std::stringstream parts(path);
  std::string name;
  // A missing name, or a step that is no container, makes the position null and ends the walk, so
  // the caller gets null for any broken path. A null start gives null as well, and an empty path
  // gives the start itself.
  while (at && std::getline(parts, name, '/')) {
    auto clip = std::dynamic_pointer_cast<DisplayObjectContainer>(at);
    at = clip ? clip->getChildByName(name) : nullptr;
  }
  return at;
}

// Looks the labels up in the symbol the clip was made from, not in the clip. Frames count from 1,
// so labelFrame's 0 means that the label is absent. A null object fails the cast and counts as
// lacking its labels, so callers may pass the result of a lookup unchecked.
bool hasLabels(const AssetLibrary& lib, const DisplayObjectPtr& o,
               std::initializer_list<const char*> labels) {
  auto clip = std::dynamic_pointer_cast<MovieClip>(o);
  if (!clip) return false;
  const AssetSymbol* s = lib.pack().symbol(clip->symbolName());
  if (!s) return false;
  for (const char* l : labels)
    if (s->labelFrame(l) == 0) return false;
  return true;
}

// What a kind of child must carry for the widget the code makes of it.
std::string checkKind(const AssetLibrary& lib, const DisplayObjectPtr& o, Kind kind) {
  // Returns an empty string for a fitting child and otherwise the reason, which the test prints.
  // Text is judged before the clip test because a text field is not expected to be a MovieClip.
  auto clip = std::dynamic_pointer_cast<MovieClip>(o);
  if (kind == Kind::Text) return std::dynamic_pointer_cast<TextField>(o) ? "" : "not a text field";
  if (!clip) return "not a clip";
  switch (kind) {
    case Kind::Button:
      return hasLabels(lib, o, {"out", "over", "down"}) ? "" : "lacks a look of out/over/down";
    case Kind::Choice:
      return hasLabels(lib, o, {"out", "over", "down", "select"}) ? "" : "lacks a choice's looks";
    case Kind::Toggle:
      // Both halves of a toggle must be full buttons. The first one at fault is named, so a toggle
      // without its second half reports "lacks the button false_btn".
      for (const char* b : {"true_btn", "false_btn"})
        if (!hasLabels(lib, clip->getChildByName(b), {"out", "over", "down"}))
          return std::string("lacks the button ") + b;
      return "";
    case Kind::Display:
      return std::dynamic_pointer_cast<TextField>(clip->getChildByName("textField"))
                 ? ""
                 : "has no text field \"textField\"";
    case Kind::Message:
      if (!std::dynamic_pointer_cast<TextField>(clip->getChildByName("textField")))
        return "has no text field \"textField\"";
      return std::dynamic_pointer_cast<MovieClip>(clip->getChildByName("area"))
                 ? ""
                 : "has no clip \"area\"";
    // Kind::Clip ends here: that the child is a MovieClip was settled above, and nothing more is
    // asked of it.
    default:
      return "";
  }
}

// Each of these must exist on the root and hold an "area" clip, which StageFieldAndLauncher
// measures against the stage. A screen added to the pack is covered by those checks once it is
// listed here.
const char* const SCREENS[] = {"Screen_Studio",      "Screen_WelcomeBack", "Screen_Splash",
                               "Screen_LevelSelect", "Screen_Game",        "Screen_Resume",
                               "Screen_Lose",        "Screen_Win",         "Screen_MoreGames",
                               "Popup_Menu",         "Popup_StoreMain",    "Screen_Cover"};
const char* const KINDS[] = {"basic",          "mini",          "splicer",      "bomber",   "cloud",
                             "splicer_target", "bomber_target", "cloud_target", "explosion"};

}  // namespace

// Gathers all the wanted paths first, the single ones as rows and the repeated ones by loops, then
// checks them in one pass at the end.
TEST_F(Pack, EveryNamedChildTheCodeLooksUp) {
  struct Want {
    const char* screen;
    std::string path;
    Kind kind;
  };
  std::vector<Want> want = {
      {"Screen_Splash", "play_btn", Kind::Button},
      {"Screen_Splash", "store_btn", Kind::Button},
      {"Screen_Splash", "get_coins_btn", Kind::Button},
      {"Screen_Splash", "tutorial_boolean", Kind::Toggle},
      {"Screen_Splash", "sfxcursorcontrol/music_boolean", Kind::Toggle},
      {"Screen_Splash", "sfxcursorcontrol/sound_boolean", Kind::Toggle},
      {"Popup_Menu", "screenMsg", Kind::Text},
      {"Popup_Menu", "yesBtn", Kind::Button},
      {"Popup_Menu", "noBtn", Kind::Button},
      {"Screen_LevelSelect", "pageLeftBtn", Kind::Button},
      {"Screen_LevelSelect", "pageRightBtn", Kind::Button},
      {"Screen_LevelSelect", "backBtn", Kind::Button},
      {"Screen_Game", "level/background", Kind::Clip},
      {"Screen_Game", "level/gameobjects", Kind::Clip},
      {"Screen_Game", "launcher/arrow", Kind::Clip},
      {"Screen_Game", "launcher/center", Kind::Button},
      {"Screen_Game", "inventory/choice", Kind::Clip},
      {"Screen_Game", "percentDestroyed_displayer", Kind::Clip},
      {"Screen_Game", "lives_displayer", Kind::Display},
      {"Screen_Game", "showlevel_displayer", Kind::Display},
      {"Screen_Game", "totalscore_displayer", Kind::Display},
      {"Screen_Game", "pCompleted", Kind::Text},
      {"Screen_Game", "menu_btn", Kind::Button},
      {"Screen_Game", "finish_btn", Kind::Button},
      {"Screen_Game", "retry_btn", Kind::Button},
      {"Screen_Game", "big_message", Kind::Message},
      {"Screen_Game", "big2_message", Kind::Message},
      {"Screen_Game", "medium_message", Kind::Message},
      {"Screen_Game", "mini_message", Kind::Message},
      {"Screen_Game", "tutorial/cursor", Kind::Clip},
      {"Screen_Game", "tutorial/text/textField", Kind::Text},
      {"Screen_Game", "editor/elements", Kind::Clip},
      {"Screen_Resume", "continue_btn", Kind::Button},
      {"Screen_Resume", "store_btn", Kind::Button},
      {"Screen_Resume", "get_coins_btn", Kind::Button},
      {"Screen_Lose", "get_coins_btn", Kind::Button},
      {"Screen_Lose", "continue_btn", Kind::Button},
      {"Screen_Lose", "store_btn", Kind::Button},
      {"Screen_Lose", "quit_btn", Kind::Button},
      {"Screen_Lose", "totalscorescreen_displayer", Kind::Display},
      {"Screen_Win", "menu_btn", Kind::Button},
      {"Screen_Win", "totalscorescreen_displayer", Kind::Display},
      {"Popup_StoreMain", "coinsAmount", Kind::Text},
      {"Popup_StoreMain", "earnFreeCoinsBtn", Kind::Button},
      {"Popup_StoreMain", "backBtn", Kind::Button},
  };
  // The instance name is the score's name with a suffix, such as "coinbonus_displayer".
  for (const char* d :
       {"coinbonus", "totalscoreresume", "resumeclearscore", "resumeminescore", "resumescore"})
    want.push_back({"Screen_Resume", std::string(d) + "_displayer", Kind::Display});
  // Each bomb the player can pick has two children: a choice button inside "choice", and a display
  // beside "choice" rather than in it.
  for (const char* kind : {"basic", "splicer", "bomber", "cloud"}) {
    want.push_back({"Screen_Game", std::string("inventory/choice/") + kind + "_btn", Kind::Choice});
    want.push_back({"Screen_Game", std::string("inventory/") + kind + "_displayer", Kind::Display});
  }
  for (const char* kind : KINDS)
    want.push_back({"Screen_Game", std::string("level/gameobjects/") + kind, Kind::Clip});
  for (const char* page : {"page1", "page2"})
    for (int i = 0; i < 12; ++i) {
      // Slot numbers start again on each page, so the paths run from "page1/level0" to
      // "page1/level11" and then from "page2/level0" to "page2/level11", 24 in all.
      std::string slot = std::string(page) + "/level" + std::to_string(i);
      want.push_back({"Screen_LevelSelect", slot + "/lvl", Kind::Text});
      want.push_back({"Screen_LevelSelect", slot + "/lock", Kind::Clip});
    }
  for (int i = 0; i < 3; ++i) {
    std::string item = "storeItem" + std::to_string(i);
    want.push_back({"Popup_StoreMain", item + "/itemIcon", Kind::Clip});
    for (const char* t : {"bombName", "bombCost", "bombQuantity"})
      want.push_back({"Popup_StoreMain", item + "/" + t, Kind::Text});
  }
  for (const char* screen : {"Screen_WelcomeBack", "Screen_MoreGames"}) {
    // The two screens share one panel layout and differ in the number of entries: four on
    // Screen_MoreGames, two on Screen_WelcomeBack.
    int items = std::string(screen) == "Screen_MoreGames" ? 4 : 2;
    for (int i = 0; i < items; ++i) {
      std::string item = "panel/gameItem" + std::to_string(i);
      want.push_back({screen, item + "/title", Kind::Text});
      want.push_back({screen, item + "/bodyText", Kind::Text});
      want.push_back({screen, item + "/gameIcon", Kind::Clip});
    }
    want.push_back({screen, "panel/loadingHex/hexes", Kind::Clip});
    want.push_back({screen, "panel/backButton", Kind::Clip});
  }
  want.push_back({"Screen_WelcomeBack", "panel/moreGamesButton", Kind::Clip});
  want.push_back({"Screen_MoreGames", "panel/leftArrow", Kind::Clip});
  want.push_back({"Screen_MoreGames", "panel/rightArrow", Kind::Clip});
  for (const char* s : SCREENS) want.push_back({s, "area", Kind::Clip});

  for (const auto& w : want) {
    // A missing screen and a missing child both come back as null. That stops the test, as there
    // is nothing to inspect, while a child of the wrong kind is only noted so that the rest of the
    // list is still checked.
    auto o = find(root->getChildByName(w.screen), w.path);
    ASSERT_TRUE(o) << w.screen << " has no " << w.path;
    EXPECT_EQ(checkKind(*lib, o, w.kind), "") << w.screen << "/" << w.path;
  }
}

// The paths start at the root here, not at a screen. Repeated parts are sampled, not walked: the
// first slot of page one and the last of page two stand for the level slots, and one store item
// for the three.
TEST_F(Pack, FrameLabelsTheCodePlays) {
  struct Want {
    std::string path;
    std::vector<const char*> labels;
  } want[] = {
      {"Screen_Game/level/gameobjects/splicer/timeline", {"float", "open"}},
      {"Screen_Game/level/gameobjects/bomber/timeline", {"float", "drop", "empty"}},
      {"Screen_Game/level/gameobjects/cloud/timeline", {"float"}},
      {"Screen_Game/level/gameobjects/explosion/timeline", {"explode"}},
      {"Screen_LevelSelect/page1/level0", {"on", "off"}},
      {"Screen_LevelSelect/page2/level11", {"on", "off"}},
      {"Popup_StoreMain/storeItem0/itemIcon", {"greenBomb", "rocketBomb", "pinkBomb"}},
      {"Screen_WelcomeBack/panel/gameItem0/gameIcon", {"featuredGame"}},
      {"Screen_MoreGames/panel/gameItem3/gameIcon", {"featuredGame"}},
  };
  for (const auto& w : want) {
    auto clip = std::dynamic_pointer_cast<MovieClip>(find(root, w.path));
    ASSERT_TRUE(clip) << w.path;
    const AssetSymbol* s = lib->pack().symbol(clip->symbolName());
    ASSERT_TRUE(s) << w.path;
    // Label 0 means absent, as in hasLabels, but each label is tested on its own so that the
    // message names the one that is lacking.
    for (const char* l : w.labels) EXPECT_NE(s->labelFrame(l), 0) << w.path << " lacks " << l;
  }
  // The tip icons are frames 1 to 6, before the featured game's frame.
  auto icon = std::dynamic_pointer_cast<MovieClip>(
      find(root, "Screen_WelcomeBack/panel/gameItem0/gameIcon"));
  EXPECT_GT(lib->pack().symbol(icon->symbolName())->labelFrame("featuredGame"), 6);
  // Bombs that test the picture carry their hit shape.
  for (const char* kind : {"basic", "splicer", "mini"})
    EXPECT_TRUE(std::dynamic_pointer_cast<MovieClip>(
        find(root, std::string("Screen_Game/level/gameobjects/") + kind + "/area")))
        << kind;
}

TEST_F(Pack, StageFieldAndLauncher) {
  // The stage's size comes from the pack, and the screens are measured against it. Only the width
  // is fixed at 800; the height just has to be greater than the width.
  const AssetRoot& r = *lib->pack().root;
  EXPECT_EQ(r.width, 800);
  EXPECT_GT(r.height, r.width);
  // Every screen is the stage's size, so it sits on the stage origin.
  for (const char* s : SCREENS) {
    auto area = find(root->getChildByName(s), "area");
    ASSERT_TRUE(area) << s;
    EXPECT_EQ(area->width(), r.width) << s;
    EXPECT_EQ(area->height(), r.height) << s;
  }
  auto game = std::dynamic_pointer_cast<MovieClip>(root->getChildByName("Screen_Game"));
  // The level's layers have their origin at the stage origin; the launcher and the inventory
  // sit below the field (walls at y 10 and 1010).
  for (const char* p : {"level", "level/background", "level/gameobjects"}) {
    auto o = find(game, p);
    EXPECT_EQ(o->x(), 0) << p;
    EXPECT_EQ(o->y(), 0) << p;
  }
  auto launcher = std::dynamic_pointer_cast<MovieClip>(game->getChildByName("launcher"));
  auto inventory = game->getChildByName("inventory");
  // The launcher's origin must lie more than 20 below the wall, so its y has to be over 1030.
  EXPECT_GT(launcher->y() - 20, 1010);
  // Bounds are taken in the game screen's coordinates, so they can be compared with the wall and
  // the stage whatever the inventory's own position and scale.
  EXPECT_GT(inventory->getBounds(game.get()).y, 1010);
  EXPECT_LE(inventory->getBounds(game.get()).bottom(), r.height);
  // One arrow frame per power step: the handle reaches width / 2 sideways and 20 down.
  int width = int(launcher->width() * 0.7);
  // The longest pull is the diagonal of width / 2 and 20, whose square is the 400, and each 1.3 of
  // it is one step. For a width of 200 that is the root of 10400, about 102, which gives 78 steps,
  // so the arrow needs at least 78 frames.
  int steps = int(std::sqrt(width / 2.0 * width / 2.0 + 400) / 1.3);
  auto arrow = std::dynamic_pointer_cast<MovieClip>(launcher->getChildByName("arrow"));
  EXPECT_GE(arrow->totalFrames(), steps) << "launcher width " << width;
  EXPECT_GT(width, 40);
}

TEST_F(Pack, SoundsThePartsPlay) {
  for (const char* s : {"Sound_Screen", "Sound_Press", "Sound_Launch", "Sound_Reload",
                        "Sound_Explode", "Sound_Bounce", "Sound_Attach", "Sound_Cloud",
                        "Sound_Split", "Sound_Pickup", "Sound_Resume", "Sound_Win", "Sound_Lose",
                        "Sound_GetReady", "Sound_Time", "Sound_Intro", "Music_GUI", "Music_Game"})
    EXPECT_TRUE(lib->soundFile(s)) << s;
}

TEST_F(Pack, ConfigurationKeys) {
  // Everything below indexes into this value, so a configuration that did not decode to a node
  // ends the test here.
  ASSERT_TRUE(config.isNode());
  const Value& messages = config["messages"];
  for (const char* k : {"win", "passed", "lose", "getready"})
    EXPECT_TRUE(messages[k].isString()) << "messages/" << k;
  for (const char* k : {"mineleft", "clear", "retry"})
    EXPECT_TRUE(config["scoring"][k].isNumber()) << "scoring/" << k;
  const Value& objects = config["gameobjects"];
  // Greater than 0 turns down NaN as well as zero, so a value that is not a number fails too.
  for (const char* k : {"basic", "mini", "splicer", "bomber", "cloud"})
    EXPECT_GT(objects[k]["radius"].toNumber(), 0) << k;
  // Every flight ends: the bomber and the cloud explode only on their timers, and a basic bomb
  // or a splicer that keeps missing the picture goes off on its own; splicer and bomber carry
  // mines.
  for (const char* k : {"basic", "splicer", "bomber", "cloud"})
    EXPECT_GT(objects[k]["duration"].toNumber(), 0) << k;
  for (const char* k : {"splicer", "bomber"}) EXPECT_GT(objects[k]["mines"].toNumber(), 0) << k;
  std::set<std::string> layers;
  // The accepted names are "layer0" to "layer15"; a target naming any other layer fails below.
  for (int i = 0; i < 16; ++i) layers.insert("layer" + std::to_string(i));
  for (const char* k : {"splicer_target", "bomber_target", "cloud_target"}) {
    // The sound is given in the configuration by name, so it must be one for which the library has
    // a file. Renaming a sound in the pack means changing it here as well.
    EXPECT_TRUE(layers.count(objects[k]["layer"].toString())) << k;
    EXPECT_TRUE(lib->soundFile(objects[k]["sound"].toString())) << k;
  }
  // A text for every event the game sends to the tutorial, and for every tooltip.
  for (const char* k : {"firstload", "launcher_press", "explosion", "tooltip_basic",
                        "tooltip_splicer", "tooltip_bomber", "tooltip_cloud", "launch_splicer",
                        "launch_bomber", "launch_cloud", "on_bomber", "on_splicer", "on_cloud"})
    EXPECT_TRUE(config["tutorial"][k].isString()) << "tutorial/" << k;
  // Screen texts: every "_text" child of the screens that take them has its entry.
  for (const char* s : {"Screen_Game", "Screen_Resume", "Screen_Lose", "Screen_Win"}) {
    auto screen = std::dynamic_pointer_cast<MovieClip>(root->getChildByName(s));
    for (int i = 0; i < screen->numChildren(); ++i) {
      // The children themselves decide which texts are needed, so a new "_text" child is checked
      // without any change here.
      std::string name = screen->getChildAt(i)->name();
      auto at = name.find("_text");
      if (at == std::string::npos) continue;
      // The key is the part of the name before "_text": a child called "bonus_text" has the suffix
      // at position 5 and needs the entry "bonus".
      EXPECT_TRUE(config["text"][name.substr(0, at)].isString()) << s << "/" << name;
      EXPECT_TRUE(find(screen->getChildAt(i), "textField")) << s << "/" << name;
    }
  }
}

// Ties three things together for each level: its configuration, the background frame that holds
// its picture, and the bombs it hands out. Changing a picture, the basic bomb's size or a bomb
// count can break the balance tested here.
TEST_F(Pack, EveryLevelHasItsPictureAndCanBePassed) {
  auto game = std::dynamic_pointer_cast<MovieClip>(root->getChildByName("Screen_Game"));
  auto background = std::dynamic_pointer_cast<MovieClip>(find(game, "level/background"));
  auto templates = std::dynamic_pointer_cast<MovieClip>(find(game, "level/gameobjects"));
  const Value& levels = config["levels"];
  // 24 levels: two pages of twelve on the level-select screen.
  ASSERT_EQ(levels.length(), 24u);
  // Names and background frames go with levels one to one, so adding a level means adding one of
  // each.
  EXPECT_EQ(config["messages"]["levelnames"].length(), levels.length());
  EXPECT_EQ(background->totalFrames(), int(levels.length()));
  // The configured radius is halved before squaring, so it is taken as the disc's full width: a
  // value of 60 gives pi times 30 squared, about 2827 pixels.
  double disc =
      std::numbers::pi * std::pow(config["gameobjects"]["basic"]["radius"].toNumber() / 2, 2);
  std::set<std::string> pictures;
  for (std::size_t i = 0; i < levels.length(); ++i) {
    const Value& level = levels[i];
    SCOPED_TRACE("level " + std::to_string(i + 1));
    EXPECT_GT(level["time"].toNumber(), 0);
    int frame = level["background"].toInt32();
    ASSERT_GE(frame, 1);
    ASSERT_LE(frame, background->totalFrames());
    // The picture belongs to the frame, so the timeline must be moved before "sign/drawtarget" is
    // looked up; otherwise the previous level's picture would be measured. The range checks above
    // keep the frame on the timeline.
    background->gotoAndStop(frame);
    auto target = std::dynamic_pointer_cast<MovieClip>(find(background, "sign/drawtarget"));
    ASSERT_TRUE(target);
    // The insertion reports false when the symbol is already in the set, which catches two levels
    // that share one picture.
    EXPECT_TRUE(pictures.insert(target->symbolName()).second) << "picture used twice";
    // The picture fits the upper field, above the launcher's lane.
    Rectangle b = target->getBounds(game.get());
    EXPECT_GE(b.x, 10);
    EXPECT_LE(b.right(), 790);
    EXPECT_GE(b.y, 10);
    EXPECT_LE(b.bottom(), 700);
    // The bitmap starts fully transparent, so after drawing any pixel with alpha belongs to the
    // picture. Half-transparent edge pixels count in full.
    auto pixels = BitmapData::create(int(target->width()), int(target->height()), true, 0);
    pixels->draw(*target);
    long opaque = 0;
    for (int y = 0; y < pixels->height(); ++y)
      for (int x = 0; x < pixels->width(); ++x) opaque += (pixels->getPixel32(x, y) >> 24) != 0;
    // The picture must fill more than a tenth of its own rectangle, so one that is nearly empty
    // cannot pass the bomb test below merely by being small.
    EXPECT_GT(opaque, pixels->width() * pixels->height() / 10);
    // The bombs' discs cover the picture well over once: 80% needs aim, not luck.
    double bombs = level["controllers"]["basic"].toNumber();
    // Only basic bombs are counted, so special bombs and pickups are a bonus. With discs of 2827
    // pixels, 20 bombs cover about 56,500, which is enough for a picture of up to about 43,500
    // opaque pixels.
    EXPECT_GE(bombs * disc, 1.3 * opaque) << bombs << " bombs for " << opaque << " pixels";
    const Value& objects = level["gameobjects"];
    for (std::size_t k = 0; k < objects.length(); ++k) {
      // The linkage is the instance name of a template below "level/gameobjects", the same
      // children that KINDS lists.
      std::string linkage = objects[k]["linkage"].toString();
      EXPECT_TRUE(templates->getChildByName(linkage)) << linkage;
      // The position tested is the object's origin, not its outline, so an object close to a wall
      // may still reach over it.
      EXPECT_GE(objects[k]["x"].toNumber(), 10);
      EXPECT_LE(objects[k]["x"].toNumber(), 790);
      EXPECT_GE(objects[k]["y"].toNumber(), 10);
      EXPECT_LE(objects[k]["y"].toNumber(), 1010);
    }
  }
}

TEST_F(Pack, EverySymbolDraws) {
  // Symbols that hold nothing to see on purpose, or only texts that the code fills.
  const std::set<std::string> blank = {"ScreenArea",  "Marker",      "EditorElements",
                                       "EditorPanel", "Text_Title",  "Text_Label",
                                       "Text_Body",   "TutorialText"};
  // One small surface serves all symbols and frames, so larger content is scaled down to it and
  // every frame begins by wiping it.
  cairo_surface_t* surf = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 200, 320);
  Renderer renderer(false);
  for (const auto& [name, symbol] : lib->pack().symbols) {
    auto clip = lib->createInstance(name);
    ASSERT_TRUE(clip) << name;
    for (int f = 1; f <= clip->totalFrames(); ++f) {
      clip->gotoAndStop(f);
      // Bounds can change from frame to frame, so they are measured after the move, in the clip's
      // own coordinates.
      Rectangle b = clip->getBounds(clip.get());
      cairo_t* cr = cairo_create(surf);
      // CLEAR wipes what the last frame left, which would otherwise pass for this frame's drawing.
      // The operator must then go back to OVER, or the content would erase instead of paint.
      cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
      cairo_paint(cr);
      cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
      // The scale fits the content into 200 by 320 and is at most 1, so small content is not
      // enlarged; the inner limits of 1.0 prevent a division by zero for empty bounds. Content of
      // 800 by 640 gives 0.25 and 0.5, so 0.25 is used, and the offsets bring its top left corner
      // to the surface's origin.
      double k = std::min({1.0, 200 / std::max(1.0, b.width), 320 / std::max(1.0, b.height)});
      renderer.renderTree(*clip, cr, Matrix(k, 0, 0, k, -b.x * k, -b.y * k),
                          Rectangle{0, 0, 200, 320});
      cairo_destroy(cr);
      // Cairo may hold back drawing, so the surface is flushed before its pixels are read
      // directly.
      cairo_surface_flush(surf);
      // Even the blank symbols are created and rendered on every frame; just the search for a
      // visible pixel is left out for them.
      if (blank.count(name)) continue;
      bool drawn = false;
      auto* data = cairo_image_surface_get_data(surf);
      int stride = cairo_image_surface_get_stride(surf);
      // Stops at the first pixel with any alpha. The stride is in bytes, so the row is added to
      // the byte pointer before the cast to whole pixels.
      for (int y = 0; y < 320 && !drawn; ++y)
        for (int x = 0; x < 200 && !drawn; ++x)
          drawn = reinterpret_cast<std::uint32_t*>(data + y * stride)[x] >> 24;
      EXPECT_TRUE(drawn) << name << " frame " << f << " draws nothing";
    }
  }
  cairo_surface_destroy(surf);
}

namespace {

// One frame of pack content drawn alone onto a surface: premultiplied ARGB pixels.
struct Raster {
  Raster(int w, int h) : surf(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h)) {}
  ~Raster() { cairo_surface_destroy(surf); }
  // The raster owns its surface and destroys it at the end; a copy would destroy the same surface
  // a second time.
  Raster(const Raster&) = delete;
  Raster& operator=(const Raster&) = delete;

  // The object with its origin at (ox, oy), over a clear surface or an opaque colour.
  void draw(DisplayObject& o, double ox, double oy, std::uint32_t background = 0) {
    cairo_t* cr = cairo_create(surf);
    // SOURCE replaces the old pixels, alpha included, so the default background of 0 really clears
    // a raster that is used again; OVER would leave the earlier frame showing. The colour is read
    // as alpha, red, green, blue from the top byte down: 0xffff8c42 is opaque with 255, 140 and
    // 66.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr, ((background >> 16) & 255) / 255.0, ((background >> 8) & 255) / 255.0,
                          (background & 255) / 255.0, (background >> 24) / 255.0);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    Renderer renderer(false);
    // The matrix only moves the object, so one unit of it is one pixel and coordinates can be
    // compared with pixel positions directly.
    renderer.renderTree(o, cr, Matrix(1, 0, 0, 1, ox, oy),
                        Rectangle{0, 0, double(width()), double(height())});
    cairo_destroy(cr);
    cairo_surface_flush(surf);
  }
  int width() const { return cairo_image_surface_get_width(surf); }
  int height() const { return cairo_image_surface_get_height(surf); }
  std::uint32_t at(int x, int y) const {
    const auto* data = cairo_image_surface_get_data(surf);
    return reinterpret_cast<const std::uint32_t*>(data +
                                                  y * cairo_image_surface_get_stride(surf))[x];
  }
  static int alpha(std::uint32_t p) { return int(p >> 24); }
  // A channel (16 red, 8 green, 0 blue) without the alpha.
  static int channel(std::uint32_t p, int shift) {
    // Stored channels are already multiplied by alpha, so they are divided by it again: a stored
    // 64 at alpha 128 comes back as 127. Where alpha is 0 there is no colour to recover, and the
    // result is 0.
    const int a = alpha(p);
    return a ? int(((p >> shift) & 255) * 255 / a) : 0;
  }
  cairo_surface_t* surf;
};

}  // namespace

TEST_F(Pack, TheExplosionFlashesThrowsDebrisAndEndsInFadingSmokeWithinThreeQuartersOfASecond) {
  auto blast = lib->createInstance("ExplosionTimeline");
  ASSERT_TRUE(blast);
  const AssetSymbol* s = lib->pack().symbol("ExplosionTimeline");
  const int first = s->labelFrame("explode");
  // A missing label would give 0 and throw off all the frame sums below, so the test ends here.
  ASSERT_GT(first, 0);
  const int last = blast->totalFrames();
  // The blast plays from its label to the end, one frame per stage frame, then removes itself.
  const double ms = (last - first + 1) * 1000.0 / lib->pack().root->frameRate;
  // Both end frames count towards the length: 20 frames at 30 a second last 667 ms, which lies
  // between the two limits.
  EXPECT_LT(ms, 750);
  EXPECT_GT(ms, 333) << "too short to be seen";

  // Drawn for a disc 100 wide, centred on its origin.
  const int size = 320, c = size / 2;
  // This is the disc's radius. With the origin at (160, 160) there is room for 160 pixels in each
  // direction, well past the 65 at which debris starts to count.
  const double disc = 50;
  Raster r(size, size);
  // Moves the timeline and redraws; as the draw clears first, the raster then holds this one frame
  // alone.
  auto frameAt = [&](int f) {
    blast->gotoAndStop(f);
    r.draw(*blast, c, c);
  };

  // A white flash at the centre.
  frameAt(first);
  const std::uint32_t centre = r.at(c, c);
  // Opacity is checked along with colour, because channel() divides the alpha out and would call
  // even a faint white pixel white.
  EXPECT_GT(Raster::alpha(centre), 230);
  for (int shift : {16, 8, 0}) EXPECT_GT(Raster::channel(centre, shift), 220) << shift;

  // A third and a half of the way in, solid pieces have flown out past the disc on every side.
  for (int f : {first + (last - first) / 3, first + (last - first) / 2}) {
    SCOPED_TRACE("frame " + std::to_string(f));
    frameAt(f);
    bool side[4] = {};
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        // Offsets are from the blast's centre with y growing downwards. The index adds 1 for the
        // right half and 2 for the lower half: a solid pixel at (40, -60) is about 72 away, beyond
        // the 65 needed, and marks quarter 1, the upper right.
        const double dx = x - c, dy = y - c;
        if (Raster::alpha(r.at(x, y)) > 200 && std::hypot(dx, dy) > 1.3 * disc)
          side[(dx > 0 ? 1 : 0) + (dy > 0 ? 2 : 0)] = true;
      }
    for (int q = 0; q < 4; ++q) EXPECT_TRUE(side[q]) << "no debris in quarter " << q;
  }

  // The last frames are grey smoke alone, risen above the centre, and the very last is so faint
  // that taking the blast away shows no jump.
  for (int f = last - 4; f <= last; ++f) {
    SCOPED_TRACE("frame " + std::to_string(f));
    frameAt(f);
    // Sums for the smoke's centre of height, with each pixel's row counted by its alpha so that
    // dense smoke weighs more. Alpha 100 at row -30 and alpha 50 at row 0 give -3000 / 150, so the
    // centre is 20 above the origin.
    double weight = 0, rows = 0;
    int strongest = 0, coloured = 0;
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        const std::uint32_t p = r.at(x, y);
        const int a = Raster::alpha(p);
        strongest = std::max(strongest, a);
        weight += a;
        rows += a * (y - c);
        // Fainter pixels carry too little colour to judge it.
        if (a < 24) continue;
        // Grey has nearly equal channels, while fire is strong in some and weak in others, so the
        // spread between highest and lowest tells them apart: 255, 140, 66 spreads over 189 and
        // counts as coloured, 120, 118, 110 spreads over 10 and does not.
        const int hi =
            std::max({Raster::channel(p, 16), Raster::channel(p, 8), Raster::channel(p, 0)});
        const int lo =
            std::min({Raster::channel(p, 16), Raster::channel(p, 8), Raster::channel(p, 0)});
        coloured += hi - lo > 60;
      }
    // An empty frame must stop the test, since the mean below divides by this sum.
    ASSERT_GT(weight, 0) << "nothing left to fade";
    EXPECT_EQ(coloured, 0) << "fire or debris still showing";
    // Rows above the centre are negative, so risen smoke has a mean below -10.
    EXPECT_LT(rows / weight, -10) << "the smoke does not rise";
    if (f == last) {
      EXPECT_LT(strongest, 40);
    }
  }
}

TEST_F(Pack, TheTutorialBoxStaysOffTheFieldAndEveryTipFitsIt) {
  auto game = std::dynamic_pointer_cast<MovieClip>(root->getChildByName("Screen_Game"));
  auto panel = std::dynamic_pointer_cast<MovieClip>(game->getChildByName("tutorial"));
  ASSERT_TRUE(panel);
  // The box: the panel without the hand, which goes wherever a tip points.
  Rectangle box;
  bool any = false;
  // "firstload" is left out along with the hand: it marks the place where the first tip's hand
  // goes, so counting it would stretch the box up to the launcher.
  for (int i = 0; i < panel->numChildren(); ++i) {
    auto child = panel->getChildAt(i);
    if (child->name() == "cursor" || child->name() == "firstload") continue;
    Rectangle b = child->getBounds(game.get());
    // The first child sets the box outright, so the rectangle it was declared with does not enter
    // the union.
    box = any ? box.unionWith(b) : b;
    any = true;
  }
  ASSERT_TRUE(any);
  // Below the field's bottom wall (y 1010), where no bomb flies, on the stage.
  EXPECT_GE(box.y, 1010);
  EXPECT_LE(box.bottom(), lib->pack().root->height);
  EXPECT_GE(box.x, 0);
  EXPECT_LE(box.right(), lib->pack().root->width);
  // What the player pulls, picks and presses while a tip shows stays in sight.
  for (const char* name : {"launcher", "inventory", "menu_btn", "retry_btn", "finish_btn"}) {
    auto o = game->getChildByName(name);
    ASSERT_TRUE(o) << name;
    // Both rectangles are in the game screen's coordinates, which is what makes the overlap test
    // valid for children with different parents.
    EXPECT_FALSE(box.intersects(o->getBounds(game.get()))) << name;
  }
  // No level's pickups or mines lie under it.
  auto templates = std::dynamic_pointer_cast<MovieClip>(find(game, "level/gameobjects"));
  const Value& levels = config["levels"];
  for (std::size_t i = 0; i < levels.length(); ++i) {
    const Value& objects = levels[i]["gameobjects"];
    for (std::size_t k = 0; k < objects.length(); ++k) {
      auto t = templates->getChildByName(objects[k]["linkage"].toString());
      ASSERT_TRUE(t);
      // The template gives the outline around its own origin, and the level gives where that
      // origin goes, so adding the two places the object. This counts on the level's layers
      // starting at the stage origin, as StageFieldAndLauncher checks.
      Rectangle b = t->getBounds(t.get());
      b.x += objects[k]["x"].toNumber();
      b.y += objects[k]["y"].toNumber();
      EXPECT_FALSE(box.intersects(b))
          << "level " << i + 1 << " " << objects[k]["linkage"].toString();
    }
  }
  // The first tip's hand points at the launcher's handle.
  auto marker = panel->getChildByName("firstload");
  auto handle = find(game, "launcher/center");
  ASSERT_TRUE(marker && handle);
  // Marker and handle have different parents, so each origin goes through global coordinates into
  // the game screen's before they are compared. Moving the launcher in the pack therefore means
  // moving the marker too.
  const Point at = game->globalToLocal(marker->localToGlobal(Point(0, 0)));
  const Point want = game->globalToLocal(handle->localToGlobal(Point(0, 0)));
  EXPECT_NEAR(at.x, want.x, 1);
  EXPECT_NEAR(at.y, want.y, 1);
  // Every tip, at its longest, fits inside the box.
  auto field = std::dynamic_pointer_cast<TextField>(find(panel, "text/textField"));
  ASSERT_TRUE(field);
  const Rectangle f = field->getBounds(game.get());
  // The field lies wholly inside the box when cutting it with the box takes nothing away: a field
  // 300 wide that sticks out by 20 would come back as 280 and fail.
  EXPECT_TRUE(box.intersection(f).width == f.width && box.intersection(f).height == f.height);
  ASSERT_TRUE(config["tutorial"].isNode());
  // Goes through whatever the configuration holds, not a fixed list of keys, so a newly added tip
  // is measured as well.
  for (const auto& [key, text] : config["tutorial"].asNode()->members()) {
    // The text is set in the real field, so its own font and wrapping decide the height. The last
    // tip stays in the shared panel afterwards.
    field->setHtmlText(text.toString());
    EXPECT_LE(field->textHeight(), field->height()) << key << ": " << field->numLines() << " lines";
    EXPECT_LE(field->textWidth(), field->width()) << key;
  }
}

TEST_F(Pack, TheBigMessagesShowTheirWordsOnASolidBandOverAnyPicture) {
  for (const char* name : {"Message_Big", "Message_Big2", "Message_Medium", "Message_Mini"}) {
    SCOPED_TRACE(name);
    // A fresh instance for each name, so the resizing below does not touch the messages on the
    // shared root.
    auto message = lib->createInstance(name);
    auto field = std::dynamic_pointer_cast<TextField>(message->getChildByName("textField"));
    auto area = message->getChildByName("area");
    ASSERT_TRUE(field && area);
    // As a message is shown: the field sized to its words, the band widened to the field.
    field->setAutoSize(TextFieldAutoSize::LEFT);
    field->setHtmlText("GET READY!");
    // The field has to hold its words before this line, because its width follows from them. Its
    // left margin is repeated on the right: an x of 20 and a width of 300 make a band 340 wide.
    area->setWidth(field->x() * 2 + field->width());
    const Rectangle b = message->getBounds(message.get());
    const int w = int(std::ceil(b.right())) + 2, h = int(std::ceil(b.bottom())) + 2;
    // Over an orange picture and over a pale blue one, the words and what is behind them look
    // the same: nothing of the picture shows through.
    Raster orange(w, h), pale(w, h);
    // The two backgrounds differ in every channel, by 55 in red, 92 in green and 189 in blue, so
    // whatever lets them through shows up as a difference. A band of 95 percent opacity would
    // leave about 9 in blue, above the 3 allowed for rounding.
    orange.draw(*message, 0, 0, 0xffff8c42);
    pale.draw(*message, 0, 0, 0xffc8e8ff);
    int through = 0;
    // Only the field's rectangle is compared; outside it the picture may show.
    for (int y = int(field->y()); y < int(field->y() + field->height()); ++y)
      for (int x = int(field->x()); x < int(field->x() + field->width()); ++x) {
        const std::uint32_t p = orange.at(x, y), q = pale.at(x, y);
        for (int shift : {16, 8, 0})
          if (std::abs(Raster::channel(p, shift) - Raster::channel(q, shift)) > 3) {
            // A pixel counts once however many of its channels differ, so the total is a number of
            // pixels.
            ++through;
            break;
          }
      }
    EXPECT_EQ(through, 0) << "pixels of the picture show behind the words";
  }
}
