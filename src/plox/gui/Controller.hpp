#pragma once
// A panel with "plus" and "minus" buttons on the named value of its own name (the clip's
// instance name before its first "_"). Controllers stay in `pool` for the program's life; their
// values can be read as one record and restored from it.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "plox/gui/Component.hpp"

namespace plox {

class Controller : public Component {
 public:
  using Ptr = std::shared_ptr<Controller>;

  static inline std::map<std::string, Ptr> pool;

  // A controller for every direct child clip of the container, whatever its name.
  static std::vector<Ptr> scan(const runtime::DisplayObjectContainerPtr& container);
  // Every registered controller's name with the current number of its named value.
  static runtime::Value getData();
  // Every member of the record sets the named value of its name (controller or not).
  static void restore(const runtime::Value& record = runtime::Value());
  // Every registered controller's named value becomes 0.
  static void reset();
  // Forgets every controller (tests).
  static void clearPool();

  explicit Controller(ClipPtr clip, Update onUpdate = nullptr);

  // "plus" raises the value by 1 and "minus" lowers it by 1, within its bounds.
  void _mouseDown(const Button::Ptr& button) override;

 protected:
  void bind() override;
};

}  // namespace plox
