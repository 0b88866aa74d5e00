// End-to-end: the program and the preview tool run as processes, as a player or author would.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "runtime/bitmap/BitmapData.hpp"

extern char** environ;

namespace fs = std::filesystem;

namespace {

const std::string VANTREL = PLOX_BINARY_DIR "/src/app/vantrel";
const std::string PREVIEW = PLOX_BINARY_DIR "/tools/preview/preview";
// The sample pack: every kind of child, a class and a sound, small enough to check by pixel.
const std::string SAMPLE = "tests/app/sample-pack";

struct Result {
  int status = -1;
  std::string out, err;
};

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

struct TempDir {
  TempDir() {
    path = fs::temp_directory_path() /
           ("vt-program-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~TempDir() { fs::remove_all(path); }
  fs::path path;
  static inline int counter = 0;
};

// Runs a program with extra environment settings (an empty value removes the variable).
Result run(const std::string& program, const std::vector<std::string>& args,
           const std::map<std::string, std::string>& env = {}) {
  TempDir dir;
  std::vector<std::string> envs;
  for (char** e = environ; *e; ++e) {
    std::string kv = *e;
    std::string key = kv.substr(0, kv.find('='));
    if (!env.count(key)) envs.push_back(kv);
  }
  for (const auto& [k, v] : env)
    if (!v.empty()) envs.push_back(k + "=" + v);
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (auto& e : envs) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string outFile = (dir.path / "out").string(), errFile = (dir.path / "err").string();
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&fa, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  Result r;
  if (posix_spawn(&pid, program.c_str(), &fa, nullptr, argv.data(), envp.data()) == 0) {
    int st = 0;
    waitpid(pid, &st, 0);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
  }
  posix_spawn_file_actions_destroy(&fa);
  r.out = slurp(outFile);
  r.err = slurp(errFile);
  return r;
}

// Compares two pictures allowing small differences of anti-aliasing; on failure writes a
// difference image (red where they differ) next to the build and says where.
void expectSimilar(const fs::path& actual, const fs::path& reference, const std::string& name) {
  auto a = runtime::BitmapData::decodePNG(actual.string());
  auto b = runtime::BitmapData::decodePNG(reference.string());
  ASSERT_TRUE(a) << actual;
  ASSERT_TRUE(b) << reference;
  ASSERT_EQ(a->width(), b->width());
  ASSERT_EQ(a->height(), b->height());
  auto diff = runtime::BitmapData::create(a->width(), a->height(), false, 0xff000000);
  int bad = 0;
  for (int y = 0; y < a->height(); ++y) {
    for (int x = 0; x < a->width(); ++x) {
      std::uint32_t p = a->getPixel32(x, y), q = b->getPixel32(x, y);
      int worst = 0;
      for (int sh = 0; sh < 32; sh += 8)
        worst = std::max(worst, std::abs(int((p >> sh) & 255) - int((q >> sh) & 255)));
      if (worst > 24) {
        ++bad;
        diff->setPixel32(x, y, 0xffff0000);
      } else {
        diff->setPixel32(x, y, 0xff000000 | ((p >> 2) & 0x3f3f3f));
      }
    }
  }
  // A few hundred pixels of glyph edges may differ between font versions; a change of what is
  // shown differs in thousands.
  if (bad > 300) {
    fs::path out = fs::path(PLOX_BINARY_DIR) / ("diff-" + name + ".png");
    diff->encodePNG(out.string());
    ADD_FAILURE() << name << ": " << bad << " pixels differ from " << reference << "; see " << out;
  }
}

}  // namespace

TEST(Program, HeadlessClickOnTheTestButton) {
  TempDir dir;
  auto r = run(
      VANTREL,
      {"--headless", "--ticks", "60", "--assets", SAMPLE, "--input", "tests/app/click.input",
       "--screenshot", "30:" + (dir.path / "pressed.png").string(), "--screenshot",
       "60:" + (dir.path / "released.png").string(), "--data-dir", (dir.path / "data").string()});
  ASSERT_EQ(r.status, 0) << r.err;
  // The trace goes to stderr: one press.
  EXPECT_NE(r.err.find("[SampleButton] test_btn pressed 1\n"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("pressed 2"), std::string::npos) << r.err;
  expectSimilar(dir.path / "pressed.png", "tests/app/reference/pressed.png", "pressed");
  expectSimilar(dir.path / "released.png", "tests/app/reference/released.png", "released");
  // Pressed and released differ where the button and the status are.
  auto a = runtime::BitmapData::decodePNG((dir.path / "pressed.png").string());
  auto b = runtime::BitmapData::decodePNG((dir.path / "released.png").string());
  ASSERT_TRUE(a && b);
  EXPECT_NE(a->getPixel(240, 470), b->getPixel(240, 470));
}

TEST(Program, WindowLoopOnSdlsScreenlessDriver) {
  // The window code path (window, renderer, texture, the real-time loop) on SDL's offscreen
  // driver, asked for by name. Its graphics libraries keep allocations until exit: no leak check.
  TempDir dir;
  auto r =
      run(VANTREL,
          {"--ticks", "30", "--assets", SAMPLE, "--input", "tests/app/click.input", "--screenshot",
           "20:" + (dir.path / "window.png").string(), "--data-dir", (dir.path / "data").string()},
          {{"SDL_VIDEODRIVER", "offscreen"},
           {"SDL_AUDIODRIVER", "dummy"},
           {"ASAN_OPTIONS", "detect_leaks=0"}});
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

TEST(Program, WithoutADisplaySaysHowToRunHeadless) {
  auto r = run(VANTREL, {"--ticks", "1"},
               {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", ""}});
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_NE(r.err.find("no display"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("--headless --ticks"), std::string::npos) << r.err;
}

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
  EXPECT_GT((c >> 16) & 255, c & 255) << std::hex << c;

  r = run(PREVIEW,
          {"--assets", SAMPLE, "--symbol", "Orbit", "--frame", "all", "--scale", "2", "-o", all});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("4 frames"), std::string::npos) << r.out;

  r = run(PREVIEW, {"--assets", SAMPLE, "--list"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("Orbit: 4 frames, 1 \"a\", 3 \"b\", 4 \"c\""), std::string::npos) << r.out;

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
    std::vector<std::string> args{"--assets", SAMPLE};
    args.insert(args.end(), b.args.begin(), b.args.end());
    auto br = run(PREVIEW, args);
    EXPECT_NE(br.status, 0);
    EXPECT_NE(br.err.find(b.err), std::string::npos) << br.err;
  }
}
