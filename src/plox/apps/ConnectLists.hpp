#pragma once
// Helpers of the online client's sources for the lists the backend answers.
#include <vector>

#include "plox/apps/Connect.hpp"
#include "runtime/core/Node.hpp"
#include "runtime/core/Value.hpp"

namespace plox::connect_lists {

// The list part of a value; nothing for anything that is not a node.
inline const std::vector<runtime::Value>& entries(const runtime::Value& list) {
  static const std::vector<runtime::Value> none;
  return list.isNode() ? list.asNode()->list() : none;
}

// Each record's `user` from the user cache.
inline void fillUsers(const runtime::Value& list) {
  for (const runtime::Value& record : entries(list)) {
    auto it = Connect::USERS.find(Connect::idText(record["userId"]));
    record.set("user", it == Connect::USERS.end() ? runtime::Value() : it->second);
  }
}

}  // namespace plox::connect_lists
