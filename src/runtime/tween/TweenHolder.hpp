#pragma once
// A plain holder of named numbers to tween (counters, volumes, progress values). A property it
// does not hold yet reads as 0 and is created by the first write.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/core/Object.hpp"
#include "runtime/tween/Tweenable.hpp"

namespace runtime {

class TweenHolder : public Object, public Tweenable {
 public:
  TweenHolder() = default;
  static std::shared_ptr<TweenHolder> make() { return std::make_shared<TweenHolder>(); }

  double get(std::string_view name) const {
    auto it = values_.find(name);
    return it == values_.end() ? 0 : it->second;
  }
  void set(std::string_view name, double v) { values_.insert_or_assign(std::string(name), v); }
  bool has(std::string_view name) const { return values_.find(name) != values_.end(); }

  std::optional<double> tweenProperty(std::string_view name) const override { return get(name); }
  bool setTweenProperty(std::string_view name, double value) override {
    set(name, value);
    return true;
  }

 private:
  std::map<std::string, double, std::less<>> values_;
};

}  // namespace runtime
