/*
 * Turns the argument strings into options in one left-to-right pass, then checks the options
 * against each other. The parse shares a single error string: a step that fails sets it, which
 * ends the pass and skips the later checks. Options read before the failure stay filled in, so the
 * error has to be looked at before they are used.
 */
#include "app/CommandLine.hpp"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "runtime/core/Utf8.hpp"

namespace app {

namespace {

// The whole string must be one number of 0 or more: from_chars stops at the x of "12x", so the end
// pointer gives it away, and it takes no leading space or plus sign. On failure out keeps its old
// value.
bool parseCount(const std::string& s, long& out) {
  long v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size() || v < 0) return false;
  out = v;
  return true;
}

// A render scale: a plain decimal number, read the same in every locale. Empty when it is fine.
std::string renderScaleError(const std::string& s, double& out) {
  double v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  // from_chars also reads "nan" and "inf": the first is refused here, the second goes on to the
  // upper limit check.
  if (s.empty() || r.ec == std::errc::invalid_argument || r.ptr != s.data() + s.size() ||
      std::isnan(v))
    return "--render-scale needs a number such as 1.5, not " + runtime::quote(s);
  if (r.ec == std::errc::result_out_of_range) {
    // Beyond what a double holds: its sign and its exponent's say which way.
    const auto e = s.find_first_of("eE");
    const bool tiny = e != std::string::npos && e + 1 < s.size() && s[e + 1] == '-';
    // from_chars leaves v at 0 when the number is out of range, which would give the wrong
    // message. Each value chosen here fails the check that fits: with limits of 0.01 and 4, 1e-999
    // becomes 0.005 (too small), 1e999 becomes 8 (too large) and -1e999 becomes -1 (not above 0).
    v = s[0] == '-' ? -1 : tiny ? 0.5 * Options::MIN_RENDER_SCALE : 2 * Options::MAX_RENDER_SCALE;
  }
  if (!(v > 0)) return "--render-scale needs a scale above 0, not " + runtime::quote(s);
  if (v < Options::MIN_RENDER_SCALE)
    return "--render-scale is at least 0.01, not " + runtime::quote(s);
  if (v > Options::MAX_RENDER_SCALE)
    return "--render-scale is at most 4 (four times the stage's size), not " + runtime::quote(s);
  // Written only after every check, so a refused scale leaves the earlier one in place.
  out = v;
  return {};
}

}  // namespace

// The scale limits are spelled out by hand here and in the messages of renderScaleError; change
// them together with the constants.
std::string usage(const std::string& program) {
  return "Usage: " + program +
         " [options]\n"
         "\n"
         "Options:\n"
         "  --assets DIR             the asset pack to show (default: the pack installed with the\n"
         "                           program, else ./assets when it exists, else an empty stage)\n"
         "  --data-dir DIR           where saved data goes (default: $XDG_DATA_HOME/vantrel)\n"
         "  --headless               no window and no sound device: run on a stepped clock as\n"
         "                           fast as possible (needs --ticks)\n"
         "  --ticks N                number of 60 Hz ticks to run, then exit\n"
         "  --input FILE             scripted input, one event a line:\n"
         "                             TICK down|move|up X Y     pointer at stage (X, Y)\n"
         "                             TICK menu X Y             the context menu opens there\n"
         "                             TICK keydown|keyup KEY    KEY: a name (A, SPACE, LEFT,\n"
         "                                                       NUMBER_1, F1, ..., the device "
         "keys\n"
         "                                                       DEVICE_BACK, DEVICE_HOME) or a "
         "code\n"
         "                           '#' starts a comment; events of a tick come before it runs;\n"
         "                           UTF-8 text, ticks in order (a tick never goes back)\n"
         "  --screenshot TICK:FILE   write the stage as PNG after tick TICK (0: at start);\n"
         "                           may be repeated\n"
         "  --render-scale S         draw screenshots (and a headless run) at S times the\n"
         "                           stage's size, as a window that large shows it (0.01 to 4,\n"
         "                           default 1)\n"
         "  --param NAME=VALUE       a launch parameter for the application (may be repeated;\n"
         "                           also from the environment as VANTREL_PARAM_NAME=VALUE)\n"
         "  --help                   show this text\n"
         "\n"
         "The debug trace goes to stderr. Keys in the window: F11 full screen on/off.\n"
         "Exit status: 0 done, 1 error while running (bad asset pack, input file, screenshot),\n"
         "2 bad command line or no display.\n";
}

// The arguments must not include the program's name, which would be refused as an unknown option.
// A repeated option overwrites its earlier value, except that screenshots add up.
ParseResult parseCommandLine(const std::vector<std::string>& args) {
  ParseResult r;
  Options& o = r.options;
  // Moves i onto the value so that the loop does not read it as an option. The next argument is
  // taken as it is, even one that starts with dashes.
  auto value = [&](std::size_t& i, const std::string& opt, std::string& out) {
    if (i + 1 >= args.size()) {
      r.error = opt + " needs a value";
      return false;
    }
    out = args[++i];
    return true;
  };
  for (std::size_t i = 0; i < args.size() && r.error.empty(); ++i) {
    const std::string& a = args[i];
    std::string v;
    if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--headless") {
      o.headless = true;
    } else if (a == "--ticks") {
      if (!value(i, a, v)) break;
      long n = 0;
      if (!parseCount(v, n))
        r.error = "--ticks needs a whole number of ticks, not " + runtime::quote(v);
      else
        o.ticks = n;
    } else if (a == "--input") {
      if (!value(i, a, v)) break;
      o.input = v;
    } else if (a == "--screenshot") {
      if (!value(i, a, v)) break;
      // Only the first colon splits, so "10:a:b.png" is tick 10 and file "a:b.png".
      auto colon = v.find(':');
      long tick = 0;
      if (colon == std::string::npos || !parseCount(v.substr(0, colon), tick) ||
          colon + 1 >= v.size()) {
        r.error = "--screenshot needs TICK:FILE.png, not " + runtime::quote(v);
      } else {
        o.screenshots.push_back({tick, v.substr(colon + 1)});
      }
    } else if (a == "--render-scale") {
      if (!value(i, a, v)) break;
      r.error = renderScaleError(v, o.renderScale);
    } else if (a == "--assets") {
      if (!value(i, a, v)) break;
      o.assets = v;
      // A pack is a folder: a file or a device there is no pack that merely went missing.
      std::error_code ec;
      // With an error code passed, a missing path does not throw; it counts as not existing and is
      // accepted here.
      const std::filesystem::file_status st = std::filesystem::status(*o.assets, ec);
      if (std::filesystem::exists(st) && !std::filesystem::is_directory(st))
        r.error = "--assets " + runtime::quote(v) + " is not a folder";
    } else if (a == "--param") {
      // Launch parameters are read by the runtime's LaunchParameters; only skipped here.
      if (!value(i, a, v)) break;
    } else if (a.rfind("--param=", 0) == 0) {
    } else if (a == "--data-dir") {
      if (!value(i, a, v)) break;
      o.dataDir = v;
    } else {
      r.error = "unknown option " + runtime::quote(a);
    }
  }
  // These checks wait for the end of the pass because options come in any order. Help skips them,
  // so --headless --help is accepted.
  if (r.error.empty() && !o.help) {
    if (o.headless && !o.ticks) r.error = "--headless needs --ticks N";
    for (const auto& s : o.screenshots) {
      // The last tick itself is allowed: with --ticks 10, tick 10 passes and 11 is refused.
      // Without --ticks there is no upper bound.
      if (o.ticks && s.tick > *o.ticks) {
        r.error = "screenshot at tick " + std::to_string(s.tick) + " comes after the last tick (" +
                  std::to_string(*o.ticks) + ")";
        break;
      }
    }
  }
  return r;
}

}  // namespace app
