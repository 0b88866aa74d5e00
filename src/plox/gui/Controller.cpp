/*
 * Turns presses on a panel's buttons into steps of a named value in Data, and saves or zeroes
 * those values by walking the shared pool that bind fills; restoring goes by the record's own
 * names instead.
 */
#include "plox/gui/Controller.hpp"

#include <cmath>

#include "plox/system/Data.hpp"
#include "plox/system/util/Depth.hpp"

namespace plox {

Controller::Controller(ClipPtr clip, Update withUpdate)
    : Component(std::move(clip), std::move(withUpdate)) {}

void Controller::bind() {
  Component::bind();
  // Registered here because the constructor runs before any shared pointer owns the panel; a later
  // panel of the same name replaces the entry.
  pool[name] = self<Controller>();
}

std::vector<Controller::Ptr> Controller::scan(const runtime::DisplayObjectContainerPtr& container) {
  std::vector<Ptr> out;
  if (!container) return out;
  for (const Depth::ClipPtr& clip : Depth::getClips(container))
    out.push_back(create<Controller>(clip));
  return out;
}

void Controller::_mouseDown(const Button::Ptr& button) {
  if (!button) return;
  if (button->name == "plus") {
    Data::getInstance(name)->increase(1);
  } else if (button->name == "minus") {
    Data::getInstance(name)->increase(-1);
  }
}

runtime::Value Controller::getData() {
  runtime::Value record = runtime::Value::node();
  // The pool supplies only names and Data the numbers, so two panels sharing a name yield one
  // member.
  for (const auto& [n, c] : pool) record.set(n, Data::get(n));
  return record;
}

void Controller::restore(const runtime::Value& record) {
  if (!record.isNode()) return;
  for (const std::string& n : record.asNode()->names()) {
    const double v = record[n].toNumber();
    if (!std::isnan(v)) Data::set(n, v);  // a member that is no number would spoil the value
  }
}

void Controller::reset() {
  for (const auto& [n, c] : pool) Data::set(n, 0);
}

void Controller::clearPool() { pool.clear(); }

}  // namespace plox
