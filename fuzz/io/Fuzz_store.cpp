// Reads arbitrary bytes as a store file; whatever reads must write and read back to the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "runtime/core/Trace.hpp"
#include "runtime/io/SharedObject.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = [] {
    runtime::setTraceSink([](std::string_view) {});
    return true;
  }();
  (void)quiet;
  auto v =
      runtime::SharedObject::decode(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!v) return 0;
  auto once = runtime::SharedObject::encode(*v);
  if (!once) std::abort();
  auto back = runtime::SharedObject::decode(*once);
  if (!back) std::abort();
  auto twice = runtime::SharedObject::encode(*back);
  if (!twice || *twice != *once) std::abort();
  return 0;
}
