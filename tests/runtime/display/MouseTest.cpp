// Pointer input on the stage: target search, mouse switches, phases, over/out, clicks, keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/core/Clock.hpp"
#include "runtime/display/Shape.hpp"
#include "runtime/display/Sprite.hpp"
#include "runtime/display/Stage.hpp"
#include "runtime/display/TextField.hpp"

using namespace runtime;

namespace {
// Shapes are hit where they are drawn, so the fixture's sprites need a filled area before the
// pointer can find them.
void fillRect(Graphics& g, double x, double y, double w, double h) {
  g.beginFill(0x808080);
  g.drawRect(x, y, w, h);
  g.endFill();
}

// The stage is recognised by type because the fixture gives it no name. A null pointer or a
// dispatcher that is not a display object gives "?", since dynamic_cast yields null for both.
std::string nameOf(EventDispatcher* d) {
  auto* o = dynamic_cast<DisplayObject*>(d);
  if (!o) return "?";
  if (dynamic_cast<Stage*>(o)) return "stage";
  return o->name();
}

// stage > layer > { back (full-stage sprite), button (50,50 50x50) > { icon shape, label text } }
struct Pointer : ::testing::Test {
  std::shared_ptr<Stage> stage = std::make_shared<Stage>(200, 200);
  std::shared_ptr<Sprite> layer = std::make_shared<Sprite>();
  std::shared_ptr<Sprite> back = std::make_shared<Sprite>();
  std::shared_ptr<Sprite> button = std::make_shared<Sprite>();
  std::shared_ptr<Shape> icon = std::make_shared<Shape>();
  std::shared_ptr<TextField> label = std::make_shared<TextField>();
  std::vector<std::string> log;
  // Held so that TearDown can put it back.
  std::shared_ptr<Clock> previousClock;
  // Stands still until a test sets it, which makes the double-click intervals exact.
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();

  void SetUp() override {
    // The clock is shared by the whole program. Without the restore in TearDown, later tests would
    // go on with this manual clock.
    previousClock = setProgramClock(clock);
    layer->setName("layer");
    back->setName("back");
    button->setName("button");
    icon->setName("icon");
    label->setName("label");
    stage->addChild(layer);
    layer->addChild(back);
    layer->addChild(button);
    // Covers the whole stage, so a point that misses the button still finds this sprite.
    fillRect(back->graphics(), 0, 0, 200, 200);
    button->setX(50);
    button->setY(50);
    fillRect(button->graphics(), 0, 0, 50, 50);
    fillRect(icon->graphics(), 0, 0, 10, 10);
    button->addChild(icon);  // stage 50..60
    label->setX(30);         // stage 80..100 (box 20x20)
    label->setWidth(20);
    label->setHeight(20);
    button->addChild(label);
  }
  void TearDown() override { setProgramClock(previousClock); }

  // Asks for the target without sending an event, so it leaves the log and the over/out state
  // alone.
  std::string targetAt(double x, double y) { return nameOf(stage->hitTarget(x, y)); }
};
}  // namespace

TEST_F(Pointer, TopMostTargetWithShapesGoingToTheirContainer) {
  EXPECT_EQ(targetAt(55, 55), "button");  // on the icon shape
  EXPECT_EQ(targetAt(75, 75), "button");  // on the button's own drawing
  EXPECT_EQ(targetAt(90, 55), "label");   // the text field is interactive itself
  EXPECT_EQ(targetAt(10, 10), "back");
  EXPECT_EQ(targetAt(300, 300), "stage");  // nothing there
  // Hiding the button takes its icon and label out of the search too, and the sprite behind is
  // found.
  button->setVisible(false);
  EXPECT_EQ(targetAt(55, 55), "back");
}

TEST_F(Pointer, MouseSwitchesOfAncestors) {
  // The four combinations of the two switches, with the expected target at the icon (55, 55) and
  // at the label (90, 55). The icon is a shape and hands its hit to the button, so it fails with
  // the button's own switch; the label takes hits itself and depends on the children switch.
  struct Case {
    bool enabled, children;
    const char* onIcon;
    const char* onLabel;
  } cases[] = {
      {true, true, "button", "label"},
      {true, false, "button", "button"},  // the button takes its children's hits
      {false, true, "back", "label"},     // transparent itself, the label still counts
      {false, false, "back", "back"},     // wholly transparent
  };
  for (const auto& c : cases) {
    button->setMouseEnabled(c.enabled);
    button->setMouseChildren(c.children);
    EXPECT_EQ(targetAt(55, 55), c.onIcon) << c.enabled << c.children;
    EXPECT_EQ(targetAt(90, 55), c.onLabel) << c.enabled << c.children;
  }
  // Both switches go back on, so that the next checks depend on the label's and then the layer's
  // switch alone.
  button->setMouseEnabled(true);
  button->setMouseChildren(true);
  label->setMouseEnabled(false);
  EXPECT_EQ(targetAt(90, 55), "button");  // falls through to the button's drawing beneath
  // The switch works from any height in the tree: the layer now takes the hits of everything below
  // it, the button's included.
  layer->setMouseChildren(false);
  EXPECT_EQ(targetAt(90, 55), "layer");
}

TEST_F(Pointer, MasksAndMaskObjectsLimitHits) {
  auto mask = std::make_shared<Shape>();
  fillRect(mask->graphics(), 50, 50, 10, 10);
  // Added last, the mask lies above the layer. If it took hits, the point (55, 55) would give the
  // stage, not the button.
  stage->addChild(mask);
  button->setMask(mask);
  EXPECT_EQ(targetAt(55, 55), "button");
  EXPECT_EQ(targetAt(75, 75), "back");    // outside the mask
  EXPECT_EQ(targetAt(55, 55), "button");  // the mask itself takes no hit
}

TEST_F(Pointer, CaptureTargetAndBubbleOrder) {
  std::vector<std::string> order;
  std::vector<double> localXs;
  // Each entry holds the name, "^" for a capture listener, and the phase number: 1 on the way
  // down, 2 at the target, 3 on the way up.
  auto add = [&](const std::shared_ptr<DisplayObject>& o, const std::string& n, bool capture) {
    o->addEventListener(
        MouseEvent::MOUSE_DOWN,
        [&, n, capture](Event& e) {
          order.push_back(n + (capture ? "^" : "") + std::to_string(e.eventPhase()));
          localXs.push_back(static_cast<MouseEvent&>(e).localX);
        },
        capture);
  };
  add(stage, "stage", true);
  add(layer, "layer", true);
  add(button, "button", true);  // capture listeners of the target itself do not run
  add(button, "button", false);
  add(layer, "layer", false);
  add(stage, "stage", false);
  // Shifts the layer so that each level has its own origin and a local position from the wrong
  // object would show.
  layer->setX(5);
  stage->pointerDown(62, 58);
  EXPECT_EQ(order, (std::vector<std::string>{"stage^1", "layer^1", "button2", "layer3", "stage3"}));
  // localX is worked out anew for each object on the path: 62 on the stage, 62 - 5 = 57 in the
  // layer, 57 - 50 = 7 in the button, then back up the same way.
  EXPECT_EQ(localXs, (std::vector<double>{62, 57, 7, 57, 62}));

  order.clear();
  // Stops the release one step below the stage, whose own listener must then stay silent.
  layer->addEventListener(MouseEvent::MOUSE_UP, [](Event& e) { e.stopPropagation(); });
  stage->addEventListener(MouseEvent::MOUSE_UP, [&](Event&) { order.push_back("stage-up"); });
  stage->pointerUp(62, 58);
  EXPECT_TRUE(order.empty());  // stopped at the layer
}

TEST_F(Pointer, OverOutAndRollTracking) {
  for (const auto& o : std::vector<std::shared_ptr<DisplayObject>>{back, button, label, layer}) {
    for (const char* t : {MouseEvent::MOUSE_OVER, MouseEvent::MOUSE_OUT, MouseEvent::ROLL_OVER,
                          MouseEvent::ROLL_OUT}) {
      DisplayObject* self = o.get();  // a shared handle here would keep o alive forever
      o->addEventListener(t, [this, self, t](Event& e) {
        // The over and out events bubble, so a parent also hears those of its children. Comparing
        // the target keeps one entry per event sent to the object itself.
        if (e.target() == self) log.push_back(std::string(t) + ":" + self->name());
      });
    }
  }
  stage->pointerMove(10, 10);
  // Entering goes from the outside in: the layer rolls over before the sprite inside it, and
  // mouseOver follows for the target.
  EXPECT_EQ(log, (std::vector<std::string>{"rollOver:layer", "rollOver:back", "mouseOver:back"}));
  log.clear();
  stage->pointerMove(55, 55);
  // The old target is left completely before the new one is entered. The layer contains both, so
  // it gets no roll event.
  EXPECT_EQ(log, (std::vector<std::string>{"mouseOut:back", "rollOut:back", "rollOver:button",
                                           "mouseOver:button"}));
  log.clear();
  stage->pointerMove(75, 75);  // still the button
  EXPECT_TRUE(log.empty());
  stage->pointerMove(90, 55);  // into the label, a child of the button: no roll-out of the button
  EXPECT_EQ(log,
            (std::vector<std::string>{"mouseOut:button", "rollOver:label", "mouseOver:label"}));
  log.clear();
  stage->pointerLeave();
  // Leaving goes from the inside out and reaches each object that was rolled over, since the
  // pointer is now over none of them.
  EXPECT_EQ(log, (std::vector<std::string>{"mouseOut:label", "rollOut:label", "rollOut:button",
                                           "rollOut:layer"}));
}

TEST_F(Pointer, AnObjectTakenOffTheStageUnderThePointerHearsItLeft) {
  for (const auto& o : std::vector<std::shared_ptr<DisplayObject>>{button, layer}) {
    for (const char* t : {MouseEvent::MOUSE_OUT, MouseEvent::ROLL_OUT}) {
      DisplayObject* self = o.get();
      o->addEventListener(t, [this, self, t](Event& e) {
        if (e.target() == self) log.push_back(std::string(t) + ":" + self->name());
      });
    }
  }
  // The first move makes the button the object under the pointer; without it there would be
  // nothing to leave.
  stage->pointerMove(55, 55);
  layer->removeChild(button.get());
  EXPECT_TRUE(log.empty());  // nothing until the pointer is looked at again
  stage->pointerMove(56, 56);
  // The button is told although it is no longer in the tree. The layer, which listens too, stays
  // silent because the pointer is now over the back sprite inside it.
  EXPECT_EQ(log, (std::vector<std::string>{"mouseOut:button", "rollOut:button"}));
  log.clear();
  stage->pointerMove(57, 57);  // once only
  EXPECT_TRUE(log.empty());
}

TEST_F(Pointer, ClickNeedsPressAndReleaseOnTheSameObject) {
  int clicks = 0;
  button->addEventListener(MouseEvent::CLICK, [&](Event&) { ++clicks; });
  stage->pointerDown(55, 55);
  // The press was on the icon and the release on the button's own drawing. Both resolve to the
  // button, and that is what counts, not the position.
  stage->pointerUp(75, 75);  // moved but still on the button
  EXPECT_EQ(clicks, 1);
  stage->pointerDown(55, 55);
  stage->pointerUp(10, 10);  // released elsewhere
  EXPECT_EQ(clicks, 1);
  stage->pointerDown(10, 10);
  stage->pointerUp(55, 55);  // pressed elsewhere
  EXPECT_EQ(clicks, 1);
}

TEST_F(Pointer, DoubleClickWithinHalfASecondOnEnabledObjects) {
  int doubles = 0;
  // Listens on the stage and relies on bubbling; the target must still be the button.
  stage->addEventListener(MouseEvent::DOUBLE_CLICK, [&](Event& e) {
    ++doubles;
    EXPECT_EQ(nameOf(e.target()), "button");
  });
  auto clickAt = [&](double ms) {
    // The time is set before the press, so press and release share one moment and the gap between
    // clicks is the difference of the arguments.
    clock->set(ms);
    stage->pointerDown(55, 55);
    stage->pointerUp(55, 55);
  };
  clickAt(1000);
  clickAt(1300);
  EXPECT_EQ(doubles, 0);  // not enabled
  button->setDoubleClickEnabled(true);
  // 700 ms after the last click, so it cannot pair with a click made before double clicks were
  // enabled.
  clickAt(2000);
  // Exactly 500 ms after the first: the limit itself still counts.
  clickAt(2500);
  EXPECT_EQ(doubles, 1);
  clickAt(2600);  // the pair is used up: this one starts a new pair
  EXPECT_EQ(doubles, 1);
  clickAt(3200);  // 600 ms later: too slow
  EXPECT_EQ(doubles, 1);
  // The late click at 3200 began a new pair, so this one, 100 ms after it, completes the second
  // double click.
  clickAt(3300);
  EXPECT_EQ(doubles, 2);
}

TEST_F(Pointer, WheelKeysAndHandCursor) {
  int delta = 0;
  button->addEventListener(MouseEvent::MOUSE_WHEEL,
                           [&](Event& e) { delta = static_cast<MouseEvent&>(e).delta; });
  // The wheel call carries no position, so the pointer has to be over the button first.
  stage->pointerMove(55, 55);
  stage->wheel(-3);
  EXPECT_EQ(delta, -3);

  EXPECT_FALSE(stage->handCursor());
  button->setButtonMode(true);
  // Button mode alone is enough, so the hand cursor switch is on from the start. Turning off
  // either one removes the hand.
  EXPECT_TRUE(stage->handCursor());
  button->setUseHandCursor(false);
  EXPECT_FALSE(stage->handCursor());

  std::vector<std::string> keys;
  stage->addEventListener(KeyboardEvent::KEY_DOWN, [&](Event& e) {
    auto& k = static_cast<KeyboardEvent&>(e);
    // Records who received the key, its code, and "r" for a repeat, so focus and repeat flag are
    // checked together.
    keys.push_back(nameOf(e.target()) + std::to_string(k.keyCode) + (k.repeat ? "r" : ""));
  });
  stage->keyDown(37);
  // From here keys go to the label, until the removal of its parent takes it off the stage.
  stage->setFocus(label);
  stage->keyDown(38, 0, true);
  layer->removeChild(button.get());  // focus off the stage: keys go to the stage again
  stage->keyDown(39);
  EXPECT_EQ(keys, (std::vector<std::string>{"stage37", "label38r", "stage39"}));
}

TEST_F(Pointer, ListenerRemovingTheTargetDuringDispatchIsSafe) {
  int bubbled = 0;
  layer->addEventListener(MouseEvent::MOUSE_DOWN, [&](Event&) { ++bubbled; });
  button->addEventListener(MouseEvent::MOUSE_DOWN, [&](Event&) {
    // Cuts the button from the tree while its own listener runs and the event has yet to bubble to
    // the layer.
    layer->removeChild(button.get());
    button.reset();  // the last outside reference goes
  });
  stage->pointerDown(55, 55);
  // The object that was pressed is gone by now, so the release must cope without it.
  stage->pointerUp(55, 55);
  EXPECT_EQ(bubbled, 1);  // the path was fixed when the dispatch began
}
