// End-to-end: the program and the preview tool run as processes, as a player or author would.
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "ProgramRun.hpp"
#include "runtime/bitmap/BitmapData.hpp"

namespace fs = std::filesystem;
using namespace programrun;

namespace {

// Both program paths are joined from adjacent string literals, so PLOX_BINARY_DIR has to expand to
// a literal. The sample pack path is relative, so the started process must have the folder that
// holds tests/app as its working directory.
const std::string VANTREL = PLOX_BINARY_DIR "/src/app/vantrel";
const std::string PREVIEW = PLOX_BINARY_DIR "/tools/preview/preview";
// The sample pack: every kind of child, a class and a sound, small enough to check by pixel.
const std::string SAMPLE = "tests/app/sample-pack";

// The sample pack in a window on SDL's offscreen driver, asked for by name, for 30 ticks with the
// scripted click and a screenshot at tick 20. Its graphics libraries keep allocations until exit:
// no leak check.
Result runInAWindow(const fs::path& dir, const std::vector<std::string>& more = {}) {
  std::vector<std::string> args{"--ticks",      "30",
                                "--assets",     SAMPLE,
                                "--input",      "tests/app/click.input",
                                "--screenshot", "20:" + (dir / "window.png").string(),
                                "--data-dir",   (dir / "data").string()};
  args.insert(args.end(), more.begin(), more.end());
  return run(VANTREL, args,
             {{"SDL_VIDEODRIVER", "offscreen"},
              {"SDL_AUDIODRIVER", "dummy"},
              {"ASAN_OPTIONS", "detect_leaks=0"}});
}

}  // namespace

// Follows one click from the input script through the whole program: to the trace line, to the two
// screenshots and to a pixel that differs between them.
TEST(Program, HeadlessClickOnTheTestButton) {
  TempDir dir;
  // The script holds the button from tick 10 to tick 40, so the shot at tick 30 falls inside the
  // press and the one at tick 60 after it. Both come from one run, which shows that --screenshot
  // may be repeated.
  auto r = run(
      VANTREL,
      {"--headless", "--ticks", "60", "--assets", SAMPLE, "--input", "tests/app/click.input",
       "--screenshot", "30:" + (dir.path / "pressed.png").string(), "--screenshot",
       "60:" + (dir.path / "released.png").string(), "--data-dir", (dir.path / "data").string()});
  // Stops the test here on failure, because the checks below read files that only a finished run
  // has written.
  ASSERT_EQ(r.status, 0) << r.err;
  // The trace goes to stderr: one press.
  EXPECT_NE(r.err.find("[SampleButton] test_btn pressed 1\n"), std::string::npos) << r.err;
  // The trace numbers the presses, so a click counted twice would show up as "pressed 2".
  EXPECT_EQ(r.err.find("pressed 2"), std::string::npos) << r.err;
  expectSimilar(dir.path / "pressed.png", "tests/app/reference/pressed.png", "pressed");
  expectSimilar(dir.path / "released.png", "tests/app/reference/released.png", "released");
  // Pressed and released differ where the button and the status are.
  auto a = runtime::BitmapData::decodePNG((dir.path / "pressed.png").string());
  auto b = runtime::BitmapData::decodePNG((dir.path / "released.png").string());
  ASSERT_TRUE(a && b);
  // The point has to lie in a part that changes with the press. If the button moves in the sample
  // pack, choose a new point along with new reference pictures.
  EXPECT_NE(a->getPixel(240, 470), b->getPixel(240, 470));
}

TEST(Program, WindowLoopOnSdlsScreenlessDriver) {
  // The window code path (window, renderer, texture, the real-time loop).
  TempDir dir;
  auto r = runInAWindow(dir.path);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("[SampleButton] test_btn pressed 1\n"), std::string::npos) << r.err;
  auto png = runtime::BitmapData::decodePNG((dir.path / "window.png").string());
  ASSERT_TRUE(png);
  EXPECT_EQ(png->width(), 480);
  EXPECT_EQ(png->height(), 800);
  // Pressed from tick 10 to 40: the button shows its red "down" face.
  std::uint32_t face = png->getPixel(170, 495);
  EXPECT_GT((face >> 16) & 255, face & 255) << std::hex << face;
}

TEST(Program, AWindowsScreenshotsAreDrawnAtTheRenderScale) {
  // The window draws at its own size; a screenshot at another render scale is drawn beside it,
  // at that scale, with the press that came through the window's input mapping in it.
  for (const auto& [scale, w, h] : {std::tuple{"1.5", 720, 1200}, std::tuple{"0.5", 240, 400}}) {
    SCOPED_TRACE(scale);
    TempDir dir;
    auto r = runInAWindow(dir.path, {"--render-scale", scale});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("[SampleButton] test_btn pressed 1\n"), std::string::npos) << r.err;
    auto png = runtime::BitmapData::decodePNG((dir.path / "window.png").string());
    ASSERT_TRUE(png);
    EXPECT_EQ(png->width(), w);
    EXPECT_EQ(png->height(), h);
    // The button's red "down" face, where it is on the stage.
    std::uint32_t face = png->getPixel(170 * w / 480, 495 * h / 800);
    EXPECT_GT((face >> 16) & 255, face & 255) << std::hex << face;
  }
}

TEST(Program, WithoutADisplaySaysHowToRunHeadless) {
  auto r = run(VANTREL, {"--ticks", "1"},
               {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", ""}});
  // Status 2 is shared with the command line errors tested below, so the message is checked too.
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_NE(r.err.find("no display"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("--headless --ticks"), std::string::npos) << r.err;
}

// Status 2 stands for a command line that cannot be used, status 1 for a run that fails on a pack,
// an input file or a screenshot.
TEST(Program, CommandLineAndPackErrors) {
  TempDir dir;
  fs::create_directories(dir.path / "pack");
  std::ofstream(dir.path / "pack" / "library.xml")
      << "<library>\n<symbol name=\"S\"><frame><place "
         "symbol=\"Gone\"/></frame></symbol>\n</library>\n";
  std::ofstream(dir.path / "pack" / "root.xml")
      << "<root width=\"10\" height=\"10\" frameRate=\"60\" background=\"#000000\"><frame/></root>";
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out, err;
  } cases[] = {
      {{"--help"}, 0, "--screenshot TICK:FILE", ""},
      {{"--bogus"}, 2, "", "unknown option \"--bogus\""},
      {{"--headless"}, 2, "", "--headless needs --ticks N"},
      {{"--headless", "--ticks", "1", "--assets", (dir.path / "pack").string()},
       1,
       "",
       (dir.path / "pack" / "library.xml").string() + ":2: unknown symbol \"Gone\""},
      {{"--headless", "--ticks", "1", "--assets", SAMPLE, "--input",
        (dir.path / "none.txt").string()},
       1,
       "",
       "cannot read the input file"},
      {{"--headless", "--ticks", "1", "--input", dir.path.string()},
       1,
       "",
       dir.path.string() + ": is a folder, not an input file"},
      {{"--headless", "--ticks", "1", "--screenshot",
        "1:" + (dir.path / "no-folder" / "shot.png").string()},
       1,
       "",
       "cannot write screenshot \"" + (dir.path / "no-folder" / "shot.png").string() +
           "\": No such file or directory"},
  };
  for (const auto& c : cases) {
    // Each case starts its own process. The first argument labels a failure, so a case needs at
    // least one argument.
    auto r = run(VANTREL, c.args);
    EXPECT_EQ(r.status, c.status) << c.args[0] << ": " << r.err;
    EXPECT_NE(r.out.find(c.out), std::string::npos) << c.args[0] << ": " << r.out;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << c.args[0] << ": " << r.err;
  }
}

TEST(Preview, RendersSymbolsFramesAndLabels) {
  TempDir dir;
  std::string one = (dir.path / "down.png").string(), all = (dir.path / "all.png").string();
  auto r =
      run(PREVIEW, {"--assets", SAMPLE, "--symbol", "Button_Test", "--frame", "down", "-o", one});
  ASSERT_EQ(r.status, 0) << r.err;
  auto png = runtime::BitmapData::decodePNG(one);
  ASSERT_TRUE(png);
  EXPECT_EQ(png->width(), 180);
  EXPECT_EQ(png->height(), 60);
  // The "down" face is red, the "up" face blue.
  std::uint32_t c = png->getPixel(20, 45);
  // The same red against blue comparison as in the window test: had the label "down" been ignored
  // and the blue face drawn, blue would be the larger.
  EXPECT_GT((c >> 16) & 255, c & 255) << std::hex << c;

  r = run(PREVIEW,
          {"--assets", SAMPLE, "--symbol", "Orbit", "--frame", "all", "--scale", "2", "-o", all});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("4 frames"), std::string::npos) << r.out;

  r = run(PREVIEW, {"--assets", SAMPLE, "--list"});
  EXPECT_EQ(r.status, 0);
  // The list pairs a frame number with the label that starts there. Frames count from 1, and frame
  // 2 has no label of its own.
  EXPECT_NE(r.out.find("Orbit: 4 frames, 1 \"a\", 3 \"b\", 4 \"c\""), std::string::npos) << r.out;

  // Each case breaks one thing: the symbol, the frame number, the label, or the output file, which
  // the last one leaves out.
  struct Bad {
    std::vector<std::string> args;
    std::string err;
  } bad[] = {
      {{"--symbol", "Nope", "-o", one}, "no symbol \"Nope\""},
      {{"--symbol", "Orbit", "--frame", "9", "-o", one}, "outside 1..4"},
      {{"--symbol", "Orbit", "--frame", "zz", "-o", one}, "no label \"zz\""},
      {{"--symbol", "Orbit"}, "give -o FILE.png"},
  };
  for (const auto& b : bad) {
    // The pack is put in front of each case, so the only error left is the one the case is about.
    std::vector<std::string> args{"--assets", SAMPLE};
    args.insert(args.end(), b.args.begin(), b.args.end());
    auto br = run(PREVIEW, args);
    EXPECT_NE(br.status, 0);
    EXPECT_NE(br.err.find(b.err), std::string::npos) << br.err;
  }
}
