#pragma once
// The level's target picture as a bitmap that explosions erase. It draws the current level's
// picture into a bitmap shown in its place, counts its opaque pixels, answers the bombs' hit
// tests and carries out explosions: erase a disc, recount, score, show the blast, give pickups,
// shake the field, set off mines nearby and, 30 ticks after the last explosion of a burst, send
// the level event "onExplode". Class-wide state only.
//
// The picture: every frame of the level background holds a child "sign", which holds the picture
// clip "drawtarget". The bitmap sits at the origin of "sign" and holds the picture clip's content
// from its own origin rightward and downward.
#include <cstdint>
#include <memory>

#include "plox/system/Motor.hpp"
#include "runtime/display/Bitmap.hpp"
#include "runtime/display/DisplayObject.hpp"
#include "runtime/display/DisplayObjectContainer.hpp"
#include "runtime/display/MovieClip.hpp"

namespace plox {
class GameObject;
class VerletPoint;
}  // namespace plox

namespace project {

class Destructible {
 public:
  using ClipPtr = std::shared_ptr<runtime::MovieClip>;

  // The level's background clip, one frame per picture.
  static inline ClipPtr container;
  // The current picture clip (hidden while the bitmap stands in for it).
  static inline runtime::DisplayObjectPtr drawtarget;
  static inline std::shared_ptr<runtime::Bitmap> bitmap;
  static inline std::int32_t totalPixels = 0;
  static inline std::int32_t currentPixels = 0;
  static inline std::int32_t percentDestroyed = 0;
  // Sends "onExplode"; every explosion restarts it. It ticks itself on the frame loop, so it
  // keeps counting while the level flow is paused.
  static inline plox::Motor motor{true};

  static constexpr std::int32_t DEFAULT_DIAMETER = 100;
  static constexpr std::int32_t EXPLODE_DELAY = 30;

  static void init(const ClipPtr& background);
  // Takes the current level's picture; the destroyed count starts again at 0.
  static void draw();
  // A solid pixel of the other bitmap over a solid pixel of the picture (neither turned nor
  // scaled).
  static bool hitTest(const runtime::Bitmap& other);
  // The picture's pixel under the clip's x and y, taken as a stage point, is solid. The signature
  // keeps the Verlet point the bombs pass, though this test has no use for it.
  static bool hitTestVerlet(const runtime::DisplayObject& clip,
                            const plox::VerletPoint* point = nullptr);
  static void explode(const std::shared_ptr<plox::GameObject>& bomb);
  static void shake();
  // Recounts and returns the destroyed percentage, 0 to 100, cut toward zero.
  static std::int32_t getPercent();

  // Forgets the clips, the bitmap and the counts and stops the countdown (tests, restarts).
  static void clear();

 private:
  static void resetPlace();
};

}  // namespace project
