// Decodes arbitrary bytes as one AMF3 value and as a remoting envelope, then walks what came
// out the ways the program does: encodes it (what decodes must encode, and decode again to the
// same JSON text), writes its JSON and takes its text form, as an error report would. References
// let a few bytes stand for a huge tree, so these walks are where a missing bound shows, as a
// time-out or the memory limit.
#include <cstddef>
#include <cstdint>
#include <span>

#include "runtime/io/JSON.hpp"
#include "runtime/online/AMF.hpp"

namespace {

void walk(const runtime::Value& value) {
  const auto bytes = runtime::AMF::encode3(value);
  if (!bytes) __builtin_trap();
  const auto again = runtime::AMF::decode3(*bytes);
  if (!again) __builtin_trap();
  if (runtime::JSON::stringify(*again) != runtime::JSON::stringify(value)) __builtin_trap();
  (void)value.toString();
  (void)value["code"].toString();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  if (auto value = runtime::AMF::decode3(bytes)) walk(*value);
  if (auto messages = runtime::AMF::decodeEnvelope(bytes)) {
    if (!runtime::AMF::encodeEnvelope(*messages)) __builtin_trap();
    for (const auto& m : *messages) {
      for (std::size_t i = 0; i < m.body.length(); ++i) walk(m.body[i]);
    }
  }
  return 0;
}
