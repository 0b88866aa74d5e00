#pragma once
// Every bomb kind and the mines: "basic", "splicer", "bomber", "cloud" and "mini". A bomb sits
// on the launcher, flies as a Verlet point that bounces off the walls (x 10 and 790, y 10 and
// 1010, no speed lost), tests the picture each tick (except the bomber and the cloud, which
// pass over it and explode on their timers), and explodes on touching it. A splicer releases
// its mines on a tap, a bomber drops one mine per tap, a cloud follows the held finger. A mine
// sticks to the picture and explodes 10 ticks after an explosion reaches it.
//
// Modes: "attach" (resting: placed, stuck), "launcher" (on the launcher: inert), "float" (in
// flight) and "wasted" (a splicer that released its mines: shown, no picture test).
//
// The delays (the "duration" timer, a trigger's 10 ticks, a splicer's 60 ticks) run on the
// behaviour's own countdown on the frame loop, so they go on while the level flow is paused;
// movement and picture tests run from the flow's tick and stop with it.
#include <cstdint>
#include <memory>
#include <string>

#include "game/project/behavior/Behavior_Commons.hpp"
#include "plox/system/Cursor.hpp"
#include "plox/system/math/VerletPoint.hpp"
#include "runtime/core/Event.hpp"
#include "runtime/display/Bitmap.hpp"

namespace project {

class Behavior_Mine : public plox::BehaviorOf<Behavior_Mine, Behavior_Commons> {
 public:
  static constexpr double WALL_LEFT = 10;
  static constexpr double WALL_RIGHT = 790;
  static constexpr double WALL_TOP = 10;
  static constexpr double WALL_BOTTOM = 1010;
  static constexpr std::int32_t TRIGGER_DELAY = 10;
  static constexpr std::int32_t RELOAD_DELAY = 60;
  static constexpr double STEER_DIVISOR = 50;
  static constexpr double CLOUD_FRICTION = 0.99;

  explicit Behavior_Mine(plox::GameObject& object);
  ~Behavior_Mine() override;

  static const plox::Members::Table<Behavior_Mine>& members();

  void onSpawn();
  void onLauncher();
  void launch();
  // On a mine a bomber just dropped: sticks when it lands on the picture, else drifts away.
  void fromBomber();
  // On a mine a splicer just released: floats away with the splicer's velocity, scattered.
  void fromSplicer();
  void update() override;
  void render() override;
  void explode();
  // Explodes 10 ticks later, once.
  void trigger();
  void attach();
  void onRemove();

  std::string mode = "attach";
  bool hasExploded = false;
  std::int32_t mines = 0;
  bool isGhost = false;
  std::shared_ptr<runtime::Bitmap> bitmap;
  plox::VerletPoint verlet;

 private:
  bool live() const;
  void walls();
  void steer();
  void turnToMotion();
  void bomberTap(runtime::MouseEvent& e);
  void splicerTap(runtime::MouseEvent& e);
  void cloudTap(runtime::MouseEvent& e);
  plox::Cursor::Listener tapHandler(int which);
  void removeTapHandlers();
};

}  // namespace project
