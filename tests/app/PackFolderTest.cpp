// Where the program looks for its asset pack when the command line names none.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>

#include "ProgramRun.hpp"
#include "app/PackFolder.hpp"

using namespace programrun;

namespace {

// An empty library is enough here, because these tests only look at whether library.xml exists.
// The unnamed stream closes at the end of its statement, so the file is on disk before any lookup.
void makePack(const fs::path& dir) {
  fs::create_directories(dir);
  std::ofstream(dir / "library.xml") << "<library/>\n";
}

}  // namespace

TEST(PackFolder, TheInstalledPackComesBeforeTheWorkingFoldersAssets) {
  enum Want { INSTALLED, LOCAL, NONE };
  struct Case {
    const char* what;
    bool installedFolder, installedLibrary, localPack;
    Want want;
  } cases[] = {
      {"both", true, true, true, INSTALLED},
      {"installed only", true, true, false, INSTALLED},
      // A folder where the pack would be, without its library: not a pack.
      {"installed folder without library.xml", true, false, true, LOCAL},
      {"./assets only", false, false, true, LOCAL},
      {"neither", false, false, false, NONE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const fs::path bin = dir.path / "prefix" / "bin";
    // The result is compared as path text, so "." and ".." parts are folded away first. This works
    // before the folder exists.
    const fs::path installed = (bin / VANTREL_PACK_FROM_PROGRAM).lexically_normal();
    fs::create_directories(bin);
    if (c.installedFolder) fs::create_directories(installed);
    if (c.installedLibrary) makePack(installed);
    const fs::path work = dir.path / "work";
    fs::create_directories(work);
    if (c.localPack) makePack(work / "assets");
    // Declared after `dir` and so destroyed before it: the old working folder is back before the
    // temporary tree is removed.
    InFolder in(work);
    const std::optional<fs::path> got = app::defaultPack(bin);
    switch (c.want) {
      case INSTALLED:
        ASSERT_TRUE(got);
        EXPECT_EQ(*got, installed);
        EXPECT_TRUE(fs::exists(*got / "library.xml"));
        break;
      case LOCAL:
        ASSERT_TRUE(got);
        // The local pack comes back as a relative path, which holds only while the working folder
        // stays the same.
        EXPECT_EQ(*got, fs::path("assets"));
        break;
      case NONE:
        EXPECT_FALSE(got) << *got;
        break;
    }
  }
}

TEST(PackFolder, AProgramWhoseFolderIsUnknownOnlyLooksInTheWorkingFolder) {
  TempDir dir;
  InFolder in(dir.path);
  // An empty argument stands for the unknown folder. The same call is made before and after the
  // pack appears, so only ./assets can account for the change.
  EXPECT_FALSE(app::installedPack({}));
  EXPECT_FALSE(app::defaultPack({}));
  makePack(dir.path / "assets");
  EXPECT_EQ(app::defaultPack({}), fs::path("assets"));
}

TEST(PackFolder, TheProgramsFolderIsWhereItsFileIs) {
  // This test program is built in the build tree's tests/app.
  EXPECT_EQ(app::programFolder(), fs::canonical(fs::path(PLOX_BINARY_DIR) / "tests" / "app"));
}
