/*
 * Keeps one process-wide list pairing aliases with classes and their converters. add() removes
 * clashing entries before appending, so the linear lookups by alias or by type have at most one
 * match.
 */
#include "runtime/io/ClassAliases.hpp"

#include <algorithm>

namespace runtime {

std::vector<ClassAliases::Entry>& ClassAliases::entries() {
  static std::vector<Entry> e;
  return e;
}

void ClassAliases::add(Entry e) {
  auto& all = entries();
  // One alias per class and one class per alias: the newest registration wins.
  all.erase(std::remove_if(all.begin(), all.end(),
                           [&](const Entry& x) { return x.alias == e.alias || x.type == e.type; }),
            all.end());
  all.push_back(std::move(e));
}

// The result points into the shared vector, so a later registration or removal can invalidate it;
// use it at once rather than storing it.
const ClassAliases::Entry* ClassAliases::forObject(const Object& o) {
  std::type_index t(typeid(o));
  for (const auto& e : entries()) {
    if (e.type == t) return &e;
  }
  return nullptr;
}

const ClassAliases::Entry* ClassAliases::forAlias(const std::string& alias) {
  for (const auto& e : entries()) {
    if (e.alias == alias) return &e;
  }
  return nullptr;
}

void ClassAliases::unregister(const std::string& alias) {
  auto& all = entries();
  all.erase(
      std::remove_if(all.begin(), all.end(), [&](const Entry& x) { return x.alias == alias; }),
      all.end());
}

void ClassAliases::clear() { entries().clear(); }

}  // namespace runtime
