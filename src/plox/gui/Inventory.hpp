#pragma once
// A panel of choice buttons, one per named count, of which one is chosen at a time (the game's
// bomb selector). Every change of a shown count refreshes it: counts, `total`, buttons enabled
// for a count above 0 and disabled at 0 (their displays take the button's opacity), and with
// `isAutoSelect` a new choice when the chosen button went out.
#include <cstdint>
#include <memory>
#include <string>

#include "plox/gui/Component.hpp"

namespace plox {

class Inventory : public Component {
 public:
  using Ptr = std::shared_ptr<Inventory>;

  explicit Inventory(ClipPtr clip, Update onUpdate = nullptr);

  // `selected` = the button; onUpdate gets the button's name.
  void _mouseDown(const Button::Ptr& button) override;
  // Presses the choice button of that name by code, when there is one.
  void select(const std::string& choiceName);
  // Refresh unless skipped; then the choice button with the largest count is pressed by code
  // (none when there are none or the largest count is 0).
  void autoSelect(bool skipRefresh = false);

  runtime::Value values = runtime::Value::node();
  std::int32_t total = 0;
  Button::Ptr selected;
  bool isAutoSelect = false;

 protected:
  void bind() override;

 private:
  void refresh();
};

}  // namespace plox
