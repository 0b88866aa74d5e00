// Renders a symbol of the asset pack (or the root) at a frame or label to PNG, so content can be
// checked by eye while it is authored. With --frame all, every frame side by side.
#include <cairo.h>

#include <charconv>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "runtime/assets/AssetError.hpp"
#include "runtime/assets/AssetLibrary.hpp"
#include "runtime/render/Renderer.hpp"

namespace {

const char* USAGE =
    "Usage: preview [--assets DIR] (--symbol NAME | --root) [--frame N|LABEL|all] [--scale S]\n"
    "               [--background #rrggbb|none] -o FILE.png\n"
    "       preview [--assets DIR] --list\n"
    "Renders a symbol of the asset pack (default folder: assets) at a frame (default 1) to PNG.\n"
    "--frame all puts every frame side by side; --list prints the symbols, frames and labels.\n";

// Prints the message and picks the exit status from its first word: 2 when it starts with "usage",
// otherwise 1. Rewording the start of a message can therefore change the status.
int fail(const std::string& msg) {
  std::cerr << "preview: " << msg << "\n";
  return msg.rfind("usage", 0) == 0 ? 2 : 1;
}

// Accepts a number only if it fills the whole string and lies above 0 and up to 64. "2x" gives
// nothing because parsing stops before the x. Writing !(v > 0) instead of v <= 0 also turns away
// NaN, which from_chars can produce.
std::optional<double> number(const std::string& s) {
  double v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size() || !(v > 0) || v > 64)
    return std::nullopt;
  return v;
}

// One frame to draw: a clip stopped on it, and its bounds in the clip's own coordinates, which set
// both its share of the width and the shift that brings its art into view.
struct Picture {
  runtime::Rectangle bounds;
  runtime::MovieClipPtr clip;
};

// Returns the exit status. It reads the arguments, opens the library, then either lists it or
// chooses the frames, measures them all and draws them. The file is written only at the end, so an
// earlier error leaves an existing picture as it was.
int run(int argc, char** argv) {
  std::string assets = "assets", symbol, frame = "1", out, background = "none";
  bool root = false, list = false;
  double scale = 1;
  std::vector<std::string> args(argv + 1, argv + argc);
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the following argument as the option's value and steps over it. With none left it
    // returns false, so the option matches no branch and ends up as a bad argument.
    auto next = [&](std::string& v) {
      if (i + 1 >= args.size()) return false;
      v = args[++i];
      return true;
    };
    std::string v;
    if (a == "--help" || a == "-h") {
      std::cout << USAGE;
      return 0;
    } else if (a == "--assets" && next(v)) {
      assets = v;
    } else if (a == "--symbol" && next(v)) {
      symbol = v;
    } else if (a == "--root") {
      root = true;
    } else if (a == "--list") {
      list = true;
    } else if (a == "--frame" && next(v)) {
      frame = v;
    } else if (a == "--scale" && next(v)) {
      auto s = number(v);
      if (!s) return fail("usage: --scale needs a number above 0 and up to 64");
      scale = *s;
    } else if (a == "--background" && next(v)) {
      background = v;
    } else if ((a == "-o" || a == "--output") && next(v)) {
      out = v;
    } else {
      std::cerr << USAGE;
      return fail("usage: bad argument \"" + a + "\"");
    }
  }
  runtime::AssetLibraryPtr lib;
  try {
    // A library without a root document can be previewed too, symbol by symbol.
    bool withRoot = root || std::filesystem::exists(std::filesystem::path(assets) / "root.xml");
    lib = runtime::AssetLibrary::openFolder(assets, nullptr, withRoot);
  } catch (const runtime::AssetError& e) {
    return fail(e.what());
  }
  if (list) {
    // Prints lines such as: Button: 3 frames, 2 "over". Frames without a label are only counted.
    for (const auto& [name, s] : lib->pack().symbols) {
      std::cout << name << (s.className.empty() ? "" : " (class " + s.className + ")") << ": "
                << s.frameCount << (s.frameCount == 1 ? " frame" : " frames");
      for (const auto& f : s.frames)
        if (!f.label.empty()) std::cout << ", " << f.number << " \"" << f.label << "\"";
      std::cout << "\n";
    }
    for (const auto& [name, s] : lib->pack().sounds)
      std::cout << name << ": sound " << s.src << "\n";
    return 0;
  }
  // The comparison is true when both --symbol and --root were given or neither was, so exactly one
  // passes. It stands after --list, which needs none of these options.
  if (out.empty() || (symbol.empty() == !root)) {
    std::cerr << USAGE;
    return fail("usage: give -o FILE.png and one of --symbol NAME or --root");
  }
  // The clip shown keeps still on the frame asked for: its own frame actions are left out (a
  // "gotoAndPlay" on the last frame would otherwise show another frame).
  auto make = [&]() -> runtime::MovieClipPtr {
    auto tl = root ? lib->rootTimeline() : lib->timeline(symbol);
    if (!tl) return nullptr;
    // Works on a copy, so clearing the actions leaves the library's own timeline alone.
    auto still = std::make_shared<runtime::Timeline>(*tl);
    for (auto& f : still->frames) f.actions.clear();
    auto clip = std::make_shared<runtime::MovieClip>(still);
    clip->stop();
    return clip;
  };
  runtime::MovieClipPtr first = make();
  if (!first) return fail("no symbol \"" + symbol + "\" (try --list)");
  std::vector<int> frames;
  if (frame == "all") {
    for (int f = 1; f <= first->totalFrames(); ++f) frames.push_back(f);
  } else if (!frame.empty() && frame.find_first_not_of("0123456789") == std::string::npos) {
    // Text of digits alone is taken as a frame number, so a label such as "12" cannot be chosen by
    // name.
    int f = std::stoi(frame);
    if (f < 1 || f > first->totalFrames())
      return fail("frame " + frame + " is outside 1.." + std::to_string(first->totalFrames()));
    frames.push_back(f);
  } else {
    // The label is looked up once and kept as a number, because the loop below makes new clips.
    if (!first->gotoAndStop(frame))
      return fail("no label \"" + frame + "\" in " + (root ? "the root" : symbol));
    frames.push_back(first->currentFrame());
  }
  std::optional<std::uint32_t> bg;
  if (background != "none") {
    // The digits must run to the end of a seven-character text: "#12345g" stops at the g and is
    // refused, while "#1b2238" gives 0x1b2238.
    std::uint32_t c = 0;
    auto r = std::from_chars(background.data() + 1, background.data() + background.size(), c, 16);
    if (background.size() != 7 || background[0] != '#' ||
        r.ptr != background.data() + background.size())
      return fail("usage: --background needs #rrggbb or none");
    bg = c;
  }
  std::vector<Picture> pics;
  double width = 0, height = 0;
  const double gap = 8;
  for (int f : frames) {
    // Each frame gets its own clip, since all of them are kept and drawn later, each still on its
    // frame.
    auto clip = make();
    clip->gotoAndStop(f);
    runtime::Rectangle b = clip->getBounds(clip.get());
    // An empty frame counts as 1 by 1, so it keeps a place in the row and the picture never has
    // zero size.
    if (!(b.width > 0 && b.height > 0)) b = {0, 0, 1, 1};
    pics.push_back({b, clip});
    // The gap goes before each picture but the first: three frames 60 wide take 60 + 68 + 68 =
    // 196. The tallest frame sets the height.
    width += b.width + (pics.size() > 1 ? gap : 0);
    height = std::max(height, b.height);
  }
  // Rounded up so a part pixel at the edge is not cut off. The gaps are scaled along with the art.
  int w = int(std::ceil(width * scale)), h = int(std::ceil(height * scale));
  if (w > 16384 || h > 16384)
    return fail("the picture would be larger than 16384 pixels; lower --scale");
  cairo_surface_t* surf =
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(1, w), std::max(1, h));
  cairo_t* cr = cairo_create(surf);
  // Without a background nothing is painted, and a new ARGB surface starts out transparent.
  if (bg) {
    cairo_set_source_rgb(cr, ((*bg >> 16) & 255) / 255.0, ((*bg >> 8) & 255) / 255.0,
                         (*bg & 255) / 255.0);
    cairo_paint(cr);
  }
  runtime::Renderer renderer(false);
  double x = 0;
  for (const auto& p : pics) {
    // Moves the frame's top left corner to (x, 0) before scaling. With scale 2, x 68 and bounds.x
    // -30 the shift is (68 + 30) * 2 = 196, so the left edge lands at -60 + 196 = 136, which is 68
    // * 2.
    runtime::Matrix m(scale, 0, 0, scale, (x - p.bounds.x) * scale, -p.bounds.y * scale);
    renderer.renderTree(*p.clip, cr, m, runtime::Rectangle{0, 0, double(w), double(h)});
    x += p.bounds.width + gap;
  }
  cairo_destroy(cr);
  // An earlier surface failure shows up here too: cairo ignores drawing on a failed surface, and
  // the write returns its status.
  cairo_status_t st = cairo_surface_write_to_png(surf, out.c_str());
  cairo_surface_destroy(surf);
  if (st != CAIRO_STATUS_SUCCESS)
    return fail("cannot write \"" + out + "\": " + cairo_status_to_string(st));
  std::cout << out << ": " << w << "x" << h << ", " << frames.size()
            << (frames.size() == 1 ? " frame" : " frames") << "\n";
  return 0;
}

}  // namespace

// The font libraries keep caches until the process ends (the text fields' shared Pango context
// holds them); a leak check of a sanitizer build ignores allocations made inside them.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
// Stops the leak checker from listing the suppressions it matched in the tool's output.
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }

int main(int argc, char** argv) {
  int status = run(argc, argv);
  return status;
}
