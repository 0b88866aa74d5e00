#pragma once
// Figures of the running process. The memory in use is the resident set of the process (from
// /proc/self/statm, else the peak resident set that getrusage reports), in bytes; tests can put
// a source of their own in its place.
#include <functional>

namespace runtime {

class System {
 public:
  using MemorySource = std::function<double()>;

  // Bytes of memory the program uses now (0 when the system tells nothing).
  static double totalMemory();
  // Replaces the measurement; an empty function goes back to the system's. Returns the previous.
  static MemorySource setMemorySource(MemorySource source);
  // The system's own figure, whatever source is set.
  static double residentBytes();
};

}  // namespace runtime
