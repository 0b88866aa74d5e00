#pragma once
// A thing on the play field (a bomb, a mine, a pickup target, an explosion): a copy of the
// template clip of its linkage name, a record of settings (the configuration's "gameobjects"
// defaults for the linkage overlaid with the spawn data), the behaviour registered for the
// linkage, the template's buttons, and a place in one of nineteen stacked layers.
//
// Class-wide, GameObject is the registry of live objects: it spawns them from a pool (objects
// are reused: a removed object waits to be spawned again for its linkage), ticks them, removes
// them and calls their members by name. Passes over the live set walk a snapshot in spawn order:
// an object removed during a pass gets no further call in it, one spawned during it is not
// visited.
//
// Members by name: the object's own operations and fields, then its behaviour's, then the
// behaviour's sub-behaviours' (see Behavior). A name found nowhere reads as nothing and calling
// it does nothing.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "plox/gui/Members.hpp"
#include "plox/gui/TimelineClip.hpp"
#include "plox/gui/button/Button.hpp"
#include "plox/system/math/Pool.hpp"
#include "runtime/core/Fn.hpp"
#include "runtime/core/Object.hpp"
#include "runtime/core/Value.hpp"
#include "runtime/display/DisplayObjectContainer.hpp"
#include "runtime/display/MovieClip.hpp"
#include "runtime/display/Sprite.hpp"

namespace plox {

class Behavior;

class GameObject : public runtime::Object, public Pool::Member, public Members {
 public:
  using Ptr = std::shared_ptr<GameObject>;
  using ClipPtr = std::shared_ptr<runtime::MovieClip>;
  using LayerPtr = std::shared_ptr<runtime::DisplayObjectContainer>;
  // Called with the object and the name of the button that fired. Handlers compare by key, so a
  // behaviour can tell whether a handler is its own.
  using Handler = runtime::Fn<void(GameObject&, const std::string&)>;

  // ---- class-wide ----

  // The names of the nineteen layers, bottom to top.
  static const std::vector<std::string>& layerNames();
  // The layer of that name ("layer0".."layer15", "blue", "yellow", "red"), or nullptr.
  static LayerPtr getLayer(std::string_view name);
  // The nineteen layers, bottom to top.
  static const std::vector<LayerPtr>& layers();

  // The clip given to init: it holds the templates before and the layers after.
  static LayerPtr container();
  // The pool the objects come from; its active set is the set of live objects.
  static const std::shared_ptr<Pool>& pool();

  // Every child clip of the clip becomes a template (MCPool::scan), then the layers are added
  // to it, bottom to top.
  static void init(const LayerPtr& clip);
  // An object of the linkage (a new one, or one removed earlier for that linkage) placed with
  // the data.
  static Ptr spawn(const std::string& linkage = "gameobject",
                   const runtime::Value& data = runtime::Value());
  // clear, then spawn of every record of the list (its "linkage" and the record), in order.
  static void fill(const runtime::Value& list = runtime::Value());
  // remove of every live object, then every layer is emptied.
  static void clear();
  // Per tick: update of every live object, then render of every live object.
  static void update();
  // Calls the member on every live object that has it as an operation: with no extra arguments
  // it is called with none, with some it is called with one argument, the list of them.
  static void call(std::string_view name, const runtime::Args& extra = {});
  // The getData results of every live object that gives one, as a list.
  static runtime::Value getData();
  // The earliest-spawned live object of the linkage, or nullptr.
  static Ptr get(std::string_view linkage);
  static std::vector<Ptr> getAll(std::string_view linkage);
  static std::size_t count(std::string_view linkage);
  // The live objects in spawn order.
  static std::vector<Ptr> live();
  static bool isLive(const GameObject& object);
  // Forgets every object, template, layer content and the container (tests, restarts).
  static void reset();

  // ---- instance ----

  GameObject();
  ~GameObject() override;

  // The first set binds the object to the linkage (template copy, record, behaviour, buttons,
  // area, timeline); later sets are ignored.
  std::string linkage() const override { return _linkage; }
  void setLinkage(const std::string& linkage) override;

  // The instance spawn: a fresh record from the defaults and the data, label, timeline and
  // clip reset, the record's position and looks applied, the clip on top of its layer, then
  // the behaviour's onSpawn.
  void place(const runtime::Value& data = runtime::Value());
  // Forward to the behaviour.
  void updateObject();
  void renderObject();
  void stop();
  void refresh();
  // The behaviour stops, the object is released (no longer live), the behaviour's onRemove
  // runs and the clip leaves the display.
  void remove() override;
  // stop, then released; the clip stays where it is.
  void removeObjectOnly();
  void hideButton(const std::string& name);
  void showButton(const std::string& name);
  // Takes "mouseOver", "mouseDown" and "mouseUp" from the record when present (callable values,
  // called with the object and the button name).
  void setMouseEvents(const runtime::Value& handlers);
  std::string toString() const;

  // A function that runs `fn` only while the object is still in the life it is in now: not
  // after it was removed, nor in a later life after a new spawn.
  std::function<void()> inThisLife(std::function<void()> fn);
  // Counts spawns; changes with every spawn.
  std::uint64_t lifeId() const { return life_; }

  // Members by name.
  bool hasMember(std::string_view name) const override;
  runtime::Value callMember(std::string_view name, const runtime::Args& args = {}) override;
  // Reading a member: a field, an operation (as a callable), else the behaviour's member.
  runtime::Value getMember(std::string_view name);

  runtime::Value data = runtime::Value::node();
  ClipPtr target;
  std::string label;
  std::string _linkage;
  std::shared_ptr<Behavior> behavior;
  std::unordered_map<std::string, Button::Ptr> buttons;
  ClipPtr area;
  TimelineClipPtr timeline;
  Handler mouseDown;
  Handler mouseUp;
  Handler mouseOver;
  runtime::DisplayObjectPtr collision_area;
  LayerPtr layer;

 private:
  static const Members::Table<GameObject>& members();
  static std::vector<std::pair<Ptr, std::uint64_t>> snapshot();
  static bool stillIn(const std::pair<Ptr, std::uint64_t>& entry);
  void onButtonDown(const std::string& name);
  void onButtonUp(const std::string& name);
  void onButtonOver(const std::string& name);
  void release();

  bool bound_ = false;
  std::uint64_t life_ = 0;
  std::uint64_t spawnOrder_ = 0;
};

}  // namespace plox
