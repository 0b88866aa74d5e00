#pragma once
// The AMF3 value encoding and the AMF0 envelope of remote calls over HTTP.
//
// Values map onto runtime::Value: undefined, null, booleans, numbers (integers and doubles),
// texts, dates (milliseconds), XML (its text), byte arrays (their bytes as a text), arrays (a
// node with list entries and named members) and objects (a node of named members; sealed and
// dynamic members alike). Externalizable objects, vectors and dictionaries are not read.
//
// Decoding reads untrusted bytes: it never reads past the end, refuses nesting deeper than
// MAX_DEPTH, references to tables that do not hold the index and references to an object still
// being read (so no decoded tree contains itself), counts larger than the bytes left, and values
// that expand past MAX_EXPANSION. A reference names a value read before, so a few bytes can
// stand for a huge tree (each level listing the one below twice doubles it): references count
// as the whole value they name, at every place they stand, and towards its depth too.
//
// Encoding keeps the same bounds, so whatever decodes encodes again: a value deeper than
// MAX_DEPTH (a node that holds itself is), or expanding past MAX_EXPANSION, is refused rather
// than written shortened.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "runtime/core/Value.hpp"

namespace runtime {

class AMF {
 public:
  // Values sit at most this many nodes under the top one.
  static constexpr int MAX_DEPTH = 64;
  // What one value (or the values of one envelope together) may expand to: one unit for each
  // value a walk of it meets, a value named in several places counting at each, and one for each
  // byte of its texts and member names. Bytes without references always fit: every unit they
  // hold costs at least one byte of them, and gateway replies are no larger. Kept small enough
  // that every walk of the largest value (encoding, JSON, text form) ends quickly.
  static constexpr std::size_t MAX_EXPANSION = std::size_t{1} << 20;

  // One AMF3 value; nullopt when it is outside the bounds above (the reason in `why`).
  static std::optional<std::vector<std::uint8_t>> encode3(const Value& value,
                                                          std::string* why = nullptr);
  // One AMF3 value filling the whole of the bytes; nullopt when they are not one (the first
  // fault met in `why`).
  static std::optional<Value> decode3(std::span<const std::uint8_t> bytes,
                                      std::string* why = nullptr);

  struct Message {
    std::string target;
    std::string response;
    Value body;
  };
  // An AMF0 envelope (version 3) without headers; each body is a strict array of the list
  // entries of the message's body (none when it is not a node) whose entries switch to AMF3.
  // nullopt when the values are outside the bounds above, or a name or the count of messages
  // does not fit its 16 bits (the reason in `why`).
  static std::optional<std::vector<std::uint8_t>> encodeEnvelope(
      const std::vector<Message>& messages, std::string* why = nullptr);
  // The messages of an envelope; headers are skipped. AMF0 references (to an object, array or
  // typed object of the same body) are read like AMF3 ones. nullopt when the bytes are not one.
  static std::optional<std::vector<Message>> decodeEnvelope(std::span<const std::uint8_t> bytes,
                                                            std::string* why = nullptr);
};

}  // namespace runtime
