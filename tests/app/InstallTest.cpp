// End-to-end: the game installed from this build tree under a prefix, as a player installs it,
// and run from another folder without naming its pack; its desktop entry checked by the
// desktop's own validator.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <set>
#include <string>

#include "ProgramRun.hpp"
#include "runtime/bitmap/BitmapData.hpp"

using namespace programrun;

namespace {

const std::string CMAKE = PLOX_CMAKE_COMMAND;
const fs::path SOURCE = PLOX_SOURCE_DIR;

std::set<std::string> filesBelow(const fs::path& dir) {
  std::set<std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (!e.is_directory()) files.insert(e.path().lexically_relative(dir).string());
  return files;
}

// The value of `key` in a desktop entry's text, or "(missing)".
std::string entryValue(const std::string& text, const std::string& key) {
  const std::string start = "\n" + key + "=";
  const auto at = text.find(start);
  if (at == std::string::npos) return "(missing)";
  const auto from = at + start.size();
  return text.substr(from, text.find('\n', from) - from);
}

// What desktop-file-validate says of a file: its exit status and all it printed.
Result validate(const fs::path& entry) {
  Result r = run("/usr/bin/desktop-file-validate", {entry.string()});
  if (r.status == 127 || r.status < 0)
    ADD_FAILURE() << "desktop-file-validate did not run (Debian's desktop-file-utils, "
                     "installed by tools/deps.sh)";
  return r;
}

// Runs the install step that writes the desktop entry, for a prefix, with DESTDIR `root`.
Result writeEntry(const std::string& prefix, const fs::path& dir, const fs::path& root) {
  return run(CMAKE,
             {"-DCMAKE_INSTALL_PREFIX=" + prefix,
              "-DVANTREL_DESKTOP_IN=" + (SOURCE / "dist/vantrel.desktop.in").string(),
              "-DVANTREL_DESKTOP_OUT=" + (dir / "vantrel.desktop").string(), "-DVANTREL_BINDIR=bin",
              "-DVANTREL_APPLICATIONS_DIR=share/applications", "-P",
              (SOURCE / "cmake/InstallDesktopEntry.cmake").string()},
             {{"DESTDIR", root.string()}});
}

// One install of the game for the whole suite: under a prefix with a space in it, as a home
// folder's may have.
class Installed : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir = std::make_unique<TempDir>();
    prefix = dir->path / "my games";
    installResult = run(
        CMAKE, {"--install", PLOX_BINARY_DIR, "--prefix", prefix.string(), "--component", "game"});
  }
  static void TearDownTestSuite() { dir.reset(); }
  void SetUp() override {
    ASSERT_EQ(installResult.status, 0) << installResult.out << installResult.err;
  }

  static fs::path program() { return prefix / "bin" / "vantrel"; }

  static inline std::unique_ptr<TempDir> dir;
  static inline fs::path prefix;
  static inline Result installResult;
};

}  // namespace

TEST_F(Installed, RunsFromAnotherFolderOnItsOwnPackAndKeepsItsDataOutOfThePrefix) {
  const std::set<std::string> installed = filesBelow(prefix);
  EXPECT_TRUE(installed.count("share/vantrel/assets/library.xml"));
  const fs::path work = dir->path / "elsewhere", data = dir->path / "data";
  fs::create_directories(work);
  Result r;
  {
    InFolder in(work);  // no ./assets here
    r = run(program().string(),
            {"--headless", "--ticks", "170", "--screenshot",
             "170:" + (dir->path / "title.png").string()},
            {{"XDG_DATA_HOME", data.string()}});
  }
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err.find("no asset pack"), std::string::npos) << r.err;
  // The studio logo, then the title, drawn from the installed pack as from the source's.
  expectSimilar(dir->path / "title.png", SOURCE / "tests/app/reference/game-title.png",
                "installed-title");
  // The save record went where the player's data goes; the prefix holds what was installed.
  EXPECT_TRUE(fs::exists(data / "vantrel" / "VT_SaveData0.json"));
  EXPECT_EQ(filesBelow(prefix), installed);
}

TEST_F(Installed, ThePackOnTheCommandLineStillWins) {
  const fs::path shot = dir->path / "sample.png";
  const fs::path missing = dir->path / "no-such-pack";
  InFolder in(dir->path);
  Result r =
      run(program().string(),
          {"--headless", "--ticks", "1", "--assets", (SOURCE / "tests/app/sample-pack").string(),
           "--data-dir", (dir->path / "data2").string(), "--screenshot", "0:" + shot.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  // The sample pack's stage is 480 x 800; the game's is larger.
  auto picture = runtime::BitmapData::decodePNG(shot.string());
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width(), 480);
  EXPECT_EQ(picture->height(), 800);
  r = run(program().string(), {"--headless", "--ticks", "1", "--assets", missing.string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("\"" + missing.string() + "\" does not exist"), std::string::npos) << r.err;
}

TEST_F(Installed, TheDesktopEntryIsValidAndStartsTheInstalledProgram) {
  const fs::path entry = prefix / "share/applications/vantrel.desktop";
  const Result v = validate(entry);
  EXPECT_EQ(v.status, 0) << v.out << v.err;
  EXPECT_EQ(v.out + v.err, "");
  const std::string text = "\n" + slurp(entry);
  EXPECT_EQ(entryValue(text, "Type"), "Application");
  EXPECT_EQ(entryValue(text, "Name"), "Vantrel");
  // The prefix has a space: the program's path is quoted as one argument.
  EXPECT_EQ(entryValue(text, "Exec"), "\"" + program().string() + "\"");
  EXPECT_EQ(entryValue(text, "TryExec"), program().string());
  EXPECT_EQ(entryValue(text, "Categories").rfind("Game;", 0), 0u) << text;
  // The icon it names is in the icon theme, as a picture and as a drawing.
  EXPECT_EQ(entryValue(text, "Icon"), "vantrel");
  const fs::path icons = prefix / "share/icons/hicolor";
  EXPECT_TRUE(fs::exists(icons / "scalable/apps/vantrel.svg"));
  for (int size : {32, 48, 64, 128, 256}) {
    const std::string folder = std::to_string(size) + "x" + std::to_string(size);
    auto icon = runtime::BitmapData::decodePNG((icons / folder / "apps/vantrel.png").string());
    ASSERT_TRUE(icon) << folder;
    EXPECT_EQ(icon->width(), size);
    EXPECT_EQ(icon->height(), size);
  }
}

TEST(DesktopEntry, TheProgramsPathIsQuotedAndEscapedAsTheEntryFormatAsks) {
  struct Case {
    std::string prefix, exec, tryExec;
  } cases[] = {
      {"/opt/vantrel", "/opt/vantrel/bin/vantrel", "/opt/vantrel/bin/vantrel"},
      {"/opt/my games", "\"/opt/my games/bin/vantrel\"", "/opt/my games/bin/vantrel"},
      {"/opt/it's", "\"/opt/it's/bin/vantrel\"", "/opt/it's/bin/vantrel"},
      // % starts a field code: doubled, and needs no quotes.
      {"/opt/100%", "/opt/100%%/bin/vantrel", "/opt/100%/bin/vantrel"},
      // Inside quotes $ and " are escaped with a backslash, and every backslash of a value is
      // written twice. (CMake cannot install under a path with a backslash itself.)
      {"/opt/a$b", "\"/opt/a\\\\$b/bin/vantrel\"", "/opt/a$b/bin/vantrel"},
      {"/opt/a\"b", "\"/opt/a\\\\\"b/bin/vantrel\"", "/opt/a\"b/bin/vantrel"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.prefix);
    TempDir dir;
    const fs::path root = dir.path / "root";
    Result r = writeEntry(c.prefix, dir.path, root);
    ASSERT_EQ(r.status, 0) << r.err;
    const fs::path entry = root.string() + c.prefix + "/share/applications/vantrel.desktop";
    const std::string text = "\n" + slurp(entry);
    EXPECT_EQ(entryValue(text, "Exec"), c.exec);
    EXPECT_EQ(entryValue(text, "TryExec"), c.tryExec);
    const Result v = validate(entry);
    EXPECT_EQ(v.status, 0) << v.out << v.err;
  }
}

TEST(DesktopEntry, APrefixWithALineBreakIsRefused) {
  TempDir dir;
  const fs::path root = dir.path / "root";
  Result r = writeEntry("/opt/a\nb", dir.path, root);
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.err.find("control character"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(root));
}
