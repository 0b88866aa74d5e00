#pragma once
// Dynamic values: what untyped records, the data tree, configuration and callbacks carry.
// A Value is undefined (nothing), null, a bool, a number (double), a text (UTF-8), a node
// (shared by reference, see Node.hpp), a callable (a `Function`, compared by its key) or a
// reference to a runtime Object. Conversions follow the usual rules of dynamically typed
// scripting: truthiness, loose equality, number <-> text.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "runtime/core/Fn.hpp"
#include "runtime/core/Object.hpp"

namespace runtime {

class Node;
class Value;
using NodePtr = std::shared_ptr<Node>;

// Arguments of a dynamic call.
using Args = std::vector<Value>;
// The callable a Value holds. Build it from any callable taking `const Args&` and returning a
// Value, from Fn<Value(const Args&)>::member(obj, &Class::method), or with Function::keyed.
using Function = Fn<Value(const Args&)>;
using FunctionPtr = std::shared_ptr<const Function>;

class Value {
 public:
  enum class Type : std::uint8_t { UNDEFINED, NUL, BOOL, NUMBER, STRING, NODE, FUNCTION, OBJECT };

  Value() = default;  // undefined
  Value(std::nullptr_t) : v_(Null{}) {}
  Value(bool b) : v_(b) {}
  template <class N, std::enable_if_t<std::is_arithmetic_v<N> && !std::is_same_v<N, bool>, int> = 0>
  Value(N n) : v_(static_cast<double>(n)) {}
  Value(const char* s) : v_(std::string(s ? s : "")) {}
  Value(std::string s) : v_(std::move(s)) {}
  Value(std::string_view s) : v_(std::string(s)) {}
  Value(NodePtr n);   // an empty pointer gives null
  Value(Function f);  // an empty Function gives null
  Value(FunctionPtr f);
  template <class T, std::enable_if_t<std::is_base_of_v<Object, T>, int> = 0>
  Value(std::shared_ptr<T> o) : Value(ObjectTag{}, ObjectPtr(std::move(o))) {}

  static Value undefined() { return Value(); }
  static Value null() { return Value(nullptr); }
  // A new empty node; a list node of the given entries; a record of the given members.
  static Value node();
  static Value list(std::initializer_list<Value> entries);
  static Value record(std::initializer_list<std::pair<std::string, Value>> members);
  // A callable value from any callable taking `const Args&`.
  template <class F>
  static Value function(F&& f) {
    return Value(Function(std::forward<F>(f)));
  }

  Type type() const { return static_cast<Type>(v_.index()); }
  bool isUndefined() const { return type() == Type::UNDEFINED; }
  bool isNull() const { return type() == Type::NUL; }
  bool isNullish() const { return isUndefined() || isNull(); }
  bool isBool() const { return type() == Type::BOOL; }
  bool isNumber() const { return type() == Type::NUMBER; }
  bool isString() const { return type() == Type::STRING; }
  bool isNode() const { return type() == Type::NODE; }
  bool isCallable() const { return type() == Type::FUNCTION; }
  bool isObject() const { return type() == Type::OBJECT; }

  // Exact accessors: the held value, or the fallback / an empty result for another type.
  bool asBool(bool fallback = false) const;
  double asNumber(double fallback = 0) const;
  const std::string& asString() const;  // empty text when not a text
  const NodePtr& asNode() const;        // empty when not a node
  const FunctionPtr& asFunction() const;
  const ObjectPtr& asObject() const;
  template <class T>
  std::shared_ptr<T> object() const {
    return std::dynamic_pointer_cast<T>(asObject());
  }

  // Conversions of the scripting rules.
  bool toBoolean() const;  // truthiness
  double toNumber() const;
  // A list's text is its entries' texts joined by commas (nullish entries and a list met again
  // inside itself give ""); a node with named members is "[object Object]". The walk keeps the
  // bounds of WalkBudget: past TEXT_LIMIT bytes, or where it would go deeper than
  // WalkBudget::DEPTH or take more steps, the text is cut and ends in "...".
  static constexpr std::size_t TEXT_LIMIT = std::size_t{1} << 20;
  std::string toString() const;
  std::int32_t toInt32() const;
  std::uint32_t toUint32() const;

  // Node access; reading a missing entry, or reading from a non-node, gives undefined.
  const Value& operator[](std::string_view name) const;
  const Value& operator[](std::size_t index) const;
  const Value& operator[](int index) const;
  const Value& operator[](const char* name) const { return (*this)[std::string_view(name)]; }
  bool has(std::string_view name) const;
  // Writes into the node; does nothing when this is not a node.
  void set(std::string_view name, Value v) const;
  void set(std::size_t index, Value v) const;
  void push(Value v) const;
  bool remove(std::string_view name) const;
  // List length plus named members (0 for a non-node).
  std::size_t size() const;
  std::size_t length() const;  // the list part
  // Enumeration keys of a node ("0", "1", ... then member names); empty for a non-node.
  std::vector<std::string> keys() const;

  // Calls a callable; anything else gives undefined.
  Value call(const Args& args = {}) const;

  // Strict equality (===): same type and same value; nodes, objects by identity; NaN unequal.
  friend bool operator==(const Value& a, const Value& b);

 private:
  struct Null {};
  struct ObjectTag {};
  Value(ObjectTag, ObjectPtr o);  // an empty pointer gives null
  std::variant<std::monostate, Null, bool, double, std::string, NodePtr, FunctionPtr, ObjectPtr> v_;
};

// The bounds of one walk over a value's nodes (text form, JSON and AMF writing, dumps). Nodes are
// shared by reference, so a handful of them can stand for a tree of any size (a level listing the
// one below twice doubles it): a walk takes one step for each entry it meets, a shared node's
// each time, goes at most DEPTH nodes deep, and stops when its steps are spent.
class WalkBudget {
 public:
  static constexpr std::size_t STEPS = std::size_t{1} << 22;
  static constexpr int DEPTH = 512;

  explicit WalkBudget(std::size_t steps = STEPS) : left_(steps) {}
  // One more entry met (or `n` steps, for a walker that also counts what it copies); false when
  // the steps are spent (and from then on).
  bool step(std::size_t n = 1) {
    if (over_ || n > left_) {
      over_ = true;
      left_ = 0;
      return false;
    }
    left_ -= n;
    return true;
  }
  bool over() const { return over_; }

 private:
  std::size_t left_;
  bool over_ = false;
};

// Loose equality (==): null equals undefined; a number and a text, or a bool and anything,
// compare as numbers; a node or object against a number or text compares through its text form.
bool looseEquals(const Value& a, const Value& b);
bool strictEquals(const Value& a, const Value& b);
bool truthy(const Value& v);

// Number rules.
// Shortest text that reads back as the same double: "60", "-3", "0.1", "1e+21", "1e-7", "NaN",
// "Infinity", "-Infinity".
std::string numberToString(double d);
// Text to number: white space at both ends ignored; "" is 0; optional sign, digits with optional
// point and fraction (or point and fraction), optional exponent; "Infinity" with optional sign;
// "0x"/"0X" hexadecimal digits. Anything else is NaN.
double stringToNumber(std::string_view text);
// True when the text converts to a number that is not NaN.
bool isNumericString(std::string_view text);
// The data-tree reading of a text: a number when it converts to one, true/false for exactly
// "true"/"false", else the text.
Value valueFromString(std::string_view text);
// Wrap modulo 2^32 after truncation; NaN and infinities give 0.
std::int32_t toInt32(double d);
std::uint32_t toUint32(double d);
// Nearest whole number, halves toward +infinity (2.5 -> 3, -2.5 -> -2).
double roundHalfUp(double d);

}  // namespace runtime

#include "runtime/core/Node.hpp"
