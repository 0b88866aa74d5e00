// Stage settings and the frame step.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/display/MovieClip.hpp"
#include "runtime/display/Sprite.hpp"
#include "runtime/display/Stage.hpp"

using namespace runtime;

TEST(Stage, SettingsValidateAndReportChanges) {
  auto stage = std::make_shared<Stage>(320, 480);
  int resizes = 0;
  std::vector<bool> fullScreen;
  stage->addEventListener(Event::RESIZE, [&](Event&) { ++resizes; });
  stage->addEventListener(FullScreenEvent::FULL_SCREEN, [&](Event& e) {
    fullScreen.push_back(static_cast<FullScreenEvent&>(e).fullScreen);
  });
  stage->setStageSize(320, 480);
  stage->setStageSize(640, 960);
  EXPECT_EQ(resizes, 1);
  EXPECT_EQ(stage->stageWidth(), 640);

  stage->setDisplayState("fullScreen");
  stage->setDisplayState("fullScreen");
  stage->setDisplayState("bogus");
  stage->setDisplayState("normal");
  EXPECT_EQ(fullScreen, (std::vector<bool>{true, false}));
  EXPECT_EQ(stage->displayState(), "normal");

  struct Case {
    const char* set;
    const char* read;
  } qualities[] = {{"HIGH", "high"},
                   {"low", "low"},
                   {"Medium", "medium"},
                   {"ultra", "medium"},
                   {"best", "best"}};
  for (const auto& q : qualities) {
    stage->setQuality(q.set);
    EXPECT_EQ(stage->quality(), q.read) << q.set;
  }
  stage->setScaleMode("noScale");
  stage->setScaleMode("whatever");
  EXPECT_EQ(stage->scaleMode(), "noScale");
  stage->setAlign("tl");
  EXPECT_EQ(stage->align(), "TL");
  stage->setFrameRate(0);
  EXPECT_GT(stage->frameRate(), 0);
}

TEST(Stage, EnterFrameReachesTheTreeParentsFirstThenListenersOffTheDisplay) {
  auto stage = std::make_shared<Stage>();
  auto a = std::make_shared<Sprite>();
  auto b = std::make_shared<Sprite>();
  auto c = std::make_shared<Sprite>();
  auto off = std::make_shared<Sprite>();
  auto joiner = std::make_shared<Sprite>();
  auto doomed = std::make_shared<Sprite>();
  a->setName("a");
  b->setName("b");
  c->setName("c");
  off->setName("off");
  joiner->setName("joiner");
  doomed->setName("doomed");
  stage->addChild(a);
  a->addChild(b);
  stage->addChild(c);
  std::vector<std::string> order;
  for (auto* o : {a.get(), b.get(), c.get(), off.get(), joiner.get(), doomed.get()}) {
    o->addEventListener(Event::ENTER_FRAME, [&order, o](Event&) { order.push_back(o->name()); });
  }
  // a takes c off the stage before c's turn and puts joiner on it: each still hears the frame
  // once. An off-stage object released by a listener hears nothing more.
  a->addEventListener(Event::ENTER_FRAME, [&](Event&) {
    stage->removeChild(c.get());
    stage->addChild(joiner);
    doomed.reset();
  });
  // Objects on another stage hear only that stage's frames.
  auto other = std::make_shared<Stage>();
  auto elsewhere = std::make_shared<Sprite>();
  other->addChild(elsewhere);
  int elsewhereCalls = 0;
  elsewhere->addEventListener(Event::ENTER_FRAME, [&](Event&) { ++elsewhereCalls; });
  stage->enterFrame();
  EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "c", "off", "joiner"}));
  EXPECT_EQ(elsewhereCalls, 0);
  order.clear();
  stage->enterFrame();
  EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "joiner", "c", "off"}));
}

// The stage keeps its tree's listeners between frames; every change of the tree or of who listens
// shows in the next frame, in tree order.
TEST(Stage, FrameEventsFollowTheTreeAndItsListenersFromFrameToFrame) {
  auto stage = std::make_shared<Stage>();
  std::vector<std::string> order;
  auto make = [&](const std::string& name) {
    auto s = std::make_shared<Sprite>();
    s->setName(name);
    return s;
  };
  auto listen = [&](const std::shared_ptr<Sprite>& s, const char* type) {
    const std::string tag = (type == Event::EXIT_FRAME ? "x:" : "") + s->name();
    return s->addEventListener(type, [&order, tag](Event&) { order.push_back(tag); });
  };
  auto frame = [&] {
    order.clear();
    stage->enterFrame();
    return order;
  };
  using Names = std::vector<std::string>;
  auto a = make("a"), b = make("b");
  stage->addChild(b);
  stage->addChild(a);
  ListenerId aId = listen(a, Event::ENTER_FRAME);
  EXPECT_EQ(frame(), (Names{"a"}));
  listen(b, Event::ENTER_FRAME);  // b's first listener, on the stage already
  listen(b, Event::EXIT_FRAME);
  EXPECT_EQ(frame(), (Names{"b", "a", "x:b"}));
  stage->setChildIndex(b.get(), 1);
  EXPECT_EQ(frame(), (Names{"a", "b", "x:b"}));
  stage->swapChildrenAt(0, 1);
  EXPECT_EQ(frame(), (Names{"b", "a", "x:b"}));
  // A subtree built off the stage joins in its place below its parent.
  auto holder = make("holder"), d = make("d");
  holder->addChild(d);
  listen(d, Event::ENTER_FRAME);
  b->addChild(a);
  a->addChild(holder);
  EXPECT_EQ(frame(), (Names{"b", "a", "d", "x:b"}));
  // A listener taken away and added again hears in its place in the tree.
  a->removeEventListener(aId);
  EXPECT_EQ(frame(), (Names{"b", "d", "x:b"}));
  listen(a, Event::ENTER_FRAME);
  EXPECT_EQ(frame(), (Names{"b", "a", "d", "x:b"}));
  // Taken out of the tree and released, an object dies at once: the stage holds nothing of it.
  b->removeChild(a.get());
  std::weak_ptr<Sprite> gone = a;
  a.reset();
  holder.reset();
  d.reset();
  EXPECT_TRUE(gone.expired());
  EXPECT_EQ(frame(), (Names{"b", "x:b"}));
}

TEST(Stage, AFrameScriptMayChangeTheTreeAndStepTheStageAgain) {
  auto stage = std::make_shared<Stage>();
  auto timeline = std::make_shared<Timeline>();
  timeline->frames.resize(2);
  auto clip = std::make_shared<MovieClip>(timeline);
  stage->addChild(clip);
  stage->addChild(std::make_shared<MovieClip>(timeline));  // a clip whose turn comes after
  auto extra = std::make_shared<Sprite>();
  int heard = 0;
  extra->addEventListener(Event::ENTER_FRAME, [&heard](Event&) { ++heard; });
  bool nested = false;
  clip->addFrameScript(1, [&] {
    if (nested) return;
    nested = true;
    stage->addChild(extra);
    stage->enterFrame();  // the inner frame makes the stage's lists anew
  });
  stage->enterFrame();
  EXPECT_TRUE(nested);
  // The outer frame's ENTER_FRAME reached it off the display, the inner one's on the stage.
  EXPECT_EQ(heard, 2);
  stage->enterFrame();
  EXPECT_EQ(heard, 3);
}
