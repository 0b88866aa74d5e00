#pragma once
// The code side of a game object: chosen by the object's linkage when the object is first made,
// ticked and stopped with it, answering the hooks the kit and the game call on objects by name,
// and passing every member it lacks on to its sub-behaviours.
//
// A kind declares its members by name in one table that inherits its base's (BehaviorOf below);
// a sub-behaviour is built with the same game object and shares its clip, record and buttons.
//
//   class Behavior_Foo : public BehaviorOf<Behavior_Foo> {
//    public:
//     explicit Behavior_Foo(GameObject& object) : BehaviorOf(object) {}
//     static const Members::Table<Behavior_Foo>& members();  // inherit(Behavior::members())...
//   };
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "plox/gui/Members.hpp"
#include "plox/gui/TimelineClip.hpp"
#include "plox/gui/button/Button.hpp"
#include "plox/system/Motor.hpp"
#include "plox/system/Tweenr.hpp"
#include "runtime/assets/ClassRegistry.hpp"
#include "runtime/core/Object.hpp"
#include "runtime/core/Value.hpp"
#include "runtime/display/DisplayObjectContainer.hpp"
#include "runtime/display/MovieClip.hpp"

namespace plox {

class GameObject;

class Behavior : public runtime::Object, public Members {
 public:
  using Ptr = std::shared_ptr<Behavior>;
  using ClipPtr = std::shared_ptr<runtime::MovieClip>;
  using LayerPtr = std::shared_ptr<runtime::DisplayObjectContainer>;

  // A behaviour kind: its name and how to build one for an object.
  struct Kind {
    std::string name;
    std::function<Ptr(GameObject&)> make;
    explicit operator bool() const { return static_cast<bool>(make); }
  };
  template <class T>
  static Kind kind(std::string name = typeid(T).name()) {
    return {std::move(name), [](GameObject& object) -> Ptr { return std::make_shared<T>(object); }};
  }

  // ---- class-wide ----

  // Registers the kind for the linkage, replacing an earlier one.
  static void addLinkage(const std::string& linkage, Kind kind);
  template <class T>
  static void addLinkage(const std::string& linkage) {
    addLinkage(linkage, kind<T>());
  }
  // A new behaviour of the kind registered for the linkage, or a plain Behavior.
  static Ptr get(const std::string& linkage, GameObject& object);
  // Forgets every linkage (tests).
  static void clearLinkages();
  // The framework's kinds by name, for `add` by name: "Behavior", "Behavior_DragNDrop",
  // "Behavior_Pickup".
  static void registerClasses(runtime::ClassRegistry& registry);

  // ---- instance ----

  explicit Behavior(GameObject& object);
  ~Behavior() override;

  // Stops both countdowns and the tween, then every sub-behaviour.
  virtual void stop();
  // While enabled: one step of `motor`, then every sub-behaviour's update.
  virtual void update();
  // While enabled: every sub-behaviour's render.
  virtual void render();

  // A sub-behaviour of the kind, built with the same object and kept under the kind's name;
  // by name, the class found as `Utils::attach` finds one (nothing when none is a behaviour).
  Ptr add(const Kind& kind);
  Ptr add(const std::string& kindName);
  template <class T>
  std::shared_ptr<T> add() {
    return std::dynamic_pointer_cast<T>(add(kind<T>()));
  }
  // Stops and drops the sub-behaviour kept under the name.
  void remove(const std::string& kindName);
  template <class T>
  void remove() {
    remove(kind<T>().name);
  }
  // stop, then every sub-behaviour is dropped.
  void clear();
  // clear, then add of every entry (a kind name) of the list.
  void fill(const runtime::Value& list);
  // The sub-behaviour of a kind, or nullptr.
  template <class T>
  std::shared_ptr<T> sub() const {
    auto it = pool.find(kind<T>().name);
    return it == pool.end() ? nullptr : std::dynamic_pointer_cast<T>(it->second);
  }

  // What passes through to the object.
  std::shared_ptr<GameObject> gameobject() const { return gameobject_.lock(); }
  ClipPtr target() const;
  TimelineClipPtr timeline() const;
  ClipPtr area() const;
  runtime::DisplayObjectPtr collision_area() const;
  runtime::Value data() const;
  const std::unordered_map<std::string, Button::Ptr>& buttons() const;
  std::string linkage() const;
  LayerPtr layer() const;
  // Sets the object's layer and puts the clip on top of it at once.
  void setLayer(const LayerPtr& layer);

  // Members by name: this kind's own, else the first sub-behaviour's that has it.
  bool hasMember(std::string_view name) const override;
  runtime::Value callMember(std::string_view name, const runtime::Args& args = {}) override;
  runtime::Value getMember(std::string_view name);

  // The base kind's members: stop, update, render, add, remove, clear, fill.
  static const Members::Table<Behavior>& members();

  // Held to be stopped with the behaviour; nothing in the framework sets it.
  Tweenr::Ptr tweenr;
  bool isEnabled = false;
  // Stepped once by each enabled update.
  Motor motor{false};
  // Ticks itself in the frame loop: the behaviour's own delays and repeats.
  Motor selfMotor{true};
  // The sub-behaviours by kind name (the first in name order answers a forwarded member).
  std::map<std::string, Ptr> pool;

 protected:
  // This kind's own members (BehaviorOf overrides these with the kind's table).
  virtual bool hasOwn(std::string_view name) const;
  virtual runtime::Value callOwn(std::string_view name, const runtime::Args& args);
  // A field of this kind by name; undefined when it has none.
  virtual runtime::Value readOwn(std::string_view name) const;

 private:
  std::vector<Ptr> subs() const;

  std::weak_ptr<GameObject> gameobject_;
};

// The glue between a kind and its member table: Self::members() answers for the kind.
template <class Self, class Base = Behavior>
class BehaviorOf : public Base {
 public:
  using Base::Base;

 protected:
  bool hasOwn(std::string_view name) const override { return Self::members().has(name); }
  runtime::Value callOwn(std::string_view name, const runtime::Args& args) override {
    return Self::members().call(static_cast<Self&>(*this), name, args);
  }
};

}  // namespace plox
