#pragma once
// A bitmap particle emitter. It follows a target's position and throws out small pictures
// (DustParticle) taken from the frames of the particle clip: an explosion emits all of its
// particles at once when started, a trail one particle per tick until `max` are alive at once.
// An emitter is idle until start, emits while its countdown runs, and stays in the frame loop
// (updated and rendered every tick, kept alive there) until kill, even after it stopped emitting.
//
// Class-wide: the particle pictures (one bitmap per frame of the clip given to init, and per
// frame label the bitmaps of that label's frames), the presets that make, set up and start an
// emitter, and four prepared emitters that scan makes and kills at once, ready to be started on
// a real target.
//
// Every random spread is drawn from Random, so a scripted source makes emission repeatable.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "plox/game/DustParticle.hpp"
#include "plox/system/Motor.hpp"
#include "plox/system/Tickable.hpp"
#include "plox/system/math/Vector3.hpp"
#include "runtime/bitmap/BitmapData.hpp"
#include "runtime/display/DisplayObject.hpp"
#include "runtime/display/DisplayObjectContainer.hpp"
#include "runtime/display/MovieClip.hpp"

namespace plox {

class Dust : public Vector3, public Tickable, public std::enable_shared_from_this<Dust> {
 public:
  using Ptr = std::shared_ptr<Dust>;
  using DisplayObjectPtr = runtime::DisplayObjectPtr;
  using ContainerPtr = runtime::DisplayObjectContainerPtr;
  using BitmapDataPtr = std::shared_ptr<runtime::BitmapData>;

  // What an emitter follows: a display object, or an object that carries one (its sprite) and
  // may tell its velocity (for inverseSpeed).
  struct Target {
    Target() = default;
    template <class T>
    requires std::is_base_of_v<runtime::DisplayObject, T> Target(
        std::shared_ptr<T> object)  // NOLINT: a display object is a target as it is
        : display(std::move(object)) {}
    static Target carrying(DisplayObjectPtr sprite,
                           std::function<std::optional<Vector3>()> velocity = nullptr);

    // The target when it is a display object.
    DisplayObjectPtr display;
    // The target's sprite when it is not one.
    DisplayObjectPtr sprite;
    // Empty or giving nothing: the target has no velocity.
    std::function<std::optional<Vector3>()> velocity;
  };

  // ---- class-wide ----

  // Prepared by scan: started on a real target with start(target, container).
  static inline Ptr explosion;
  static inline Ptr explosionParticles;
  static inline Ptr trail;
  static inline Ptr trailDust;

  // Nothing without a child "dust"; else init with it and the four prepared emitters made from
  // EXPLOSION, EXPLOSION_PARTICLES, TRAIL_DUST and TRAIL on one new empty clip, each killed.
  static void scan(const std::shared_ptr<runtime::DisplayObjectContainer>& clip);
  // Traces "DUST" with the clip's name, takes the clip off the display and draws its frames into
  // the particle pictures.
  static void init(const std::shared_ptr<runtime::MovieClip>& clip);
  // Without a label the first picture; else a random one of that label's frames, or of all
  // frames when the label is unknown; nothing when there are no pictures.
  static BitmapDataPtr getBitmapdata(const std::optional<std::string>& label = std::nullopt);
  static const std::vector<BitmapDataPtr>& pictures();

  // Presets: a new emitter on the target with the preset's fields, started.
  static Ptr EXPLOSION(const Target& target, const std::string& label = "dust");
  static Ptr EXPLOSION_PARTICLES(const Target& target, const std::string& label = "dust");
  static Ptr EXPLOSION_PARTICLES_SMALL(const Target& target, const std::string& label = "dust");
  static Ptr EXPLOSION_COLLECT(const Target& target, const DisplayObjectPtr& followTarget,
                               const std::string& label = "dust");
  static Ptr TRAIL(const Target& target, const std::string& label = "dust");
  static Ptr TRAIL_DUST(const Target& target, const std::string& label = "dust", double spread = 30,
                        std::int32_t max = 100);

  // Kills every emitter still in the frame loop and forgets the pictures, the prepared
  // emitters and the waiting particles (tests, restarts).
  static void clear();

  // ---- instance ----

  explicit Dust(const Target& target = Target());
  ~Dust() override;

  // Fields that drive emission.
  double friction = 1;
  // Mean particle life in ticks.
  std::int32_t lifespan = 50;
  // Particles home on it in the second half of their life.
  DisplayObjectPtr followTarget;
  // Where particles are shown; none: they are not shown.
  ContainerPtr container;
  // The most particles alive at once.
  std::int32_t max = 50;
  // The frame label of the particles' pictures; none: the first picture.
  std::optional<std::string> label;
  double rotationVel = 0;
  double rotationSpectrum = 0;
  bool isExplosion = false;
  double followVel = 0.5;
  std::optional<Vector3> spectrumVel;
  Target target;
  // Particles alive.
  std::int32_t count = 0;
  bool autoFade = false;
  // The display object whose position the emitter takes every tick.
  DisplayObjectPtr sprite;
  bool inverseSpeed = false;
  double alpha = 1;
  // Live particles, in spawn order.
  std::vector<DustParticle::Ptr> pool;
  Vector3 gravity;
  Vector3 spectrumGravity;
  Vector3 spectrumPos{5, 5, 5};
  Vector3 rotation3D;
  Vector3 velocity;
  // Calls spawn once per tick while emitting; stepped by update.
  Motor delayMotor{false};

  // The container given, else the parent of the target's sprite.
  void setTarget(const Target& target, const ContainerPtr& container = nullptr);
  // setTarget when a target is given, kill, play; an explosion spawns until `max` are alive;
  // then one spawn per tick. Returns the emitter.
  Dust& start(const std::optional<Target>& target = std::nullopt,
              const ContainerPtr& container = nullptr);
  // Into the frame loop's clips.
  void play();
  // No more particles.
  void stop();
  // stop, every live particle removed, out of the frame loop.
  void kill();
  void spawn();
  // A particle of this emitter died.
  void remove(DustParticle& particle);
  bool isPlaying() const;

  // Takes the sprite's position, updates every live particle, steps the countdown.
  void update() override;
  void render() override;

 private:
  void takePosition();
  void removeParticles();
};

}  // namespace plox
