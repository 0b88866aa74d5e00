// Decodes arbitrary bytes as one AMF3 value and as a remoting envelope. What decodes must encode
// and decode again to the same JSON text (no tree that contains itself comes out, so the JSON
// writer always finishes).
#include <cstddef>
#include <cstdint>
#include <span>

#include "runtime/io/JSON.hpp"
#include "runtime/online/AMF.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  if (auto value = runtime::AMF::decode3(bytes)) {
    const auto again = runtime::AMF::decode3(runtime::AMF::encode3(*value));
    if (!again) __builtin_trap();
    if (runtime::JSON::stringify(*again) != runtime::JSON::stringify(*value)) __builtin_trap();
  }
  if (auto messages = runtime::AMF::decodeEnvelope(bytes)) {
    for (const auto& m : *messages) (void)runtime::JSON::stringify(m.body);
  }
  return 0;
}
