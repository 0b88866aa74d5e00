#pragma once
// JSON text <-> Value. Objects become nodes with named members in document order, arrays list
// nodes, numbers doubles. Malformed text gives undefined and a trace line; nothing throws.
#include <optional>
#include <string>
#include <string_view>

#include "runtime/core/Value.hpp"

namespace runtime {

class JSON {
 public:
  // Deeper nesting is refused (both ways) so recursive readers of the tree stay safe.
  static constexpr int MAX_DEPTH = 512;

  // A text is refused when it is not JSON, nests deeper than MAX_DEPTH, holds a number beyond
  // a double's range, an object with a key twice or a key holding a control character
  // (U+0000 to U+001F, U+007F).
  [[nodiscard]] static Value parse(std::string_view text);
  // The same without a trace line: on refusal, undefined and the reason in `error` ("malformed
  // JSON at byte 7", "nesting deeper than 512", "number out of range", "duplicate key \"x\"",
  // "control character in a key"); empty when the text was read.
  [[nodiscard]] static Value parse(std::string_view text, std::string& error);

  // The JSON text of a value, following the usual scripting rules: a node with only named members
  // (or empty) is an object, one with only list entries an array; a node with both is an object
  // keyed "0", "1", ... then by name. Undefined and callable members are left out (null in a
  // list; undefined alone is "null"), NaN and infinities and object references are null.
  // `indent` < 0 gives one line.
  // nullopt (and a trace line) for a node that contains itself, nests too deep, or whose walk
  // takes more steps than WalkBudget allows (nodes shared many times over).
  [[nodiscard]] static std::optional<std::string> stringify(const Value& value, int indent = -1);
};

}  // namespace runtime
