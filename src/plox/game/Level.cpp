/*
 * Keeps the list of levels and moves one level at a time between its record and the stage. init
 * finds the clips and calls fill; setLevel then chooses the current level and display turns its
 * record into clock, background, objects and controllers. The way back is store, which has to run
 * before a switch if changes on the stage are to survive. Dragging, panning and following share
 * the level clip and one busy flag.
 */
#include "plox/game/Level.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "plox/game/GameLogic.hpp"
#include "plox/game/GameObject.hpp"
#include "plox/game/Time.hpp"
#include "plox/gui/Controller.hpp"
#include "plox/gui/Displayer.hpp"
#include "plox/gui/button/Button.hpp"
#include "plox/system/Cursor.hpp"
#include "plox/system/Data.hpp"
#include "plox/system/Tweenr.hpp"
#include "plox/system/math/Easing.hpp"
#include "plox/system/util/ArrayUtil.hpp"
#include "plox/system/util/SpriteUtil.hpp"
#include "plox/system/util/encoder/XMLCodec.hpp"
#include "runtime/display/DisplayObjectContainer.hpp"

namespace plox {

namespace {

template <class T = runtime::MovieClip>
std::shared_ptr<T> childOf(const runtime::DisplayObjectContainer* parent, std::string_view name) {
  if (!parent) return nullptr;
  return std::dynamic_pointer_cast<T>(parent->getChildByName(name));
}

bool noObjects(const runtime::Value& levelRecord) {
  const runtime::Value& list = levelRecord["gameobjects"];
  return !list.isNode() || list.size() == 0;
}

}  // namespace

// Cloned so that store can write into the record without changing the list it came from. Anything
// but a node becomes an empty node, because store needs one to set values on.
Level::Level(const runtime::Value& from) : record(ArrayUtil::clone(from)) {
  if (!record.isNode()) record = runtime::Value::node();
}

std::int32_t Level::index() {
  for (std::size_t i = 0; i < pool.size(); ++i)
    if (pool[i] == current) return static_cast<std::int32_t>(i);
  return -1;
}

void Level::init(const ClipPtr& clip) {
  if (!clip) return;
  container = clip;
  background = childOf(clip.get(), "background");
  area = childOf(clip.get(), "area");
  // The sky is looked up beside the level clip, not inside it, so it does not move along with the
  // container and constrain can give it an offset of its own.
  sky = childOf<runtime::DisplayObject>(clip->parent(), "sky");
  picture = childOf(clip.get(), "picture");
  if (auto templates = childOf<runtime::DisplayObjectContainer>(clip.get(), "gameobjects"))
    GameObject::init(templates);
  if (!Data::config["levels"].isNode()) Data::config.set("levels", runtime::Value::node());
  fill(Data::config["levels"]);
  if (area) {
    auto button = Button::getInstance(area, [](Button&) { onAreaDown(); });
    button->mouseUp = [](Clip&) { onAreaUp(); };
  }
}

void Level::fill(const runtime::Value& list) {
  pool.clear();
  current.reset();
  hideBackground();
  if (!list.isNode()) return;
  data = list;
  for (const runtime::Value& entry : list.asNode()->list())
    pool.push_back(std::make_shared<Level>(entry));
  setLevel(0, false);
}

void Level::setLevel(double at, bool showIt) {
  const double last = static_cast<double>(pool.size()) - 1;
  double i = std::isnan(at) ? 0 : std::trunc(at);
  // The lower bound is applied last so that an empty list, where last is -1, still gives 0. With
  // five levels, 7.9 becomes 7 and then 4, and -3 becomes 0.
  i = std::max(0.0, std::min(i, last));
  Data::set("level", i);
  current = pool.empty() ? nullptr : pool[static_cast<std::size_t>(i)];
  if (showIt) show();
}

void Level::show() {
  if (pool.empty() || !current) return;
  if (auto time = Displayer::getInstance("time")) time->autoReachValue(0);
  if (auto showlevel = Displayer::getInstance("showlevel")) showlevel->autoReach(true);
  Data::set("showlevel", Data::get("level") + 1);
  current->display();
}

void Level::display() {
  if (Time::pool.count("time") && GameLogic::globalTime == 0) {
    double seconds = record["time"].toNumber();
    if (std::isnan(seconds) || seconds == 0) seconds = 10;
    Time::pool["time"]->max(seconds);
  }
  showBackground(record["background"]);
  GameObject::fill(record["gameobjects"]);
  Controller::restore(record["controllers"]);
  if (isDraggable && container) {
    container->setX(record["x"].toNumber());
    container->setY(record["y"].toNumber());
    constrain();
  }
}

void Level::next(bool showIt, bool storeFirst) {
  if (pool.empty() || isLast()) return;
  if (storeFirst) store();
  const double level = Data::get("level");
  // With MAX_LEVELS at 24 and a longer list, level 23 wraps to 0. A list of exactly 24 stops at 23
  // instead, because isLast has already returned above.
  setLevel(level >= MAX_LEVELS - 1 ? 0 : level + 1, showIt);
}

void Level::prev(bool showIt, bool storeFirst) {
  const double level = Data::get("level");
  if (pool.empty() || level <= 0) return;
  if (storeFirst) store();
  setLevel(level - 1, showIt);
}

bool Level::isLast() { return Data::get("level") >= static_cast<double>(pool.size()) - 1; }

void Level::remove(const Ptr& level, bool reshow) {
  // The local copy keeps the level alive through the erase, even when the argument refers to the
  // pool's own element or to current.
  const Ptr gone = level ? level : current;
  auto it = std::find(pool.begin(), pool.end(), gone);
  if (!gone || it == pool.end()) return;
  const double at = static_cast<double>(it - pool.begin());
  const bool wasCurrent = gone == current;
  GameObject::clear();
  pool.erase(it);
  // With three levels, removing a current one at 1 brings the old 2 to its place. If the current
  // level is at 2 and 0 is removed, index finds it at 1.
  if (wasCurrent) {
    // The number now names the level that followed, or the new last one.
    setLevel(at, reshow);
  } else {
    // The current level keeps being current at its new place.
    setLevel(index(), reshow);
  }
}

void Level::store() {
  if (!current) return;
  const runtime::Value& into = current->record;
  into.set("gameobjects", GameObject::getData());
  into.set("controllers", Controller::getData());
  if (background) into.set("background", background->currentFrame());
  if (isDraggable && container) {
    into.set("x", container->x());
    into.set("y", container->y());
  }
}

runtime::Value Level::getData() {
  store();
  runtime::Value list = runtime::Value::node();
  for (const auto& level : pool) list.push(level->record);
  data = list;
  return list;
}

std::string Level::getXML() { return XMLCodec::enc(getData(), "levels"); }

void Level::purgeEmpty() {
  // remove erases from pool, so the loop walks a copy. Reshowing is left off until the list has
  // settled and is then done once.
  const std::vector<Ptr> levels = pool;
  for (const auto& level : levels)
    if (noObjects(level->record)) remove(level, false);
  setLevel(Data::get("level"), true);
}

void Level::pushBack() {
  const std::int32_t i = index();
  if (i < 0 || isLast()) return;
  // The level itself moves, so the order is what getData saves, and it stays the one shown.
  store();
  // store has to come before this, because setLevel below rebuilds the stage from the record and
  // would drop unsaved changes. The number moves with the level, so current stays the same.
  std::swap(pool[static_cast<std::size_t>(i)], pool[static_cast<std::size_t>(i) + 1]);
  setLevel(i + 1, true);
}

void Level::pullFront() {
  const std::int32_t i = index();
  if (i <= 0) return;
  store();
  std::swap(pool[static_cast<std::size_t>(i)], pool[static_cast<std::size_t>(i) - 1]);
  setLevel(i - 1, true);
}

void Level::nextBackground() {
  if (background) background->nextFrame();
}

void Level::prevBackground() {
  if (background) background->prevFrame();
}

// A null value still makes the clips visible but leaves the picture's content and the background's
// frame as they were.
void Level::showBackground(const runtime::Value& value) {
  if (picture) {
    picture->setVisible(true);
    // The picture view (when installed) shows the value as its thumbnail.
    if (!value.isNullish()) SpriteUtil::fillField(picture, value);
  }
  if (background) {
    background->setVisible(true);
    if (!value.isNullish()) background->gotoAndStop(runtime::toInt32(value.toNumber()));
  }
}

void Level::hideBackground() {
  if (picture) picture->setVisible(false);
  if (background) background->setVisible(false);
}

// ---- camera ----

runtime::Point Level::centring(const runtime::DisplayObject& clip) {
  const auto& field = GameLogic::area;
  const double w = field ? field->width() : 0, h = field ? field->height() : 0;
  // The container position that puts the clip's origin at the middle of the field: with the clip
  // at x 500, a field 640 wide and no margin, -500 + 320 gives -180.
  return {-clip.x() + w / 2 + panMargins.x, -clip.y() + h / 2 + panMargins.y};
}

void Level::panTo(const std::shared_ptr<GameObject>& object, double seconds, Handler onComplete) {
  if (!object || !object->target || !object->target->parent() || !container) return;
  // The drag flag doubles as a busy mark here, which keeps update from pulling the container
  // toward a followed object while the tween runs.
  isDragging_ = true;
  if (onComplete) {
    panCallbacks_.clear();
    panCallbacks_.add(runtime::Fn<void()>(std::move(onComplete)));
  }
  const runtime::Point to = centring(*object->target);
  runtime::TweenVars vars;
  vars.to = {{"x", to.x}, {"y", to.y}};
  vars.ease = &Easing::easeInOutCirc;
  vars.onUpdate = [] { constrain(); };
  Tweenr::to(container, seconds, std::move(vars), [] {
    isDragging_ = false;
    panCallbacks_.call();
  });
}

void Level::centerTo(const std::shared_ptr<GameObject>& object) { panTo(object, 0); }

void Level::constrain() {
  if (!container) return;
  SpriteUtil::constrainOverflow(container, GameLogic::area);
  if (!sky || !GameLogic::area) return;
  const double fieldW = GameLogic::area->width(), fieldH = GameLogic::area->height();
  const double levelW = area ? area->width() : container->width();
  const double levelH = area ? area->height() : container->height();
  // A level no larger than the field along an axis leaves the sky alone along it.
  if (levelW != fieldW) sky->setX(container->x() * (sky->width() - fieldW) / (levelW - fieldW));
  if (levelH != fieldH) sky->setY(container->y() * (sky->height() - fieldH) / (levelH - fieldH));
}

void Level::follow(const std::shared_ptr<GameObject>& object) { following_ = object; }

void Level::update() {
  auto object = following_.lock();
  if (!object) return;
  // An object off the display ends the following here, since the pool may spawn the same object
  // again later for another use.
  if (!object->target || !object->target->parent()) {
    following_.reset();
    return;
  }
  if (isDragging_ || !container) return;
  const runtime::Point to = centring(*object->target);
  // The steps shrink with the distance: a gap of 100 closes by 20, then by 16, unless constrain
  // holds the container back.
  container->setX(container->x() + (to.x - container->x()) / 5);
  container->setY(container->y() + (to.y - container->y()) / 5);
  constrain();
}

void Level::shakeY() {
  if (container) Tweenr::SHAKE_Y(container, 0.3, [] { stopDrag(); });
}

void Level::enableDrag() { isDragEnabled_ = true; }

void Level::disableDrag() {
  isDragEnabled_ = false;
  stopDrag();
}

void Level::startDrag() {
  if (!container) return;
  isDragging_ = true;
  Cursor::startDrag(container);
  Cursor::onUpdate = [] { constrain(); };
}

void Level::stopDrag() {
  if (!isDragging_) return;
  isDragging_ = false;
  Cursor::stopDrag();
}

void Level::onAreaDown() {
  if (isDragEnabled_) startDrag();
  if (mouseDown) mouseDown();
}

void Level::onAreaUp() {
  stopDrag();
  if (mouseUp) mouseUp();
}

// Puts the static state back to its declared defaults. The named value "level" and the live game
// objects are left alone.
void Level::clear() {
  pool.clear();
  current.reset();
  background.reset();
  picture.reset();
  container.reset();
  area.reset();
  mouseDown = nullptr;
  mouseUp = nullptr;
  sky.reset();
  data = runtime::Value::node();
  panMargins = runtime::Point();
  isDraggable = true;
  MAX_LEVELS = 24;
  isDragging_ = false;
  following_.reset();
  isDragEnabled_ = false;
  panCallbacks_.clear();
}

}  // namespace plox
