#pragma once
// A small level of the game built in code and played on the real runtime: a game screen with
// its play field, launcher, bomb inventory and a level clip whose background holds one picture
// (a solid box) and whose templates are the game's object kinds. The frame loop is stepped by
// hand; pointer gestures go through the stage.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/project/Destructible.hpp"
#include "game/project/Game.hpp"
#include "game/project/Launcher.hpp"
#include "game/project/SaveData.hpp"
#include "game/project/behavior/Behavior_Mine.hpp"
#include "plox/Plox.hpp"
#include "plox/game/GameLogic.hpp"
#include "plox/game/GameObject.hpp"
#include "plox/game/Level.hpp"
#include "plox/game/Score.hpp"
#include "plox/game/Time.hpp"
#include "plox/game/Tutorial.hpp"
#include "plox/game/behavior/Behavior.hpp"
#include "plox/gui/Displayer.hpp"
#include "plox/gui/Message.hpp"
#include "plox/gui/button/Button.hpp"
#include "plox/system/Cursor.hpp"
#include "plox/system/Data.hpp"
#include "plox/system/Motor.hpp"
#include "plox/system/Music.hpp"
#include "plox/system/Sounds.hpp"
#include "plox/system/Tweenr.hpp"
#include "plox/system/util/encoder/XMLCodec.hpp"
#include "runtime/core/Clock.hpp"
#include "runtime/display/MovieClip.hpp"
#include "runtime/display/Stage.hpp"
#include "runtime/display/Timeline.hpp"
#include "runtime/io/SharedObject.hpp"
#include "runtime/tween/TweenEngine.hpp"
#include "support/GameFixture.hpp"
#include "support/WidgetFixture.hpp"

namespace rulestest {

using ClipPtr = std::shared_ptr<runtime::MovieClip>;

// A clip of `frames` frames with the labels at their first frames.
inline ClipPtr clip(const std::string& name, int frames = 1,
                    const std::vector<std::pair<std::string, int>>& labels = {}) {
  auto t = std::make_shared<runtime::Timeline>();
  t->frames.resize(static_cast<std::size_t>(frames));
  for (const auto& [label, frame] : labels)
    t->frames[static_cast<std::size_t>(frame - 1)].labels.push_back(label);
  auto c = std::make_shared<runtime::MovieClip>(t);
  c->setName(name);
  return c;
}

// A solid box from (x, y) to (x + w, y + h) in the clip's own coordinates.
inline ClipPtr box(const std::string& name, double w, double h, double x = 0, double y = 0,
                   int frames = 1, const std::vector<std::pair<std::string, int>>& labels = {}) {
  auto c = clip(name, frames, labels);
  c->graphics().beginFill(0x336699);
  c->graphics().drawRect(x, y, w, h);
  c->graphics().endFill();
  return c;
}

using widgettest::placed;

// The picture: a box of PICTURE_W x PICTURE_H placed at (PICTURE_X, PICTURE_Y) of the level.
constexpr double PICTURE_X = 300, PICTURE_Y = 300, PICTURE_W = 200, PICTURE_H = 100;
// The launcher's centre on the stage; the handle rests 20 below it.
constexpr double LAUNCHER_X = 400, LAUNCHER_Y = 1100;

inline const char* kConfig = R"(<data>
  <levels>
    <item><time>100</time><background>1</background><gameobjects/>
      <controllers><basic>3</basic></controllers></item>
  </levels>
  <messages>
    <levelnames><item>First Picture</item></levelnames>
    <win>CLEARED</win><passed>PASSED</passed><lose>LOST</lose>
  </messages>
  <scoring><mineleft>50</mineleft><clear>500</clear><retry>-50</retry></scoring>
  <gameobjects>
    <basic><radius>60</radius></basic>
    <mini><radius>40</radius></mini>
    <splicer><radius>80</radius><mines>4</mines></splicer>
    <bomber><radius>80</radius><mines>5</mines><duration>400</duration></bomber>
    <cloud><radius>120</radius><duration>300</duration><friction>0.7</friction></cloud>
    <splicer_target><radius>40</radius><layer>layer6</layer></splicer_target>
    <bomber_target><radius>40</radius><layer>layer6</layer></bomber_target>
    <cloud_target><radius>40</radius><layer>layer6</layer></cloud_target>
  </gameobjects>
</data>)";

class RulesTest : public testsupport::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    dir_ =
        std::filesystem::path(PLOX_BINARY_DIR) / "tests" /
        ("rules-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    runtime::SharedObject::setStorageDirectory(dir_.string());
    plox::Data::COOKIE_ID = "RulesTest";
    plox::Data::init();
    stage = std::make_shared<runtime::Stage>(800, 1280);
    plox::Plox::stage = stage;
    root = std::make_shared<plox::Plox>();
    stage->addChild(root);
    plox::Plox::root = root;
    plox::Cursor::init();
    plox::Sounds::init();
    plox::Data::loadConfig(plox::XMLCodec::dec(kConfig));

    saved = std::make_shared<project::SaveData>();
    saved->GetSavedData(project::SaveData::STORE_NAME);
    project::Game::saveRecord = [s = saved] { return s; };
  }

  void TearDown() override {
    game.reset();
    GameTest::TearDown();
    saved.reset();
    std::filesystem::remove_all(dir_);
  }

  // The special-bomb stock of the save record (read into the counts when a level is prepared).
  void stock(std::size_t slot, double count) {
    saved->playerInventory->inventory[slot]->itemCount = count;
  }

  // Whole milliseconds that add up to 1000 every 60 ticks.
  void tick(int n = 1) {
    for (int i = 0; i < n; ++i) {
      const long long before = ticks_ * 1000 / 60;
      ++ticks_;
      clock_->advance(static_cast<double>(ticks_ * 1000 / 60 - before));
      plox::Motor::tick();
    }
  }

  // A template as authored: its children are placements of its timeline, so the copies the
  // object pool makes have them too.
  struct Part {
    std::string name;
    double x = 0, y = 0;
    std::function<std::shared_ptr<runtime::DisplayObject>()> make;
  };
  static ClipPtr authored(const std::string& name, const std::vector<Part>& parts) {
    auto t = std::make_shared<runtime::Timeline>();
    t->frames.resize(1);
    int id = 1;
    for (const Part& part : parts) {
      runtime::FramePlacement p;
      p.instanceName = part.name;
      p.id = id++;
      p.matrix.tx = part.x;
      p.matrix.ty = part.y;
      p.create = part.make;
      t->frames[0].placements.push_back(p);
    }
    auto c = std::make_shared<runtime::MovieClip>(t);
    c->setName(name);
    return c;
  }

  // A bomb template: a hit shape "area" (a box of `size` centred on the origin) and, when asked,
  // a "timeline" with the bombs' labels.
  static ClipPtr bombTemplate(const std::string& name, double size, bool withTimeline) {
    std::vector<Part> parts{
        {"area", -size / 2, -size / 2, [size] { return box("area", size, size); }}};
    if (withTimeline)
      parts.push_back(
          {"timeline", 0, 0, [] {
             return clip("timeline", 8, {{"float", 1}, {"drop", 3}, {"empty", 5}, {"open", 7}});
           }});
    return authored(name, parts);
  }

  // The game screen with the level, then the level rules over it.
  void makeGame(double pictureW = PICTURE_W, double pictureH = PICTURE_H) {
    screen = placed(clip("Screen_Game"), *root);
    placed(box("area", 800, 1000), *screen);
    auto level = placed(clip("level"), *screen);
    auto background = placed(clip("background"), *level);
    auto sign = placed(clip("sign"), *background, PICTURE_X, PICTURE_Y);
    placed(box("drawtarget", pictureW, pictureH), *sign);
    auto templates = placed(clip("gameobjects"), *level);
    placed(bombTemplate("basic", 20, false), *templates);
    placed(bombTemplate("mini", 10, false), *templates);
    placed(bombTemplate("splicer", 20, true), *templates);
    placed(bombTemplate("bomber", 20, true), *templates);
    placed(bombTemplate("cloud", 20, true), *templates);
    for (const char* target : {"splicer_target", "bomber_target", "cloud_target"})
      placed(box(target, 30, 30, -15, -15), *templates);
    placed(authored("explosion", {{"timeline", 0, 0,
                                   [] {
                                     return clip("timeline", 60, {{"explode", 1}});
                                   }}}),
           *templates);

    auto launcher = placed(box("launcher", 300, 40, -150, -20), *screen, LAUNCHER_X, LAUNCHER_Y);
    placed(clip("arrow", 200), *launcher);
    placed(box("center", 30, 30, -15, -15, 3, {{"out", 1}, {"over", 2}, {"down", 3}}), *launcher);

    auto inventory = placed(clip("inventory"), *screen, 20, 1030);
    auto choice = placed(clip("choice"), *inventory);
    double x = 0;
    for (const char* kind : {"basic", "splicer", "bomber", "cloud"}) {
      placed(box(std::string(kind) + "_btn", 40, 40), *choice, x, 0);
      placed(clip(std::string(kind) + "_displayer"), *inventory, x, 50);
      x += 60;
    }
    placed(box("retry_btn", 40, 40), *screen, 700, 1200);
    placed(clip("percentDestroyed_displayer"), *screen, 500, 1100);

    game = std::make_unique<project::Game>(screen);
  }

  // Prepares the level and starts it (no get-ready message: the start follows at once).
  void startLevel() {
    plox::GameLogic::prepareLevel();
    plox::GameLogic::getReady();
    tick();
  }

  // Press on the handle, pull it by (dx, dy) and let go.
  void pull(double dx, double dy) {
    const double hx = LAUNCHER_X, hy = LAUNCHER_Y + project::Launcher::REST_Y;
    stage->pointerMove(hx, hy);
    tick();
    stage->pointerDown(hx, hy);
    tick();
    stage->pointerMove(hx + dx, hy + dy);
    tick(2);
    stage->pointerUp(hx + dx, hy + dy);
  }

  // A tap on the stage away from the launcher and the panel.
  void tap(double x = 700, double y = 150) {
    stage->pointerMove(x, y);
    stage->pointerDown(x, y);
    stage->pointerUp(x, y);
  }

  static std::shared_ptr<project::Behavior_Mine> mineOf(const plox::GameObject::Ptr& object) {
    return object ? std::dynamic_pointer_cast<project::Behavior_Mine>(object->behavior) : nullptr;
  }

  // Makes exactly `percent` percent of a 100 x 100 picture transparent (whole rows).
  static void destroyRows(int percent) {
    auto& pixels = project::Destructible::bitmap->bitmapData();
    pixels->fillRect(runtime::Rectangle(0, 0, 100, percent), 0x00000000);
  }

  runtime::StagePtr stage;
  std::shared_ptr<plox::Plox> root;
  std::shared_ptr<project::SaveData> saved;
  ClipPtr screen;
  std::unique_ptr<project::Game> game;

 private:
  std::filesystem::path dir_;
  long long ticks_ = 0;
};

}  // namespace rulestest
