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
// being read (so no decoded tree contains itself), and counts larger than the bytes left.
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
  static constexpr int MAX_DEPTH = 64;

  // One AMF3 value.
  static std::vector<std::uint8_t> encode3(const Value& value);
  // One AMF3 value filling the whole of the bytes; nullopt when they are not one.
  static std::optional<Value> decode3(std::span<const std::uint8_t> bytes);

  struct Message {
    std::string target;
    std::string response;
    Value body;
  };
  // An AMF0 envelope (version 3) without headers; each body is a strict array whose entries
  // switch to AMF3.
  static std::vector<std::uint8_t> encodeEnvelope(const std::vector<Message>& messages);
  // The messages of an envelope; headers are skipped. nullopt when the bytes are not one.
  static std::optional<std::vector<Message>> decodeEnvelope(std::span<const std::uint8_t> bytes);
};

}  // namespace runtime
