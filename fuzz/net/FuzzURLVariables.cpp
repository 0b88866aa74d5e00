// Decodes arbitrary text. Whatever decodes must encode to a text that decodes to the same pairs
// (escape covers every byte but the unreserved ones, so no pair is lost or split), and that
// encoding must be a fixed point. A rejected text must leave the variables untouched.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/net/URLVariables.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  runtime::URLVariables first;
  if (!first.decode(text)) {
    if (!first.empty()) __builtin_trap();
    runtime::URLVariables kept;
    kept.append("k", "v");
    if (kept.decode(text) || kept.size() != 1) __builtin_trap();
    return 0;
  }
  const std::string once = first.encode();
  runtime::URLVariables back;
  if (!back.decode(once)) __builtin_trap();
  if (back.pairs() != first.pairs()) __builtin_trap();
  if (back.encode() != once) __builtin_trap();
  // decode adds to what is there.
  runtime::URLVariables twice(once);
  if (!twice.decode(text) || twice.size() != 2 * first.size()) __builtin_trap();
  return 0;
}
