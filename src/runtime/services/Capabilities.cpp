/*
 * Sorts machine names into processor families by prefix or exact match, and answers queries from a
 * process-wide override first, then from a system lookup made once.
 */
#include "runtime/services/Capabilities.hpp"

#include <sys/utsname.h>

namespace runtime {
namespace {

std::string& overridden() {
  static std::string arch;
  return arch;
}

bool startsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

}  // namespace

std::string Capabilities::architectureOfMachine(std::string_view m) {
  if (startsWith(m, "arm") || startsWith(m, "aarch64")) return "ARM";
  // The last test accepts names such as "i686": four characters, 'i' first, "86" from index 2.
  if (m == "x86_64" || m == "amd64" || (m.size() == 4 && m[0] == 'i' && m.substr(2) == "86"))
    return "x86";
  if (startsWith(m, "ppc") || startsWith(m, "powerpc")) return "PowerPC";
  if (startsWith(m, "sparc")) return "SPARC";
  return std::string(m);
}

std::string Capabilities::cpuArchitecture() {
  if (!overridden().empty()) return overridden();
  // Filled on the first call that finds no override, then kept for the life of the process.
  static const std::string system = [] {
    utsname u{};
    if (::uname(&u) != 0) return std::string("unknown");
    return architectureOfMachine(u.machine);
  }();
  return system;
}

void Capabilities::setCpuArchitecture(std::string architecture) {
  overridden() = std::move(architecture);
}

}  // namespace runtime
