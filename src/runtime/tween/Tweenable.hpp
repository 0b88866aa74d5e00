#pragma once
// Objects with numeric properties the tween engine reaches by name. A display object's usual
// properties are known to the engine already; implement this for anything else (or to offer
// more names on a display subclass: it is asked first).
#include <optional>
#include <string_view>

namespace runtime {

class Tweenable {
 public:
  virtual ~Tweenable() = default;
  // The property's value, or nothing when the object has no such property.
  virtual std::optional<double> tweenProperty(std::string_view name) const = 0;
  // False when the object has no such property.
  virtual bool setTweenProperty(std::string_view name, double value) = 0;
};

}  // namespace runtime
