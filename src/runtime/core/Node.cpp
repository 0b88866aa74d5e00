/*
 * Keeps named members in a vector for their order and maps each name to its vector position for
 * fast lookup; list entries live in a separate vector. Every change to the members has to keep the
 * map exact, so removal renumbers what follows. Values being replaced or removed here are moved
 * into locals first, so their destructors run only once the node is consistent again.
 */
#include "runtime/core/Node.hpp"

#include <utility>

namespace runtime {
namespace {
// Shared result for misses, so at and get can return references; a reference to a found value
// lasts only until the node changes.
const Value kUndefined;
}

const Value& Node::at(std::size_t index) const {
  return index < list_.size() ? list_[index] : kUndefined;
}

void Node::setAt(std::size_t index, Value v) {
  if (index >= list_.size()) list_.resize(index + 1);
  // The old value dies last: its destructor may reach this node.
  Value old = std::exchange(list_[index], std::move(v));
}

bool Node::removeAt(std::size_t index) {
  if (index >= list_.size()) return false;
  Value gone = std::move(list_[index]);
  list_.erase(list_.begin() + static_cast<std::ptrdiff_t>(index));
  return true;
}

void Node::insertAt(std::size_t index, Value v) {
  if (index > list_.size()) index = list_.size();
  list_.insert(list_.begin() + static_cast<std::ptrdiff_t>(index), std::move(v));
}

bool Node::has(std::string_view name) const { return index_.find(name) != index_.end(); }

const Value& Node::get(std::string_view name) const {
  auto it = index_.find(name);
  return it == index_.end() ? kUndefined : members_[it->second].second;
}

void Node::set(std::string_view name, Value v) {
  auto it = index_.find(name);
  if (it != index_.end()) {
    Value old = std::exchange(members_[it->second].second, std::move(v));
    return;
  }
  // The size before the append is the position the new member will get.
  index_.emplace(std::string(name), members_.size());
  members_.emplace_back(std::string(name), std::move(v));
}

bool Node::remove(std::string_view name) {
  auto it = index_.find(name);
  if (it == index_.end()) return false;
  std::size_t pos = it->second;
  index_.erase(it);
  // The removed value may hold the last reference to something whose destructor reaches this
  // node; take it out before it dies.
  Value gone = std::move(members_[pos].second);
  members_.erase(members_.begin() + static_cast<std::ptrdiff_t>(pos));
  // Removing b from a, b, c moves c from 2 to 1, so its stored position must follow.
  reindexFrom(pos);
  return true;
}

void Node::reindexFrom(std::size_t pos) {
  for (std::size_t i = pos; i < members_.size(); ++i) index_[members_[i].first] = i;
}

std::vector<std::string> Node::names() const {
  std::vector<std::string> r;
  r.reserve(members_.size());
  for (const auto& m : members_) r.push_back(m.first);
  return r;
}

void Node::clear() {
  // These locals die when the function returns, after the node's containers are emptied.
  std::vector<Value> l = std::move(list_);
  std::vector<Member> m = std::move(members_);
  list_.clear();
  members_.clear();
  index_.clear();
}

std::vector<std::string> Node::keys() const {
  std::vector<std::string> r;
  r.reserve(size());
  for (std::size_t i = 0; i < list_.size(); ++i) r.push_back(std::to_string(i));
  for (const auto& m : members_) r.push_back(m.first);
  return r;
}

NodePtr Node::copy() const {
  auto n = std::make_shared<Node>();
  n->list_ = list_;
  n->members_ = members_;
  // Positions stay valid in the copy because the members keep their order.
  n->index_ = index_;
  n->madeList_ = madeList_;
  return n;
}

}  // namespace runtime
