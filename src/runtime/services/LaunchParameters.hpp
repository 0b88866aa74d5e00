#pragma once
// The launch parameters handed to the application: name -> text pairs from the command line
// ("--param name=value" or "--param=name=value") and from the environment (VANTREL_PARAM_<name>),
// the place for secrets that must not show in a process list. Values are never traced.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace runtime {

class LaunchParameters {
 public:
  static constexpr const char* ENV_PREFIX = "VANTREL_PARAM_";

  // Names are 1 to 64 of A-Z, a-z, 0-9, "_", "-" and ".".
  static bool isValidName(std::string_view name);
  // Takes every --param out of argv (other arguments are left to their readers). Malformed ones
  // are traced and skipped. Returns how many parameters were taken.
  static int readCommandLine(int argc, const char* const* argv);
  // Reads NAME=VALUE entries whose name starts with `prefix`; the rest of the name is the
  // parameter's name. nullptr reads the process environment.
  static int readEnvironment(const char* const* envp = nullptr,
                             std::string_view prefix = ENV_PREFIX);
  // "name=value"; false (and a trace line) when malformed.
  static bool add(std::string_view assignment);
  // A later value for a name replaces the earlier one in place.
  static bool set(std::string_view name, std::string value);

  static const std::vector<std::pair<std::string, std::string>>& parameters();
  static std::optional<std::string> get(std::string_view name);
  static void reset();
};

}  // namespace runtime
