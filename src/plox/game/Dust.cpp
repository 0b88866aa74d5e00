/*
 * Runs particle emitters and holds the picture table they share. A preset fills in a new emitter
 * and starts it, which clears old particles, enters the frame loop and arms a motor that spawns
 * one particle per tick. Each update follows the target's position, advances the live particles
 * and then steps that motor; a dying particle reports back through remove. The list of playing
 * emitters owns them while they run, so a caller may drop its pointer and the effect still plays
 * until it is killed.
 */
#include "plox/game/Dust.hpp"

#include <algorithm>
#include <utility>

#include "plox/system/util/ArrayUtil.hpp"
#include "plox/system/util/Depth.hpp"
#include "plox/system/util/Random.hpp"
#include "plox/system/util/SpriteUtil.hpp"
#include "runtime/core/Trace.hpp"

namespace plox {

namespace {

using BitmapDataPtr = Dust::BitmapDataPtr;

struct Pictures {
  std::vector<BitmapDataPtr> all;
  std::map<std::string, std::vector<BitmapDataPtr>, std::less<>> byLabel;
};

Pictures& pictureTable() {
  static Pictures table;
  return table;
}

// Emitters in the frame loop, kept alive there until they are killed. Never destroyed, so an
// emitter that dies during program exit can still take itself out.
std::vector<Dust::Ptr>& playingEmitters() {
  static auto* list = new std::vector<Dust::Ptr>();
  return *list;
}

// Drawn as the array helpers' random item draws, so one scripted draw picks the same entry.
BitmapDataPtr randomOf(const std::vector<BitmapDataPtr>& list) {
  // Checked first because size() - 1 would wrap around on an empty list; no random number is drawn
  // either.
  if (list.empty()) return nullptr;
  auto i = static_cast<std::size_t>(Random::range(static_cast<double>(list.size())));
  // A draw equal to the size is cut to the last entry: with 4 pictures, 4 becomes index 3.
  return list[std::min(i, list.size() - 1)];
}

std::vector<BitmapDataPtr> bitmapsOf(const runtime::Value& list) {
  std::vector<BitmapDataPtr> out;
  if (const runtime::NodePtr& node = list.asNode()) {
    for (const runtime::Value& entry : node->list()) {
      // Entries that are not bitmaps are skipped, so an index in the result need not match the
      // frame number.
      if (auto bitmap = entry.object<runtime::BitmapData>()) out.push_back(std::move(bitmap));
    }
  }
  return out;
}

}  // namespace

// ---- target ----

Dust::Target Dust::Target::carrying(DisplayObjectPtr sprite,
                                    std::function<std::optional<Vector3>()> velocity) {
  Target t;
  t.sprite = std::move(sprite);
  t.velocity = std::move(velocity);
  return t;
}

// ---- class-wide ----

void Dust::scan(const std::shared_ptr<runtime::DisplayObjectContainer>& clip) {
  if (!clip) return;
  auto dust = std::dynamic_pointer_cast<runtime::MovieClip>(clip->getChildByName("dust"));
  if (!dust) return;
  init(dust);
  // The holder has no parent, so these emitters get no container and show nothing. Presets start
  // what they make, hence the kill after each.
  Target holder(std::make_shared<runtime::MovieClip>());
  explosion = EXPLOSION(holder);
  explosion->kill();
  explosionParticles = EXPLOSION_PARTICLES(holder);
  explosionParticles->kill();
  trailDust = TRAIL_DUST(holder);
  trailDust->kill();
  trail = TRAIL(holder);
  trail->kill();
}

void Dust::init(const std::shared_ptr<runtime::MovieClip>& clip) {
  if (!clip) return;
  runtime::trace("DUST " + clip->name());
  Depth::removeChild(clip);
  const runtime::Value timeline = SpriteUtil::getTimeline(clip, true);
  Pictures& table = pictureTable();
  table.all = bitmapsOf(timeline);
  // Labels of a previously loaded clip must not survive next to the new pictures.
  table.byLabel.clear();
  if (const runtime::NodePtr& labels = timeline["labels"].asNode()) {
    for (const auto& [name, frames] : labels->members()) table.byLabel[name] = bitmapsOf(frames);
  }
}

Dust::BitmapDataPtr Dust::getBitmapdata(const std::optional<std::string>& label) {
  const Pictures& table = pictureTable();
  if (!label) return table.all.empty() ? nullptr : table.all.front();
  auto it = table.byLabel.find(*label);
  // Only an unknown label falls back to all pictures; a known label with an empty list gives null.
  return randomOf(it != table.byLabel.end() ? it->second : table.all);
}

const std::vector<Dust::BitmapDataPtr>& Dust::pictures() { return pictureTable().all; }

namespace {

// What the presets set; every other field keeps its default.
struct Preset {
  // The presets fill these fields by position, so reordering them silently changes every preset.
  // In EXPLOSION_COLLECT, for example, -20, 2, 1 are the vertical velocity, gravity and gravity
  // spread, and 40, 40 the maximum and the lifespan.
  bool isExplosion;
  double spectrumPos;
  std::optional<Vector3> spectrumVel;
  double velocityY;
  double gravityY;
  double spectrumGravityY;
  std::int32_t max;
  std::int32_t lifespan;
  bool autoFade;
  // Trails also throw against the target's motion, turn and show half transparent.
  bool trail;
};

Dust::Ptr made(const Dust::Target& target, const std::string& label, const Preset& p) {
  auto d = std::make_shared<Dust>(target);
  d->label = label;
  d->isExplosion = p.isExplosion;
  d->spectrumPos.set(p.spectrumPos, p.spectrumPos, p.spectrumPos);
  d->spectrumVel = p.spectrumVel;
  d->velocity.set(0, p.velocityY, 0);
  d->gravity.y = p.gravityY;
  d->spectrumGravity.y = p.spectrumGravityY;
  d->max = p.max;
  d->lifespan = p.lifespan;
  d->autoFade = p.autoFade;
  if (p.trail) {
    d->inverseSpeed = true;
    d->rotationVel = 2;
    d->alpha = 0.5;
  }
  return d;
}

Dust::Ptr started(Dust::Ptr d) {
  d->start();
  return d;
}

}  // namespace

Dust::Ptr Dust::EXPLOSION(const Target& target, const std::string& label) {
  return started(
      made(target, label, {true, 10, Vector3(20, 20, 20), 0, 0, 0, 70, 50, true, false}));
}

Dust::Ptr Dust::EXPLOSION_PARTICLES(const Target& target, const std::string& label) {
  return started(
      made(target, label, {true, 10, Vector3(20, 20, 20), -15, 1, 0.4, 70, 50, true, false}));
}

Dust::Ptr Dust::EXPLOSION_PARTICLES_SMALL(const Target& target, const std::string& label) {
  return started(
      made(target, label, {true, 10, Vector3(10, 10, 10), -7, 1, 0.4, 20, 20, true, false}));
}

Dust::Ptr Dust::EXPLOSION_COLLECT(const Target& target, const DisplayObjectPtr& followTarget,
                                  const std::string& label) {
  Ptr d = made(target, label, {true, 5, Vector3(15, 10, 0), -20, 2, 1, 40, 40, false, false});
  // Set between making and starting, because start spawns the whole burst at once and those
  // particles should already find the target to home on.
  d->followTarget = followTarget;
  return started(d);
}

Dust::Ptr Dust::TRAIL(const Target& target, const std::string& label) {
  // At one spawn per tick and a mean life of 20 ticks, about 20 particles are alive, well below
  // the maximum of 100, so the trail keeps emitting.
  return started(made(target, label, {false, 5, std::nullopt, 0, 0, 0, 100, 20, true, true}));
}

Dust::Ptr Dust::TRAIL_DUST(const Target& target, const std::string& label, double spread,
                           std::int32_t max) {
  return started(
      made(target, label, {false, spread, Vector3(2, 0, 0), 0, 1, 0, max, 20, true, true}));
}

void Dust::clear() {
  // A copy, because kill erases the emitter from the list being walked.
  const std::vector<Ptr> playing = playingEmitters();
  for (const Ptr& emitter : playing) emitter->kill();
  playingEmitters().clear();
  explosion.reset();
  explosionParticles.reset();
  trail.reset();
  trailDust.reset();
  pictureTable() = Pictures();
  // Emptied last, since killing and destroying emitters above hands particles back to this list.
  DustParticle::unused().clear();
}

// ---- instance ----

Dust::Dust(const Target& t) { setTarget(t); }

Dust::~Dust() {
  // Whatever is still shown goes back to the waiting list rather than standing frozen on the
  // display.
  delayMotor.stop();
  removeParticles();
}

void Dust::setTarget(const Target& t, const ContainerPtr& into) {
  target = t;
  sprite = t.display ? t.display : t.sprite;
  // A container from an earlier target is dropped here, even when none is given. The parent of the
  // sprite then takes its place, and without a parent the container stays null.
  container = into;
  if (!container && sprite) {
    if (runtime::DisplayObjectContainer* parent = sprite->parent()) {
      container = std::dynamic_pointer_cast<runtime::DisplayObjectContainer>(
          parent->weak_from_this().lock());
    }
  }
}

Dust& Dust::start(const std::optional<Target>& t, const ContainerPtr& into) {
  if (t) setTarget(*t, into);
  // Must precede play, since kill also leaves the frame loop. It clears the old particles too, so
  // that a restarted explosion has room for a new burst.
  kill();
  play();
  if (isExplosion) {
    while (count < max) spawn();
  }
  delayMotor.start([this] { spawn(); }, -1, 0);
  return *this;
}

void Dust::play() {
  Motor::addClip(this);
  // An emitter not owned by a shared pointer still enters the frame loop, but nothing here keeps
  // it alive. The search below prevents a second entry on repeated calls.
  if (Ptr self = weak_from_this().lock()) {
    std::vector<Ptr>& playing = playingEmitters();
    if (std::find(playing.begin(), playing.end(), self) == playing.end()) playing.push_back(self);
  }
}

void Dust::stop() { delayMotor.stop(); }

void Dust::kill() {
  // The frame loop may hold the last reference: keep the emitter until this is done.
  const Ptr self = weak_from_this().lock();
  stop();
  removeParticles();
  Motor::remove(static_cast<const Tickable*>(this));
  std::erase_if(playingEmitters(), [this](const Ptr& p) { return p.get() == this; });
}

bool Dust::isPlaying() const { return Motor::has(static_cast<const Tickable*>(this)); }

void Dust::spawn() {
  ++count;
  DustParticle::Ptr particle = DustParticle::getInstance();
  if (inverseSpeed && target.velocity) {
    if (std::optional<Vector3> v = target.velocity()) {
      // Particles fly against the motion at a tenth of its speed: a target moving at (10, -4)
      // gives (-1, 0.4). The z part stays, and when the target reports no velocity the last one is
      // kept.
      velocity.x = -v->x * 0.1;
      velocity.y = -v->y * 0.1;
    }
  }
  pool.push_back(particle);
  // Read afresh before the particle spawns, because start can spawn before the first update has
  // taken the target's position.
  takePosition();
  particle->spawn(*this);
  if (count >= max) delayMotor.stop();
}

void Dust::remove(DustParticle& particle) {
  auto it = std::find_if(pool.begin(), pool.end(),
                         [&](const DustParticle::Ptr& p) { return p.get() == &particle; });
  // A particle no longer in the pool is ignored, which keeps count in step with the pool size.
  if (it == pool.end()) return;
  pool.erase(it);
  --count;
  // Losing the last particle ends emission even below the maximum; only another start resumes it.
  if (pool.empty()) stop();
}

void Dust::update() {
  takePosition();
  // Updating may remove particles from the pool, so the loop walks a copy that also keeps them
  // alive.
  const std::vector<DustParticle::Ptr> live = pool;
  for (const DustParticle::Ptr& particle : live) {
    // Skips a particle that was released earlier in this pass and may already belong to another
    // emitter.
    if (particle->dust == this) particle->update();
  }
  // Stepped last, so a particle spawned here gets its first update on the next tick.
  delayMotor.update();
}

void Dust::render() {
  const std::vector<DustParticle::Ptr> live = pool;
  for (const DustParticle::Ptr& particle : live) particle->render();
}

void Dust::takePosition() {
  // Without a sprite the emitter stays at its last position.
  if (!sprite) return;
  x = sprite->x();
  y = sprite->y();
  z = sprite->z();
}

void Dust::removeParticles() {
  // Copied because each removal can shrink the pool during the loop.
  const std::vector<DustParticle::Ptr> live = pool;
  for (const DustParticle::Ptr& particle : live) particle->remove();
}

}  // namespace plox
