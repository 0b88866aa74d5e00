/*
 * Turns stage events and per-tick sampling into one static pointer state. The stage handlers set
 * the press, double-click and wheel marks as events arrive, and the reading functions consume
 * them. The step that init registers with Motor samples the position first, then moves the drag
 * target, then the custom clip, so both work from the fresh position. Marks, drag and stage
 * listeners live in one private State, and the registered functions in Pools. init has to run
 * before events or ticks have an effect, and reset undoes it.
 */
#include "plox/system/Cursor.hpp"

#include <cmath>
#include <map>
#include <vector>

#include "plox/Plox.hpp"
#include "plox/system/Data.hpp"
#include "plox/system/Motor.hpp"
#include "plox/system/Tweenr.hpp"
#include "plox/system/util/SpriteUtil.hpp"
#include "runtime/display/Stage.hpp"

namespace plox {

// The functions called on pointer events, one registry per key.
class Cursor::Pools {
 public:
  // All four registries exist from the start, so get returns null just for other keys. The event
  // handlers rely on this and use the result unchecked.
  Pools() {
    for (const char* key : {MOUSE_DOWN, MOUSE_UP, MOUSE_WHEEL, MOUSE_MOVE})
      registries_.try_emplace(key);
  }
  runtime::FnRegistry<void(runtime::MouseEvent&)>* get(const std::string& key) {
    auto it = registries_.find(key);
    return it == registries_.end() ? nullptr : &it->second;
  }
  void clear() {
    for (auto& [key, r] : registries_) r.clear();
  }

 private:
  std::map<std::string, runtime::FnRegistry<void(runtime::MouseEvent&)>> registries_;
};

namespace {

// What the public fields don't show. The listener ids belong to `stage`, so the two are set and
// dropped together.
struct State {
  std::int32_t hit = 0;
  std::int32_t doubleClick = 0;
  std::optional<double> wheel;
  std::weak_ptr<runtime::DisplayObject> drag;
  runtime::Point offset;
  std::weak_ptr<runtime::Stage> stage;
  std::vector<runtime::ListenerId> listeners;
};

// Never deleted, so it can still be used while other static objects are destroyed at exit.
State& state() {
  static auto* s = new State;
  return *s;
}

// With a divisor of 4 and 100 left to go, the first tick moves 25 and the next 18.75: the approach
// slows down as it nears. The fallback also catches not-a-number.
double divisor() { return Cursor::SMOOTH_DRAG_VEL > 0 ? Cursor::SMOOTH_DRAG_VEL : 1; }

void stopListening() {
  State& s = state();
  // A stage that has died needs no removal; the ids are forgotten either way.
  if (auto st = s.stage.lock()) {
    for (runtime::ListenerId id : s.listeners) st->removeEventListener(id);
  }
  s.listeners.clear();
  s.stage.reset();
}

runtime::MouseEvent* mouse(runtime::Event& e) { return dynamic_cast<runtime::MouseEvent*>(&e); }

}  // namespace

Cursor::Pools& Cursor::pools() {
  static auto* p = new Pools;
  return *p;
}

// ---- start and events ----

void Cursor::init() {
  // Taken before the first tick, so the first velocity is not a jump from 0, 0.
  const runtime::Point p = rootPointer();
  x = p.x;
  y = p.y;
  // Without this a second init would leave the old listeners in place, and one press would be
  // handled twice.
  stopListening();
  if (runtime::StagePtr st = Plox::stage) {
    State& s = state();
    s.stage = st;
    s.listeners.push_back(st->addEventListener(runtime::MouseEvent::MOUSE_DOWN, &Cursor::onPress));
    s.listeners.push_back(st->addEventListener(runtime::MouseEvent::MOUSE_UP, &Cursor::onRelease));
    s.listeners.push_back(st->addEventListener(runtime::MouseEvent::MOUSE_WHEEL, &Cursor::onWheel));
    s.listeners.push_back(
        st->addEventListener(runtime::MouseEvent::DOUBLE_CLICK, &Cursor::onDoubleClick));
  }
  Motor::add(Motor::Step(&Cursor::update));
}

void Cursor::onPress(runtime::Event& e) {
  // The flags change before the registered functions run, so those already see the new state.
  isDown = true;
  isUp = false;
  state().hit = 1;
  if (auto* m = mouse(e)) pools().get(MOUSE_DOWN)->call(*m);
}

void Cursor::onRelease(runtime::Event& e) {
  isDown = false;
  isUp = true;
  // A press and its release between two reads therefore leave mouseHit() at 0.
  state().hit = 0;
  if (auto* m = mouse(e)) pools().get(MOUSE_UP)->call(*m);
}

void Cursor::onWheel(runtime::Event& e) {
  auto* m = mouse(e);
  if (!m) return;
  // Replaces the earlier delta rather than adding to it: several wheel events before one read
  // count as the last one alone.
  state().wheel = m->delta;
  pools().get(MOUSE_WHEEL)->call(*m);
}

void Cursor::onDoubleClick(runtime::Event&) { state().doubleClick = 1; }

void Cursor::add(const std::string& key, const Listener& fn) {
  if (auto* r = pools().get(key)) r->add(fn);
}

void Cursor::remove(const std::string& key, const Listener& fn) {
  if (auto* r = pools().get(key)) r->remove(fn);
}

// ---- the tick ----

void Cursor::update() {
  const runtime::Point p = rootPointer();
  // Must come before x and y are overwritten, as they still hold the previous tick's position:
  // from 100 to 112 gives 12.
  velocity.set(p.x - x, p.y - y);
  x = p.x;
  y = p.y;

  if (auto drag = state().drag.lock()) {
    // A drag target without a parent is neither moved nor reported to onUpdate, but the drag goes
    // on and resumes once it has one.
    if (runtime::DisplayObjectContainer* parent = drag->parent()) {
      const runtime::Point offset = state().offset;
      // The goal is the pointer in the parent's space plus the starting offset. Pointer 200,
      // offset -10 and object at 100 give 190 at divisor 1, or 145 at divisor 2.
      drag->setX(drag->x() + (parent->mouseX() + offset.x - drag->x()) / divisor());
      drag->setY(drag->y() + (parent->mouseY() + offset.y - drag->y()) / divisor());
      // Applied after both coordinates moved and before onUpdate, so the function sees the
      // constrained position.
      if (auto frame = constrainArea.lock()) SpriteUtil::constrainOverflow(drag, frame);
      if (onUpdate) {
        auto callback = onUpdate;  // it may replace itself
        callback();
      }
    }
  }

  if (!isCustom || !target) return;
  std::shared_ptr<runtime::MovieClip> clip = target;
  clip->setX(clip->x() + (x - clip->x()) / divisor());
  clip->setY(clip->y() + (y - clip->y()) / divisor());
  // Added again each tick to keep it above whatever joined the root since.
  if (Plox::root) Plox::root->addChild(clip);

  if (flipPoint) {
    // Tilts by a quarter of the height difference: a clip at y 140 with the flip point at 100 gets
    // 10 to the right of the point, and -10 with mirroring to the left. Exactly on the point's x
    // counts as left.
    const double turn = (clip->y() - flipPoint->y) / 4;
    if (clip->x() > flipPoint->x) {
      clip->setScaleX(1);
      clip->setRotation(turn);
    } else {
      clip->setScaleX(-1);
      clip->setRotation(-turn);
    }
  }

  if (auto inside = area.lock()) {
    // x and y are in the root's coordinates while the hit test takes global ones.
    const runtime::Point g = Plox::root ? Plox::root->localToGlobal({x, y}) : runtime::Point{x, y};
    if (inside->hitTestPoint(g.x, g.y, true)) {
      setSystemPointer(false);
      // Only a hidden clip is faded in; one already visible is left alone instead of starting a
      // new fade on each tick.
      if (!clip->visible()) Tweenr::FADE_IN(clip);
    } else {
      setSystemPointer(true);
      clip->setVisible(false);
    }
  }
}

// ---- custom cursor ----

void Cursor::setCustom(const std::shared_ptr<runtime::MovieClip>& clip,
                       const std::shared_ptr<runtime::DisplayObject>& inArea,
                       std::optional<runtime::Point> flip) {
  // A null clip is accepted and ends the custom cursor: the old one is removed below and show()
  // restores the system pointer.
  if (clip) {
    if (runtime::DisplayObjectContainer* parent = clip->parent()) parent->removeChild(clip.get());
    clip->setMouseEnabled(false);
    clip->setMouseChildren(false);
  }
  if (target && target != clip && Plox::root && target->parent() == Plox::root.get()) {
    // The clip it replaces was put on the root here: it leaves with its role.
    Plox::root->removeChild(target.get());
  }
  target = clip;
  area = inArea;
  flipPoint = flip;
  // Called last because it acts on the new target: it hides the clip, which then waits for a show
  // with a label.
  show();
}

void Cursor::show(const std::optional<std::string>& withLabel) {
  // Starts from the plain system pointer, so a call without a label or without a clip ends there.
  // Such a call leaves the stored label unchanged, and stopDrag can still use it.
  setSystemPointer(true);
  isCustom = false;
  if (target) target->setVisible(false);
  if (!withLabel || !target) return;
  label = withLabel;
  std::shared_ptr<runtime::MovieClip> clip = target;
  clip->setVisible(true);
  isCustom = true;
  if (Plox::root) Plox::root->addChild(clip);
  // Placed at once, or it would show at its old position until the next tick.
  clip->setX(x);
  clip->setY(y);
  clip->gotoAndStop(*withLabel);
  setSystemPointer(false);
}

void Cursor::hide() { setSystemPointer(false); }

void Cursor::setSystemPointer(bool visible) {
  if (Plox::stage) Plox::stage->setCursorVisible(visible);
}

// ---- drag ----

void Cursor::startDrag(const std::shared_ptr<runtime::DisplayObject>& object,
                       const std::shared_ptr<runtime::DisplayObject>& inArea) {
  if (!object) return;
  State& s = state();
  s.drag = object;
  // Without a parent there is no pointer in the object's space: it then follows the pointer
  // without offset once it has one.
  s.offset = {0, 0};
  if (runtime::DisplayObjectContainer* parent = object->parent()) {
    // An object at x 100 grabbed with the pointer at 110 gets offset -10 and so does not jump to
    // the pointer.
    s.offset = {object->x() - parent->mouseX(), object->y() - parent->mouseY()};
  }
  // Also replaces the area of an earlier drag; passing none lifts the limit.
  constrainArea = inArea;
  hide();
}

void Cursor::stopDrag() {
  // Released before onUpdate runs, so dragTarget() is already null there, which tells this last
  // call from a drag step.
  state().drag.reset();
  if (onUpdate) {
    auto callback = onUpdate;
    callback();
  }
  if (runtime::truthy(Data::getCookie("cursor"))) {
    show(label);
  } else {
    show();
  }
}

std::shared_ptr<runtime::DisplayObject> Cursor::dragTarget() { return state().drag.lock(); }

runtime::Point Cursor::dragOffset() { return state().offset; }

// ---- queries ----

runtime::Point Cursor::rootPointer() {
  if (!Plox::root) return {0, 0};
  return {Plox::root->mouseX(), Plox::root->mouseY()};
}

// Uses the position of the last tick, not the live pointer.
bool Cursor::hitTest(const runtime::DisplayObject& object) {
  const runtime::Point g = Plox::root ? Plox::root->localToGlobal({x, y}) : runtime::Point{x, y};
  return object.hitTestPoint(g.x, g.y, true);
}

bool Cursor::hitTestRectangle(const runtime::Rectangle& rect,
                              const runtime::DisplayObject& object) {
  const double mx = object.mouseX();
  const double my = object.mouseY();
  // Both edges count as inside, and the rectangle's own x and y play no part. Unlike hitTest, this
  // reads the live pointer.
  return mx >= 0 && mx <= rect.width && my >= 0 && my <= rect.height;
}

double Cursor::distance(const runtime::DisplayObject& object,
                        const runtime::DisplayObjectContainer* container) {
  const runtime::DisplayObject* space = container ? container : object.parent();
  const runtime::Point p = space ? runtime::Point{space->mouseX(), space->mouseY()} : rootPointer();
  // The object's x and y are in its parent's space, so another container gives a meaningful
  // distance only when its coordinates match.
  return std::hypot(object.x() - p.x, object.y() - p.y);
}

std::int32_t Cursor::mouseHit() {
  const std::int32_t v = state().hit;
  state().hit = 0;
  return v;
}

void Cursor::mouseHit(std::int32_t value) { state().hit = value; }

std::int32_t Cursor::mouseDobleClick() {
  const std::int32_t v = state().doubleClick;
  state().doubleClick = 0;
  return v;
}

std::int32_t Cursor::wheel() {
  State& s = state();
  const double d = s.wheel.value_or(0);
  s.wheel = 0;
  // Converting a non-finite value to an integer is undefined, so it reads as 0. Otherwise the cut
  // is toward zero: -2.7 gives -2.
  if (!std::isfinite(d)) return 0;
  return static_cast<std::int32_t>(std::trunc(d));
}

// Listeners and the tick step go first, then the fields return to their initial values. Another
// init is needed before the pointer is followed again.
void Cursor::reset() {
  stopListening();
  Motor::remove(Motor::Step(&Cursor::update));
  pools().clear();
  State& s = state();
  s.hit = 0;
  s.doubleClick = 0;
  s.wheel.reset();
  s.drag.reset();
  s.offset = {0, 0};
  x = y = 0;
  velocity.set(0, 0);
  isDown = false;
  isUp = true;
  target.reset();
  area.reset();
  label.reset();
  flipPoint.reset();
  isCustom = false;
  constrainArea.reset();
  onUpdate = nullptr;
  SMOOTH_DRAG_VEL = 1;
}

}  // namespace plox
