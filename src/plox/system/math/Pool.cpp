/*
 * Moves objects between a pool's active set and its given-back list, and finds pools through one
 * shared registry. A linkage name leads to a class and the class to its pool, which getPool builds
 * on demand. Only pullFrom enters objects in the registry's all set, while every push takes them
 * out.
 */
#include "plox/system/math/Pool.hpp"

#include <algorithm>

namespace plox {

namespace {

// Pools are keyed by the address of the Class, so two Class objects with equal names are distinct.
// A registered pool holds its class and so keeps that key alive.
struct Registry {
  std::unordered_map<const Pool::Class*, std::shared_ptr<Pool>> pools;
  std::unordered_map<std::string, Pool::ClassPtr> linkages;
  std::unordered_set<Pool::MemberPtr> all;
  Pool::ClassPtr gameObjectClass;
};

Registry& registry() {
  static Registry r;
  return r;
}

}  // namespace

std::shared_ptr<Pool> Pool::create(const ClassPtr& cls) {
  // The constructor is private, which rules out make_shared.
  std::shared_ptr<Pool> pool(new Pool(cls));
  if (cls) registry().pools[cls.get()] = pool;
  return pool;
}

Pool::MemberPtr Pool::build(const std::optional<runtime::Value>& argument) const {
  if (!className_ || !className_->make) return nullptr;
  return className_->make(argument);
}

// The argument reaches only a newly built object; a reused one comes back without being reset
// here.
Pool::MemberPtr Pool::pull(const std::optional<std::string>& linkage,
                           const std::optional<runtime::Value>& argument) {
  MemberPtr object;
  auto taken = inactive_.end();
  if (linkage) {
    taken = std::find_if(inactive_.begin(), inactive_.end(),
                         [&](const MemberPtr& m) { return m->linkage() == *linkage; });
  } else if (!inactive_.empty()) {
    taken = inactive_.begin();
  }
  if (taken != inactive_.end()) {
    // Taken before the erase, which invalidates the iterator.
    object = *taken;
    inactive_.erase(taken);
  } else {
    object = build(argument);
    if (!object) return nullptr;
  }
  if (linkage) object->setLinkage(*linkage);
  active_.insert(object);
  return object;
}

void Pool::push(const MemberPtr& object) {
  if (!object) return;
  active_.erase(object);
  registry().all.erase(object);
  if (std::find(inactive_.begin(), inactive_.end(), object) == inactive_.end())
    inactive_.push_back(object);
}

void Pool::clear() {
  // The copy is needed because push erases from active_.
  for (const MemberPtr& object : activeList()) {
    object->remove();
    push(object);
  }
}

std::shared_ptr<Pool> Pool::poolOf(const ClassPtr& cls) {
  if (!cls) return nullptr;
  auto& pools = registry().pools;
  auto it = pools.find(cls.get());
  return it == pools.end() ? nullptr : it->second;
}

std::shared_ptr<Pool> Pool::addLinkage(const std::string& linkage, const ClassPtr& cls) {
  registry().linkages[linkage] = cls;
  std::shared_ptr<Pool> pool = poolOf(cls);
  return pool ? pool : create(cls);
}

std::shared_ptr<Pool> Pool::getPool(const std::string& linkage) {
  auto& r = registry();
  auto it = r.linkages.find(linkage);
  if (it != r.linkages.end()) {
    std::shared_ptr<Pool> pool = poolOf(it->second);
    return pool ? pool : create(it->second);
  }
  if (!r.gameObjectClass) return nullptr;
  // Registers under "gameobject", replacing any class there, and not under the name asked for, so
  // an unknown linkage comes this way again next time.
  return addLinkage("gameobject", r.gameObjectClass);
}

Pool::MemberPtr Pool::pullFrom(const std::string& linkage) {
  std::shared_ptr<Pool> pool = getPool(linkage);
  if (!pool) return nullptr;
  // The object keeps the linkage it had, which may be another one of the same class.
  MemberPtr object = pool->pull();
  if (object) registry().all.insert(object);
  return object;
}

void Pool::pushBack(const MemberPtr& object) {
  if (!object) return;
  auto& r = registry();
  auto it = r.linkages.find(object->linkage());
  if (it != r.linkages.end()) {
    if (std::shared_ptr<Pool> pool = poolOf(it->second)) {
      pool->push(object);
      return;
    }
  }
  // An object that no pool holds active is left alone, in all too.
  for (auto& [cls, pool] : r.pools) {
    if (pool->isActive(object)) {
      pool->push(object);
      return;
    }
  }
}

void Pool::clearAll() {
  std::vector<std::shared_ptr<Pool>> pools;
  // Gathered first so that no object's remove runs while the linkage map is walked; linkages
  // sharing a class yield one pool.
  for (const auto& [linkage, cls] : registry().linkages)
    if (std::shared_ptr<Pool> pool = poolOf(cls))
      if (std::find(pools.begin(), pools.end(), pool) == pools.end()) pools.push_back(pool);
  for (const auto& pool : pools) pool->clear();
}

void Pool::setGameObjectClass(ClassPtr cls) { registry().gameObjectClass = std::move(cls); }

const std::unordered_map<std::string, Pool::ClassPtr>& Pool::linkages() {
  return registry().linkages;
}

const std::unordered_set<Pool::MemberPtr>& Pool::all() { return registry().all; }

// Pools still held elsewhere keep their objects, but poolOf no longer finds them.
void Pool::resetRegistries() {
  auto& r = registry();
  r.pools.clear();
  r.linkages.clear();
  r.all.clear();
  r.gameObjectClass.reset();
}

}  // namespace plox
