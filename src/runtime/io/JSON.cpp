/*
 * Turns JSON text into Value trees and back on top of nlohmann's parser and printer. Reading feeds
 * the parser's events to Builder, which grows the tree directly and stops the parser by returning
 * false, leaving its reason in a string. Writing takes two stages: Writer copies the Value into a
 * library tree, refusing cycles and oversized walks, and the library then prints that tree. Both
 * directions count nesting alike, the outermost node being the first of MAX_DEPTH levels.
 */
#include "runtime/io/JSON.hpp"

#include <cmath>
#include <cstdint>
#include <exception>
#include <nlohmann/json.hpp>
#include <unordered_set>
#include <utility>
#include <vector>

#include "runtime/core/Trace.hpp"
#include "runtime/core/Utf8.hpp"
#include "runtime/io/JsonRules.hpp"

namespace runtime {
namespace {

using Json = nlohmann::ordered_json;

// Whole numbers that a double holds exactly are written without a fraction ("500", not "500.0").
Json number(double d) {
  if (!std::isfinite(d)) return nullptr;
  return jsonrules::finiteNumber(d);
}

// Builds the value while the parser reads, so nesting is refused at its first level too deep,
// and keys are checked where they stand.
class Builder : public nlohmann::json_sax<Json> {
 public:
  // Empty until something is refused. A refusal also returns false to the parser, which ends the
  // reading there.
  std::string error;
  Value result;

  bool null() override { return add(Value::null()); }
  bool boolean(bool b) override { return add(b); }
  // Whole numbers beyond 2^53 are rounded to the nearest double here: 9007199254740993 is read as
  // 9007199254740992.
  bool number_integer(number_integer_t n) override { return add(static_cast<double>(n)); }
  bool number_unsigned(number_unsigned_t n) override { return add(static_cast<double>(n)); }
  bool number_float(number_float_t d, const string_t&) override { return add(d); }
  bool string(string_t& s) override { return add(std::move(s)); }
  bool binary(binary_t&) override { return add(Value::null()); }  // never from text

  bool start_object(std::size_t) override { return open(Value::node()); }
  bool start_array(std::size_t) override { return open(Value::list({})); }
  bool end_object() override { return close(); }
  bool end_array() override { return close(); }

  // The parser reports a key only directly inside an object, so the innermost open node is the one
  // to ask for duplicates. The key then waits in key_ until add uses it for the value that
  // follows.
  bool key(string_t& k) override {
    for (unsigned char c : k) {
      if (c < 0x20 || c == 0x7F) return fail("control character in a key");
    }
    if (open_.back().has(k)) return fail("duplicate key " + quoted(k));
    key_ = std::move(k);
    return true;
  }

  bool parse_error(std::size_t position, const std::string&,
                   const nlohmann::detail::exception& e) override {
    // The position only: the library's message quotes the input, which may hold anything.
    if (error.empty()) {
      // Id 406 is the library's number overflow, as for 1e999, which is well-formed JSON that no
      // double can hold.
      error = e.id == 406 ? "number out of range"
                          : "malformed JSON at byte " + std::to_string(position);
    }
    return false;
  }

 private:
  bool fail(std::string why) {
    error = std::move(why);
    return false;
  }
  bool add(Value v) {
    if (open_.empty()) {
      result = std::move(v);
    } else if (open_.back().asNode()->isList()) {
      open_.back().push(std::move(v));
    } else {
      open_.back().set(key_, std::move(v));
    }
    return true;
  }
  // The node joins its parent before its own content is read, because keys inside it will
  // overwrite key_. The parent and open_ refer to the same node, so what is added through open_
  // shows in the tree and close only has to pop.
  bool open(Value node) {
    if (open_.size() >= static_cast<std::size_t>(JSON::MAX_DEPTH))
      return fail("nesting deeper than " + std::to_string(JSON::MAX_DEPTH));
    add(node);
    open_.push_back(std::move(node));
    return true;
  }
  bool close() {
    open_.pop_back();
    return true;
  }
  // A key as it stands in the text, shortened: the reason names it, it is no secret.
  static std::string quoted(const std::string& k) {
    const std::size_t end = cutPoint(k, 40);
    std::string shown = Json(k.substr(0, end)).dump();
    // The dots go in front of the closing quote that dump wrote, so a shortened key still reads as
    // one quoted string.
    if (end < k.size()) shown.insert(shown.size() - 1, "...");
    return shown;
  }

  std::vector<Value> open_;
  std::string key_;
};

struct Writer {
  // The nodes from the root down to the one being written. Only meeting one of these again is a
  // cycle; a node shared by two siblings is written twice, and the budget limits how far such
  // sharing can expand.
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
      // Array entries keep their place, with null for undefined. A mixed node drops such entries
      // but keeps the other indices: 1, undefined, 3 become the keys "0" and "2".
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
    // Leaving the node lets it appear again elsewhere in the tree. The failing returns above skip
    // this, which is harmless because stringify makes a new Writer for each call.
    path.erase(&n);
    return true;
  }
};

}  // namespace

Value JSON::parse(std::string_view text, std::string& error) {
  Builder builder;
  try {
    if (Json::sax_parse(text.begin(), text.end(), &builder)) {
      error.clear();
      return std::move(builder.result);
    }
  } catch (const std::exception& e) {
    if (builder.error.empty()) builder.error = std::string("cannot parse (") + e.what() + ")";
  }
  error = builder.error.empty() ? "malformed JSON" : builder.error;
  // The partly built tree in the builder is dropped, so a refused text gives undefined and not
  // half its data.
  return Value();
}

Value JSON::parse(std::string_view text) {
  std::string error;
  Value v = parse(text, error);
  if (!error.empty()) {
    // Avoids saying "malformed JSON" twice: the reason "malformed JSON at byte 7" is traced as it
    // is, while "number out of range" becomes "malformed JSON (number out of range)".
    trace(error.rfind("malformed JSON", 0) == 0 ? "JSON: " + error
                                                : "JSON: malformed JSON (" + error + ")");
  }
  return v;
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
