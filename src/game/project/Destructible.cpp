/*
 * Measures damage by keeping the picture as pixels and counting those that are left. The
 * background must be stored by init before draw can find the picture; draw takes the pixels and
 * the full count, and explode erases from them, recounts through getPercent and compares the new
 * percentage with the old one to decide on points. The percentage is also published in Data under
 * one key. The background and the layer "layer3" are shaken along the same axis and put back
 * together.
 */
#include "game/project/Destructible.hpp"

#include <cmath>
#include <string>
#include <vector>

#include "plox/game/GameLogic.hpp"
#include "plox/game/GameObject.hpp"
#include "plox/game/Score.hpp"
#include "plox/game/Tutorial.hpp"
#include "plox/gui/Message.hpp"
#include "plox/system/Data.hpp"
#include "plox/system/Sounds.hpp"
#include "plox/system/Tweenr.hpp"
#include "plox/system/util/BitmapDataUtil.hpp"
#include "plox/system/util/BitmapUtil.hpp"
#include "plox/system/util/Depth.hpp"
#include "plox/system/util/Random.hpp"
#include "runtime/core/Value.hpp"

namespace project {

using plox::GameObject;
using runtime::Value;

namespace {

constexpr const char* PERCENT = "percentDestroyed";

// Looked up anew at each call, since the background's current frame decides which "sign" is there.
// Null before init, or when the child is missing or no container.
std::shared_ptr<runtime::DisplayObjectContainer> sign() {
  if (!Destructible::container) return nullptr;
  return std::dynamic_pointer_cast<runtime::DisplayObjectContainer>(
      Destructible::container->getChildByName("sign"));
}

}  // namespace

void Destructible::init(const ClipPtr& background) { container = background; }

void Destructible::draw() {
  // The old picture is undone first: its bitmap leaves the display and its clip, hidden by the
  // previous draw, becomes visible again before drawtarget is pointed elsewhere.
  if (bitmap) plox::Depth::removeChild(bitmap);
  if (drawtarget) drawtarget->setVisible(true);

  auto holder = sign();
  drawtarget = holder ? holder->getChildByName("drawtarget") : nullptr;

  // The old pixels are released before the same Bitmap object gets the new ones. Without a picture
  // clip the bitmap holds no data, and the hit tests then answer false.
  if (bitmap && bitmap->bitmapData()) bitmap->bitmapData()->dispose();
  plox::BitmapDataUtil::BitmapDataPtr pixels =
      drawtarget ? plox::BitmapDataUtil::draw(*drawtarget) : nullptr;
  if (!bitmap) bitmap = std::make_shared<runtime::Bitmap>();
  bitmap->setBitmapData(pixels);
  bitmap->setX(0);
  bitmap->setY(0);

  // The full count is the base of every later percentage, so it is taken before anything is
  // erased.
  totalPixels = pixels ? plox::BitmapDataUtil::getPixelCount(*pixels) : 0;
  currentPixels = totalPixels;
  percentDestroyed = 0;

  plox::Data::setup(PERCENT, 100);
  plox::Data::set(PERCENT, 0);

  if (drawtarget) drawtarget->setVisible(false);
  if (holder) holder->addChild(bitmap);
}

bool Destructible::hitTest(const runtime::Bitmap& other) {
  if (!bitmap || !bitmap->bitmapData()) return false;
  return plox::BitmapUtil::hitTestBitmap(*bitmap, other);
}

bool Destructible::hitTestVerlet(const runtime::DisplayObject& clip, const plox::VerletPoint*) {
  if (!bitmap || !bitmap->bitmapData()) return false;
  return plox::BitmapUtil::hitTestSprite(*bitmap, clip);
}

// Missing or disposed pixels count as 0 left, which gives 100 percent if the picture had pixels
// and 0 if it had none.
std::int32_t Destructible::getPercent() {
  const auto& pixels = bitmap ? bitmap->bitmapData() : nullptr;
  currentPixels = pixels && !pixels->disposed() ? plox::BitmapDataUtil::getPixelCount(*pixels) : 0;
  if (totalPixels == 0) {
    percentDestroyed = 0;
  } else {
    // With 3000 pixels at first and 1000 left, 100 - 33.33 = 66.67, stored as 66. Working in
    // double keeps the product with 100 from overflowing 32 bits.
    const double destroyed =
        100.0 - static_cast<double>(currentPixels) * 100.0 / static_cast<double>(totalPixels);
    percentDestroyed = runtime::toInt32(destroyed);
  }
  plox::Data::set(PERCENT, percentDestroyed);
  return percentDestroyed;
}

void Destructible::explode(const std::shared_ptr<GameObject>& bomb) {
  if (!bomb) return;
  // At most three blasts are shown at once.
  std::vector<GameObject::Ptr> blasts = GameObject::getAll("explosion");
  // With three blasts showing, the first in the list goes, which leaves room for the one spawned
  // below.
  if (blasts.size() > 2) blasts.front()->remove();

  const std::int32_t old = percentDestroyed;
  // Despite its key, the value is used as a diameter: the reach further down is half of it, so the
  // default of 100 reaches 50.
  std::int32_t r = runtime::toInt32(bomb->data["radius"].toNumber());
  if (r == 0) r = DEFAULT_DIAMETER;

  if (bitmap && bomb->target) plox::BitmapDataUtil::eraseSprite(*bitmap, bomb->target.get(), r);
  getPercent();

  const std::int32_t x = bomb->target ? runtime::toInt32(bomb->target->x()) : 0;
  const std::int32_t y = bomb->target ? runtime::toInt32(bomb->target->y()) : 0;
  // Points depend on the whole percentage changing. Going from 12.3 to 12.9 percent stays at 12
  // and earns nothing, though pixels were erased.
  const std::int32_t points = percentDestroyed != old ? 10 : 0;
  if (points == 10) {
    plox::Message::showMini(std::to_string(points) + "Pts", x, y);
    plox::Tutorial::onEvent("explosion");
  }

  Value spawnData = Value::node();
  spawnData.set("x", x);
  spawnData.set("y", y);
  spawnData.set("radius", r);
  GameObject::Ptr blast = GameObject::spawn("explosion", spawnData);

  // Pickups are told while the bomb is still in the game; it is removed only afterwards.
  GameObject::call("pickupRadius", {Value(bomb)});
  bomb->remove();
  if (points == 10) plox::Score::increase(points);
  plox::Sounds::start("Sound_Explode");

  // A burst of explosions (a chain of mines) reports once, after its last one.
  motor.delay(plox::Motor::Step([] { plox::GameLogic::onEvent("onExplode"); }), EXPLODE_DELAY);
  shake();

  const double reach = static_cast<double>(r) / 2;
  const double bx = blast && blast->target ? blast->target->x() : x;
  const double by = blast && blast->target ? blast->target->y() : y;
  for (const GameObject::Ptr& mine : GameObject::getAll("mini")) {
    if (!mine->target) continue;
    const double dx = mine->target->x() - bx, dy = mine->target->y() - by;
    // The distance is cut to a whole number before the comparison, so a mine 50.9 away counts as
    // 50 and is set off by a reach of 50.
    const std::int32_t distance = runtime::toInt32(std::sqrt(dx * dx + dy * dy));
    if (static_cast<double>(distance) <= reach) mine->callMember("trigger");
  }
}

void Destructible::resetPlace() {
  if (container) {
    container->setX(0);
    container->setY(0);
  }
  if (auto mines = GameObject::getLayer("layer3")) {
    mines->setX(0);
    mines->setY(0);
  }
}

void Destructible::shake() {
  // A shake may start while an earlier one has the field displaced, so both parts go back to the
  // origin first. The same reset runs when the background's shake ends.
  resetPlace();
  auto mines = GameObject::getLayer("layer3");
  if (plox::Random::chance(0.5)) {
    if (container)
      plox::Tweenr::SHAKE_X(
          container, 1, [] { resetPlace(); }, 1);
    if (mines) plox::Tweenr::SHAKE_X(mines);
  } else {
    if (container)
      plox::Tweenr::SHAKE_Y(
          container, 1, [] { resetPlace(); }, 1);
    if (mines) plox::Tweenr::SHAKE_Y(mines);
  }
}

void Destructible::clear() {
  motor.stop();
  if (bitmap) plox::Depth::removeChild(bitmap);
  bitmap.reset();
  drawtarget.reset();
  container.reset();
  totalPixels = currentPixels = percentDestroyed = 0;
}

}  // namespace project
