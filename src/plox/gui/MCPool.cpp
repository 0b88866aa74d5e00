/*
 * Hands out copies of template clips by name and takes them back for reuse. set stores a template
 * in `MC`; get goes through take, which prefers a copy waiting in `_unused` and duplicates the
 * template otherwise. Copies in use are recorded in `instance_name`, and remove relies on that
 * record to find the queue a copy returns to.
 */
#include "plox/gui/MCPool.hpp"

#include <vector>

#include "plox/system/util/Depth.hpp"
#include "plox/system/util/Utils.hpp"
#include "runtime/core/Trace.hpp"

namespace plox {

MCPool& MCPool::instance() {
  static MCPool pool;
  return pool;
}

void MCPool::scan(const runtime::DisplayObjectContainerPtr& clip) {
  if (!clip) return;
  for (const ClipPtr& child : Depth::getClips(clip)) set(child);
}

void MCPool::set(const ClipPtr& clip, const std::optional<std::string>& name) {
  if (!clip) return;
  MCPool& self = instance();
  const std::string key = name ? *name : clip->name();
  Depth::removeChild(clip);
  self.MC[key] = clip;
  self._unused[key].clear();
}

MCPool::ClipPtr MCPool::take(const std::string& name) {
  auto waiting = _unused.find(name);
  if (waiting != _unused.end() && !waiting->second.empty()) {
    ClipPtr copy = waiting->second.front();
    waiting->second.pop_front();
    // The copy may have been renamed while in use. The name is all that take sets again on a
    // reused copy.
    copy->setName(name);
    instance_name[copy] = name;
    return copy;
  }
  auto it = MC.find(name);
  if (it == MC.end() || !it->second) {
    runtime::trace(name + " DOESNT EXIST");
    return nullptr;
  }
  ClipPtr copy = std::dynamic_pointer_cast<runtime::MovieClip>(Utils::duplicate(it->second));
  if (!copy) {
    runtime::trace(name + " DOESNT EXIST");
    return nullptr;
  }
  copy->setName(name);
  instance_name[copy] = name;
  return copy;
}

MCPool::ClipPtr MCPool::get(const std::string& name) {
  ClipPtr copy = instance().take(name);
  if (!copy) runtime::trace("NO MC FOR " + name);
  return copy;
}

void MCPool::remove(const ClipPtr& copy) {
  if (!copy) return;
  MCPool& self = instance();
  auto it = self.instance_name.find(copy);
  // A copy given back twice, or a clip that did not come from get, has no record and is ignored,
  // so one copy cannot wait in a queue twice.
  if (it == self.instance_name.end()) return;
  // Copied before the erase, which destroys the string `it` points to.
  const std::string name = it->second;
  self.instance_name.erase(it);
  Depth::removeChild(copy);
  self._unused[name].push_back(copy);
}

void MCPool::clear() {
  // remove erases from `instance_name`, so walking that map directly would invalidate the loop's
  // iterator; the copies are collected first.
  std::vector<ClipPtr> copies;
  copies.reserve(instance().instance_name.size());
  for (const auto& [copy, name] : instance().instance_name) copies.push_back(copy);
  for (const ClipPtr& copy : copies) remove(copy);
}

bool MCPool::has(const std::string& name) { return instance().MC.count(name) > 0; }

void MCPool::reset() {
  MCPool& self = instance();
  self.MC.clear();
  self.instance_name.clear();
  self._unused.clear();
}

}  // namespace plox
