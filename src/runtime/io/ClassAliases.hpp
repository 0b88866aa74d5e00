#pragma once
// Typed records in persistent stores: a class registered under an alias is written as a tagged
// object (its alias and its fields as a Value) and read back as an object of that class.
// Registering an alias again replaces its converters; a class is found by its exact type.
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "runtime/core/Object.hpp"
#include "runtime/core/Value.hpp"

namespace runtime {

class ClassAliases {
 public:
  struct Entry {
    std::string alias;
    std::type_index type;
    std::function<Value(const Object&)> toValue;
    std::function<ObjectPtr(const Value&)> fromValue;
  };

  template <class T>
  static void registerClassAlias(const std::string& alias, std::function<Value(const T&)> to,
                                 std::function<std::shared_ptr<T>(const Value&)> from) {
    static_assert(std::is_base_of_v<Object, T>, "records are runtime objects");
    add(Entry{alias, std::type_index(typeid(T)),
              [to = std::move(to)](const Object& o) { return to(static_cast<const T&>(o)); },
              [from = std::move(from)](const Value& v) -> ObjectPtr { return from(v); }});
  }

  // The entry for the object's exact class, or nullptr.
  static const Entry* forObject(const Object& o);
  static const Entry* forAlias(const std::string& alias);
  static void unregister(const std::string& alias);
  static void clear();

 private:
  static void add(Entry e);
  static std::vector<Entry>& entries();
};

}  // namespace runtime
