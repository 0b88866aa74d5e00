/*
 * Turns a text script into a list of input events sorted by tick, or throws an error that says
 * where the text is wrong. load() checks that the path can be read as a plain file and hands its
 * bytes to parse(), which strips comments, splits each line into words and checks them one by one.
 * The first bad line ends the parse, so a caller gets the whole script or none of it.
 */
#include "app/InputScript.hpp"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string_view>

#include "app/KeyCodes.hpp"
#include "runtime/core/Utf8.hpp"
#include "runtime/services/NativeApplication.hpp"

namespace app {

namespace {

// The whole word must be a number: "12x", "+5" and a value too large for long are refused.
bool toLong(const std::string& s, long& out) {
  auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  return !s.empty() && r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// from_chars also reads "inf" and "nan" as numbers, so the result must be tested for being finite.
bool toDouble(const std::string& s, double& out) {
  auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  return !s.empty() && r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(out);
}

}  // namespace

std::vector<InputEvent> InputScript::parse(const std::string& text, const std::string& name) {
  // An editor's UTF-8 mark is no part of the first tick.
  std::string_view body = text;
  if (body.substr(0, 3) == "\xEF\xBB\xBF") body.remove_prefix(3);
  if (std::string_view wide = runtime::wideEncodingOf(body); !wide.empty())
    throw std::runtime_error(name + ":1: the file is " + std::string(wide) +
                             " text; an input file is UTF-8 (or ASCII)");
  std::vector<InputEvent> events;
  std::istringstream in{std::string(body)};
  std::string raw;
  int lineNo = 0;
  while (std::getline(in, raw)) {
    // Blank and comment lines count too, so an error names the line an editor shows.
    ++lineNo;
    // A comment may start right after a word: "10 up 5 6#end" still gives four words. Splitting at
    // white space also drops the carriage return of a CRLF line.
    std::istringstream words(raw.substr(0, raw.find('#')));
    std::vector<std::string> w;
    for (std::string s; words >> s;) w.push_back(s);
    if (w.empty()) continue;
    // This never returns normally, and the code below relies on that: w[1] is read only because a
    // line of one word has already thrown.
    auto fail = [&](const std::string& msg) -> void {
      std::string why = name;
      why.append(":").append(std::to_string(lineNo)).append(": ").append(msg);
      // Words of another encoding read as no tick or event at all: say which bytes.
      std::size_t at = 0;
      if (!runtime::utf8Problem(raw, &at).empty())
        why += " (byte " + std::to_string(at + 1) +
               " of the line is not UTF-8: an input file is UTF-8 or ASCII text)";
      throw std::runtime_error(why);
    };
    InputEvent e;
    e.line = lineNo;
    // Tick 0 is refused because the run delivers its first input at tick 1.
    if (!toLong(w[0], e.tick) || e.tick < 1)
      fail(runtime::quote(w[0]) + " is not a tick (1 or more)");
    if (w.size() < 2) fail("an event is missing after the tick");
    const std::string& verb = w[1];
    if (verb == "down" || verb == "move" || verb == "up" || verb == "menu") {
      if (w.size() != 4) fail(verb + " needs X and Y");
      if (!toDouble(w[2], e.x) || !toDouble(w[3], e.y))
        fail("bad pointer position " + runtime::quote(w[2] + " " + w[3]));
      e.kind = verb == "down"   ? InputEvent::Kind::PointerDown
               : verb == "move" ? InputEvent::Kind::PointerMove
               : verb == "menu" ? InputEvent::Kind::ContextMenu
                                : InputEvent::Kind::PointerUp;
    } else if (verb == "keydown" || verb == "keyup") {
      if (w.size() != 3) fail(verb + " needs one key");
      long code = 0;
      // Names are tried before numbers. The range 1 to 255 binds only a code written as a number,
      // not the codes that names stand for.
      if (auto named = keyCodeOfName(w[2]))
        code = *named;
      else if (w[2] == "DEVICE_BACK")
        code = runtime::NativeApplication::BACK;
      else if (w[2] == "DEVICE_HOME")
        code = runtime::NativeApplication::HOME;
      else if (!toLong(w[2], code) || code < 1 || code > 255)
        fail("unknown key " + runtime::quote(w[2]));
      e.keyCode = static_cast<unsigned>(code);
      e.kind = verb == "keydown" ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp;
    } else {
      fail("unknown event " + runtime::quote(verb) + " (down, move, up, menu, keydown, keyup)");
    }
    // A script is read as it is played: a tick that goes back is a slip, not a reordering.
    if (!events.empty() && e.tick < events.back().tick)
      fail("tick " + std::to_string(e.tick) + " comes after tick " +
           std::to_string(events.back().tick) + " (line " + std::to_string(events.back().line) +
           "); ticks never go back");
    // Equal ticks are kept in file order, so 5, 5, 9 passes and 9, 5 throws.
    // FrameLoop::deliverInputThrough depends on this order.
    events.push_back(e);
  }
  return events;
}

std::vector<InputEvent> InputScript::load(const std::filesystem::path& file) {
  namespace fs = std::filesystem;
  // With an error code, status() does not throw for a missing file; that file passes both checks
  // below and fails at opening, where the system's reason is reported.
  std::error_code ec;
  fs::file_status st = fs::status(file, ec);
  // An input stream opens a folder without complaint and reads nothing from it.
  if (fs::is_directory(st))
    throw std::runtime_error(file.string() + ": is a folder, not an input file");
  if (fs::exists(st) && !fs::is_regular_file(st))
    throw std::runtime_error(file.string() + ": is not a regular file, so not an input file");
  // Binary mode keeps the bytes as they are in the file, so parse() judges its encoding from the
  // real content.
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    // Saved at once, before building the message can change errno.
    int err = errno;
    throw std::runtime_error(file.string() + ": cannot read the input file (" + std::strerror(err) +
                             ")");
  }
  std::ostringstream s;
  // An empty file leaves the text empty, and parse() then returns no events.
  s << in.rdbuf();
  if (in.bad()) throw std::runtime_error(file.string() + ": cannot read the input file");
  return parse(s.str(), file.string());
}
}  // namespace app
