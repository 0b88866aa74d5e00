/*
 * Checks how machine names from uname become architecture names, and that a value set by hand wins
 * over the system's until it is reset.
 */
#include <gtest/gtest.h>
#include <sys/utsname.h>

#include "runtime/services/Capabilities.hpp"

using runtime::Capabilities;

// Names outside the known families come back unchanged, the empty one included; "i86" shows that
// resembling i386 is not enough.
TEST(Capabilities, MachineNamesMapToArchitectures) {
  struct Case {
    const char* machine;
    const char* arch;
  } cases[] = {
      {"aarch64", "ARM"},     {"armv7l", "ARM"}, {"arm64", "ARM"},       {"x86_64", "x86"},
      {"i686", "x86"},        {"i386", "x86"},   {"ppc64le", "PowerPC"}, {"sparc64", "SPARC"},
      {"riscv64", "riscv64"}, {"", ""},          {"i86", "i86"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Capabilities::architectureOfMachine(c.machine), c.arch) << c.machine;
}

TEST(Capabilities, SystemValueUnlessOverridden) {
  utsname u{};
  ASSERT_EQ(uname(&u), 0);
  const std::string system = Capabilities::architectureOfMachine(u.machine);
  EXPECT_EQ(Capabilities::cpuArchitecture(), system);
  Capabilities::setCpuArchitecture("ARM");
  EXPECT_EQ(Capabilities::cpuArchitecture(), "ARM");
  // Also clears the process-wide override for later tests.
  Capabilities::resetForTests();
  EXPECT_EQ(Capabilities::cpuArchitecture(), system);
}
