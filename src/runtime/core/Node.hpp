#pragma once
// A node of the data tree and every untyped record: an ordered list of values plus named members
// kept in insertion order. The two parts never collide ("0" as a name is not list entry 0).
// Enumeration gives the list entries in order, then the named members in insertion order.
// Nodes are shared by reference (NodePtr); copy() makes a shallow copy.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "runtime/core/Value.hpp"

namespace runtime {

class Node {
 public:
  using Member = std::pair<std::string, Value>;

  Node() = default;
  static NodePtr make() { return std::make_shared<Node>(); }
  // A node that is a list even while its list part is empty (an array, a data-tree node).
  static NodePtr makeList() {
    auto n = make();
    n->markList();
    return n;
  }

  // Whether the node is a list: made as one, or holding list entries. Dumps open a list with "["
  // and a record with "{".
  bool isList() const { return madeList_ || !list_.empty(); }
  void markList() { madeList_ = true; }

  // List part.
  std::size_t length() const { return list_.size(); }
  const std::vector<Value>& list() const { return list_; }
  const Value& at(std::size_t index) const;  // undefined when out of range
  void push(Value v) { list_.push_back(std::move(v)); }
  // Writing past the end fills the gap with undefined.
  void setAt(std::size_t index, Value v);
  // Removes entry `index`, shifting later entries down; false when out of range.
  bool removeAt(std::size_t index);
  void insertAt(std::size_t index, Value v);  // index past the end appends
  void resize(std::size_t n) { list_.resize(n); }

  // Named part.
  std::size_t memberCount() const { return members_.size(); }
  const std::vector<Member>& members() const { return members_; }
  bool has(std::string_view name) const;
  const Value& get(std::string_view name) const;  // undefined when missing
  // Replacing keeps the member's place; a new name goes last.
  void set(std::string_view name, Value v);
  bool remove(std::string_view name);
  std::vector<std::string> names() const;

  // Both parts.
  std::size_t size() const { return list_.size() + members_.size(); }
  bool empty() const { return size() == 0; }
  void clear();
  // Enumeration keys: "0", "1", ... for the list, then the member names.
  std::vector<std::string> keys() const;
  // visit(key, value) in enumeration order; the key is a number for list entries and a text for
  // members. Walks a copy, so the visitor may change the node.
  template <class V>
  void forEach(V&& visit) const {
    std::vector<Value> l = list_;
    std::vector<Member> m = members_;
    for (std::size_t i = 0; i < l.size(); ++i) visit(Value(static_cast<double>(i)), l[i]);
    for (const auto& [k, v] : m) visit(Value(k), v);
  }
  NodePtr copy() const;

  const Value& operator[](std::string_view name) const { return get(name); }
  const Value& operator[](std::size_t index) const { return at(index); }

 private:
  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  void reindexFrom(std::size_t pos);

  std::vector<Value> list_;
  std::vector<Member> members_;
  std::unordered_map<std::string, std::size_t, NameHash, std::equal_to<>> index_;
  bool madeList_ = false;
};

}  // namespace runtime
