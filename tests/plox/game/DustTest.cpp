#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "plox/game/Dust.hpp"
#include "plox/game/DustParticle.hpp"
#include "plox/game/GameLogic.hpp"
#include "plox/system/Motor.hpp"
#include "plox/system/util/Random.hpp"
#include "runtime/core/Trace.hpp"
#include "runtime/display/MovieClip.hpp"
#include "runtime/display/Shape.hpp"
#include "runtime/display/Sprite.hpp"
#include "runtime/display/Timeline.hpp"
#include "support/Fixture.hpp"

using plox::Dust;
using plox::DustParticle;
using plox::Motor;
using plox::Random;

namespace {

// A particle clip: one dot per frame, each a size of its own, with labels on some frames.
std::shared_ptr<runtime::MovieClip> dustClip(
    int frames, const std::vector<std::pair<std::string, int>>& labels = {}) {
  auto timeline = std::make_shared<runtime::Timeline>();
  timeline->frames.resize(static_cast<std::size_t>(frames));
  for (int f = 0; f < frames; ++f) {
    runtime::FramePlacement dot;
    dot.id = f + 1;
    const double r = 2 + f;
    dot.create = [r] {
      auto s = std::make_shared<runtime::Shape>();
      s->graphics().beginFill(0xFFCC66);
      s->graphics().drawCircle(0, 0, r);
      s->graphics().endFill();
      return s;
    };
    timeline->frames[static_cast<std::size_t>(f)].placements = {dot};
  }
  for (const auto& [name, frame] : labels)
    timeline->frames[static_cast<std::size_t>(frame - 1)].labels.push_back(name);
  auto clip = std::make_shared<runtime::MovieClip>(timeline);
  clip->setName("dust");
  return clip;
}

class DustTest : public testsupport::FrameworkTest {
 protected:
  // The target sits at (100, 200) in `field`, where the particles show.
  std::shared_ptr<runtime::Sprite> field = std::make_shared<runtime::Sprite>();
  std::shared_ptr<runtime::Sprite> target = std::make_shared<runtime::Sprite>();

  void SetUp() override {
    FrameworkTest::SetUp();
    target->setX(100);
    target->setY(200);
    field->addChild(target);
  }

  static void ticks(int n) {
    for (int i = 0; i < n; ++i) Motor::tick();
  }

  // A plain emitter on the target: every draw 0.5 gives no spread at all.
  Dust::Ptr emitter(std::int32_t max, std::int32_t lifespan, bool explosion) {
    auto d = std::make_shared<Dust>(Dust::Target(target));
    d->max = max;
    d->lifespan = lifespan;
    d->isExplosion = explosion;
    return d;
  }
};

TEST_F(DustTest, AnExplosionEmitsMaxAtOnceAndOneMoreOnItsFirstTick) {
  Dust::Ptr d = Dust::EXPLOSION(target);
  EXPECT_EQ(d->count, 70);
  EXPECT_EQ(d->pool.size(), 70u);
  EXPECT_EQ(field->numChildren(), 71);  // the target and its particles, on top of it
  EXPECT_EQ(field->getChildAt(0), target);
  EXPECT_TRUE(d->isPlaying());

  ticks(1);
  EXPECT_EQ(d->count, 71);
  EXPECT_FALSE(d->delayMotor.playing);
  ticks(5);  // the shortest life of 50 +- 25 is 25 ticks
  EXPECT_EQ(d->count, 71);

  // Every particle dies within its 74 ticks; the emitter stays in the loop until killed.
  ticks(80);
  EXPECT_EQ(d->count, 0);
  EXPECT_EQ(field->numChildren(), 1);
  EXPECT_EQ(DustParticle::unused().size(), 71u);
  EXPECT_TRUE(d->isPlaying());
}

TEST_F(DustTest, ParticleLivesSpreadByHalfTheMeanEitherWay) {
  struct Case {
    double draw;
    std::int32_t life;
  };
  // 20 + (draw * 20 - 10), cut: from 10 up to 29.
  for (const Case& c : {Case{0.0, 10}, Case{0.5, 20}, Case{0.99999, 29}}) {
    Random::ScriptedDraws draws({c.draw});
    Dust::Ptr d = emitter(1, 20, true);
    d->start();
    ASSERT_EQ(d->pool.size(), 1u);
    EXPECT_EQ(d->pool[0]->lifespan, c.life) << c.draw;
    EXPECT_DOUBLE_EQ(d->pool[0]->middleSpan, c.life / 2.0);
    d->kill();
  }
  // Unscripted draws stay inside the same bounds and reach both ends.
  Dust::Ptr d = emitter(2000, 20, true);
  d->start();
  std::int32_t lo = 100, hi = 0;
  for (const auto& p : d->pool) {
    lo = std::min(lo, p->lifespan);
    hi = std::max(hi, p->lifespan);
  }
  EXPECT_EQ(lo, 10);
  EXPECT_EQ(hi, 29);
}

TEST_F(DustTest, AutoFadeTakesTwoOverTheMeanLifePerTickInTheSecondHalf) {
  Random::ScriptedDraws draws({0.5});  // every life exactly 50
  Dust::Ptr d = emitter(1, 50, true);
  d->autoFade = true;
  d->start();
  DustParticle::Ptr p = d->pool.at(0);
  EXPECT_DOUBLE_EQ(p->autoFade, 0.04);
  // After tick k it has 50 - k ticks left and fades once fewer than 25 are left.
  struct Step {
    int tick;
    double alpha;
  };
  int at = 0;
  for (const Step& s : {Step{25, 1.0}, Step{26, 0.96}, Step{30, 0.80}, Step{45, 0.20}}) {
    ticks(s.tick - at);
    at = s.tick;
    EXPECT_NEAR(p->sprite->alpha(), s.alpha, 1e-9) << "tick " << s.tick;
  }
  // Without autoFade nothing is taken.
  Dust::Ptr plain = emitter(1, 50, true);
  plain->start();
  EXPECT_DOUBLE_EQ(plain->pool.at(0)->autoFade, 0);
}

TEST_F(DustTest, ParticlesMoveWithVelocityGravityFrictionAndTurn) {
  Random::ScriptedDraws draws({0.5});
  Dust::Ptr d = emitter(1, 50, true);
  d->velocity.set(0, -15, 0);
  d->gravity.set(0, 1, 0);
  d->rotationVel = 2;
  d->start();
  DustParticle::Ptr p = d->pool.at(0);
  EXPECT_DOUBLE_EQ(p->x, 100);
  EXPECT_DOUBLE_EQ(p->y, 200);
  ticks(1);  // v = -14
  EXPECT_DOUBLE_EQ(p->y, 186);
  EXPECT_DOUBLE_EQ(p->sprite->y(), 186);
  EXPECT_DOUBLE_EQ(p->sprite->x(), 100);
  EXPECT_DOUBLE_EQ(p->sprite->rotation(), 2);
  ticks(1);  // v = -13
  EXPECT_DOUBLE_EQ(p->y, 173);

  // Friction 0.5 halves the velocity after gravity is added.
  Dust::Ptr slow = emitter(1, 50, true);
  slow->velocity.set(10, 0, 0);
  slow->friction = 0.5;
  slow->start();
  DustParticle::Ptr q = slow->pool.at(0);
  ticks(1);
  EXPECT_DOUBLE_EQ(q->x, 105);
  ticks(1);
  EXPECT_DOUBLE_EQ(q->x, 107.5);
}

TEST_F(DustTest, ATrailEmitsOnePerTickFromWhereTheTargetIsAndStopsForGoodAtMax) {
  Random::ScriptedDraws draws({0.5});
  Dust::Ptr d = Dust::TRAIL_DUST(target, "dust", 30, 3);
  EXPECT_EQ(d->count, 0);
  ticks(1);
  EXPECT_EQ(d->count, 1);
  target->setX(150);
  ticks(1);
  EXPECT_EQ(d->count, 2);
  EXPECT_DOUBLE_EQ(d->pool.back()->x, 150);
  EXPECT_DOUBLE_EQ(d->pool.back()->sprite->alpha(), 0.5);
  ticks(1);
  EXPECT_EQ(d->count, 3);
  EXPECT_FALSE(d->delayMotor.playing);
  // Lives of 20: all gone by tick 23, and none comes after.
  ticks(30);
  EXPECT_EQ(d->count, 0);
  EXPECT_EQ(field->numChildren(), 1);
}

TEST_F(DustTest, AnInverseSpeedTrailThrowsParticlesAgainstTheTargetsVelocity) {
  Random::ScriptedDraws draws({0.5});
  Dust::Target moving =
      Dust::Target::carrying(target, [] { return std::optional(plox::Vector3(30, -40, 9)); });
  Dust::Ptr d = Dust::TRAIL(moving);
  ticks(1);
  ASSERT_EQ(d->pool.size(), 1u);
  EXPECT_DOUBLE_EQ(d->pool[0]->velocity.x, -3);
  EXPECT_DOUBLE_EQ(d->pool[0]->velocity.y, 4);
  EXPECT_DOUBLE_EQ(d->pool[0]->velocity.z, 0);
  // The sprite of a carried target is what the emitter follows and where particles show.
  EXPECT_EQ(d->sprite, target);
  EXPECT_EQ(d->container, field);

  // A target without a velocity keeps the emitter's own.
  Dust::Ptr still = Dust::TRAIL(target);
  ticks(1);
  EXPECT_DOUBLE_EQ(still->pool.at(0)->velocity.x, 0);
}

TEST_F(DustTest, CollectedParticlesHomeOnTheFollowTargetAndReachIt) {
  auto counter = std::make_shared<runtime::Sprite>();
  counter->setX(400);
  counter->setY(20);
  Dust::Ptr d = Dust::EXPLOSION_COLLECT(target, counter);
  std::vector<DustParticle::Ptr> particles = d->pool;
  ASSERT_EQ(particles.size(), 40u);
  ticks(70);  // the longest life of 40 +- 20 is 59
  EXPECT_EQ(d->count, 0);
  for (const DustParticle::Ptr& p : particles) {
    EXPECT_NEAR(p->x, 400, 1e-6);
    EXPECT_NEAR(p->y, 20, 1e-6);
    EXPECT_DOUBLE_EQ(p->gravity.y, 0);
  }
}

TEST_F(DustTest, KillTakesEveryParticleBackToTheWaitingListAtOnce) {
  Dust::Ptr d = Dust::EXPLOSION(target);
  std::vector<DustParticle::Ptr> first = d->pool;
  d->kill();
  EXPECT_EQ(d->count, 0);
  EXPECT_TRUE(d->pool.empty());
  EXPECT_EQ(field->numChildren(), 1);
  EXPECT_EQ(DustParticle::unused().size(), 70u);
  EXPECT_FALSE(d->isPlaying());
  for (const auto& p : first) EXPECT_FALSE(p->visible);

  // Started again, it takes its particles from the waiting list.
  d->start();
  EXPECT_TRUE(DustParticle::unused().empty());
  for (const auto& p : d->pool) EXPECT_NE(std::find(first.begin(), first.end(), p), first.end());
  EXPECT_TRUE(d->pool.front()->visible);
  EXPECT_DOUBLE_EQ(d->pool.front()->sprite->alpha(), 1);
}

TEST_F(DustTest, AnEmitterNobodyHoldsPlaysOnUntilCleared) {
  Dust::EXPLOSION_PARTICLES_SMALL(target);
  EXPECT_EQ(field->numChildren(), 21);
  ticks(40);  // lives of 20 +- 10
  EXPECT_EQ(field->numChildren(), 1);
  EXPECT_EQ(DustParticle::unused().size(), 21u);
  Dust::EXPLOSION(target);
  Dust::clear();
  EXPECT_EQ(field->numChildren(), 1);
  EXPECT_TRUE(DustParticle::unused().empty());
}

TEST_F(DustTest, AParticleBornWithNoLifeLeftDiesOnItsFirstTick) {
  Random::ScriptedDraws draws({0.0});  // 1 + (0 - 0.5), cut: 0
  Dust::Ptr d = emitter(1, 1, true);
  d->start();
  ASSERT_EQ(d->pool.at(0)->lifespan, 0);
  d->stop();
  ticks(1);
  EXPECT_EQ(d->count, 0);
  EXPECT_EQ(field->numChildren(), 1);
}

TEST_F(DustTest, ATargetWithoutAParentShowsNoParticles) {
  auto loose = std::make_shared<runtime::Sprite>();
  Dust::Ptr d = Dust::EXPLOSION(loose);
  EXPECT_EQ(d->count, 70);
  EXPECT_EQ(d->container, nullptr);
  EXPECT_EQ(d->pool[0]->sprite->parent(), nullptr);
  ticks(1);
  // A container given to start shows them.
  d->start(Dust::Target(loose), field);
  EXPECT_EQ(field->numChildren(), 71);
}

TEST_F(DustTest, PicturesComeFromTheFramesOfTheDustClip) {
  auto screen = std::make_shared<runtime::MovieClip>();
  auto dust = dustClip(3, {{"small", 1}, {"big", 3}});
  screen->addChild(dust);
  runtime::TraceCapture trace;
  Dust::scan(screen);
  EXPECT_EQ(trace.lines(), std::vector<std::string>{"DUST dust"});
  EXPECT_EQ(dust->parent(), nullptr);
  const auto& all = Dust::pictures();
  ASSERT_EQ(all.size(), 3u);
  // Drawn from the frames: the dots of radius 2, 3 and 4.
  EXPECT_EQ(all[0]->width(), 4);
  EXPECT_EQ(all[2]->width(), 8);

  struct Case {
    std::optional<std::string> label;
    double draw;
    std::size_t picture;
  };
  const std::vector<Case> cases = {
      // A draw d picks the entry at n - d * n: the last for 0, the first for 0.99.
      {std::nullopt, 0.0, 0},  // no label: the first, without a draw
      {"small", 0.0, 1},       // "small" runs over frames 1 and 2
      {"small", 0.99, 0},     {"big", 0.99, 2},
      {"none such", 0.0, 2},  // an unknown label draws among all frames
      {"none such", 0.99, 0},
  };
  for (const Case& c : cases) {
    Random::ScriptedDraws draws({c.draw});
    EXPECT_EQ(Dust::getBitmapdata(c.label), all[c.picture]) << c.label.value_or("-") << c.draw;
  }

  // The prepared emitters wait, killed, for a real target.
  for (const Dust::Ptr& d :
       {Dust::explosion, Dust::explosionParticles, Dust::trail, Dust::trailDust}) {
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->count, 0);
    EXPECT_FALSE(d->isPlaying());
  }
  EXPECT_EQ(Dust::explosionParticles->max, 70);
  EXPECT_EQ(Dust::trailDust->max, 100);
  Dust::explosion->start(Dust::Target(target));
  EXPECT_EQ(field->numChildren(), 71);
  // Each picture is centred on its particle.
  const DustParticle& p = *Dust::explosion->pool[0];
  ASSERT_NE(p.bitmap->bitmapData(), nullptr);
  EXPECT_DOUBLE_EQ(p.bitmap->x(), -p.bitmap->width() / 2);
  EXPECT_DOUBLE_EQ(p.bitmap->y(), -p.bitmap->height() / 2);
}

TEST_F(DustTest, WithoutADustClipNothingIsPrepared) {
  auto screen = std::make_shared<runtime::MovieClip>();
  screen->addChild(std::make_shared<runtime::Sprite>());
  Dust::scan(screen);
  Dust::scan(nullptr);
  EXPECT_TRUE(Dust::pictures().empty());
  EXPECT_EQ(Dust::explosion, nullptr);
  EXPECT_EQ(Dust::getBitmapdata("dust"), nullptr);
  // Emitters still run, with empty pictures.
  Dust::Ptr d = Dust::EXPLOSION(target);
  EXPECT_EQ(d->count, 70);
}

TEST_F(DustTest, TheLevelFlowPreparesTheEmittersOfTheGameScreen) {
  auto screen = std::make_shared<runtime::MovieClip>();
  screen->addChild(dustClip(2));
  plox::GameLogic::init(screen);
  EXPECT_EQ(Dust::pictures().size(), 2u);
  EXPECT_NE(Dust::trail, nullptr);
  EXPECT_EQ(screen->getChildByName("dust"), nullptr);
}

}  // namespace
