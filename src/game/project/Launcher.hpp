#pragma once
// The slingshot at the bottom of the play field. The level rules load one bomb onto it; the
// player presses the handle, pulls it down within the launcher's reach and lets go, and the bomb
// flies from the handle toward the launcher's centre and beyond, faster the farther the pull.
// While the handle is pulled an arrow shows direction and power. Class-wide state only.
//
// Positions are in the launcher clip's coordinates (its origin is the centre, y grows downward);
// the handle rests at (0, 20). Angles: 0 points up and grows clockwise.
//
// States: empty (faded out, deaf to the pointer), loaded (bomb on the handle) and pulled (the
// handle follows the pointer). A release after `hide` ends the drag and launches nothing.
#include <cstdint>
#include <memory>
#include <string>

#include "plox/system/math/Vector3.hpp"
#include "runtime/display/MovieClip.hpp"

namespace plox {
class GameObject;
class Button;
}  // namespace plox

namespace project {

class Launcher {
 public:
  using ClipPtr = std::shared_ptr<runtime::MovieClip>;

  static constexpr double REST_Y = 20;
  // Pixels per tick for each pixel of pull.
  static constexpr double SPEED = 0.3;
  // Pixels of pull per frame of the arrow.
  static constexpr double ARROW_STEP = 1.3;

  static inline ClipPtr target;
  // 0.7 times the launcher's width; the handle reaches width / 2 from the centre.
  static inline std::int32_t width = 0;
  static inline ClipPtr arrow;
  static inline ClipPtr center;
  static inline std::int32_t power = 0;
  static inline std::shared_ptr<plox::GameObject> mine;
  static inline std::string controller;
  // The launch velocity in pixels per tick (z stays 0), read by the bomb at launch.
  static inline plox::Vector3 velocity;

  static void init(const ClipPtr& clip);
  // Loads a bomb of the kind; nothing while one is loaded.
  static void show(const std::string& kind = "cloud");
  // Unloads (the bomb's object stays inert until the level's objects are cleared) and fades out.
  static void hide();

  // Forgets the clips and the loaded bomb (tests, restarts).
  static void clear();

 private:
  static void press();
  static void release();
  static void aim();
};

}  // namespace project
