// Dashed strokes are bounded when the art is read: a short file could ask the renderer for
// billions of dashes (seconds and gigabytes for one path).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>
#include <sstream>
#include <stdexcept>
#include <string>

#include "runtime/assets/SvgArt.hpp"

using runtime::SvgArt;

namespace {

// 4096 user units on a 4096-pixel side: the largest raster draws user units 1:1, so a period
// of 1 makes the dash count the stroke's length.
const std::string kOpen =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
    "width=\"4096\" height=\"4096\">";

std::string num(double v) {
  std::ostringstream s;
  s.precision(17);
  s << v;
  return s.str();
}

// The reason the art was refused, or "" when it was accepted.
std::string refusal(const std::string& svg) {
  try {
    SvgArt art(svg);
    return "";
  } catch (const std::runtime_error& e) {
    return e.what();
  }
}

bool refusedForDashes(const std::string& svg) {
  const std::string why = refusal(svg);
  EXPECT_TRUE(why.empty() || why.find("dashes") != std::string::npos) << why;
  return !why.empty();
}

}  // namespace

// The two runaway cases: a 150-byte path a billion units long dashed every half unit (2.8 s,
// 1.2 GB), and 1500 dashed curves 4000 wide (past a minute, 3.4 GB).
TEST(SvgArtDashes, RunawayDashesAreRefused) {
  const std::string longPath =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 100 100\">"
      "<path d=\"M0 50 H1e9\" stroke=\"#000\" "
      "stroke-dasharray=\"0.5\"/></svg>";
  std::string curves = kOpen;
  for (int i = 0; i < 1500; ++i)
    curves += "<path d=\"M0 " + std::to_string(i) + " C1000 4000 3000 -4000 4000 " +
              std::to_string(i) + "\" fill=\"none\" stroke=\"#000\" stroke-dasharray=\"1 1\"/>";
  curves += "</svg>";
  for (const std::string& svg : {longPath, curves}) {
    const std::string why = refusal(svg);
    EXPECT_NE(why.find("bad SVG: its dashed strokes come to more than"), std::string::npos) << why;
  }
}

// Each outline's length is bounded from above: an outline that truly comes to just over the cap
// is refused, one whose bound is just under it draws. `art(k)` scales the outline by k; `bound`
// and `length` are its bound and its true length at k = 1 (a period of 1).
TEST(SvgArtDashes, ShapesAndPathCommandsAreBoundedFromAbove) {
  const double pi = std::numbers::pi;
  struct Case {
    const char* what;
    std::function<std::string(double)> art;
    double bound, length;
  } cases[] = {
      {"rect", [](double k) { return "<rect width=\"" + num(k) + "\" height=\"" + num(k) + "\""; },
       4, 4},
      {"circle", [](double k) { return "<circle cx=\"9\" cy=\"9\" r=\"" + num(k) + "\""; }, 2 * pi,
       2 * pi},
      // An ellipse's perimeter lies between pi (rx + ry) and its box's.
      {"ellipse",
       [](double k) { return "<ellipse rx=\"" + num(k) + "\" ry=\"" + num(k / 2) + "\""; }, 6,
       4.8442},
      {"line", [](double k) { return "<line x1=\"0\" y1=\"0\" x2=\"" + num(k) + "\" y2=\"0\""; }, 1,
       1},
      {"polyline",
       [](double k) {
         return "<polyline points=\"0,0 " + num(k) + ",0 " + num(k) + "," + num(k) + "\"";
       },
       2, 2},
      {"polygon",
       [](double k) {
         return "<polygon points=\"0 0 " + num(3 * k) + " 0 " + num(3 * k) + " " + num(4 * k) +
                "\"";
       },
       12, 12},
      {"path M L H V Z",
       [](double k) { return "<path d=\"M0 0 L" + num(k) + " 0 V" + num(k) + " H0 Z\""; }, 4, 4},
      {"path relative m l h v z",
       [](double k) {
         return "<path d=\"m1 1 l" + num(k) + " 0 v" + num(k) + " h-" + num(k) + " z\"";
       },
       4, 4},
      // A cubic with its controls on the chord is that chord; its control polygon is 3 thirds.
      {"path C",
       [](double k) {
         return "<path d=\"M0 0 C" + num(k / 3) + " 0 " + num(2 * k / 3) + " 0 " + num(k) + " 0\"";
       },
       1, 1},
      {"path c S (reflected control)",
       [](double k) {
         return "<path d=\"M0 0 c0 " + num(k) + " " + num(k) + " " + num(k) + " " + num(k) +
                " 0 S" + num(2 * k) + " -" + num(k) + " " + num(2 * k) + " 0\"";
       },
       6, 2 * 2.0},  // each half: a curve of chord 1 bowing up to 0.75, 2 long
      {"path Q T (reflected control)",
       [](double k) {
         return "<path d=\"M0 0 Q" + num(k / 2) + " " + num(k) + " " + num(k) + " 0 T" +
                num(2 * k) + " 0\"";
       },
       4 * std::hypot(0.5, 1), 2 * 1.4789},  // each half: a parabola of chord 1, height 0.5
      // A half circle of radius 1/2: pi/2 long, bounded by the whole ellipse's box (4).
      {"path A",
       [](double k) {
         return "<path d=\"M0 0 A" + num(k / 2) + " " + num(k / 2) + " 0 0 1 " + num(k) + " 0\"";
       },
       4, pi / 2},
      // Radii too small for the end point are grown to reach it: a half circle of diameter 1.
      {"path a (radii grown)",
       [](double k) { return "<path d=\"M0 0 a1e-3 1e-3 0 0 1 " + num(k) + " 0\""; }, 4, pi / 2},
  };
  const double cap = double(SvgArt::MAX_DASHES);
  for (const Case& c : cases) {
    auto svg = [&](double k) {
      return kOpen + c.art(k) + " fill=\"none\" stroke=\"#000\" stroke-dasharray=\"1\"/></svg>";
    };
    EXPECT_FALSE(refusedForDashes(svg(0.98 * cap / c.bound))) << c.what;
    EXPECT_TRUE(refusedForDashes(svg(1.02 * cap / c.length))) << c.what;
  }
}

// Where the dash array, the repeats and the scale come from.
TEST(SvgArtDashes, DashArraysRepeatsAndScales) {
  const double cap = double(SvgArt::MAX_DASHES);
  const std::string line = "<path d=\"M0 0 H" + num(0.6 * cap) + "\" stroke=\"#000\"";
  struct Case {
    const char* what;
    std::string body;
    bool refused;
  } cases[] = {
      {"undashed", line + "/>", false},
      // What is not dashed is not bounded: endless stretches and widths leave it alone.
      {"undashed, stretched without end",
       "<g transform=\"scale(1e300) scale(1e300)\" stroke-width=\"5%\">" + line + "/></g>", false},
      {"dashed once", line + " stroke-dasharray=\"0.5 0.5\"/>", false},
      {"a wider stroke", line + " stroke-dasharray=\"1\" stroke-width=\"2\"/>", true},
      {"period halved", line + " stroke-dasharray=\"0.25 0.25\"/>", true},
      {"a style property over the attribute",
       line + " stroke-dasharray=\"4\" style=\"stroke-dasharray: 0.1, 0.1\"/>", true},
      {"none", line + " stroke-dasharray=\"none\"/>", false},
      {"all zero draws solid", line + " stroke-dasharray=\"0 0\"/>", false},
      {"inherited from a group", "<g stroke-dasharray=\"0.5\">" + line + "/></g>", true},
      {"reset below the group",
       "<g stroke-dasharray=\"0.5\">" + line + " stroke-dasharray=\"none\"/></g>", false},
      // A nested viewport stretches what it holds as a transform does.
      {"a nested viewBox",
       "<svg width=\"200\" height=\"200\" viewBox=\"0 0 100 100\">" + line +
           " stroke-dasharray=\"1\"/></svg>",
       true},
      {"a nested viewBox at its own size",
       "<svg width=\"100\" height=\"100\" viewBox=\"0 0 100 100\">" + line +
           " stroke-dasharray=\"1\"/></svg>",
       false},
      {"a scale in a style", line + " stroke-dasharray=\"1\" style=\"transform: scale(2)\"/>",
       true},
      {"a scale on the group",
       "<g transform=\"translate(5 5) scale(2)\">" + line + " stroke-dasharray=\"1\"/></g>", true},
      // A <use> repeats what it refers to (the element in <defs> counts once itself).
      {"used once", "<defs>" + line + " id=\"p\" stroke-dasharray=\"2\"/></defs><use href=\"#p\"/>",
       false},
      {"used three times",
       "<defs>" + line + " id=\"p\" stroke-dasharray=\"2\"/></defs><use href=\"#p\"/>" +
           "<use href=\"#p\"/><use href=\"#p\"/>",
       true},
      // Content a <use> draws inherits the <use>'s dash array.
      {"inherited through a use",
       "<defs>" + line + " id=\"p\"/></defs><use href=\"#p\" stroke-dasharray=\"0.5\"/>", true},
      {"from a style sheet", "<style>path { stroke-dasharray: 0.5 }</style>" + line + "/>", true},
      {"short dashed text",
       "<text font-size=\"10\" stroke=\"#000\" stroke-dasharray=\"1\">A</text>", false},
      {"long dashed text",
       "<text font-size=\"100\" stroke=\"#000\" stroke-dasharray=\"0.01\">AB</text>", true},
      {"relative lengths are not worked out",
       "<path d=\"M0 0 H1\" stroke=\"#000\" "
       "stroke-dasharray=\"1em\"/>",
       true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(refusedForDashes(kOpen + c.body + "</svg>"), c.refused) << c.what;
  // Art drawn small still rasters up to 4096 pixels: a viewBox of 40 stretches user units 100x.
  auto small = [](double length) {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 40 40\"><path d=\"M0 0 H" +
           num(length) + "\" stroke=\"#000\" stroke-dasharray=\"1\"/></svg>";
  };
  EXPECT_FALSE(refusedForDashes(small(0.009 * cap)));
  EXPECT_TRUE(refusedForDashes(small(0.011 * cap)));
}

// A marker is drawn at every vertex of the path that names it: 2000 vertices drew a dashed
// marker 2000 times (0.6 s from 15 KB, and a pack's file may be a thousand times larger), and a
// marker of 51 elements came to 100000 of them.
TEST(SvgArtDashes, MarkersCountOncePerVertex) {
  // The marker named on the path, or on a group holding it (the property is inherited).
  auto art = [](int vertices, const std::string& marker, bool onGroup) {
    std::string d = "M0 0";
    for (int i = 1; i < vertices; ++i)
      d += " L" + std::to_string(i % 400) + " " + std::to_string(i / 40);
    const std::string names = " marker-mid=\"url(#m)\"";
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"400\" height=\"400\"><marker "
           "id=\"m\" markerUnits=\"userSpaceOnUse\" overflow=\"visible\">" +
           marker + "</marker><g" + (onGroup ? names : "") + "><path d=\"" + d +
           "\" fill=\"none\" stroke=\"#000\"" + (onGroup ? "" : names) + "/></g></svg>";
  };
  const std::string dashed = "<path d=\"M0 0 H30\" stroke=\"#000\" stroke-dasharray=\"1\"/>";
  std::string rects = "<g>";
  for (int i = 0; i < 50; ++i) rects += "<rect width=\"10\" height=\"10\"/>";
  rects += "</g>";
  for (bool onGroup : {false, true}) {
    EXPECT_EQ(refusal(art(10, dashed, onGroup)), "");
    EXPECT_NE(refusal(art(2000, dashed, onGroup)).find("dashes"), std::string::npos) << onGroup;
    EXPECT_EQ(refusal(art(10, rects, onGroup)), "");
    EXPECT_NE(refusal(art(2000, rects, onGroup)).find("SVG draws more than 100000 elements"),
              std::string::npos)
        << onGroup;
  }
}

// The game's own art is dashed in places and all of it must read (with room to spare: the cap is
// far over what it uses).
TEST(SvgArtDashes, GameArtPasses) {
  int files = 0;
  for (const auto& e : std::filesystem::recursive_directory_iterator("assets/art")) {
    if (e.path().extension() != ".svg") continue;
    std::ifstream in(e.path(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(refusal(text.str()), "") << e.path();
    ++files;
  }
  EXPECT_GT(files, 50);
}
