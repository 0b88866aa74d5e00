/*
 * Builds behaviours for game objects and passes ticks, stops and member lookups down a tree of
 * sub-behaviours. A linkage map picks the kind for an object; add makes further behaviours for the
 * same object and keeps them in the pool, which stop, update and render walk after the behaviour's
 * own work. The object is held weakly, so each pass-through accessor locks it first and answers
 * with an empty result once it is gone. Lookups by name try the behaviour itself, then the pool in
 * name order.
 */
#include "plox/game/behavior/Behavior.hpp"

#include <utility>
#include <vector>

#include "plox/game/GameObject.hpp"
#include "plox/game/behavior/Behavior_DragNDrop.hpp"
#include "plox/game/behavior/Behavior_Pickup.hpp"
#include "plox/system/util/Utils.hpp"

namespace plox {

using runtime::Args;
using runtime::Value;

namespace {

// A static inside the function exists from the first call on, so a registration made during
// another file's static initialisation finds the map ready.
std::unordered_map<std::string, Behavior::Kind>& linkages() {
  static std::unordered_map<std::string, Behavior::Kind> map;
  return map;
}

// Adapts a kind to the class registry; an argument that carries no GameObject gives null, since a
// behaviour needs one to be built.
template <class T>
runtime::ClassRegistry::Constructor constructorOf() {
  return [](const Value& arg) -> runtime::ObjectPtr {
    auto object = arg.object<GameObject>();
    if (!object) return nullptr;
    return std::make_shared<T>(*object);
  };
}

}  // namespace

// ---- class-wide ----

void Behavior::addLinkage(const std::string& linkage, Kind kind) {
  // An empty kind is ignored and leaves an earlier registration in place.
  if (!kind) return;
  linkages()[linkage] = std::move(kind);
}

Behavior::Ptr Behavior::get(const std::string& linkage, GameObject& object) {
  auto it = linkages().find(linkage);
  // A maker that returns null falls through to the plain Behavior as well, so the caller gets a
  // behaviour either way.
  if (it != linkages().end())
    if (Ptr made = it->second.make(object)) return made;
  return std::make_shared<Behavior>(object);
}

void Behavior::clearLinkages() { linkages().clear(); }

void Behavior::registerClasses(runtime::ClassRegistry& registry) {
  registry.add("Behavior", constructorOf<Behavior>());
  registry.add("Behavior_DragNDrop", constructorOf<Behavior_DragNDrop>());
  registry.add("Behavior_Pickup", constructorOf<Behavior_Pickup>());
}

// ---- instance ----

Behavior::Behavior(GameObject& object) : gameobject_(object.self<GameObject>()) {}

Behavior::~Behavior() = default;

// A copy: a sub-behaviour's step may change the set.
std::vector<Behavior::Ptr> Behavior::subs() const {
  std::vector<Ptr> out;
  out.reserve(pool.size());
  for (const auto& [name, sub] : pool) out.push_back(sub);
  return out;
}

// Leaves isEnabled and the pool as they are, so a later update still reaches the sub-behaviours.
void Behavior::stop() {
  motor.stop();
  selfMotor.stop();
  if (tweenr) tweenr->stop();
  for (const Ptr& sub : subs()) sub->stop();
}

void Behavior::update() {
  // Each sub-behaviour checks its own flag too, and add does not set it: a disabled parent
  // silences its whole branch, but an enabled one does not enable its children.
  if (!isEnabled) return;
  // A step may drop the last outside handle to this behaviour; this one keeps it alive until the
  // loop ends.
  Ptr keep = self<Behavior>();
  motor.update();
  // The copy is taken after the motor's step, so a sub-behaviour added in that step is updated in
  // this same pass, and one removed during the loop still gets its call.
  for (const Ptr& sub : subs()) sub->update();
}

void Behavior::render() {
  if (!isEnabled) return;
  Ptr keep = self<Behavior>();
  for (const Ptr& sub : subs()) sub->render();
}

Behavior::Ptr Behavior::add(const Kind& kind) {
  // The local handle keeps the object alive while the kind is built from a reference to it.
  std::shared_ptr<GameObject> object = gameobject();
  if (!kind || !object) return nullptr;
  Ptr sub = kind.make(*object);
  if (!sub) return nullptr;
  pool[kind.name] = sub;
  return sub;
}

Behavior::Ptr Behavior::add(const std::string& kindName) {
  std::shared_ptr<GameObject> object = gameobject();
  if (!object) return nullptr;
  Ptr sub = std::dynamic_pointer_cast<Behavior>(Utils::attach(kindName, Value(object)));
  if (!sub) return nullptr;
  // The key is the name as given, whereas the templates look under typeid(T).name(), so remove
  // with the same string that was used here.
  pool[kindName] = sub;
  return sub;
}

void Behavior::remove(const std::string& kindName) {
  auto it = pool.find(kindName);
  if (it == pool.end()) return;
  Ptr sub = it->second;
  // Taken out of the pool before stop, so whatever stop sets off no longer finds it there; the
  // local handle keeps it alive meanwhile.
  pool.erase(it);
  sub->stop();
}

void Behavior::clear() {
  // Must come before the pool is emptied, because stop reaches the sub-behaviours' motors through
  // it.
  stop();
  pool.clear();
}

void Behavior::fill(const Value& list) {
  // Runs even when the value is no list, so filling with undefined empties the pool.
  clear();
  if (!list.isNode()) return;
  for (const Value& entry : list.asNode()->list()) add(entry.toString());
}

// ---- pass-through ----

Behavior::ClipPtr Behavior::target() const {
  auto object = gameobject();
  return object ? object->target : nullptr;
}

TimelineClipPtr Behavior::timeline() const {
  auto object = gameobject();
  return object ? object->timeline : nullptr;
}

Behavior::ClipPtr Behavior::area() const {
  auto object = gameobject();
  return object ? object->area : nullptr;
}

runtime::DisplayObjectPtr Behavior::collision_area() const {
  auto object = gameobject();
  return object ? object->collision_area : nullptr;
}

Value Behavior::data() const {
  auto object = gameobject();
  return object ? object->data : Value();
}

// The reference points into the object, whose lock ends on return, so use it only while the object
// lives; the static empty map stands in when there is none.
const std::unordered_map<std::string, Button::Ptr>& Behavior::buttons() const {
  static const std::unordered_map<std::string, Button::Ptr> none;
  auto object = gameobject();
  return object ? object->buttons : none;
}

std::string Behavior::linkage() const {
  auto object = gameobject();
  return object ? object->linkage() : std::string();
}

Behavior::LayerPtr Behavior::layer() const {
  auto object = gameobject();
  return object ? object->layer : nullptr;
}

void Behavior::setLayer(const LayerPtr& value) {
  auto object = gameobject();
  if (!object) return;
  object->layer = value;
  // A null layer is recorded, but the clip stays under its present parent.
  if (value && object->target) value->addChild(object->target);
}

// ---- members by name ----

const Members::Table<Behavior>& Behavior::members() {
  static const Members::Table<Behavior> table = [] {
    Members::Table<Behavior> t;
    t.add("stop", &Behavior::stop)
        .add("update", &Behavior::update)
        .add("render", &Behavior::render)
        .add("add",
             [](Behavior& b, const Args& a) {
               // A call without arguments does nothing, and the new sub-behaviour is not handed
               // back to the caller.
               if (!a.empty()) b.add(a[0].toString());
               return Value();
             })
        .add("remove",
             [](Behavior& b, const Args& a) {
               if (!a.empty()) b.remove(a[0].toString());
               return Value();
             })
        .add("clear", &Behavior::clear)
        .add("fill", &Behavior::fill);
    return t;
  }();
  return table;
}

bool Behavior::hasOwn(std::string_view name) const { return members().has(name); }

Value Behavior::callOwn(std::string_view name, const Args& args) {
  return members().call(*this, name, args);
}

Value Behavior::readOwn(std::string_view name) const {
  if (name == "isEnabled") return Value(isEnabled);
  if (name == "target") return Value(target());
  if (name == "timeline") return Value(timeline());
  if (name == "area") return Value(area());
  if (name == "collision_area") return Value(collision_area());
  if (name == "data") return data();
  if (name == "linkage") return Value(linkage());
  if (name == "layer") return Value(layer());
  if (name == "gameobject") return Value(gameobject());
  if (name == "me") return Value(std::const_pointer_cast<Behavior>(self<Behavior>()));
  // A new node is built on each read, so adding keys to it does not change the object's buttons.
  if (name == "buttons") {
    Value out = Value::node();
    for (const auto& [key, b] : buttons()) out.set(key, Value(b));
    return out;
  }
  return Value();
}

// Covers the member table only: in this base kind "target" can be read through getMember yet
// answers false here.
bool Behavior::hasMember(std::string_view name) const {
  if (hasOwn(name)) return true;
  for (const auto& [key, sub] : pool)
    if (sub->hasMember(name)) return true;
  return false;
}

Value Behavior::callMember(std::string_view name, const Args& args) {
  Ptr keep = self<Behavior>();
  if (hasOwn(name)) return callOwn(name, args);
  // The same argument list travels on unchanged.
  for (const auto& [key, sub] : pool)
    if (sub->hasMember(name)) {
      // The call may remove this entry from the pool, so a handle is held, and the return leaves
      // the loop without touching the iterator again.
      Ptr answer = sub;
      return answer->callMember(name, args);
    }
  return Value();
}

Value Behavior::getMember(std::string_view name) {
  Value own = readOwn(name);
  // A null own field ends the search here, while a null from a sub-behaviour below lets the next
  // one answer.
  if (!own.isUndefined()) return own;
  if (hasOwn(name)) {
    // The function holds the behaviour weakly, so storing it does not prolong the behaviour's
    // life; calls made afterwards give undefined. The name is copied because the view may not
    // outlive this call.
    std::weak_ptr<Behavior> weak = self<Behavior>();
    std::string key(name);
    return Value::function([weak, key](const Args& args) {
      Ptr b = weak.lock();
      return b ? b->callMember(key, args) : Value();
    });
  }
  for (const auto& [key, sub] : pool) {
    Value v = sub->getMember(name);
    if (!v.isNullish()) return v;
  }
  return Value();
}

}  // namespace plox
