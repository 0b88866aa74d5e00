#pragma once
// Common base of runtime objects that values can refer to (display objects, loaders, sounds...).
// Objects are held by shared_ptr; `self<T>()` gives a shared handle of the right type.
#include <memory>

namespace runtime {

class Object : public std::enable_shared_from_this<Object> {
 public:
  Object() = default;
  virtual ~Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  // A shared handle to this object as T (empty when the object is not held by a shared_ptr
  // or is not a T).
  template <class T>
  std::shared_ptr<T> self() {
    std::weak_ptr<Object> w = weak_from_this();
    return std::dynamic_pointer_cast<T>(w.lock());
  }
  template <class T>
  std::shared_ptr<const T> self() const {
    std::weak_ptr<const Object> w = weak_from_this();
    return std::dynamic_pointer_cast<const T>(w.lock());
  }
};

using ObjectPtr = std::shared_ptr<Object>;

}  // namespace runtime
