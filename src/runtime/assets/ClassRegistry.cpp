/*
 * Keeps a map from names to constructor functions, each marked as a class or a library symbol.
 * Adding under a used name replaces the entry, whichever kind it was.
 */
#include "runtime/assets/ClassRegistry.hpp"

namespace runtime {

ClassRegistry& ClassRegistry::global() {
  static ClassRegistry registry;
  return registry;
}

// An empty function would throw when called, so passing one removes the name instead.
void ClassRegistry::add(const std::string& name, Constructor make) {
  if (!make) {
    classes_.erase(name);
    return;
  }
  classes_[name] = Entry{std::move(make), false};
}

void ClassRegistry::addSymbol(const std::string& name, Constructor make) {
  if (!make) {
    classes_.erase(name);
    return;
  }
  classes_[name] = Entry{std::move(make), true};
}

ObjectPtr ClassRegistry::create(const std::string& name, const Value& arg) const {
  auto it = classes_.find(name);
  if (it == classes_.end()) return nullptr;
  // A copy: the constructor may register classes itself.
  Constructor make = it->second.make;
  return make(arg);
}

ClassRegistry::Constructor ClassRegistry::get(const std::string& name) const {
  auto it = classes_.find(name);
  return it == classes_.end() ? Constructor() : it->second.make;
}

// A symbol's name counts as not found here, while get() and create() accept both kinds.
ClassRegistry::Constructor ClassRegistry::getClass(const std::string& name) const {
  auto it = classes_.find(name);
  return it == classes_.end() || it->second.symbol ? Constructor() : it->second.make;
}

// The names come out sorted, as the map keeps them.
std::vector<std::string> ClassRegistry::names() const {
  std::vector<std::string> out;
  out.reserve(classes_.size());
  for (const auto& [n, c] : classes_) out.push_back(n);
  return out;
}

}  // namespace runtime
