/*
 * Builds a small scene sized to the stage: a two-tone backdrop, a centred title and a circling
 * disc. The disc's position follows from the number of frame events it has received, not from a
 * clock, so equal counts give equal pictures.
 */
#include "DemoScene.hpp"

#include <cmath>
#include <memory>

#include "runtime/core/Event.hpp"
#include "runtime/display/Shape.hpp"
#include "runtime/display/Sprite.hpp"
#include "runtime/display/TextField.hpp"

namespace app_test {

runtime::DisplayObjectPtr demoScene(runtime::Stage& stage) {
  auto scene = std::make_shared<runtime::Sprite>();
  scene->setName("scene");
  double w = stage.stageWidth(), h = stage.stageHeight();
  auto bg = std::make_shared<runtime::Shape>();
  bg->graphics().beginFill(0x1b2540);
  bg->graphics().drawRect(0, 0, w, h);
  bg->graphics().endFill();
  bg->graphics().beginFill(0x22304f);
  // Covers the lowest fifth of the first fill: at a height of 500 it starts at 400 and is 100
  // high.
  bg->graphics().drawRect(0, h * 0.8, w, h * 0.2);
  bg->graphics().endFill();
  scene->addChild(bg);

  auto title = std::make_shared<runtime::TextField>();
  runtime::TextFormat fmt;
  fmt.size = 32;
  fmt.color = 0xffffff;
  fmt.bold = true;
  fmt.align = runtime::TextFormatAlign::CENTER;
  title->setDefaultTextFormat(fmt);
  title->setWidth(w);
  title->setHeight(50);
  title->setY(h * 0.2);
  title->setText("Vantrel");
  title->setName("title");
  scene->addChild(title);

  // A disc that circles once every two seconds, so a running loop shows.
  auto disc = std::make_shared<runtime::Shape>();
  disc->setName("disc");
  disc->graphics().beginFill(0xffd34d);
  disc->graphics().drawCircle(0, 0, 18);
  disc->graphics().endFill();
  scene->addChild(disc);
  auto frame = std::make_shared<long>(0);
  // The disc's own listener holds this closure, so a strong pointer would make the disc keep
  // itself alive.
  std::weak_ptr<runtime::Shape> weakDisc = disc;
  auto place = [weakDisc, frame, w, h]() {
    auto d = weakDisc.lock();
    if (!d) return;
    // Frame 30 gives a quarter turn, so x is w/2 and y is h/2 + w/4.
    double a = double(*frame % 120) / 120.0 * 2 * M_PI;
    d->setX(w / 2 + std::cos(a) * w * 0.25);
    d->setY(h / 2 + std::sin(a) * w * 0.25);
  };
  // Places the disc at angle 0, x = 3w/4, before any frame event arrives.
  place();
  disc->addEventListener(runtime::Event::ENTER_FRAME, [frame, place](runtime::Event&) {
    ++*frame;
    place();
  });
  return scene;
}

}  // namespace app_test
