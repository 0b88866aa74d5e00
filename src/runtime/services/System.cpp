#include "runtime/services/System.hpp"

#include <sys/resource.h>
#include <unistd.h>

#include <fstream>
#include <utility>

namespace runtime {
namespace {

System::MemorySource& source() {
  static System::MemorySource s;
  return s;
}

}  // namespace

double System::residentBytes() {
  // statm: total and resident pages; the resident count follows what is freed, the peak does not.
  std::ifstream statm("/proc/self/statm");
  double totalPages = 0, residentPages = 0;
  const long page = ::sysconf(_SC_PAGESIZE);
  if (statm >> totalPages >> residentPages && page > 0 && residentPages > 0)
    return residentPages * static_cast<double>(page);
  rusage usage{};
  if (::getrusage(RUSAGE_SELF, &usage) == 0 && usage.ru_maxrss > 0)
    return static_cast<double>(usage.ru_maxrss) * 1024.0;  // kilobytes on Linux
  return 0;
}

double System::totalMemory() {
  if (const auto& s = source()) return s();
  return residentBytes();
}

System::MemorySource System::setMemorySource(MemorySource s) {
  MemorySource previous = std::move(source());
  source() = std::move(s);
  return previous;
}

}  // namespace runtime
