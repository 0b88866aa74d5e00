/*
 * Keeps a set of choice buttons in step with the counts they stand for and tracks which one is
 * chosen. A changed count reaches its display, whose onUpdate calls refresh; refresh rebuilds
 * `values` and `total`, switches the buttons and, if allowed, calls autoSelect. autoSelect presses
 * the best button, and _mouseDown records a press and reports its name.
 */
#include "plox/gui/Inventory.hpp"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "plox/system/Data.hpp"

namespace plox {

namespace {

// Choice buttons in name order, so equal counts always resolve the same way.
std::vector<Button::Ptr> inOrder(const std::unordered_map<std::string, Button::Ptr>& buttons) {
  std::vector<Button::Ptr> out;
  out.reserve(buttons.size());
  for (const auto& [n, b] : buttons) out.push_back(b);
  std::sort(out.begin(), out.end(),
            [](const Button::Ptr& a, const Button::Ptr& b) { return a->name < b->name; });
  return out;
}

}  // namespace

Inventory::Inventory(ClipPtr clip, Update withUpdate)
    : Component(std::move(clip), std::move(withUpdate)) {}

void Inventory::bind() {
  Component::bind();
  std::weak_ptr<Inventory> weak = self<Inventory>();
  for (auto& [n, d] : displayers) {
    // Held weakly because the displays live as long as their named values; a strong pointer here
    // would keep the panel alive just as long.
    d->onUpdate = [weak] {
      if (Ptr p = weak.lock()) p->refresh();
    };
    d->autoReach(true);
  }
  refresh();
}

void Inventory::_mouseDown(const Button::Ptr& button) {
  selected = button;
  if (onUpdate && button) {
    Update fn = onUpdate;
    fn(runtime::Value(button->name));
  }
}

void Inventory::select(const std::string& choiceName) {
  auto it = buttons_choice.find(choiceName);
  if (it != buttons_choice.end()) it->second->_mouseDown();
}

void Inventory::autoSelect(bool skipRefresh) {
  if (!skipRefresh) refresh();
  selected = nullptr;
  Button::Ptr best;
  double largest = 0;
  for (const Button::Ptr& b : inOrder(buttons_choice)) {
    const double count = Data::get(b->name);
    // The strict comparison lets the first button in name order win a tie: with a = 3, b = 5, c =
    // 5 the choice is b. If the counts are all 0, nothing is pressed and `selected` stays null.
    if (!best || count > largest) {
      best = b;
      largest = count;
    }
  }
  if (best && largest != 0) best->_mouseDown();
}

void Inventory::refresh() {
  values = runtime::Value::node();
  total = 0;
  if (selected) selected->deselect();
  for (const Button::Ptr& b : inOrder(buttons_choice)) {
    const std::int32_t count = runtime::toInt32(Data::get(b->name));
    values.set(b->name, count);
    // Wraps like the 32-bit sum it is instead of overflowing.
    total = static_cast<std::int32_t>(static_cast<std::uint32_t>(total) +
                                      static_cast<std::uint32_t>(count));
    if (count != 0) {
      b->enable();
    } else {
      b->disable();
    }
    if (auto it = displayers.find(b->name); it != displayers.end()) {
      it->second->target->setAlpha(b->target->alpha());
    }
  }
  // Comes after the loop so that the chosen button's enabled state matches its new count. Passing
  // true skips the refresh in autoSelect; otherwise the two would call each other without end.
  if (isAutoSelect && (!selected || !selected->isButtonEnabled)) autoSelect(true);
}

}  // namespace plox
