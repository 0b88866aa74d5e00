/*
 * Manages game objects that are pooled by linkage and used for one life after another. Spawn pulls
 * an object and place starts its life with merged data and a clip on a layer; update runs the live
 * objects, and remove stops an object and pushes it back. What an object does beyond that comes
 * from the Behavior that setLinkage binds to it, which must happen before place can use it. A
 * registry shared by the class holds the container, the pool and the spawn counter. Passes over
 * the objects work on a snapshot, so handlers may spawn and remove while a pass runs.
 */
#include "plox/game/GameObject.hpp"

#include <algorithm>
#include <utility>

#include "plox/game/behavior/Behavior.hpp"
#include "plox/gui/MCPool.hpp"
#include "plox/system/Data.hpp"
#include "plox/system/util/Depth.hpp"
#include "plox/system/util/SpriteUtil.hpp"
#include "runtime/core/Node.hpp"

namespace plox {

using runtime::Args;
using runtime::Value;

namespace {

// The container is held weakly, so the registry does not keep a screen's clip alive; once the clip
// is gone, container() gives null. The spawn counter supplies the order in which live objects are
// visited.
struct Registry {
  std::weak_ptr<runtime::DisplayObjectContainer> container;
  std::shared_ptr<Pool> pool;
  std::uint64_t spawns = 0;
};

Registry& registry() {
  static Registry r;
  return r;
}

// One sprite for each name, in the order of the names. GetLayer depends on this, since it uses the
// index of a name as the index of its layer.
std::vector<GameObject::LayerPtr> makeLayers() {
  std::vector<GameObject::LayerPtr> out;
  for (const std::string& name : GameObject::layerNames()) {
    auto layer = std::make_shared<runtime::Sprite>();
    layer->setName(name);
    out.push_back(std::move(layer));
  }
  return out;
}

// The configuration's defaults for the linkage: a fresh shallow copy, or an empty record.
Value defaultsFor(const std::string& linkage) {
  const Value& record = Data::config["gameobjects"][linkage];
  // Place writes the spawn data into this record, so without the copy one object's values would
  // change the defaults for all later ones. The copy is shallow: nested records are still shared
  // with the configuration.
  if (record.isNode()) return Value(record.asNode()->copy());
  return Value::node();
}

// A handler from a callable value: called with the object and the button name.
GameObject::Handler handlerOf(const Value& fn) {
  if (!fn.isCallable()) return nullptr;
  // The function's address serves as the handler's key. The closure holds the value too, so the
  // function stays alive and its address cannot pass to another one while the handler exists.
  return GameObject::Handler::keyed(fn.asFunction().get(), 0,
                                    [fn](GameObject& object, const std::string& button) {
                                      fn.call({Value(object.self<GameObject>()), Value(button)});
                                    });
}

}  // namespace

// ---- class-wide ----

const std::vector<std::string>& GameObject::layerNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> n;
    // Room for the 16 numbered layers and the 3 coloured ones.
    n.reserve(19);
    for (int i = 0; i < 16; ++i) n.push_back("layer" + std::to_string(i));
    n.insert(n.end(), {"blue", "yellow", "red"});
    return n;
  }();
  return names;
}

const std::vector<GameObject::LayerPtr>& GameObject::layers() {
  // Made once for the whole program, so later calls of init move the same sprites into the new
  // clip.
  static const std::vector<LayerPtr> all = makeLayers();
  return all;
}

GameObject::LayerPtr GameObject::getLayer(std::string_view name) {
  const auto& names = layerNames();
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return layers()[i];
  return nullptr;
}

GameObject::LayerPtr GameObject::container() { return registry().container.lock(); }

const std::shared_ptr<Pool>& GameObject::pool() {
  Registry& r = registry();
  // Created on demand, so the first use after reset gets a fresh pool.
  if (!r.pool) r.pool = Pool::create(Pool::classOf<GameObject>("GameObject"));
  return r.pool;
}

void GameObject::init(const LayerPtr& clip) {
  registry().container = clip;
  if (!clip) return;
  MCPool::scan(clip);
  // Added in list order, which puts "layer0" at the bottom and "red" on top.
  for (const LayerPtr& layer : layers()) clip->addChild(layer);
}

GameObject::Ptr GameObject::spawn(const std::string& linkage, const Value& data) {
  // Null when the pool has nothing for the linkage or gives a member of another type; place is
  // then not called.
  Ptr object = std::dynamic_pointer_cast<GameObject>(pool()->pull(linkage));
  if (!object) return nullptr;
  object->place(data);
  return object;
}

void GameObject::fill(const Value& list) {
  // Runs before the list is checked, so a value that is no list still empties the field.
  clear();
  if (!list.isNode()) return;
  for (const Value& record : list.asNode()->list()) spawn(record["linkage"].toString(), record);
}

// The live objects of now with their lives: a pass visits an object only while it is still in
// the life it had when the pass began (removed, or removed and spawned again: skipped).
std::vector<std::pair<GameObject::Ptr, std::uint64_t>> GameObject::snapshot() {
  std::vector<std::pair<Ptr, std::uint64_t>> out;
  for (Ptr& object : live()) {
    // Read before the move in the next step, which leaves the pointer empty.
    const std::uint64_t life = object->life_;
    out.emplace_back(std::move(object), life);
  }
  return out;
}

bool GameObject::stillIn(const std::pair<Ptr, std::uint64_t>& entry) {
  // Both tests are needed. A removed object keeps its life number until it is placed again, so
  // only isLive catches it; one that was removed and respawned is live, and only the changed
  // number gives it away.
  return entry.first->life_ == entry.second && isLive(*entry.first);
}

void GameObject::clear() {
  for (const auto& entry : snapshot())
    if (stillIn(entry)) entry.first->remove();
  // Takes away what is still on the layers, such as clips left behind by removeObjectOnly.
  for (const LayerPtr& layer : layers()) layer->removeChildren();
}

void GameObject::update() {
  // One snapshot serves both passes, so an object spawned during the updates is first updated and
  // rendered on the next call. Rendering starts only when every update is done, and so shows the
  // final state of the tick.
  const auto objects = snapshot();
  for (const auto& entry : objects)
    if (stillIn(entry)) entry.first->updateObject();
  for (const auto& entry : objects)
    if (stillIn(entry)) entry.first->renderObject();
}

void GameObject::call(std::string_view name, const Args& extra) {
  // Extra arguments travel as one list, the same list for every object.
  const Args args = extra.empty() ? Args{} : Args{Value(runtime::Node::make())};
  // With 3 and "a" as extras, each object gets a single argument: a list holding 3 and "a".
  if (!extra.empty())
    for (const Value& v : extra) args[0].push(v);
  for (const auto& entry : snapshot())
    if (stillIn(entry) && entry.first->hasMember(name)) entry.first->callMember(name, args);
}

Value GameObject::getData() {
  Value out = Value::node();
  for (const auto& entry : snapshot()) {
    if (!stillIn(entry)) continue;
    // The class's own table has no "getData", so the behavior answers. Objects without a behavior,
    // or with a null answer, add nothing, and the list can be shorter than the number of objects.
    Value record = entry.first->callMember("getData");
    if (!record.isNullish()) out.push(std::move(record));
  }
  return out;
}

// With several matches the one spawned first is returned, because live() is sorted by spawn order.
GameObject::Ptr GameObject::get(std::string_view linkage) {
  for (const Ptr& object : live())
    if (object->_linkage == linkage) return object;
  return nullptr;
}

std::vector<GameObject::Ptr> GameObject::getAll(std::string_view linkage) {
  std::vector<Ptr> out;
  for (const Ptr& object : live())
    if (object->_linkage == linkage) out.push_back(object);
  return out;
}

// Counts straight from the pool, without the list and the sort that live() would make.
std::size_t GameObject::count(std::string_view linkage) {
  std::size_t n = 0;
  for (const Pool::MemberPtr& member : pool()->active())
    if (member->linkage() == linkage) ++n;
  return n;
}

std::vector<GameObject::Ptr> GameObject::live() {
  std::vector<Ptr> out;
  out.reserve(pool()->active().size());
  for (const Pool::MemberPtr& member : pool()->active())
    if (Ptr object = std::dynamic_pointer_cast<GameObject>(member)) out.push_back(object);
  // Each placing takes a new number, so the visiting order follows the spawns and does not depend
  // on how the pool stores its members.
  std::sort(out.begin(), out.end(),
            [](const Ptr& a, const Ptr& b) { return a->spawnOrder_ < b->spawnOrder_; });
  return out;
}

bool GameObject::isLive(const GameObject& object) {
  // The cast is there only to reach self(); the object is not changed. One without a shared owner
  // counts as not live.
  Ptr self = const_cast<GameObject&>(object).self<GameObject>();
  return self && pool()->isActive(self);
}

void GameObject::reset() {
  Registry& r = registry();
  // Uses the field directly, because pool() would create a pool just to empty it. Waiting objects
  // are stopped along with the active ones before the pool is let go.
  if (r.pool) {
    for (const Pool::MemberPtr& member : r.pool->activeList())
      if (auto object = std::dynamic_pointer_cast<GameObject>(member)) object->stop();
    for (const Pool::MemberPtr& member : r.pool->inactive())
      if (auto object = std::dynamic_pointer_cast<GameObject>(member)) object->stop();
  }
  r.pool.reset();
  r.container.reset();
  r.spawns = 0;
  // The layers outlive the reset, so they are emptied and taken out of their parent for the next
  // init.
  for (const LayerPtr& layer : layers()) {
    layer->removeChildren();
    Depth::removeChild(layer);
  }
  MCPool::reset();
}

// ---- instance ----

GameObject::GameObject() : layer(getLayer("layer5")) {}

GameObject::~GameObject() = default;

void GameObject::setLinkage(const std::string& linkage) {
  // Binding happens once: later calls change nothing, and the object keeps its first linkage
  // through all its lives.
  if (bound_) return;
  bound_ = true;
  _linkage = linkage;
  target = MCPool::get(linkage);
  data = defaultsFor(linkage);
  // Comes after target and data are set, so the behavior can already read them from the object it
  // is given.
  behavior = Behavior::get(linkage, *this);

  // The object owns its buttons, so a strong reference in their callbacks would form a cycle and
  // keep it alive for ever.
  std::weak_ptr<GameObject> weak = self<GameObject>();
  auto forward = [weak](void (GameObject::*handler)(const std::string&)) {
    return Button::callback([weak, handler](Button& b) {
      if (Ptr object = weak.lock()) ((*object).*handler)(b.name);
    });
  };
  auto wire = [&](const Button::Ptr& b) {
    b->mouseDown = forward(&GameObject::onButtonDown);
    b->mouseUp = forward(&GameObject::onButtonUp);
    b->mouseOver = forward(&GameObject::onButtonOver);
  };
  // An object without a clip still has data and a behavior, but no buttons, area or timeline.
  if (!target) return;
  buttons = Button::scanNames(target);
  for (const auto& [name, b] : buttons) wire(b);
  area = std::dynamic_pointer_cast<runtime::MovieClip>(target->getChildByName("area"));
  collision_area = target->getChildByName("collision_area");
  if (area) {
    Button::Ptr b = Button::getInstance(area);
    // The area acts as a button too; this name is what its handlers receive.
    b->name = "area";
    wire(b);
  }
  if (auto clip = std::dynamic_pointer_cast<runtime::MovieClip>(target->getChildByName("timeline")))
    timeline = std::make_shared<TimelineClip>(clip);
}

void GameObject::place(const Value& spawnData) {
  // A new number makes older snapshots and callbacks from inThisLife skip this object, although it
  // is live again.
  life_ += 1;
  spawnOrder_ = ++registry().spawns;
  // Built anew from the defaults, so nothing set in the previous life remains.
  data = defaultsFor(_linkage);
  // Spawn values win over defaults: a default speed of 5 with a spawn speed of 8 gives 8, and keys
  // the spawn data leaves out keep their default.
  if (spawnData.isNode())
    for (const auto& [key, value] : spawnData.asNode()->members()) data.set(key, value);
  label = data.has("label") ? data["label"].toString() : std::string();

  if (timeline) {
    timeline->onReach = nullptr;
    timeline->loops = -1;
    timeline->stopAt(0, label.empty() ? std::nullopt : std::optional<std::string>(label));
  }
  if (target) {
    // Clearing and rewinding come before the record's values are applied, since afterwards they
    // could undo them.
    SpriteUtil::clearProperties(target);
    target->gotoAndStop(1);
    if (data.has("x")) target->setX(data["x"].toNumber());
    if (data.has("y")) target->setY(data["y"].toNumber());
    if (data.has("rotation")) target->setRotation(data["rotation"].toNumber());
    if (data.has("alpha")) target->setAlpha(data["alpha"].toNumber());
    if (data.has("scale")) {
      target->setScaleX(data["scale"].toNumber());
      target->setScaleY(data["scale"].toNumber());
    }
    if (layer) layer->addChild(target);
  }
  // Last, so the behavior finds the merged data, the timeline and the placed clip ready.
  if (behavior) behavior->callMember("onSpawn");
}

void GameObject::updateObject() {
  if (behavior) behavior->update();
}

void GameObject::renderObject() {
  if (behavior) behavior->render();
}

void GameObject::stop() {
  if (behavior) behavior->stop();
}

void GameObject::refresh() {
  if (behavior) behavior->callMember("refresh");
}

void GameObject::release() {
  // Handlers set for one life do not reach the next.
  mouseDown = nullptr;
  mouseUp = nullptr;
  mouseOver = nullptr;
  Ptr self = this->self<GameObject>();
  if (self) pool()->push(self);
}

void GameObject::remove() {
  // Keeps the object alive to the end of the function, whatever references release and the
  // behavior's onRemove let go of.
  Ptr keep = self<GameObject>();
  stop();
  release();
  // Called after release, when the object has already been handed back and its mouse handlers are
  // gone.
  if (behavior) behavior->callMember("onRemove");
  Depth::removeChild(target);
}

// Leaves the clip on its layer and does not call onRemove, so the picture stays although the
// object is no longer updated.
void GameObject::removeObjectOnly() {
  Ptr keep = self<GameObject>();
  stop();
  release();
}

void GameObject::hideButton(const std::string& name) {
  auto it = buttons.find(name);
  if (it != buttons.end() && it->second->target) it->second->target->setVisible(false);
}

void GameObject::showButton(const std::string& name) {
  auto it = buttons.find(name);
  if (it != buttons.end() && it->second->target) it->second->target->setVisible(true);
}

void GameObject::setMouseEvents(const Value& handlers) {
  if (!handlers.isNode()) return;
  // A missing key leaves the handler as it is, while a key whose value cannot be called clears it.
  if (handlers.has("mouseOver")) mouseOver = handlerOf(handlers["mouseOver"]);
  if (handlers.has("mouseDown")) mouseDown = handlerOf(handlers["mouseDown"]);
  if (handlers.has("mouseUp")) mouseUp = handlerOf(handlers["mouseUp"]);
}

std::string GameObject::toString() const { return "GameObject." + _linkage; }

// Wraps a callback so that it runs only in the life it was made in. Made in life 3, it does
// nothing once the object is removed, nor after a respawn has raised the number to 4. The weak
// reference lets the object go even while the callback is still waiting.
std::function<void()> GameObject::inThisLife(std::function<void()> fn) {
  std::weak_ptr<GameObject> weak = self<GameObject>();
  const std::uint64_t life = life_;
  return [weak, life, fn = std::move(fn)] {
    Ptr object = weak.lock();
    if (!object || object->life_ != life || !isLive(*object)) return;
    if (fn) fn();
  };
}

void GameObject::onButtonDown(const std::string& name) {
  Ptr keep = self<GameObject>();
  // A button of this name removes the object by itself, and mouseDown is not called for it.
  if (name == "remove") {
    remove();
    return;
  }
  if (mouseDown) {
    // Called through a copy, because the handler may remove the object, and release would then
    // empty the member while it is still running.
    Handler h = mouseDown;
    h(*this, name);
  }
}

void GameObject::onButtonUp(const std::string& name) {
  Ptr keep = self<GameObject>();
  if (mouseUp) {
    // Copied for the same reason as in onButtonDown.
    Handler h = mouseUp;
    h(*this, name);
  }
}

void GameObject::onButtonOver(const std::string& name) {
  Ptr keep = self<GameObject>();
  if (mouseOver) {
    Handler h = mouseOver;
    h(*this, name);
  }
}

// ---- members by name ----

const Members::Table<GameObject>& GameObject::members() {
  static const Members::Table<GameObject> table = [] {
    Members::Table<GameObject> t;
    // Under the name "spawn" a caller reaches place: it starts a new life for this object and
    // pulls none from the pool.
    t.add("spawn", &GameObject::place)
        .add("update", &GameObject::updateObject)
        .add("render", &GameObject::renderObject)
        .add("stop", &GameObject::stop)
        .add("refresh", &GameObject::refresh)
        .add("remove", &GameObject::remove)
        .add("removeObjectOnly", &GameObject::removeObjectOnly)
        .add("hideButton", &GameObject::hideButton)
        .add("showButton", &GameObject::showButton)
        .add("setMouseEvents", &GameObject::setMouseEvents)
        .add("toString", [](GameObject& o, const Args&) { return Value(o.toString()); });
    return t;
  }();
  return table;
}

bool GameObject::hasMember(std::string_view name) const {
  if (members().has(name)) return true;
  return behavior && behavior->hasMember(name);
}

// The object's own members come before the behavior's, so a behavior cannot replace "remove" or
// "stop" by using the same name. A name nobody answers gives an empty value.
Value GameObject::callMember(std::string_view name, const Args& args) {
  Ptr keep = self<GameObject>();
  if (members().has(name)) return members().call(*this, name, args);
  if (behavior) return behavior->callMember(name, args);
  return Value();
}

Value GameObject::getMember(std::string_view name) {
  if (name == "data") return data;
  if (name == "target") return Value(target);
  if (name == "label") return Value(label);
  if (name == "linkage" || name == "_linkage") return Value(_linkage);
  if (name == "behavior") return Value(behavior);
  if (name == "area") return Value(area);
  if (name == "timeline") return Value(timeline);
  if (name == "collision_area") return Value(collision_area);
  if (name == "layer") return Value(layer);
  if (name == "buttons") {
    // A new record on each request; adding or removing keys in it does not touch the object's own
    // map.
    Value out = Value::node();
    for (const auto& [key, b] : buttons) out.set(key, Value(b));
    return out;
  }
  if (members().has(name)) {
    // The returned function may be kept longer than the object: it holds a weak reference and its
    // own copy of the name, and gives an empty value once the object is gone.
    std::weak_ptr<GameObject> weak = self<GameObject>();
    std::string key(name);
    return Value::function([weak, key](const Args& args) {
      Ptr object = weak.lock();
      return object ? object->callMember(key, args) : Value();
    });
  }
  if (behavior) return behavior->getMember(name);
  return Value();
}

}  // namespace plox
