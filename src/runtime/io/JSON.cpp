#include "runtime/io/JSON.hpp"

#include <cmath>
#include <cstdint>
#include <exception>
#include <nlohmann/json.hpp>
#include <unordered_set>

#include "runtime/core/Trace.hpp"
#include "runtime/io/JsonRules.hpp"

namespace runtime {
namespace {

using Json = nlohmann::ordered_json;

// Whole numbers that a double holds exactly are written without a fraction ("500", not "500.0").
Json number(double d) {
  if (!std::isfinite(d)) return nullptr;
  return jsonrules::finiteNumber(d);
}

bool fromJson(const Json& j, int depth, Value& out) {
  if (jsonrules::scalarToValue(j, out)) return true;
  switch (j.type()) {
    case Json::value_t::array:
    case Json::value_t::object: {
      if (depth >= JSON::MAX_DEPTH) return false;
      Value node = Value::node();
      const NodePtr& n = node.asNode();
      if (j.is_array()) n->markList();
      for (auto it = j.begin(); it != j.end(); ++it) {
        Value v;
        if (!fromJson(*it, depth + 1, v)) return false;
        if (j.is_array()) {
          n->push(std::move(v));
        } else {
          n->set(it.key(), std::move(v));
        }
      }
      out = std::move(node);
      return true;
    }
    default:
      out = Value::null();
      return true;  // binary and discarded never come from text
  }
}

struct Writer {
  std::unordered_set<const Node*> path;
  WalkBudget budget;
  std::string fault;

  bool step() {
    if (budget.step()) return true;
    fault = "the value expands past " + std::to_string(WalkBudget::STEPS) + " entries";
    return false;
  }

  bool write(const Value& v, int depth, Json& out) {
    switch (v.type()) {
      case Value::Type::BOOL:
        out = v.asBool();
        return true;
      case Value::Type::NUMBER:
        out = number(v.asNumber());
        return true;
      case Value::Type::STRING:
        out = v.asString();
        return true;
      case Value::Type::NODE:
        return writeNode(*v.asNode(), depth, out);
      default:
        out = nullptr;
        return true;
    }
  }

  bool writeNode(const Node& n, int depth, Json& out) {
    if (depth >= JSON::MAX_DEPTH) {
      fault = "nesting deeper than " + std::to_string(JSON::MAX_DEPTH);
      return false;
    }
    if (!path.insert(&n).second) {
      fault = "a node contains itself";
      return false;
    }
    bool asArray = n.memberCount() == 0 && n.length() > 0;
    out = asArray ? Json::array() : Json::object();
    for (std::size_t i = 0; i < n.length(); ++i) {
      if (!step()) return false;
      const Value& e = n.at(i);
      Json j;
      if (!write(e, depth + 1, j)) return false;
      if (asArray) {
        out.push_back(std::move(j));
      } else if (!e.isUndefined() && !e.isCallable()) {
        out[std::to_string(i)] = std::move(j);
      }
    }
    for (const auto& [name, value] : n.members()) {
      if (!step()) return false;
      if (value.isUndefined() || value.isCallable()) continue;
      Json j;
      if (!write(value, depth + 1, j)) return false;
      out[name] = std::move(j);
    }
    path.erase(&n);
    return true;
  }
};

}  // namespace

Value JSON::parse(std::string_view text) {
  try {
    Json j = Json::parse(text.begin(), text.end());
    Value out;
    if (!fromJson(j, 0, out)) {
      trace("JSON: malformed JSON (nesting deeper than " + std::to_string(MAX_DEPTH) + ")");
      return Value();
    }
    return out;
  } catch (const nlohmann::json::parse_error& e) {
    // The position only: the library's message quotes the input, which may hold anything.
    trace("JSON: malformed JSON at byte " + std::to_string(e.byte));
  } catch (const std::exception& e) {
    trace(std::string("JSON: cannot parse (") + e.what() + ")");
  }
  return Value();
}

std::optional<std::string> JSON::stringify(const Value& value, int indent) {
  try {
    Writer w;
    Json j;
    if (!w.write(value, 0, j)) {
      trace("JSON: cannot write (" + w.fault + ")");
      return std::nullopt;
    }
    // Text that is not UTF-8 is written with replacement characters instead of failing.
    return j.dump(indent, ' ', false, Json::error_handler_t::replace);
  } catch (const std::exception& e) {
    trace(std::string("JSON: cannot write (") + e.what() + ")");
    return std::nullopt;
  }
}

}  // namespace runtime
