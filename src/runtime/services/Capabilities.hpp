#pragma once
// What the program runs on. The processor architecture is read from the system (uname) and can
// be set, so that tests and headless runs can play as a phone ("ARM").
#include <string>
#include <string_view>

namespace runtime {

class Capabilities {
 public:
  // "ARM", "x86", "PowerPC", "SPARC", or the machine name as the system gives it.
  static std::string cpuArchitecture();
  // Overrides the architecture; an empty text goes back to the system's.
  static void setCpuArchitecture(std::string architecture);
  // The architecture name of a uname machine name ("aarch64" -> "ARM", "x86_64" -> "x86").
  static std::string architectureOfMachine(std::string_view machine);
  static void resetForTests() { setCpuArchitecture(""); }
};

}  // namespace runtime
