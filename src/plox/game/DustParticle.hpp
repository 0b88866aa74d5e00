#pragma once
// One particle of an emitter (Dust): a small picture that moves with its velocity, gravity and
// the emitter's friction, turns, fades and dies after its ticks. Particles are recycled through
// the class-wide waiting list `unused`, which only grows; getInstance hands out a waiting one
// before it makes a new one.
#include <cstdint>
#include <memory>
#include <vector>

#include "plox/system/math/SinCounter.hpp"
#include "plox/system/math/Vector3.hpp"
#include "runtime/display/Bitmap.hpp"
#include "runtime/display/Sprite.hpp"

namespace plox {

class Dust;

class DustParticle : public Vector3, public std::enable_shared_from_this<DustParticle> {
 public:
  using Ptr = std::shared_ptr<DustParticle>;

  // Particles waiting to be used again (kept for the program's whole life).
  static std::vector<Ptr>& unused();
  // A waiting particle, or a new one; reset either way.
  static Ptr getInstance();

  DustParticle();

  // Degrees.
  double rotation = 0;
  Vector3 rotation3D;
  Vector3 velocity;
  Vector3 gravity;
  double angle = 0;
  double scale = 1;
  // Opacity lost per tick in the second half of the life.
  double autoFade = 0;
  // Ticks left.
  std::int32_t lifespan = 0;
  bool visible = true;
  double rotationVel = 0;
  // The emitter; set while the particle is alive.
  Dust* dust = nullptr;
  // Half the life it started with.
  double middleSpan = 0;
  // An optional wobble added to the position every tick.
  std::shared_ptr<SinCounter> sinCounter;
  std::shared_ptr<runtime::Bitmap> bitmap = std::make_shared<runtime::Bitmap>();
  // Holds the bitmap, centred on its origin; deaf to the mouse.
  std::shared_ptr<runtime::Sprite> sprite = std::make_shared<runtime::Sprite>();

  // At the origin, unturned, not moving, scale 1, no fading, no life left, visible, opaque.
  void reset() override;
  // Takes its start from the emitter and goes on top of the emitter's container.
  void spawn(Dust& emitter);
  // One tick of motion; the particle removes itself when its life runs out.
  void update();
  // Places the sprite (flat projection) and fades it in the second half of its life.
  void render();
  // Off the display, back to the waiting list, out of its emitter.
  void remove();
};

}  // namespace plox
