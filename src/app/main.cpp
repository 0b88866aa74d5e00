#include <iostream>
#include <string>
#include <vector>

#include "app/AppClasses.hpp"
#include "app/CommandLine.hpp"
#include "app/Shell.hpp"
#include "runtime/assets/ClassRegistry.hpp"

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
  app::registerClasses(runtime::ClassRegistry::global());
  int status = 0;
  {
    app::Shell shell(parsed.options);
    status = shell.run();
  }
  runtime::ClassRegistry::global().clear();
  return status;
}
