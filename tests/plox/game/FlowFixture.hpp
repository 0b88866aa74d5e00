#pragma once
// The widgets' stage, clock, pointer and cookie, with the sound service started, a tick of whole
// milliseconds and the configuration set from XML, for the level clock, scores, tutorial, levels,
// editor and level flow.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "plox/game/AnimOverlay.hpp"
#include "plox/game/GameLogic.hpp"
#include "plox/game/GameObject.hpp"
#include "plox/game/Level.hpp"
#include "plox/game/LevelEditor.hpp"
#include "plox/game/Score.hpp"
#include "plox/game/Time.hpp"
#include "plox/game/Tutorial.hpp"
#include "plox/game/behavior/Behavior.hpp"
#include "plox/gui/Controller.hpp"
#include "plox/gui/Displayer.hpp"
#include "plox/gui/Message.hpp"
#include "plox/system/Data.hpp"
#include "plox/system/Motor.hpp"
#include "plox/system/Music.hpp"
#include "plox/system/Sounds.hpp"
#include "plox/system/util/encoder/XMLCodec.hpp"
#include "runtime/display/MovieClip.hpp"
#include "runtime/display/TextField.hpp"
#include "support/WidgetFixture.hpp"

namespace flowtest {

using widgettest::placed;

inline std::shared_ptr<runtime::MovieClip> clip(const std::string& name, int frames = 1) {
  return widgettest::plainClip(name, frames);
}

inline std::shared_ptr<runtime::TextField> textField(const std::string& name = "textField") {
  auto f = std::make_shared<runtime::TextField>();
  f->setName(name);
  f->setWidth(300);
  f->setHeight(40);
  return f;
}

// A drawn clip: the play field, a level's area, a message template's body.
inline std::shared_ptr<runtime::MovieClip> box(const std::string& name, double w, double h,
                                               int frames = 1) {
  auto c = clip(name, frames);
  c->graphics().beginFill(0x224466);
  c->graphics().drawRect(0, 0, w, h);
  c->graphics().endFill();
  return c;
}

// The game-object kind of these tests: it reports its place as its data (as a level stores it),
// counts the calls the level flow and the editor make by name, and takes a pointer drop.
class Piece : public plox::BehaviorOf<Piece> {
 public:
  explicit Piece(plox::GameObject& object) : BehaviorOf(object) {}

  static inline int updates = 0;
  static inline int dragEnables = 0;
  static inline int pointerDrops = 0;

  void update() override { ++updates; }
  runtime::Value getData() {
    auto clip = target();
    runtime::Value r = runtime::Value::node();
    r.set("linkage", linkage());
    r.set("x", clip->x());
    r.set("y", clip->y());
    r.set("rotation", clip->rotation());
    r.set("radius", data()["radius"]);
    return r;
  }
  void enableDragNDrop() { ++dragEnables; }
  void spawnToMouse() {
    ++pointerDrops;
    target()->setX(123);
    target()->setY(45);
  }

  static const plox::Members::Table<Piece>& members() {
    static const auto* table = [] {
      auto* t = new plox::Members::Table<Piece>();
      t->add("getData", &Piece::getData)
          .add("enableDragNDrop", &Piece::enableDragNDrop)
          .add("spawnToMouse", &Piece::spawnToMouse)
          .inherit(plox::Behavior::members());
      return t;
    }();
    return *table;
  }
};

class FlowTest : public widgettest::WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    plox::Sounds::init();
  }

  // Whole milliseconds that add up to exactly 1000 every 60 ticks, so seconds land on ticks.
  void tick(int n = 1) {
    for (int i = 0; i < n; ++i) {
      const long long before = ticks_ * 1000 / 60;
      ++ticks_;
      clock_->advance(static_cast<double>(ticks_ * 1000 / 60 - before));
      plox::Motor::tick();
    }
  }
  void seconds(double s) { tick(static_cast<int>(s * 60 + 0.5)); }

  // The game screen of the level flow: a play field "area" of 800 x 1000, a big message
  // template, and the level clip with a background of five frames and the template "piece".
  std::shared_ptr<runtime::MovieClip> gameScreen() {
    Piece::updates = Piece::dragEnables = Piece::pointerDrops = 0;
    plox::Behavior::addLinkage<Piece>("piece");
    auto game = placed(clip("Screen_Game"), *root);
    placed(box("area", 800, 1000), *game);
    auto big = placed(box("big_message", 400, 100), *game, 200, 300);
    placed(textField(), *big);
    auto level = placed(clip("level"), *game);
    placed(clip("background", 5), *level);
    auto templates = placed(clip("gameobjects"), *level);
    placed(box("piece", 20, 20), *templates);
    return game;
  }

  // The text the big message was last given.
  static std::string bigText() {
    if (!plox::Message::big) return "";
    auto field = std::dynamic_pointer_cast<runtime::TextField>(
        plox::Message::big->target->getChildByName("textField"));
    return field ? field->text() : "";
  }

  // The configuration read from XML text, as the screen scan reads it.
  static void config(const std::string& xml) { plox::Data::loadConfig(plox::XMLCodec::dec(xml)); }

 private:
  long long ticks_ = 0;
};

}  // namespace flowtest
