/*
 * Converts program values to and from AMF3 bytes, and packs or unpacks message envelopes whose
 * outer layer is AMF0. Writer appends big-endian fields to a buffer and recurses through nodes; it
 * writes everything inline, never as a reference. Reader walks the input once, resolving
 * references through tables that fill in reading order. Its first error clears ok_ for good, so
 * the decoders check ok_ and atEnd() once at the end before they hand out a result.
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
  // Writes 29 bits in one to four bytes, the top bit of the first three meaning that more follows.
  // 300 becomes 0x82 0x2C: 300 >> 7 is 2, and the remaining 44 is 0x2C. The fourth byte carries a
  // full 8 bits.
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
  void text3(const std::string& s) {
    // The low bit marks inline text and the rest is the byte length, so "abc" starts with 7 and an
    // empty text is the single byte 0x01.
    u29(static_cast<std::uint32_t>(s.size() << 1) | 1);
    out.insert(out.end(), s.begin(), s.end());
  }
  // The length field has 16 bits, so count and bytes are both cut at 65535 and stay in step.
  void text0(const std::string& s) {
    u16(static_cast<std::uint16_t>(std::min<std::size_t>(s.size(), 0xFFFF)));
    out.insert(out.end(), s.begin(),
               s.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(s.size(), 0xFFFF)));
  }

  void value3(const Value& v, int depth) {
    switch (v.type()) {
      case Value::Type::UNDEFINED:
        u8(0x00);
        return;
      case Value::Type::BOOL:
        u8(v.asBool() ? 0x03 : 0x02);
        return;
      case Value::Type::NUMBER: {
        const double d = v.asNumber();
        // Only whole numbers from -2^28 to 2^28 - 1 fit the integer form. Negative zero would lose
        // its sign there, and NaN fails the first comparison, so both go out as doubles.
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
        u8(0x06);
        text3(v.asString());
        return;
      case Value::Type::NODE:
        // A node at the depth limit is written as null, which also ends the recursion on a node
        // that contains itself.
        if (depth < AMF::MAX_DEPTH) {
          node3(*v.asNode(), depth + 1);
          return;
        }
        break;
      default:
        break;
    }
    u8(0x01);  // null, functions and objects of the program alike
  }

  void node3(const Node& node, int depth) {
    if (node.isList()) {
      // An array is its dense count, then the named members, an empty name to close them, and last
      // the dense entries.
      u8(0x09);
      u29(static_cast<std::uint32_t>(node.length() << 1) | 1);
      for (const auto& [name, value] : node.members()) {
        // An empty name is the end mark, so writing such a member would cut the list short for the
        // reader.
        if (name.empty()) continue;
        text3(name);
        value3(value, depth);
      }
      u8(0x01);
      for (const Value& entry : node.list()) value3(entry, depth);
      return;
    }
    u8(0x0A);
    // 0x0B is binary 1011: inline object, inline traits, not externalizable, dynamic, and zero
    // sealed members in the bits above. The 0x01 after it is the empty class name.
    u29(0x0B);  // an inline, dynamic, anonymous object without sealed members
    u8(0x01);
    for (const auto& [name, value] : node.members()) {
      if (name.empty()) continue;
      text3(name);
      value3(value, depth);
    }
    u8(0x01);
  }
};

// ---- reading ----

class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> bytes) : in_(bytes) {}

  bool ok() const { return ok_; }
  bool atEnd() const { return pos_ == in_.size(); }
  std::size_t left() const { return in_.size() - pos_; }
  void newTables() {
    strings_.clear();
    objects_.clear();
    traits_.clear();
  }

  // After a failure this returns 0 without moving on, so callers may read several fields and check
  // ok_ later.
  std::uint8_t u8() {
    if (!ok_ || pos_ >= in_.size()) {
      ok_ = false;
      return 0;
    }
    return in_[pos_++];
  }
  std::uint16_t u16() {
    // The high byte is read in its own statement because the operands of "|" have no fixed
    // evaluation order.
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
  // Reverses Writer::u29: 0x82 0x2C gives 2, then (2 << 7) | 0x2C = 300. A fourth byte adds all of
  // its 8 bits.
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
    // Comparing with left() avoids the overflow that pos_ + n could have, and refuses a huge
    // length before allocating.
    if (!ok_ || n > left()) {
      ok_ = false;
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
        ok_ = false;
        return {};
      }
      return strings_[ref >> 1];
    }
    std::string s = bytes(ref >> 1);
    // Empty texts take no table slot; storing them would shift the index of every later reference.
    if (ok_ && !s.empty()) strings_.push_back(s);
    return s;
  }

  Value value3(int depth) {
    // Bounds the recursion, so deeply nested input fails instead of exhausting the stack.
    if (depth > AMF::MAX_DEPTH) {
      ok_ = false;
      return {};
    }
    switch (u8()) {
      case 0x00:
        return {};
      case 0x01:
        return Value::null();
      case 0x02:
        return false;
      case 0x03:
        return true;
      case 0x04: {
        std::uint32_t v = u29();
        // Bit 28 is the sign of the 29-bit integer; filling the three bits above it turns
        // 0x1FFFFFFF into 0xFFFFFFFF, which is -1.
        if (v & 0x10000000) return static_cast<double>(static_cast<std::int32_t>(v | 0xE0000000));
        return static_cast<double>(v);
      }
      case 0x05:
        return f64();
      case 0x06:
        return text3();
      case 0x07:
      case 0x0B:
      case 0x0C: {  // XML documents, XML and byte arrays: by reference or inline bytes
        const std::uint32_t ref = u29();
        if (!(ref & 1)) return objectRef(ref >> 1);
        Value v(bytes(ref >> 1));
        // Takes a slot in the object table like arrays and objects do, since later references
        // count all of them together.
        objects_.push_back({v, false});
        return v;
      }
      case 0x08: {
        const std::uint32_t ref = u29();
        if (!(ref & 1)) return objectRef(ref >> 1);
        Value v(f64());
        objects_.push_back({v, false});
        return v;
      }
      case 0x09:
        return array3(depth);
      case 0x0A:
        return object3(depth);
      default:
        ok_ = false;
        return {};
    }
  }

  Value value0(int depth) {
    if (depth > AMF::MAX_DEPTH) {
      ok_ = false;
      return {};
    }
    switch (u8()) {
      case 0x00:
        return f64();
      case 0x01:
        return u8() != 0;
      case 0x02:
        return bytes(u16());
      case 0x0C:
        return bytes(u32());
      case 0x05:
        return Value::null();
      case 0x06:
        return {};
      case 0x03:
      case 0x08: {
        Value node = Value::node();
        // Both tags share this case, so the tag just consumed is looked at again; only 0x08 has a
        // count before its members.
        if (in_[pos_ - 1] == 0x08) u32();  // the count is a hint only
        members0(node, depth);
        return node;
      }
      case 0x10: {  // a typed object: its class name, then members
        bytes(u16());
        Value node = Value::node();
        members0(node, depth);
        return node;
      }
      case 0x0A: {
        const std::uint32_t n = u32();
        // Each entry takes at least one byte, so a count above the bytes left cannot be met and is
        // refused before the loop.
        if (n > left()) {
          ok_ = false;
          return {};
        }
        Value list = Value::list({});
        for (std::uint32_t i = 0; i < n && ok_; ++i) list.push(value0(depth + 1));
        return list;
      }
      case 0x0B: {
        const double ms = f64();
        u16();  // time zone, unused
        return ms;
      }
      case 0x11:
        // Switches to AMF3 for this one value, keeping the depth so that the limit spans both
        // formats.
        return value3(depth);
      default:
        ok_ = false;
        return {};
    }
  }

 private:
  struct Traits {
    bool dynamic = false;
    std::vector<std::string> sealed;
  };
  // A table entry; reading stays true until the container's last member is in.
  struct Held {
    Value value;
    bool reading;
  };

  Value objectRef(std::uint32_t index) {
    // Refuses unknown indexes and containers still being read, so an object that refers to itself
    // fails to decode.
    if (index >= objects_.size() || objects_[index].reading) {
      ok_ = false;
      return {};
    }
    return objects_[index].value;
  }

  Value array3(int depth) {
    const std::uint32_t ref = u29();
    if (!(ref & 1)) return objectRef(ref >> 1);
    const std::uint32_t dense = ref >> 1;
    Value node = Value::list({});
    // The slot is taken before the members are read, because the numbering follows the order in
    // which objects begin. It is kept as an index since nested objects may reallocate the table.
    const std::size_t slot = objects_.size();
    objects_.push_back({node, true});
    while (ok_) {
      // text3() also returns an empty name on failure, so this loop ends either way.
      const std::string name = text3();
      if (name.empty()) break;
      node.set(name, value3(depth + 1));
    }
    if (dense > left()) ok_ = false;
    for (std::uint32_t i = 0; i < dense && ok_; ++i) node.push(value3(depth + 1));
    if (ok_) objects_[slot].reading = false;
    return node;
  }

  Value object3(int depth) {
    const std::uint32_t ref = u29();
    if (!(ref & 1)) return objectRef(ref >> 1);
    Traits traits;
    // Bit 1 clear means the traits repeat an earlier object's, with the index in the bits from 2
    // up.
    if (!(ref & 2)) {
      if ((ref >> 2) >= traits_.size()) {
        ok_ = false;
        return {};
      }
      traits = traits_[ref >> 2];
    } else {
      if (ref & 4) {  // externalizable: its form is the class's own
        ok_ = false;
        return {};
      }
      traits.dynamic = (ref & 8) != 0;
      // For 0x23, binary 100011, the object and traits are inline, dynamic is off, and the count
      // is 2.
      const std::uint32_t count = ref >> 4;
      text3();  // class name
      if (count > left()) {
        ok_ = false;
        return {};
      }
      for (std::uint32_t i = 0; i < count && ok_; ++i) traits.sealed.push_back(text3());
      // Stored before the values are read, so that nested objects can already refer to these
      // traits.
      traits_.push_back(traits);
    }
    Value node = Value::node();
    const std::size_t slot = objects_.size();
    objects_.push_back({node, true});
    // Sealed values come without names, in the order the traits list them; an unnamed one must
    // still be read to keep the position right.
    for (const std::string& name : traits.sealed) {
      if (!ok_) break;
      Value member = value3(depth + 1);
      if (!name.empty()) node.set(name, std::move(member));  // a member needs a name
    }
    if (traits.dynamic) {
      while (ok_) {
        const std::string name = text3();
        if (name.empty()) break;
        node.set(name, value3(depth + 1));
      }
    }
    if (ok_) objects_[slot].reading = false;
    return node;
  }

  // Members end with an empty name followed by 0x09; an empty name before any other byte is an
  // error.
  void members0(Value& node, int depth) {
    while (ok_) {
      const std::string name = bytes(u16());
      if (name.empty()) {
        if (u8() != 0x09) ok_ = false;
        return;
      }
      node.set(name, value0(depth + 1));
    }
  }

  std::span<const std::uint8_t> in_;
  std::size_t pos_ = 0;
  bool ok_ = true;
  std::vector<std::string> strings_;
  std::vector<Held> objects_;
  std::vector<Traits> traits_;
};

}  // namespace

std::vector<std::uint8_t> AMF::encode3(const Value& value) {
  Writer w;
  w.value3(value, 0);
  // w.out is a member of a local, so without std::move the return would copy the buffer.
  return std::move(w.out);
}

std::optional<Value> AMF::decode3(std::span<const std::uint8_t> bytes) {
  Reader r(bytes);
  Value v = r.value3(0);
  // Bytes left over after the value make the whole input invalid.
  if (!r.ok() || !r.atEnd()) return std::nullopt;
  return v;
}

std::vector<std::uint8_t> AMF::encodeEnvelope(const std::vector<Message>& messages) {
  Writer w;
  // The envelope opens with version 3, no headers, and the message count.
  w.u16(3);
  w.u16(0);
  w.u16(static_cast<std::uint16_t>(messages.size()));
  for (const Message& m : messages) {
    w.text0(m.target);
    w.text0(m.response);
    // The body goes to a buffer of its own because its byte length has to be written before it.
    Writer body;
    const std::size_t n = m.body.isNode() ? m.body.length() : 0;
    // The body becomes an AMF0 array of AMF3 values, each behind a 0x11 tag; a body that is not a
    // node gives an empty array.
    body.u8(0x0A);
    body.u32(static_cast<std::uint32_t>(n));
    for (std::size_t i = 0; i < n; ++i) {
      body.u8(0x11);
      body.value3(m.body[i], 0);
    }
    w.u32(static_cast<std::uint32_t>(body.out.size()));
    w.out.insert(w.out.end(), body.out.begin(), body.out.end());
  }
  return std::move(w.out);
}

std::optional<std::vector<AMF::Message>> AMF::decodeEnvelope(std::span<const std::uint8_t> bytes) {
  Reader r(bytes);
  r.u16();  // version
  const std::uint16_t headers = r.u16();
  for (std::uint16_t i = 0; i < headers && r.ok(); ++i) {
    // Headers are skipped: name, one flag byte, then the content by its length. With length
    // 0xFFFFFFFF, meaning unknown, the value has to be parsed to find its end.
    r.bytes(r.u16());
    r.u8();
    const std::uint32_t length = r.u32();
    if (length != 0xFFFFFFFF) {
      r.bytes(length);
    } else {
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
  // One malformed message rejects the whole envelope, including messages already read.
  if (!r.ok() || !r.atEnd()) return std::nullopt;
  return messages;
}

}  // namespace runtime
