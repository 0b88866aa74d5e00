/*
 * Builds, reads, converts and compares dynamically typed values by the rules of an ECMAScript-like
 * language. The constructors turn empty handles into null, so the code that later follows a node
 * or function handle needs no null test. Conversions meet in two places: numbers are read from
 * text by stringToNumber, and references become numbers or loosely comparable by way of toString.
 * Reads of the wrong type yield shared empty constants or a fallback, and writes to a value that
 * is not a node do nothing.
 */
#include "runtime/core/Value.hpp"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>
#include <unordered_set>

#include "runtime/core/Utf8.hpp"

namespace runtime {
namespace {
// Accessors return references, so a miss needs an object that outlives the call; these constants
// serve each such miss.
const Value kUndefined;
const std::string kEmptyText;
const NodePtr kNoNode;
const FunctionPtr kNoFunction;
const ObjectPtr kNoObject;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHexDigit(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

std::string_view trim(std::string_view s) {
  while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
  return s;
}

// A decimal numeral without sign: digits [. [digits]] | . digits, then [e|E [sign] digits].
bool isDecimalNumeral(std::string_view s) {
  std::size_t i = 0, n = s.size();
  std::size_t intDigits = 0, fracDigits = 0;
  while (i < n && isDigit(s[i])) ++i, ++intDigits;
  if (i < n && s[i] == '.') {
    ++i;
    while (i < n && isDigit(s[i])) ++i, ++fracDigits;
  }
  // Refuses "." and "e5", while "5." and ".5" pass with digits on one side only.
  if (intDigits + fracDigits == 0) return false;
  if (i < n && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t expDigits = 0;
    while (i < n && isDigit(s[i])) ++i, ++expDigits;
    if (expDigits == 0) return false;
  }
  return i == n;
}

// Decimal magnitude of a numeral that from_chars found out of range: above 0 means overflow.
bool overflows(std::string_view s) {
  std::size_t i = 0, n = s.size();
  // For "0.001" pointPos is 1 and firstNonZero is 3, so the magnitude is -2, as in 0.1e-2.
  long long pointPos = 0;  // digits before the point, counted from the first non-zero one
  long long firstNonZero = -1, pos = 0;
  bool seenPoint = false;
  for (; i < n && s[i] != 'e' && s[i] != 'E'; ++i) {
    if (s[i] == '.') {
      seenPoint = true;
      pointPos = pos;
      continue;
    }
    if (firstNonZero < 0 && s[i] != '0') firstNonZero = pos;
    ++pos;
  }
  if (!seenPoint) pointPos = pos;
  // All digits are zero, so no exponent can make the value large.
  if (firstNonZero < 0) return false;
  long long exp = 0;
  if (i < n) {
    ++i;
    bool neg = false;
    if (i < n && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
    for (; i < n; ++i) {
      // Growth stops once exp reaches 100000000, so a very long exponent cannot overflow the
      // integer; its sign still decides the result.
      if (exp < 100000000) exp = exp * 10 + (s[i] - '0');
    }
    if (neg) exp = -exp;
  }
  // "1e400" gives 1 - 0 + 400 = 401, an overflow; "0.1e-400" gives 1 - 1 - 400 = -400, an
  // underflow.
  return pointPos - firstNonZero + exp > 0;
}

double parseUnsigned(std::string_view s) {
  if (s == "Infinity") return kInf;
  // A bare "0x" fails the size test, falls through to the decimal check and ends as NaN.
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    std::string_view digits = s.substr(2);
    for (char c : digits) {
      // from_chars in hex format would also take a minus sign, a point or a "p" exponent, so the
      // digits are checked first.
      if (!isHexDigit(c)) return kNaN;
    }
    double d = 0;
    auto r =
        std::from_chars(digits.data(), digits.data() + digits.size(), d, std::chars_format::hex);
    // Whole hexadecimal digits can only be out of range by being too large, so no underflow case
    // is needed here.
    if (r.ec == std::errc::result_out_of_range) return kInf;
    if (r.ec != std::errc() || r.ptr != digits.data() + digits.size()) return kNaN;
    return d;
  }
  // Checked before from_chars, which would also accept words such as "inf" and "nan".
  if (!isDecimalNumeral(s)) return kNaN;
  double d = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), d, std::chars_format::general);
  // from_chars reports too large and too small with the same error, so overflows() tells them
  // apart.
  if (r.ec == std::errc::result_out_of_range) return overflows(s) ? kInf : 0.0;
  if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return kNaN;
  return d;
}

// The text form of a list, bounded: see Value::toString.
class ListText {
 public:
  // Moves the text out, so a ListText serves for one call. A cut made for depth or budget may
  // leave the text shorter than the limit; cutPoint then keeps all of it.
  std::string take(const Node& n) {
    add(n, 0);
    if (cut_) {
      out_.resize(cutPoint(out_, Value::TEXT_LIMIT));
      out_ += "...";
    }
    return std::move(out_);
  }

 private:
  void add(const Node& n, int depth) {
    // A pure list reads like the scripting language's array text; records have the generic form.
    if (n.memberCount() > 0) {
      out_ += "[object Object]";
      return;
    }
    // Bounds the recursion, which would otherwise use stack for each level of nesting.
    if (depth >= WalkBudget::DEPTH) {
      cut_ = true;
      return;
    }
    // path_ holds only the lists now being written, since each is erased on the way out. A list
    // that appears twice side by side is therefore written twice; only a true cycle is skipped.
    if (!path_.insert(&n).second) return;  // a list inside itself reads as ""
    for (std::size_t i = 0; i < n.length() && !cut_; ++i) {
      if (!budget_.step() || out_.size() > Value::TEXT_LIMIT) {
        cut_ = true;
        break;
      }
      // The comma is written before the entry is looked at, so a null entry leaves an empty place:
      // 1, null, 2 reads "1,,2".
      if (i) out_ += ',';
      const Value& e = n.at(i);
      if (e.isNode()) {
        add(*e.asNode(), depth + 1);
      } else if (!e.isNullish()) {
        out_ += e.toString();
      }
    }
    path_.erase(&n);
    // The check in the loop runs before an entry is added, so a last entry that passes the limit
    // is caught here.
    if (out_.size() > Value::TEXT_LIMIT) cut_ = true;
  }

  std::string out_;
  std::unordered_set<const Node*> path_;
  WalkBudget budget_;
  bool cut_ = false;
};

bool sameFunction(const FunctionPtr& a, const FunctionPtr& b) {
  // Two separate handles are still equal when the callables they hold compare equal.
  return a == b || (a && b && *a == *b);
}
}  // namespace

// A null handle becomes the null value, so a value of type NODE has a node that can be
// dereferenced without a test.
Value::Value(NodePtr n) {
  if (n) {
    v_ = std::move(n);
  } else {
    v_ = Null{};
  }
}

Value::Value(ObjectTag, ObjectPtr o) {
  if (o) {
    v_ = std::move(o);
  } else {
    v_ = Null{};
  }
}

Value::Value(Function f) {
  if (f) {
    v_ = FunctionPtr(std::make_shared<const Function>(std::move(f)));
  } else {
    v_ = Null{};
  }
}

Value::Value(FunctionPtr f) {
  // Tests both the handle and the callable inside it, because call() invokes the function without
  // checking again.
  if (f && *f) {
    v_ = std::move(f);
  } else {
    v_ = Null{};
  }
}

Value Value::node() { return Value(Node::make()); }

Value Value::list(std::initializer_list<Value> entries) {
  // makeList keeps the node a list even when there are no entries.
  NodePtr n = Node::makeList();
  for (const auto& e : entries) n->push(e);
  return Value(std::move(n));
}

Value Value::record(std::initializer_list<std::pair<std::string, Value>> members) {
  NodePtr n = Node::make();
  for (const auto& [k, v] : members) n->set(k, v);
  return Value(std::move(n));
}

// The as... accessors do not convert: a value of another type gives the fallback or an empty
// constant. The to... methods below convert.
bool Value::asBool(bool fallback) const { return isBool() ? std::get<bool>(v_) : fallback; }
double Value::asNumber(double fallback) const {
  return isNumber() ? std::get<double>(v_) : fallback;
}
const std::string& Value::asString() const {
  return isString() ? std::get<std::string>(v_) : kEmptyText;
}
const NodePtr& Value::asNode() const { return isNode() ? std::get<NodePtr>(v_) : kNoNode; }
const FunctionPtr& Value::asFunction() const {
  return isCallable() ? std::get<FunctionPtr>(v_) : kNoFunction;
}
const ObjectPtr& Value::asObject() const {
  return isObject() ? std::get<ObjectPtr>(v_) : kNoObject;
}

bool Value::toBoolean() const {
  switch (type()) {
    case Type::UNDEFINED:
    case Type::NUL:
      return false;
    case Type::BOOL:
      return std::get<bool>(v_);
    case Type::NUMBER: {
      double d = std::get<double>(v_);
      // Zero of either sign and NaN are false.
      return d != 0 && !std::isnan(d);
    }
    case Type::STRING:
      return !std::get<std::string>(v_).empty();
    // References are true even when empty, as is an empty list; among texts only "" is false, so
    // "0" is true.
    default:
      return true;
  }
}

double Value::toNumber() const {
  switch (type()) {
    case Type::UNDEFINED:
      return kNaN;
    case Type::NUL:
      return 0;
    case Type::BOOL:
      return std::get<bool>(v_) ? 1 : 0;
    case Type::NUMBER:
      return std::get<double>(v_);
    case Type::STRING:
      return stringToNumber(std::get<std::string>(v_));
    default:
      // Goes through the text form: an empty list reads "" and gives 0, a list holding 5 gives 5,
      // and a record gives NaN.
      return stringToNumber(toString());
  }
}

std::string Value::toString() const {
  switch (type()) {
    case Type::UNDEFINED:
      return "undefined";
    case Type::NUL:
      return "null";
    case Type::BOOL:
      return std::get<bool>(v_) ? "true" : "false";
    case Type::NUMBER:
      return numberToString(std::get<double>(v_));
    case Type::STRING:
      return std::get<std::string>(v_);
    case Type::NODE:
      return ListText().take(*std::get<NodePtr>(v_));
    case Type::FUNCTION:
      return "[object Function]";
    case Type::OBJECT:
      return "[object Object]";
  }
  return {};
}

// The qualifier is needed because the member's name hides the free function.
std::int32_t Value::toInt32() const { return runtime::toInt32(toNumber()); }
std::uint32_t Value::toUint32() const { return runtime::toUint32(toNumber()); }

const Value& Value::operator[](std::string_view name) const {
  // A miss returns undefined, not an error, so lookups can be chained through a missing member.
  return isNode() ? std::get<NodePtr>(v_)->get(name) : kUndefined;
}
const Value& Value::operator[](std::size_t index) const {
  return isNode() ? std::get<NodePtr>(v_)->at(index) : kUndefined;
}
const Value& Value::operator[](int index) const {
  // Tested before the cast, which would turn -1 into a huge index.
  return index < 0 ? kUndefined : (*this)[static_cast<std::size_t>(index)];
}
bool Value::has(std::string_view name) const {
  return isNode() && std::get<NodePtr>(v_)->has(name);
}
void Value::set(std::string_view name, Value v) const {
  // The method is const because the shared node changes, not this handle; other values that refer
  // to the same node see the new member.
  if (isNode()) std::get<NodePtr>(v_)->set(name, std::move(v));
}
void Value::set(std::size_t index, Value v) const {
  if (isNode()) std::get<NodePtr>(v_)->setAt(index, std::move(v));
}
void Value::push(Value v) const {
  if (isNode()) std::get<NodePtr>(v_)->push(std::move(v));
}
bool Value::remove(std::string_view name) const {
  return isNode() && std::get<NodePtr>(v_)->remove(name);
}
std::size_t Value::size() const { return isNode() ? std::get<NodePtr>(v_)->size() : 0; }
std::size_t Value::length() const { return isNode() ? std::get<NodePtr>(v_)->length() : 0; }
std::vector<std::string> Value::keys() const {
  return isNode() ? std::get<NodePtr>(v_)->keys() : std::vector<std::string>{};
}

Value Value::call(const Args& args) const {
  if (!isCallable()) return Value();
  // Hold the callable: the call may overwrite the value that held it.
  FunctionPtr f = std::get<FunctionPtr>(v_);
  return (*f)(args);
}

bool operator==(const Value& a, const Value& b) { return strictEquals(a, b); }

bool strictEquals(const Value& a, const Value& b) {
  // No conversion takes place, so 1 and "1" differ.
  if (a.type() != b.type()) return false;
  switch (a.type()) {
    case Value::Type::UNDEFINED:
    case Value::Type::NUL:
      return true;
    case Value::Type::BOOL:
      return a.asBool() == b.asBool();
    case Value::Type::NUMBER:
      // Plain double comparison: NaN differs from itself, and 0 equals -0.
      return a.asNumber() == b.asNumber();
    case Value::Type::STRING:
      return a.asString() == b.asString();
    case Value::Type::NODE:
      // Nodes compare by identity, so two records with equal members are different.
      return a.asNode() == b.asNode();
    case Value::Type::FUNCTION:
      return sameFunction(a.asFunction(), b.asFunction());
    case Value::Type::OBJECT:
      return a.asObject() == b.asObject();
  }
  return false;
}

bool looseEquals(const Value& a, const Value& b) {
  using T = Value::Type;
  if (a.type() == b.type()) return strictEquals(a, b);
  // Null and undefined equal each other and, by the next line, nothing else; 0 and "" do not match
  // them.
  if (a.isNullish() && b.isNullish()) return true;
  if (a.isNullish() || b.isNullish()) return false;
  // A bool becomes a number first: true equals "1", but not "true", which converts to NaN.
  if (a.isBool()) return looseEquals(Value(a.toNumber()), b);
  if (b.isBool()) return looseEquals(a, Value(b.toNumber()));
  bool aPrim = a.type() == T::NUMBER || a.type() == T::STRING;
  bool bPrim = b.type() == T::NUMBER || b.type() == T::STRING;
  if (aPrim && bPrim) return a.toNumber() == b.toNumber();
  // A reference against a number or text compares through its text form.
  if (!aPrim && bPrim) return looseEquals(Value(a.toString()), b);
  // A list holding 5 becomes "5" and then equals the number 5. The operand is now text, so the
  // next call settles the result.
  if (aPrim && !bPrim) return looseEquals(a, Value(b.toString()));
  return false;  // two references of different kinds
}

bool truthy(const Value& v) { return v.toBoolean(); }

std::string numberToString(double d) {
  if (std::isnan(d)) return "NaN";
  if (std::isinf(d)) return d > 0 ? "Infinity" : "-Infinity";
  // Also catches -0, which loses its sign in text.
  if (d == 0) return "0";
  char buf[64];
  // Without a precision, to_chars gives the fewest digits that read back as the same double.
  auto r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific);
  std::string_view sci(buf, static_cast<std::size_t>(r.ptr - buf));
  // sci is "[-]d[.ddd]e(+|-)xx": split into sign, digits and decimal exponent.
  bool neg = sci.front() == '-';
  if (neg) sci.remove_prefix(1);
  std::size_t e = sci.find('e');
  std::string digits;
  for (char c : sci.substr(0, e)) {
    if (c != '.') digits += c;
  }
  int exp = 0;
  std::string_view expText = sci.substr(e + 1);
  // from_chars does not accept a leading plus sign.
  if (!expText.empty() && expText.front() == '+') expText.remove_prefix(1);
  std::from_chars(expText.data(), expText.data() + expText.size(), exp);
  int k = static_cast<int>(digits.size());
  // For 1234.5 the digits are "12345" and exp is 3, so n is 4 and the point goes after "1234".
  int n = exp + 1;  // position of the decimal point relative to the digits
  std::string out = neg ? "-" : "";
  // Whole numbers are padded with zeros: 100 has digits "1" and n = 3. The limit lets 1e20 (n =
  // 21) be written out, while 1e21 becomes "1e+21".
  if (k <= n && n <= 21) {
    out += digits;
    out.append(static_cast<std::size_t>(n - k), '0');
  } else if (0 < n && n <= 21) {
    out += digits.substr(0, static_cast<std::size_t>(n));
    out += '.';
    out += digits.substr(static_cast<std::size_t>(n));
  } else if (-6 < n && n <= 0) {
    // 0.001 has n = -2, so two zeros follow the point. 1e-6 (n = -5) still comes here, but 1e-7 (n
    // = -6) takes the exponent form.
    out += "0.";
    out.append(static_cast<std::size_t>(-n), '0');
    out += digits;
  } else {
    out += digits[0];
    if (k > 1) {
      out += '.';
      out += digits.substr(1);
    }
    out += 'e';
    out += n - 1 >= 0 ? '+' : '-';
    out += std::to_string(std::abs(n - 1));
  }
  return out;
}

double stringToNumber(std::string_view text) {
  std::string_view s = trim(text);
  // Blank text is 0 and not NaN, so isNumericString accepts it and valueFromString turns it into
  // the number 0.
  if (s.empty()) return 0;
  if (s.front() == '+' || s.front() == '-') {
    bool neg = s.front() == '-';
    s.remove_prefix(1);
    // A sign belongs to decimals and Infinity only, never to hexadecimal.
    if (s.size() > 1 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) return kNaN;
    double d = parseUnsigned(s);
    // Negating the result keeps the sign of zero: "-0" gives -0.
    return neg ? -d : d;
  }
  return parseUnsigned(s);
}

bool isNumericString(std::string_view text) { return !std::isnan(stringToNumber(text)); }

Value valueFromString(std::string_view text) {
  // Numbers are tried first and with blanks trimmed, so " 5 " becomes 5. The words below must
  // match exactly: " true" stays text, and so does "NaN".
  double d = stringToNumber(text);
  if (!std::isnan(d)) return Value(d);
  if (text == "true") return Value(true);
  if (text == "false") return Value(false);
  return Value(text);
}

std::uint32_t toUint32(double d) {
  if (!std::isfinite(d)) return 0;
  double m = std::fmod(std::trunc(d), 4294967296.0);  // exact
  // fmod keeps the sign of its first operand: -1 stays -1 and becomes 4294967295 here, which
  // toInt32 turns back into -1.
  if (m < 0) m += 4294967296.0;
  return static_cast<std::uint32_t>(m);
}

std::int32_t toInt32(double d) {
  // Modular conversion of an out-of-range unsigned value is defined since C++20.
  return static_cast<std::int32_t>(toUint32(d));
}

// Halves go towards positive infinity: 2.5 gives 3 and -2.5 gives -2. Adding 0.5 before floor
// would round in the sum and turn 0.49999999999999994 into 1.
double roundHalfUp(double d) {
  if (!std::isfinite(d)) return d;
  double f = std::floor(d);
  // d - f is exact for |d| >= 1 and for positive d; for d in [-0.5, 0) it may round up to 0.5,
  // which still gives the right result (0).
  double r = (d - f >= 0.5) ? f + 1 : f;
  // A zero result keeps the sign of the input, so -0.4 gives -0.
  return r == 0 ? std::copysign(0.0, d) : r;
}

}  // namespace runtime
