/*
 * Converts Value trees to AMF3 bytes and back, and packs messages into envelopes whose bodies are
 * AMF0 arrays with AMF3 entries. Writer emits AMF3 values and spells each one out, while Reader
 * takes AMF0 and AMF3 and resolves references through its tables. Both count depth and units, so
 * that a small input cannot unfold into a huge tree and the writer does not produce what the
 * reader refuses. Failure is sticky: the first reason is kept, later steps add nothing useful, and
 * the AMF functions check the state before returning a result.
 */
#include "runtime/online/AMF.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <utility>

#include "runtime/core/Node.hpp"

namespace runtime {

namespace {

// ---- writing ----

class Writer {
 public:
  std::vector<std::uint8_t> out;

  void u8(std::uint8_t b) { out.push_back(b); }
  // Numbers go out with the most significant byte first, whatever the machine's own order: 0x1234
  // becomes 12 34.
  void u16(std::uint16_t v) {
    u8(static_cast<std::uint8_t>(v >> 8));
    u8(static_cast<std::uint8_t>(v));
  }
  void u32(std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) u8(static_cast<std::uint8_t>(v >> shift));
  }
  void f64(double d) {
    const auto bits = std::bit_cast<std::uint64_t>(d);
    for (int shift = 56; shift >= 0; shift -= 8) u8(static_cast<std::uint8_t>(bits >> shift));
  }
  // Writes 29 bits in one to four bytes, where a set high bit means that another byte follows; the
  // fourth byte carries 8 full bits. For example 300 gives 82 2C: 300 >> 7 is 2, marked with 0x80,
  // and the rest is 44. Higher bits are cut off, which is what lets value3() pass negative
  // integers in two's complement.
  void u29(std::uint32_t v) {
    v &= 0x1FFFFFFF;
    if (v < 0x80) {
      u8(static_cast<std::uint8_t>(v));
    } else if (v < 0x4000) {
      u8(static_cast<std::uint8_t>((v >> 7) | 0x80));
      u8(static_cast<std::uint8_t>(v & 0x7F));
    } else if (v < 0x200000) {
      u8(static_cast<std::uint8_t>((v >> 14) | 0x80));
      u8(static_cast<std::uint8_t>(((v >> 7) & 0x7F) | 0x80));
      u8(static_cast<std::uint8_t>(v & 0x7F));
    } else {
      u8(static_cast<std::uint8_t>((v >> 22) | 0x80));
      u8(static_cast<std::uint8_t>(((v >> 15) & 0x7F) | 0x80));
      u8(static_cast<std::uint8_t>(((v >> 8) & 0x7F) | 0x80));
      u8(static_cast<std::uint8_t>(v & 0xFF));
    }
  }
  // The low bit 1 marks an inline text rather than a reference, so "abc" starts with 7 (3 << 1 |
  // 1). An empty text is the single byte 0x01, the same byte that ends a list of members.
  void text3(const std::string& s) {
    u29(static_cast<std::uint32_t>(s.size() << 1) | 1);
    out.insert(out.end(), s.begin(), s.end());
  }
  // The length field has 16 bits, so the text is cut to match it; encodeEnvelope() refuses longer
  // names before they get here.
  void text0(const std::string& s) {
    u16(static_cast<std::uint16_t>(std::min<std::size_t>(s.size(), 0xFFFF)));
    out.insert(out.end(), s.begin(),
               s.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(s.size(), 0xFFFF)));
  }

  // Refuses what a reader would refuse: values deeper than MAX_DEPTH and more than
  // MAX_EXPANSION units, counted the way the reader counts them.
  bool failed() const { return !why.empty(); }
  // Doubles as the failure flag through failed(), so a reason must never be empty.
  std::string why;

  void value3(const Value& v, int depth) {
    if (failed()) return;
    // A value exactly at MAX_DEPTH is still written. The limit also bounds the recursion should a
    // node be reachable from itself.
    if (depth > AMF::MAX_DEPTH) {
      fail("nesting deeper than " + std::to_string(AMF::MAX_DEPTH));
      return;
    }
    if (!spend(1)) return;
    switch (v.type()) {
      case Value::Type::UNDEFINED:
        u8(0x00);
        return;
      case Value::Type::BOOL:
        u8(v.asBool() ? 0x03 : 0x02);
        return;
      case Value::Type::NUMBER: {
        const double d = v.asNumber();
        // The integer form holds whole numbers from -2^28 to 2^28 - 1. Negative zero would lose
        // its sign there, and NaN and infinities fail the test, so these go out as doubles.
        if (std::trunc(d) == d && d >= -268435456.0 && d <= 268435455.0 &&
            !(d == 0 && std::signbit(d))) {
          u8(0x04);
          u29(static_cast<std::uint32_t>(static_cast<std::int32_t>(d)));
        } else {
          u8(0x05);
          f64(d);
        }
        return;
      }
      case Value::Type::STRING:
        // Paid for before any byte is written: "abc" costs 4 units, one for the value and three
        // for its bytes.
        if (!spend(v.asString().size())) return;
        u8(0x06);
        text3(v.asString());
        return;
      case Value::Type::NODE:
        node3(*v.asNode(), depth);
        return;
      default:
        u8(0x01);  // null, functions and objects of the program alike
        return;
    }
  }

  void node3(const Node& node, int depth) {
    if (node.isList()) {
      // A list is its entry count (3 entries give 7), then its named members closed by an empty
      // name, then the entries in order. array3() reads the parts in this same order.
      u8(0x09);
      u29(static_cast<std::uint32_t>(node.length() << 1) | 1);
      members3(node, depth);
      u8(0x01);
      for (const Value& entry : node.list()) value3(entry, depth + 1);
      return;
    }
    u8(0x0A);
    u29(0x0B);  // an inline, dynamic, anonymous object without sealed members
    u8(0x01);
    members3(node, depth);
    u8(0x01);
  }

  // Comparing with what is left, instead of adding first, cannot wrap around, since units_ never
  // passes the maximum. With 10 units left, 10 is accepted and 11 fails.
  bool spend(std::size_t n) {
    if (n > AMF::MAX_EXPANSION - units_) {
      fail("the value expands past " + std::to_string(AMF::MAX_EXPANSION) + " units");
      return false;
    }
    units_ += n;
    return true;
  }

 private:
  void members3(const Node& node, int depth) {
    for (const auto& [name, value] : node.members()) {
      if (failed()) return;
      // An unnamed member is left out, because an empty name would end the member list early.
      // After a failed spend the check at the top of the loop returns.
      if (name.empty() || !spend(name.size())) continue;
      text3(name);
      value3(value, depth + 1);
    }
  }

  void fail(std::string reason) {
    if (why.empty()) why = std::move(reason);
  }

  std::size_t units_ = 0;
};

// ---- reading ----

class Reader {
 public:
  // Keeps a view of the bytes, not a copy, so they must outlive the reader.
  explicit Reader(std::span<const std::uint8_t> bytes) : in_(bytes) {}

  bool ok() const { return ok_; }
  // Why the bytes were refused: the first fault met.
  const std::string& why() const { return why_; }
  void fail(std::string reason) {
    if (ok_) why_ = std::move(reason);
    ok_ = false;
  }
  bool atEnd() const { return pos_ == in_.size(); }
  std::size_t left() const { return in_.size() - pos_; }
  // Each body (and header) of an envelope has reference tables of its own.
  void newTables() {
    strings_.clear();
    objects_.clear();
    traits_.clear();
    objects0_.clear();
  }

  // At the end of input this fails and returns 0 without moving on. Callers may therefore read
  // several fields in a row and check ok() afterwards.
  std::uint8_t u8() {
    if (!ok_ || pos_ >= in_.size()) {
      fail("the bytes end inside a value");
      return 0;
    }
    return in_[pos_++];
  }
  std::uint16_t u16() {
    // The high byte is read in a statement of its own, because C++ does not fix which operand of |
    // is evaluated first.
    const std::uint16_t hi = u8();
    return static_cast<std::uint16_t>((hi << 8) | u8());
  }
  std::uint32_t u32() {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = (v << 8) | u8();
    return v;
  }
  double f64() {
    std::uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits = (bits << 8) | u8();
    return std::bit_cast<double>(bits);
  }
  // The inverse of the writer's u29(): for 82 2C, 2 is kept from the first byte and 2 << 7 | 44
  // gives 300. Three bytes with the high bit set lead to a fourth that counts whole.
  std::uint32_t u29() {
    std::uint32_t v = 0;
    for (int i = 0; i < 3; ++i) {
      const std::uint8_t b = u8();
      if (!(b & 0x80)) return (v << 7) | b;
      v = (v << 7) | (b & 0x7F);
    }
    return (v << 8) | u8();
  }
  std::string bytes(std::size_t n) {
    // The length is checked against the bytes left before anything is allocated, so a false length
    // cannot claim a large block of memory.
    if (!ok_ || n > left()) {
      fail("the bytes end inside a value");
      return {};
    }
    std::string s(reinterpret_cast<const char*>(in_.data() + pos_), n);
    pos_ += n;
    return s;
  }

  std::string text3() {
    const std::uint32_t ref = u29();
    if (!ok_) return {};
    if (!(ref & 1)) {
      if ((ref >> 1) >= strings_.size()) {
        fail("a reference to a text not read");
        return {};
      }
      return strings_[ref >> 1];
    }
    std::string s = bytes(ref >> 1);
    // Empty texts get no slot, or later references would be off by one. After "a", "" and "b", the
    // reference 2 means slot 1, which is "b".
    if (ok_ && !s.empty()) strings_.push_back(s);
    return s;
  }

  Value value3(int depth) {
    if (!reach(depth)) return {};
    switch (u8()) {
      case 0x00:
        return scalar({});
      case 0x01:
        return scalar(Value::null());
      case 0x02:
        return scalar(false);
      case 0x03:
        return scalar(true);
      case 0x04: {
        std::uint32_t v = u29();
        // Bit 28 is the sign. For 0x1FFFFFFF the three missing top bits are filled in, giving
        // 0xFFFFFFFF, which is -1.
        if (v & 0x10000000)
          return scalar(static_cast<double>(static_cast<std::int32_t>(v | 0xE0000000)));
        return scalar(static_cast<double>(v));
      }
      case 0x05:
        return scalar(f64());
      case 0x06: {
        std::string s = text3();
        // A text named by reference costs its full length again: a short reference to a text of
        // 1000 bytes still takes 1001 units.
        spend(1 + s.size());
        return s;
      }
      case 0x07:
      case 0x0B:
      case 0x0C: {  // XML documents, XML and byte arrays: by reference or inline bytes
        const std::uint32_t ref = u29();
        if (!(ref & 1)) return objectRef(objects_, ref >> 1, depth);
        Value v(bytes(ref >> 1));
        const std::size_t units = 1 + v.asString().size();
        spend(units);
        objects_.push_back({v, false, units, 0});
        return v;
      }
      // A date comes out as a plain number, yet takes a slot in objects_, because later references
      // count objects by position.
      case 0x08: {
        const std::uint32_t ref = u29();
        if (!(ref & 1)) return objectRef(objects_, ref >> 1, depth);
        Value v(f64());
        spend(1);
        objects_.push_back({v, false, 1, 0});
        return v;
      }
      case 0x09:
        return array3(depth);
      case 0x0A:
        return object3(depth);
      default:
        fail("an unknown or unread kind of value");
        return {};
    }
  }

  Value value0(int depth) {
    if (!reach(depth)) return {};
    const std::uint8_t marker = u8();
    switch (marker) {
      case 0x00:
        return scalar(f64());
      case 0x01:
        return scalar(u8() != 0);
      case 0x02:
      case 0x0C: {
        // The two text forms differ only in the width of their length, 16 bits for 0x02 and 32 for
        // 0x0C.
        std::string s = bytes(marker == 0x02 ? u16() : u32());
        spend(1 + s.size());
        return s;
      }
      case 0x05:
        return scalar(Value::null());
      case 0x06:
        return scalar({});
      case 0x03:
      case 0x08:
      case 0x10: {  // objects, ECMA arrays (the count is a hint only), typed objects
        if (marker == 0x08) u32();
        if (marker == 0x10) bytes(u16());  // the class name, unused
        Value node = Value::node();
        Open open = begin(objects0_, node, depth);
        members0(node, depth);
        end(objects0_, open, depth);
        return node;
      }
      case 0x07:
        return objectRef(objects0_, u16(), depth);
      case 0x0A: {
        const std::uint32_t n = u32();
        // Each entry takes at least one byte, so a larger count cannot be true and is refused
        // before the loop.
        if (n > left()) {
          fail("a count beyond the bytes left");
          return {};
        }
        Value list = Value::list({});
        Open open = begin(objects0_, list, depth);
        for (std::uint32_t i = 0; i < n && ok_; ++i) list.push(value0(depth + 1));
        end(objects0_, open, depth);
        return list;
      }
      case 0x0B: {
        const double ms = f64();
        u16();  // time zone, unused
        return scalar(ms);
      }
      // Switches to AMF3 for this one value. The depth does not grow, since the marker is only a
      // wrapper around it.
      case 0x11:
        return value3(depth);
      default:
        fail("an unknown or unread kind of value");
        return {};
    }
  }

 private:
  struct Traits {
    bool dynamic = false;
    std::vector<std::string> sealed;
  };
  // A value that references may name: while it is read it cannot be named (no tree holds
  // itself); once read, its units and height say what naming it adds.
  struct Held {
    Value value;
    bool reading;
    std::size_t units;
    int height;
  };
  // What begin() saves for end(). The slot is an index and not a reference, because values nested
  // inside may grow the table and move its elements.
  struct Open {
    std::size_t slot;
    std::size_t unitsBefore;
    int deepestOutside;
  };

  // Notes that a value sits at `depth`; false (and the reader fails) past MAX_DEPTH.
  bool reach(int depth) {
    if (depth > AMF::MAX_DEPTH) fail("nesting deeper than " + std::to_string(AMF::MAX_DEPTH));
    if (ok_) deepest_ = std::max(deepest_, depth);
    return ok_;
  }
  bool spend(std::size_t n) {
    if (n > AMF::MAX_EXPANSION - units_)
      fail("the value expands past " + std::to_string(AMF::MAX_EXPANSION) + " units");
    if (ok_) units_ += n;
    return ok_;
  }
  Value scalar(Value v) {
    spend(1);
    return v;
  }

  // Registers the value before its members are read, so an outer object gets a lower index than
  // those inside it. References rely on copies of a Value naming the same node, as the table's
  // copy is made while it is still empty. deepest_ restarts at this depth so that end() measures
  // this value alone.
  Open begin(std::vector<Held>& table, const Value& node, int depth) {
    Open open{table.size(), units_, deepest_};
    table.push_back({node, true, 0, 0});
    deepest_ = depth;
    spend(1);
    return open;
  }
  void end(std::vector<Held>& table, const Open& open, int depth) {
    if (!ok_) return;
    Held& held = table[open.slot];
    held.reading = false;
    // The units include the value's own one, since unitsBefore was taken before begin() spent it.
    held.units = units_ - open.unitsBefore;
    // If a value at depth 2 has its deepest member at 4, its height is 2. When 7 had been reached
    // outside, deepest_ then returns to 7, so the enclosing value is measured correctly too.
    held.height = deepest_ - depth;
    deepest_ = std::max(deepest_, open.deepestOutside);
  }

  // Charges a reference as if the value were written out again, in units and in depth: a value of
  // height 3 named at depth 5 reaches 8. Without this, lists that each hold the previous one twice
  // would grow as 1, 3, 7, 15 units while adding only a few bytes each.
  Value objectRef(const std::vector<Held>& table, std::uint32_t index, int depth) {
    if (ok_ && index >= table.size()) fail("a reference to a value not read");
    if (ok_ && table[index].reading) fail("a reference to a value still being read");
    if (!ok_) return {};
    const Held& held = table[index];
    if (!reach(depth + held.height) || !spend(held.units)) return {};
    return held.value;
  }

  Value array3(int depth) {
    const std::uint32_t ref = u29();
    if (!(ref & 1)) return objectRef(objects_, ref >> 1, depth);
    const std::uint32_t dense = ref >> 1;
    Value node = Value::list({});
    Open open = begin(objects_, node, depth);
    while (ok_) {
      // A failed read also gives an empty name, so the loop ends in that case as well.
      const std::string name = text3();
      if (name.empty() || !spend(name.size())) break;
      node.set(name, value3(depth + 1));
    }
    if (dense > left()) fail("a count beyond the bytes left");
    for (std::uint32_t i = 0; i < dense && ok_; ++i) node.push(value3(depth + 1));
    end(objects_, open, depth);
    return node;
  }

  // The low bits of the first number are flags: 1 for an inline object, 2 for inline traits, 4 for
  // externalizable, 8 for dynamic, with the count of sealed names above them. The writer's 0x0B
  // thus reads as inline, inline traits, dynamic and no sealed names.
  Value object3(int depth) {
    const std::uint32_t ref = u29();
    if (!(ref & 1)) return objectRef(objects_, ref >> 1, depth);
    Traits traits;
    if (!(ref & 2)) {
      if ((ref >> 2) >= traits_.size()) {
        fail("a reference to traits not read");
        return {};
      }
      // Copied, because nested objects may add to traits_ and move its elements while this one's
      // members are read.
      traits = traits_[ref >> 2];
    } else {
      if (ref & 4) {  // externalizable: its form is the class's own
        fail("an externalizable object");
        return {};
      }
      traits.dynamic = (ref & 8) != 0;
      const std::uint32_t count = ref >> 4;
      // Read through text3() although unused, since the name may take a slot in strings_ that
      // later references count on.
      text3();  // class name
      if (count > left()) {
        fail("a count beyond the bytes left");
        return {};
      }
      for (std::uint32_t i = 0; i < count && ok_; ++i) traits.sealed.push_back(text3());
      // Stored before the members are read, as an object nested in them may already refer to these
      // traits.
      traits_.push_back(traits);
    }
    Value node = Value::node();
    Open open = begin(objects_, node, depth);
    for (const std::string& name : traits.sealed) {
      if (!ok_ || !spend(name.size())) break;
      // Sealed values come without names, in the order of the traits, so a value is read even if
      // its name is empty; skipping it would misplace all that follows.
      Value member = value3(depth + 1);
      if (!name.empty()) node.set(name, std::move(member));  // a member needs a name
    }
    if (traits.dynamic) {
      while (ok_) {
        const std::string name = text3();
        if (name.empty() || !spend(name.size())) break;
        node.set(name, value3(depth + 1));
      }
    }
    end(objects_, open, depth);
    return node;
  }

  // An empty name followed by 0x09 ends the members. If the input runs out, the name is empty and
  // u8() gives 0, so the loop stops and the first reason stays.
  void members0(Value& node, int depth) {
    while (ok_) {
      const std::string name = bytes(u16());
      if (name.empty()) {
        if (u8() != 0x09) fail("an object without its end marker");
        return;
      }
      if (!spend(name.size())) return;
      node.set(name, value0(depth + 1));
    }
  }

  std::span<const std::uint8_t> in_;
  std::size_t pos_ = 0;
  bool ok_ = true;
  std::string why_;
  std::vector<std::string> strings_;
  std::vector<Held> objects_;
  std::vector<Traits> traits_;
  std::vector<Held> objects0_;
  // Counted over everything one reader reads: an envelope's values share one budget.
  std::size_t units_ = 0;
  // The greatest depth reached since the innermost open begin(), from which end() derives a
  // value's height.
  int deepest_ = 0;
};

}  // namespace

// On failure the bytes written so far are dropped and the reason goes to `why`, which may be null;
// on success `why` is left untouched.
std::optional<std::vector<std::uint8_t>> AMF::encode3(const Value& value, std::string* why) {
  Writer w;
  w.value3(value, 0);
  if (w.failed()) {
    if (why) *why = w.why;
    return std::nullopt;
  }
  return std::move(w.out);
}

std::optional<Value> AMF::decode3(std::span<const std::uint8_t> bytes, std::string* why) {
  Reader r(bytes);
  Value v = r.value3(0);
  // One value must use up the whole input; anything after it makes the decode fail.
  if (r.ok() && !r.atEnd()) r.fail("bytes after the value");
  if (!r.ok()) {
    if (why) *why = r.why();
    return std::nullopt;
  }
  return v;
}

std::optional<std::vector<std::uint8_t>> AMF::encodeEnvelope(const std::vector<Message>& messages,
                                                             std::string* why) {
  auto refuse = [why](std::string reason) {
    if (why) *why = std::move(reason);
    return std::nullopt;
  };
  if (messages.size() > 0xFFFF) return refuse("more than 65535 messages");
  Writer w;
  // The envelope starts with a version, a header count of zero and the message count, in the order
  // decodeEnvelope() reads them.
  w.u16(3);
  w.u16(0);
  w.u16(static_cast<std::uint16_t>(messages.size()));
  Writer body;  // one writer for every body, so the bodies share one budget as a reader's do
  for (const Message& m : messages) {
    if (m.target.size() > 0xFFFF || m.response.size() > 0xFFFF)
      return refuse("a message name longer than 65535 bytes");
    w.text0(m.target);
    w.text0(m.response);
    // Empties only the bytes; the units spent so far stay counted for the next message.
    body.out.clear();
    // A body that is not a node is sent as an array without entries.
    const std::size_t n = m.body.isNode() ? m.body.length() : 0;
    body.spend(1);  // the body's array, which a reader counts too
    body.u8(0x0A);
    body.u32(static_cast<std::uint32_t>(n));
    for (std::size_t i = 0; i < n && !body.failed(); ++i) {
      body.u8(0x11);
      body.value3(m.body[i], 1);  // the entries sit under the body's array
    }
    if (body.failed()) return refuse(body.why);
    // The length precedes the body, which is why each body is first built in a writer of its own.
    w.u32(static_cast<std::uint32_t>(body.out.size()));
    w.out.insert(w.out.end(), body.out.begin(), body.out.end());
  }
  return std::move(w.out);
}

std::optional<std::vector<AMF::Message>> AMF::decodeEnvelope(std::span<const std::uint8_t> bytes,
                                                             std::string* why) {
  Reader r(bytes);
  r.u16();  // version
  const std::uint16_t headers = r.u16();
  for (std::uint16_t i = 0; i < headers && r.ok(); ++i) {
    r.bytes(r.u16());
    r.u8();
    const std::uint32_t length = r.u32();
    // A header with a known length is skipped as raw bytes. With 0xFFFFFFFF the end is unknown, so
    // the value has to be read to find it; it is then dropped, but its units stay spent.
    if (length != 0xFFFFFFFF) {
      r.bytes(length);
    } else {
      r.newTables();
      r.value0(0);
    }
  }
  const std::uint16_t count = r.u16();
  std::vector<Message> messages;
  for (std::uint16_t i = 0; i < count && r.ok(); ++i) {
    Message m;
    m.target = r.bytes(r.u16());
    m.response = r.bytes(r.u16());
    r.u32();        // length, often unknown: the value says where it ends
    r.newTables();  // each body has reference tables of its own
    m.body = r.value0(0);
    messages.push_back(std::move(m));
  }
  if (r.ok() && !r.atEnd()) r.fail("bytes after the last message");
  // One bad message refuses the whole envelope, so messages read before the fault are not
  // returned.
  if (!r.ok()) {
    if (why) *why = r.why();
    return std::nullopt;
  }
  return messages;
}

}  // namespace runtime
