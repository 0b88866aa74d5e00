// The symbol classes as the asset pack makes them: templates and message items keep out of
// pointer input, the decorations play as their roles say, the spring particle swings and starts
// afresh, and the GPU layer stays off unless set up.
#include <gtest/gtest.h>

#include <memory>

#include "game/project/GPUWrapper.hpp"
#include "game/symbols/Decorations.hpp"
#include "game/symbols/MessageItems.hpp"
#include "game/symbols/SpringParticle.hpp"
#include "game/symbols/SymbolClasses.hpp"
#include "game/symbols/TemplateSymbols.hpp"
#include "plox/system/util/Random.hpp"
#include "runtime/assets/AssetLibrary.hpp"
#include "runtime/display/Shape.hpp"
#include "runtime/display/Stage.hpp"
#include "runtime/display/Timeline.hpp"
#include "support/GameFixture.hpp"

using namespace runtime;

namespace {

struct Symbols : testsupport::GameTest {
  static void SetUpTestSuite() {
    registry = std::make_unique<ClassRegistry>();
    symbols::registerClasses(*registry);
    lib = AssetLibrary::openFolder(PLOX_SOURCE_DIR "/assets", registry.get(), false);
    lib->registerSymbols(*registry);
  }
  static void TearDownTestSuite() {
    lib.reset();
    registry.reset();
  }
  static inline std::unique_ptr<ClassRegistry> registry;
  static inline AssetLibraryPtr lib;
  std::shared_ptr<Stage> stage = std::make_shared<Stage>(800, 1020);
};

template <class T>
bool madeAs(const MovieClipPtr& clip) {
  return std::dynamic_pointer_cast<T>(clip) != nullptr;
}

TEST_F(Symbols, PackSymbolsAreMadeAsTheirClassesAndStopTakingPointerInputOnFrameOne) {
  struct Case {
    const char* symbol;
    bool (*isClass)(const MovieClipPtr&);
  };
  const Case cases[] = {
      {"MINEBASIC", madeAs<symbols::MINEBASIC>},
      {"MINEMINI", madeAs<symbols::MINEMINI>},
      {"MINESLICE", madeAs<symbols::MINESLICE>},
      {"BOMBER", madeAs<symbols::BOMBER>},
      {"MINESLICETARGET", madeAs<symbols::MINESLICETARGET>},
      {"BOMBERTARGET", madeAs<symbols::BOMBERTARGET>},
      {"EXPLODE", madeAs<symbols::EXPLODE>},
      {"Message_Big", madeAs<symbols::_MESSAGE_ITEM>},
      {"Message_Big2", madeAs<symbols::_MESSAGE_ITEM1241515>},
      {"Message_Medium", madeAs<symbols::_MESSAGE_ITEM23>},
      {"Message_Mini", madeAs<symbols::_Floaty_MC>},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.symbol);
    MovieClipPtr clip = lib->createInstance(c.symbol);
    ASSERT_TRUE(clip);
    EXPECT_TRUE(c.isClass(clip));
    // Copies made from a template (the game-object pool clones) are of the class too.
    EXPECT_TRUE(c.isClass(clip->clone()));
    stage->addChild(clip);
    EXPECT_TRUE(clip->mouseEnabled());
    stage->enterFrame();
    EXPECT_FALSE(clip->mouseEnabled());
    EXPECT_FALSE(clip->mouseChildren());
    stage->removeChild(clip.get());
  }
}

// A clip of `frames` empty frames, one label "a" at frame 100, as the decorations' timelines.
template <class T>
std::shared_ptr<T> decoration(int frames) {
  auto timeline = std::make_shared<Timeline>();
  timeline->frames.resize(static_cast<std::size_t>(frames));
  if (frames >= 100) timeline->frames[99].labels.push_back("a");
  auto clip = std::make_shared<T>();
  clip->setTimeline(timeline);
  return clip;
}

TEST_F(Symbols, DecorationsStopLoopOrStartAtARandomFrame) {
  auto stopped = decoration<symbols::StoppedDecoration>(10);
  auto looping = decoration<symbols::LoopingDecoration>(130);
  auto still = decoration<symbols::StillDecoration>(10);
  plox::Random::ScriptedDraws draws({0.999});
  auto random = decoration<symbols::RandomStartDecoration>(130);
  for (auto clip :
       {std::static_pointer_cast<MovieClip>(stopped), std::static_pointer_cast<MovieClip>(looping),
        std::static_pointer_cast<MovieClip>(still), std::static_pointer_cast<MovieClip>(random)})
    stage->addChild(clip);

  stage->enterFrame();
  EXPECT_EQ(random->currentFrame(), 119);  // int(0.999 * 120)
  EXPECT_TRUE(random->isPlaying());
  for (int i = 0; i < 30; ++i) stage->enterFrame();
  EXPECT_EQ(stopped->currentFrame(), 1);
  EXPECT_FALSE(stopped->isPlaying());
  EXPECT_FALSE(stopped->mouseEnabled());
  EXPECT_FALSE(still->mouseEnabled());
  // Frame 116's script sends the looping decoration back to "a" (100) within the same frame
  // step, so between steps it is seen at 115 at most and never past the loop.
  int highest = 0;
  for (int i = 0; i < 300; ++i) {
    stage->enterFrame();
    highest = std::max(highest, looping->currentFrame());
  }
  EXPECT_EQ(highest, 115);
  EXPECT_GE(looping->currentFrame(), 100);
  EXPECT_TRUE(looping->isPlaying());
}

TEST_F(Symbols, SpringParticleSwingsAroundItsOriginAndRespawnsWhenBackOnStage) {
  // Scale 0.5 + 0.1, x = 0.6 * 50 - 25 = 5, y = 0.3 * 50 - 25 = -10.
  plox::Random::ScriptedDraws draws({0.5, 0.6, 0.3});
  auto holder = std::make_shared<Sprite>();
  auto particle = decoration<symbols::SpringParticle>(1);
  holder->addChild(particle);
  stage->addChild(holder);
  stage->enterFrame();  // frame 1's script: starts listening
  stage->enterFrame();
  EXPECT_TRUE(particle->enabled);
  EXPECT_DOUBLE_EQ(particle->scaleX(), 0.6);
  EXPECT_DOUBLE_EQ(particle->scaleY(), 0.6);
  // One step from (5, -10) at rest: velocity (-1, 1).
  EXPECT_DOUBLE_EQ(particle->x(), 4);
  EXPECT_DOUBLE_EQ(particle->y(), -9);
  double lowest = 0, highest = 0;
  for (int i = 0; i < 200; ++i) {
    stage->enterFrame();
    lowest = std::min(lowest, particle->x());
    highest = std::max(highest, particle->x());
  }
  // Undamped: it keeps swinging through the origin, but stays in a bounded band.
  EXPECT_LT(lowest, 0);
  EXPECT_GT(highest, 0);
  EXPECT_LT(highest, 30);

  stage->removeChild(holder.get());
  stage->enterFrame();
  EXPECT_FALSE(particle->enabled);
  stage->addChild(holder);
  stage->enterFrame();
  EXPECT_TRUE(particle->enabled);
  EXPECT_DOUBLE_EQ(particle->scaleX(), 0.6);
  EXPECT_DOUBLE_EQ(particle->x(), 4);
  EXPECT_DOUBLE_EQ(particle->vx, -1);
}

class GPUWrapper : public testsupport::GameTest {};

TEST_F(GPUWrapper, StartAndStopDoNothingUntilInitThenShowTheBasePicture) {
  project::GPUWrapper::start();
  EXPECT_FALSE(project::GPUWrapper::running());
  project::GPUWrapper::stop();

  auto host = std::make_shared<Sprite>();
  auto screen = std::make_shared<Sprite>();
  auto base = std::make_shared<Shape>();
  base->setName("base");
  base->graphics().beginFill(0xFF0000);
  base->graphics().drawRect(10, 20, 30, 40);
  screen->addChild(base);
  project::GPUWrapper::init(*host, screen);
  ASSERT_TRUE(project::GPUWrapper::renderer());
  EXPECT_EQ(screen->getChildByName("base"), nullptr);
  auto picture = project::GPUWrapper::renderer()->picture();
  EXPECT_EQ(picture->bitmapData()->width(), 30);
  EXPECT_EQ(picture->bitmapData()->getPixel32(5, 5), 0xFFFF0000u);
  EXPECT_DOUBLE_EQ(picture->x(), 10);
  project::GPUWrapper::start();
  EXPECT_TRUE(project::GPUWrapper::running());
  project::GPUWrapper::stop();
  EXPECT_FALSE(project::GPUWrapper::running());
  project::GPUWrapper::reset();
  EXPECT_EQ(host->numChildren(), 0);
}

}  // namespace
