// Parses arbitrary text; whatever parses must write out as XML that parses again and writes the
// same way.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "runtime/core/Trace.hpp"
#include "runtime/io/XMLDocument.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = [] {
    runtime::setTraceSink([](std::string_view) {});
    return true;
  }();
  (void)quiet;
  auto doc =
      runtime::XMLDocument::parse(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!doc) return 0;
  const std::string once = doc->toXMLString();
  auto back = runtime::XMLDocument::parse(once);
  if (!back) std::abort();
  if (back->toXMLString() != once) std::abort();
  return 0;
}
