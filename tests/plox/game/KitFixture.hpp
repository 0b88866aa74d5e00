#pragma once
// The game-object kit on a stage: a manual clock, the frame loop, the pointer service, and
// template clips built in code (named children on frame 1, a drawn body so hit tests land).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "plox/Plox.hpp"
#include "plox/game/GameObject.hpp"
#include "plox/game/behavior/Behavior.hpp"
#include "plox/gui/MCPool.hpp"
#include "plox/gui/button/Button.hpp"
#include "plox/system/Cursor.hpp"
#include "plox/system/Data.hpp"
#include "plox/system/Motor.hpp"
#include "plox/system/Sounds.hpp"
#include "plox/system/Tweenr.hpp"
#include "runtime/core/Clock.hpp"
#include "runtime/display/MovieClip.hpp"
#include "runtime/display/Stage.hpp"
#include "runtime/display/Timeline.hpp"
#include "runtime/tween/TweenEngine.hpp"
#include "support/Fixture.hpp"

namespace kittest {

// A named child of a template: a clip of `frames` frames (with labels) and a drawn square.
struct Child {
  std::string name;
  double x = 0, y = 0, size = 20;
  std::vector<std::pair<std::string, int>> labels = {};
  int frames = 1;
};

inline std::shared_ptr<runtime::MovieClip> square(
    double size, int frames = 1, const std::vector<std::pair<std::string, int>>& labels = {}) {
  auto t = std::make_shared<runtime::Timeline>();
  t->frames.resize(static_cast<std::size_t>(frames));
  for (const auto& [label, frame] : labels)
    t->frames[static_cast<std::size_t>(frame - 1)].labels.push_back(label);
  auto clip = std::make_shared<runtime::MovieClip>(t);
  clip->graphics().beginFill(0x884422);
  clip->graphics().drawRect(-size / 2, -size / 2, size, size);
  clip->graphics().endFill();
  return clip;
}

// A template clip of two frames whose children sit on both frames.
inline std::shared_ptr<runtime::MovieClip> templateClip(const std::string& name,
                                                        const std::vector<Child>& children = {}) {
  auto t = std::make_shared<runtime::Timeline>();
  t->frames.resize(2);
  int id = 1;
  for (const Child& c : children) {
    runtime::FramePlacement p;
    p.instanceName = c.name;
    p.id = id++;
    p.matrix.tx = c.x;
    p.matrix.ty = c.y;
    p.create = [c] { return square(c.size, c.frames, c.labels); };
    for (auto& frame : t->frames) frame.placements.push_back(p);
  }
  auto clip = std::make_shared<runtime::MovieClip>(t);
  clip->setName(name);
  return clip;
}

class KitTest : public testsupport::FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    stage = std::make_shared<runtime::Stage>(800, 1024);
    plox::Plox::stage = stage;
    root = std::make_shared<plox::Plox>();
    stage->addChild(root);
    plox::Plox::root = root;
    plox::Cursor::init();
    level = std::make_shared<runtime::MovieClip>();
    root->addChild(level);
  }

  void tick(int n = 1) {
    for (int i = 0; i < n; ++i) {
      clock_->advance(1000.0 / 60);
      plox::Motor::tick();
      runtime::TweenEngine::update();
    }
  }

  // Templates into the level clip, then the kit set up on it.
  void initWith(const std::vector<std::shared_ptr<runtime::MovieClip>>& templates) {
    for (const auto& t : templates) level->addChild(t);
    plox::GameObject::init(level);
  }

  runtime::StagePtr stage;
  std::shared_ptr<plox::Plox> root;
  std::shared_ptr<runtime::MovieClip> level;
};

}  // namespace kittest
