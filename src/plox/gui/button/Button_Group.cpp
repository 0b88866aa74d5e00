/*
 * Tracks the selected buttons of a group and the data records they stand for, as two separate
 * lists. Selecting adds to both and pushes the oldest records out past the limit; deselecting
 * takes from both, while unselecting keeps the record, so that selectByData can bring the
 * selection back. Other members are changed through their own methods, over snapshots of strong
 * pointers, so the lists may change during a loop.
 */
#include "plox/gui/button/Button_Group.hpp"

#include <algorithm>

#include "plox/gui/button/Button.hpp"

namespace plox {

namespace {

std::map<Button_Group::Key, Button_Group::Ptr>& pool() {
  static std::map<Button_Group::Key, Button_Group::Ptr> p;
  return p;
}

bool holds(const std::vector<runtime::Value>& list, const runtime::Value& record) {
  return std::any_of(list.begin(), list.end(),
                     [&](const runtime::Value& v) { return v == record; });
}

}  // namespace

Button_Group::Ptr Button_Group::getInstance(const Key& key) {
  // A new key gets an empty slot, filled at once. A key whose object has died keeps its place in
  // the map's order, since weak pointers are ordered by control block.
  Ptr& slot = pool()[key];
  if (!slot) slot = std::make_shared<Button_Group>(key);
  return slot;
}

void Button_Group::clearPool() { pool().clear(); }

std::vector<Button_Group::ButtonPtr> Button_Group::live(
    const std::vector<std::weak_ptr<Button>>& list) {
  std::vector<ButtonPtr> out;
  out.reserve(list.size());
  for (const auto& w : list) {
    if (ButtonPtr b = w.lock()) out.push_back(std::move(b));
  }
  return out;
}

std::vector<Button_Group::ButtonPtr> Button_Group::members() const { return live(members_); }
std::vector<Button_Group::ButtonPtr> Button_Group::selected() const { return live(selected_); }

Button_Group::Ptr Button_Group::push(const ButtonPtr& button) {
  Ptr self = weak_from_this().lock();
  if (!button) return self;
  members_.erase(
      std::remove_if(members_.begin(), members_.end(), [](const auto& w) { return w.expired(); }),
      members_.end());
  for (const ButtonPtr& m : members()) {
    if (m == button) return self;
  }
  members_.push_back(button);
  return self;
}

void Button_Group::drop(const Button& button) {
  // Expired entries go along with the button.
  selected_.erase(std::remove_if(selected_.begin(), selected_.end(),
                                 [&](const auto& w) {
                                   ButtonPtr b = w.lock();
                                   return !b || b.get() == &button;
                                 }),
                  selected_.end());
}

void Button_Group::select(const ButtonPtr& button) {
  if (!button) return;
  if (!isSelected(*button)) selected_.push_back(button);
  if (!holds(selData, button->data)) selData.push_back(button->data);
  // With the limit at 1 and record A held, selecting a button with record B makes the list A, B; A
  // leaves and the members holding A are deselected. The record goes before those calls, so each
  // pass shortens the list by itself. At limit 0 even the record just added goes.
  while (selData.size() > _selMax) {
    runtime::Value oldest = selData.front();
    selData.erase(selData.begin());
    for (const ButtonPtr& m : getButtonsByData(oldest)) m->deselect();
  }
}

void Button_Group::deselect(const ButtonPtr& button) {
  if (!button) {
    for (const ButtonPtr& m : members()) m->deselect();
    return;
  }
  drop(*button);
  selData.erase(std::remove(selData.begin(), selData.end(), button->data), selData.end());
}

void Button_Group::unselect(const ButtonPtr& button) {
  if (!button) {
    for (const ButtonPtr& m : members()) m->unselect();
    return;
  }
  drop(*button);
}

bool Button_Group::isSelected(const Button& button) const {
  return std::any_of(selected_.begin(), selected_.end(), [&](const auto& w) {
    ButtonPtr b = w.lock();
    return b && b.get() == &button;
  });
}

void Button_Group::clear() {
  for (const ButtonPtr& b : selected()) b->deselect();
  selected_.clear();
  // Emptied separately, because unselect can leave records that no selected button would take out.
  selData.clear();
}

void Button_Group::selectByData() {
  for (const ButtonPtr& m : members()) m->unselect();
  // A copy, since selecting can add and drop records in selData during the loop.
  const std::vector<runtime::Value> records = selData;
  for (const runtime::Value& record : records) {
    for (const ButtonPtr& m : getButtonsByData(record)) m->select();
  }
}

std::vector<Button_Group::ButtonPtr> Button_Group::getButtonsByData(
    const runtime::Value& record) const {
  std::vector<ButtonPtr> out;
  for (const ButtonPtr& m : members()) {
    if (m->data == record) out.push_back(m);
  }
  return out;
}

std::size_t Button_Group::selLenght() const { return selected().size(); }

void Button_Group::selMax(std::uint32_t limit) {
  // Records over a lowered limit stay until the next select trims them.
  _selMax = limit;
  for (const ButtonPtr& m : members()) m->isSelectable = limit != 0;
}

}  // namespace plox
