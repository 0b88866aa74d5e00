#pragma once
// The program's command line: parsed into Options, or a usage error with a message.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct Screenshot {
  long tick = 0;  // 0: before the first tick; n: after tick n's frame
  std::filesystem::path file;
};

struct Options {
  bool help = false;
  bool headless = false;
  std::optional<long> ticks;  // headless: required; window: stop after that many ticks
  std::optional<std::filesystem::path> input;
  std::vector<Screenshot> screenshots;
  std::optional<std::filesystem::path> assets;
  std::optional<std::filesystem::path> dataDir;
  // Times the stage's size that screenshots and a headless run are drawn at.
  double renderScale = 1;
  static constexpr double MIN_RENDER_SCALE = 0.01, MAX_RENDER_SCALE = 4;
};

struct ParseResult {
  Options options;
  std::string error;  // empty when the command line is fine
};

ParseResult parseCommandLine(const std::vector<std::string>& args);
// The --help text.
std::string usage(const std::string& program);

}  // namespace app
