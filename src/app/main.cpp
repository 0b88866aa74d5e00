#include <iostream>
#include <string>
#include <vector>

#include "app/AppClasses.hpp"
#include "app/CommandLine.hpp"
#include "app/Shell.hpp"
#include "game/project/GameClasses.hpp"
#include "runtime/assets/ClassRegistry.hpp"
#include "runtime/services/LaunchParameters.hpp"

// The font libraries keep caches until the process ends (the text fields' shared Pango context
// holds them); a leak check of a sanitizer build ignores allocations made inside them.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  app::ParseResult parsed = app::parseCommandLine(args);
  if (!parsed.error.empty()) {
    std::cerr << "vantrel: " << parsed.error << "\nTry 'vantrel --help'.\n";
    return 2;
  }
  if (parsed.options.help) {
    std::cout << app::usage("vantrel");
    return 0;
  }
  runtime::LaunchParameters::readCommandLine(argc, argv);
  runtime::LaunchParameters::readEnvironment();
  app::registerClasses(runtime::ClassRegistry::global());
  // The game: its pack's root names the document class.
  project::registerClasses(runtime::ClassRegistry::global());
  int status = 0;
  {
    app::Shell shell(parsed.options);
    status = shell.run();
  }
  runtime::ClassRegistry::global().clear();
  return status;
}
