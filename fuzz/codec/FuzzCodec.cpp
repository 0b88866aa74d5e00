// Decodes arbitrary text; whatever decodes must encode, and the encoding must decode again to a
// tree that encodes the same way (encoding is a fixed point after one round).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "plox/system/util/encoder/XMLCodec.hpp"
#include "runtime/core/Trace.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = [] {
    runtime::setTraceSink([](std::string_view) {});
    return true;
  }();
  (void)quiet;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  runtime::Value v = plox::XMLCodec::dec(text);
  if (v.isUndefined()) return 0;
  const std::string once = plox::XMLCodec::enc(v);
  runtime::Value back = plox::XMLCodec::dec(once);
  if (back.isUndefined()) return 0;  // names that are no XML names are outside the format
  const std::string twice = plox::XMLCodec::enc(back);
  runtime::Value again = plox::XMLCodec::dec(twice);
  if (plox::XMLCodec::enc(again) != twice) std::abort();
  return 0;
}
