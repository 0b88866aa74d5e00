/*
 * Gathers name=value settings from the command line and the environment into one process-wide
 * list. Both readers store through set(), which checks the name and overwrites an existing entry
 * in place, so the source read last wins. Lookups scan the list, which stays in the order names
 * first arrived.
 */
#include "runtime/services/LaunchParameters.hpp"

#include <cstring>

#include "runtime/core/Trace.hpp"

extern char** environ;

namespace runtime {
namespace {

std::vector<std::pair<std::string, std::string>>& table() {
  static std::vector<std::pair<std::string, std::string>> t;
  return t;
}

}  // namespace

bool LaunchParameters::isValidName(std::string_view name) {
  if (name.empty() || name.size() > 64) return false;
  for (char c : name) {
    bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
              c == '_' || c == '-' || c == '.';
    if (!ok) return false;
  }
  return true;
}

bool LaunchParameters::set(std::string_view name, std::string value) {
  if (!isValidName(name)) {
    trace("LaunchParameters: ignored a parameter with an invalid name");
    return false;
  }
  for (auto& [n, v] : table()) {
    if (n == name) {
      v = std::move(value);
      return true;
    }
  }
  table().emplace_back(std::string(name), std::move(value));
  return true;
}

bool LaunchParameters::add(std::string_view assignment) {
  // Only the first '=' splits: "a=b=c" stores "b=c" under "a", and "a=" stores an empty value.
  std::size_t eq = assignment.find('=');
  if (eq == std::string_view::npos) {
    trace("LaunchParameters: ignored a --param without name=value");
    return false;
  }
  return set(assignment.substr(0, eq), std::string(assignment.substr(eq + 1)));
}

int LaunchParameters::readCommandLine(int argc, const char* const* argv) {
  // Counts accepted assignments, not distinct names, so a name given twice adds two.
  int taken = 0;
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i] ? argv[i] : "";
    if (a == "--") break;  // what follows is not ours
    if (a == "--param") {
      if (i + 1 >= argc) {
        trace("LaunchParameters: ignored a --param without name=value");
        break;
      }
      // Takes the next argument whatever it is, so a "--" right after "--param" is read as an
      // assignment and does not end the loop.
      taken += add(argv[++i]) ? 1 : 0;
    } else if (a.substr(0, 8) == "--param=") {
      taken += add(a.substr(8)) ? 1 : 0;
    }
  }
  return taken;
}

int LaunchParameters::readEnvironment(const char* const* envp, std::string_view prefix) {
  if (!envp) envp = environ;
  // An empty prefix would match every entry and pull in the whole environment.
  if (!envp || prefix.empty()) return 0;
  int taken = 0;
  for (const char* const* e = envp; *e; ++e) {
    std::string_view entry = *e;
    if (entry.substr(0, prefix.size()) != prefix) continue;
    entry.remove_prefix(prefix.size());
    std::size_t eq = entry.find('=');
    // Skipped without a trace, unlike a bad name that reaches set().
    if (eq == std::string_view::npos || eq == 0) continue;
    taken += set(entry.substr(0, eq), std::string(entry.substr(eq + 1))) ? 1 : 0;
  }
  return taken;
}

// The reference is to the live list, so a later set() or reset() can invalidate iterators into it.
const std::vector<std::pair<std::string, std::string>>& LaunchParameters::parameters() {
  return table();
}

std::optional<std::string> LaunchParameters::get(std::string_view name) {
  for (const auto& [n, v] : table()) {
    if (n == name) return v;
  }
  return std::nullopt;
}

void LaunchParameters::reset() { table().clear(); }

}  // namespace runtime
