// Parses arbitrary text; whatever parses must write out as JSON that parses again and writes the
// same way.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "runtime/core/Trace.hpp"
#include "runtime/io/JSON.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = [] {
    runtime::setTraceSink([](std::string_view) {});
    return true;
  }();
  (void)quiet;
  runtime::Value v =
      runtime::JSON::parse(std::string_view(reinterpret_cast<const char*>(data), size));
  if (v.isUndefined()) return 0;
  auto once = runtime::JSON::stringify(v);
  if (!once) std::abort();
  runtime::Value back = runtime::JSON::parse(*once);
  if (back.isUndefined()) std::abort();
  auto twice = runtime::JSON::stringify(back);
  if (!twice || *twice != *once) std::abort();
  return 0;
}
