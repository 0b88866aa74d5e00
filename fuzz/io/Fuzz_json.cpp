// Parses arbitrary text; whatever parses must write out as JSON that parses again and writes the
// same way. What was read is walked: no object holds a key with a control character, nothing is
// deeper than the limit, and its text form is bounded. The reason given for a refusal is never
// empty, and the traced parse agrees with the untraced one.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "runtime/core/Node.hpp"
#include "runtime/core/Trace.hpp"
#include "runtime/io/JSON.hpp"

namespace {

void walk(const runtime::Value& v, int depth) {
  if (!v.isNode()) return;
  if (depth >= runtime::JSON::MAX_DEPTH) std::abort();
  const runtime::Node& n = *v.asNode();
  for (const auto& [name, member] : n.members()) {
    for (unsigned char c : name) {
      if (c < 0x20 || c == 0x7F) std::abort();
    }
    walk(member, depth + 1);
  }
  for (const auto& entry : n.list()) walk(entry, depth + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = [] {
    runtime::setTraceSink([](std::string_view) {});
    return true;
  }();
  (void)quiet;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  runtime::Value v = runtime::JSON::parse(text, error);
  if (v.isUndefined() != !error.empty()) std::abort();
  if (runtime::JSON::parse(text).isUndefined() != v.isUndefined()) std::abort();
  if (v.isUndefined()) return 0;
  walk(v, 0);
  if (v.toString().size() > runtime::Value::TEXT_LIMIT + 3) std::abort();
  auto once = runtime::JSON::stringify(v);
  if (!once) std::abort();
  runtime::Value back = runtime::JSON::parse(*once);
  if (back.isUndefined()) std::abort();
  auto twice = runtime::JSON::stringify(back);
  if (!twice || *twice != *once) std::abort();
  return 0;
}
