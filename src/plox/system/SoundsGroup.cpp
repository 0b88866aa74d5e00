/*
 * Keeps the named volume groups and the link between a group and its sounds. The link has two
 * sides, the group's member set and the sound's group pointer, and add, remove and clear change
 * both together. Sounds reads the group's volume through that pointer.
 */
#include "plox/system/SoundsGroup.hpp"

#include <map>

#include "plox/system/Sounds.hpp"

namespace plox {

struct SoundsGroup::Token {};

namespace {

std::map<std::string, SoundsGroup::Ptr>& groups() {
  static auto* g = new std::map<std::string, SoundsGroup::Ptr>;
  return *g;
}

}  // namespace

SoundsGroup::SoundsGroup(const Token&, std::string name) : name_(std::move(name)) {}

SoundsGroup::Ptr SoundsGroup::make(const std::string& name) {
  auto& g = groups();
  auto it = g.find(name);
  if (it != g.end()) return it->second;
  auto made = std::make_shared<SoundsGroup>(Token{}, name);
  g.emplace(name, made);
  return made;
}

SoundsGroup::Ptr SoundsGroup::getGroup(const std::string& name) {
  auto& g = groups();
  auto it = g.find(name);
  return it == g.end() ? nullptr : it->second;
}

void SoundsGroup::clear() {
  for (auto& [name, group] : groups()) {
    // Emptied on both sides, since sounds and groups held elsewhere outlive the registry.
    for (Sounds* s : group->members_) s->group_.reset();
    group->members_.clear();
  }
  groups().clear();
}

void SoundsGroup::add(Sounds& sound) {
  // Adding a member again changes nothing.
  if (sound.group_.get() == this) return;
  // Covers a group that clear has dropped from the registry, which the loop below does not reach.
  if (sound.group_) sound.group_->members_.erase(&sound);
  for (auto& [name, group] : groups()) group->members_.erase(&sound);
  members_.insert(&sound);
  sound.group_ = shared_from_this();
}

void SoundsGroup::remove(Sounds& sound) {
  if (sound.group_.get() != this) return;
  members_.erase(&sound);
  sound.group_.reset();
}

}  // namespace plox
