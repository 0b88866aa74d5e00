/*
 * Runs a particle through one life after another: getInstance takes a waiting one or makes one and
 * resets it, spawn fills in its start from an emitter, update and render work tick by tick, and
 * remove hands it back for reuse. The dust pointer links the stages: spawn sets it, update does
 * nothing without it, and remove clears it. Since update reads friction and target through that
 * pointer, the emitter has to exist for as long as the link is set.
 */
#include "plox/game/DustParticle.hpp"

#include <utility>

#include "plox/canvas/View.hpp"
#include "plox/game/Dust.hpp"
#include "plox/system/util/Align.hpp"
#include "plox/system/util/MathUtil.hpp"
#include "plox/system/util/Random.hpp"

namespace plox {

std::vector<DustParticle::Ptr>& DustParticle::unused() {
  // Never destroyed: emitters that die during program exit still hand their particles back.
  static auto* list = new std::vector<Ptr>();
  return *list;
}

DustParticle::Ptr DustParticle::getInstance() {
  std::vector<Ptr>& waiting = unused();
  Ptr particle;
  if (waiting.empty()) {
    particle = std::make_shared<DustParticle>();
  } else {
    // Moving the pointer out leaves an empty entry for pop_back to drop, so the list holds no
    // share in a particle that is in use.
    particle = std::move(waiting.back());
    waiting.pop_back();
  }
  particle->reset();
  return particle;
}

DustParticle::DustParticle() {
  sprite->setMouseEnabled(false);
  sprite->setMouseChildren(false);
  sprite->addChild(bitmap);
}

// Gravity, rotationVel and middleSpan are left alone here because spawn overwrites them.
void DustParticle::reset() {
  set(0, 0, 0);
  rotation = 0;
  rotation3D = Vector3();
  velocity = Vector3();
  angle = 0;
  scale = 1;
  autoFade = 0;
  lifespan = 0;
  visible = true;
  sprite->setAlpha(1);
}

void DustParticle::spawn(Dust& emitter) {
  dust = &emitter;
  x = emitter.x + Random::spectrum(emitter.spectrumPos.x);
  y = emitter.y + Random::spectrum(emitter.spectrumPos.y);
  z = emitter.z + Random::spectrum(emitter.spectrumPos.z);

  rotation3D = emitter.rotation3D;
  velocity = emitter.velocity;
  gravity = emitter.gravity;
  if (emitter.spectrumVel) velocity.addSpectrum(*emitter.spectrumVel);
  gravity.addSpectrum(emitter.spectrumGravity);

  sprite->setAlpha(emitter.alpha);
  rotationVel = emitter.rotationVel + Random::spectrum(emitter.rotationSpectrum);

  const double mean = emitter.lifespan;
  lifespan = MathUtil::toInt32(mean + Random::spectrum(mean / 2));
  // The rate takes off a full 1 over half the mean life: with a lifespan of 40 it is 0.05, and 20
  // renders use up the opacity. The test for a positive lifespan also keeps the division away from
  // zero.
  autoFade = emitter.autoFade && emitter.lifespan > 0 ? 2 / mean : 0;
  middleSpan = lifespan / 2.0;

  bitmap->setBitmapData(Dust::getBitmapdata(emitter.label));
  if (emitter.container) emitter.container->addChild(sprite);
  Align::selfCenter(bitmap, sprite);
}

void DustParticle::update() {
  if (!dust) return;
  const Dust& emitter = *dust;
  velocity.add(gravity);
  velocity.scalar(emitter.friction);
  add(velocity);

  if (emitter.followTarget && lifespan < middleSpan) {
    gravity.y = 0;
    const double tx = emitter.followTarget->x(), ty = emitter.followTarget->y();
    if (x < tx) velocity.x += emitter.followVel;
    if (x > tx) velocity.x -= emitter.followVel;
    if (y < ty) velocity.y += emitter.followVel;
    if (y > ty) velocity.y -= emitter.followVel;
    // Each step is the remaining distance shared among the ticks left: 30 away with 3 ticks left
    // moves 10, and the last tick covers the rest.
    x += (tx - x) / lifespan;
    y += (ty - y) / lifespan;
    sprite->setAlpha(sprite->alpha() - 0.02);
  }

  rotation += rotationVel;

  if (sinCounter) {
    sinCounter->increment();
    x += sinCounter->x;
    y += sinCounter->y;
  }

  // At or below zero: a particle that started with no life left dies on its first tick instead
  // of counting down past zero for ever.
  if (--lifespan <= 0) remove();
}

void DustParticle::render() {
  View::Item item;
  item.visible = visible;
  item.sprite = sprite.get();
  item.x = x;
  item.y = y;
  item.z = z;
  item.scale = scale;
  item.rotation = rotation;
  View::render2D(item);
  if (lifespan < middleSpan) sprite->setAlpha(sprite->alpha() - autoFade);
}

void DustParticle::remove() {
  visible = false;
  // The link is cleared before anything else is called, so a second remove coming back from the
  // emitter stops at the check below and the particle is not listed twice.
  Dust* emitter = std::exchange(dust, nullptr);
  if (runtime::DisplayObjectContainer* parent = sprite->parent()) parent->removeChild(sprite.get());
  // Removed before (or never spawned): it is on the waiting list already or belongs to nobody.
  if (!emitter) return;
  // Listed before the emitter is told, so the particle still has an owner if the emitter drops its
  // own reference.
  unused().push_back(shared_from_this());
  emitter->remove(*this);
}

}  // namespace plox
