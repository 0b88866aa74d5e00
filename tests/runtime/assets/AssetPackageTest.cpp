// A pack in one archive: read whole, or refused whole when it is damaged or reaches outside.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/assets/AssetPackage.hpp"
#include "support/ArchiveWriter.hpp"

namespace runtime {
namespace {

using testing_support::ArchiveEntry;
using testing_support::ArchiveKind;
using testing_support::makeArchive;

// The symbol's only frame points at art/moon.svg, so the tests that create a Moon depend on the
// pack finding that entry under this exact path.
const char* const LIBRARY = R"(<library>
  <symbol name="Moon">
    <frame>
      <art src="art/moon.svg"/>
    </frame>
  </symbol>
</library>)";

// The width of 40 is what the tests compare a created instance against, with a tolerance of 1, so
// 39 to 41 passes. Change both together.
const char* const MOON = R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="40">
  <path d="M28 4 A18 18 0 1 0 36 30 A14 14 0 1 1 28 4 Z" fill="#f2e6b1" stroke="#9c8a4a"/>
</svg>)";

TEST(AssetPackageTest, ReadsTarGzipAndZipPackages) {
  for (ArchiveKind kind : {ArchiveKind::TAR, ArchiveKind::TAR_GZ, ArchiveKind::ZIP}) {
    SCOPED_TRACE(static_cast<int>(kind));
    // The library carries a "./" prefix and the folder entry comes after the file inside it, so a
    // reader that needs bare names or folders first would fail here.
    const auto bytes = makeArchive(
        {{"./library.xml", LIBRARY, ""}, {"art/moon.svg", MOON, ""}, {"art/", "", ""}}, kind);
    std::string error;
    auto lib = AssetPackage::open(bytes, nullptr, &error);
    // ASSERT rather than EXPECT, because the next lines dereference lib. A failure ends the whole
    // test, so the remaining archive kinds are not tried.
    ASSERT_TRUE(lib) << error;
    EXPECT_TRUE(lib->hasSymbol("Moon"));
    EXPECT_FALSE(lib->hasRoot());  // no root.xml: a library of symbols only
    auto moon = lib->createInstance("Moon");
    ASSERT_TRUE(moon);
    EXPECT_NEAR(moon->width(), 40, 1);
  }
}

TEST(AssetPackageTest, ReadsEntriesUnderTheNamesThePackUses) {
  // "." segments are no part of a name: the symbol's art is found under its plain path.
  const auto bytes = makeArchive(
      {{"./art/", "", ""}, {"./library.xml", LIBRARY, ""}, {"art/./moon.svg", MOON, ""}},
      ArchiveKind::ZIP);
  std::string error;
  auto lib = AssetPackage::open(bytes, nullptr, &error);
  ASSERT_TRUE(lib) << error;
  // Opening alone does not show that the art was matched to its entry. Creating the symbol and
  // measuring it does, since "art/./moon.svg" has to answer to the "art/moon.svg" in the library.
  auto moon = lib->createInstance("Moon");
  ASSERT_TRUE(moon);
  EXPECT_NEAR(moon->width(), 40, 1);
}

TEST(AssetPackageTest, RefusesWhatIsNoSafePackage) {
  // The error field holds a fragment that must occur in the reported message, not necessarily the
  // whole of it.
  struct Case {
    std::string label;
    std::vector<std::uint8_t> bytes;
    std::string error;
  };
  const std::string junk = "plain text, no archive";
  auto truncated = makeArchive({{"library.xml", LIBRARY, ""}, {"art/moon.svg", MOON, ""}});
  truncated.resize(700);
  auto truncatedGzip = makeArchive(
      {{"library.xml", LIBRARY, ""}, {"art/moon.svg", MOON, ""}, {"pad.txt", junk + junk, ""}},
      ArchiveKind::TAR_GZ);
  // Half of the stream lacks the gzip trailer and part of the compressed data, so the input still
  // starts as gzip but ends too early.
  truncatedGzip.resize(truncatedGzip.size() / 2);
  // A later copy that would not even build: the refusal names the copy, not its content.
  const char* const BROKEN = R"(<library><symbol name="Moon"><frame><art src="gone.svg"/>)"
                             R"(</frame></symbol></library>)";
  // An entry lists its name, its content and its link target; a fourth value of true makes the
  // link a hard one. Links are refused even when the target, such as real.xml, is a file in the
  // same pack. Messages quote the offending name as the archive spells it, "./" included.
  const std::vector<Case> cases = {
      {"empty", {}, "no package: the data is empty"},
      {"junk", std::vector<std::uint8_t>(junk.begin(), junk.end()),
       "no package: the data is no tar or zip archive"},
      {"climbs out", makeArchive({{"../library.xml", LIBRARY, ""}}),
       "refused package: path \"../library.xml\" leaves the asset folder"},
      {"absolute", makeArchive({{"/etc/library.xml", LIBRARY, ""}}),
       "refused package: absolute path \"/etc/library.xml\" is not allowed"},
      {"inner climb", makeArchive({{"library.xml", LIBRARY, ""}, {"art/../../x.svg", MOON, ""}}),
       "refused package: path \"art/../../x.svg\" leaves the asset folder"},
      {"no files", makeArchive({{"art/", "", ""}}), "no package: the archive holds no files"},
      {"truncated", truncated, "damaged package"},
      {"truncated gzip", truncatedGzip, "damaged package: the gzip data is cut short"},
      {"link", makeArchive({{"library.xml", LIBRARY, ""}, {"art/moon.svg", "", "/etc/passwd"}}),
       "refused package: the entry \"art/moon.svg\" is a symbolic link; a package holds only "
       "files and folders"},
      {"linked library", makeArchive({{"real.xml", LIBRARY, ""}, {"library.xml", "", "real.xml"}}),
       "refused package: the entry \"library.xml\" is a symbolic link"},
      {"linked library in a zip",
       makeArchive({{"real.xml", LIBRARY, ""}, {"library.xml", "", "real.xml"}}, ArchiveKind::ZIP),
       "refused package: the entry \"library.xml\" is a symbolic link"},
      {"hard link", makeArchive({{"real.xml", LIBRARY, ""}, {"library.xml", "", "real.xml", true}}),
       "refused package: the entry \"library.xml\" is a hard link"},
      {"twice", makeArchive({{"library.xml", LIBRARY, ""}, {"library.xml", BROKEN, ""}}),
       "refused package: the entry \"library.xml\" is a second copy of \"library.xml\""},
      {"twice in a zip",
       makeArchive({{"library.xml", LIBRARY, ""}, {"./library.xml", BROKEN, ""}}, ArchiveKind::ZIP),
       "refused package: the entry \"./library.xml\" is a second copy of \"library.xml\""},
      {"art twice",
       makeArchive(
           {{"library.xml", LIBRARY, ""}, {"art/moon.svg", MOON, ""}, {"art/./moon.svg", MOON, ""}},
           ArchiveKind::TAR_GZ),
       "refused package: the entry \"art/./moon.svg\" is a second copy of \"art/moon.svg\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Declared afresh for each case, so a message left by an earlier refusal cannot satisfy the
    // search below.
    std::string error;
    EXPECT_FALSE(AssetPackage::open(c.bytes, nullptr, &error));
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}

// The library and `folders` folder entries.
std::vector<ArchiveEntry> libraryAndFolders(std::size_t folders) {
  // The library is an entry too, so the result holds folders + 1 entries. The numbered names keep
  // the folders distinct, which avoids a refusal for second copies.
  std::vector<ArchiveEntry> entries = {{"library.xml", LIBRARY, ""}};
  for (std::size_t i = 0; i < folders; ++i)
    entries.push_back({"d" + std::to_string(i) + "/", "", ""});
  return entries;
}

TEST(AssetPackageTest, FoldersCountAgainstTheEntryLimit) {
  const std::string tooMany =
      "refused package: more than " + std::to_string(AssetPackage::MAX_ENTRIES) + " entries";
  for (ArchiveKind kind : {ArchiveKind::TAR_GZ, ArchiveKind::ZIP}) {
    SCOPED_TRACE(static_cast<int>(kind));
    std::string error;
    // Both sides of the limit are tested: MAX_ENTRIES - 1 folders plus the library make exactly
    // MAX_ENTRIES and pass, while one more folder is refused.
    EXPECT_TRUE(AssetPackage::read(
        makeArchive(libraryAndFolders(AssetPackage::MAX_ENTRIES - 1), kind), &error))
        << error;
    EXPECT_FALSE(AssetPackage::read(makeArchive(libraryAndFolders(AssetPackage::MAX_ENTRIES), kind),
                                    &error));
    EXPECT_EQ(error, tooMany);
  }
}

TEST(AssetPackageTest, EachFileAndAllOfThemAreBounded) {
  // Exactly the largest size one file may have; appending a single "b" puts it one byte over. A
  // run of one letter also compresses well, which keeps the gzip archives small.
  const std::string limit(AssetSource::MAX_FILE_BYTES, 'b');
  std::string error;
  EXPECT_FALSE(
      AssetPackage::read(makeArchive({{"library.xml", LIBRARY, ""}, {"big.bin", limit + "b", ""}},
                                     ArchiveKind::TAR_GZ),
                         &error));
  EXPECT_EQ(error, "refused package: \"big.bin\" is larger than " +
                       std::to_string(AssetSource::MAX_FILE_BYTES) + " bytes");

  std::vector<ArchiveEntry> entries = {{"library.xml", LIBRARY, ""}};
  // Each file sits exactly at its own limit, so only the total can be exceeded. If the total were
  // four times the file limit, four files would fill it and the library's text would tip it over.
  // This needs the division to leave a remainder smaller than that text.
  for (std::size_t i = 0; i < AssetPackage::MAX_TOTAL_BYTES / limit.size(); ++i)
    entries.push_back({"full" + std::to_string(i) + ".bin", limit, ""});
  EXPECT_FALSE(AssetPackage::read(makeArchive(entries, ArchiveKind::TAR_GZ), &error));
  EXPECT_EQ(error, "refused package: its entries hold more than " +
                       std::to_string(AssetPackage::MAX_TOTAL_BYTES) + " bytes");
}

TEST(AssetPackageTest, AGzipPackageMayNotInflatePastItsBudget) {
  // Headers that no file holds still have to be inflated to be skipped: a small package of
  // them is refused once they pass the budget, not read on for seconds. (An entry's headers may
  // hold about a megabyte; each of these holds the padding twice, raw and base64-encoded.)
  const std::size_t padding = 384u << 10;
  std::vector<ArchiveEntry> entries = {{"library.xml", LIBRARY, ""}};
  // The <= adds one entry beyond the quotient, so the raw padding alone exceeds the budget. Each
  // entry's padding comes to 393216 bytes raw plus 524288 in base64, 917504 together. The one-byte
  // contents stay far from the file size limit, and the entry count must stay within MAX_ENTRIES
  // for the expected message to appear.
  for (std::size_t i = 0; i <= AssetPackage::MAX_INFLATED_BYTES / padding; ++i)
    entries.push_back({"e" + std::to_string(i) + ".txt", "e", "", false, padding});
  const auto bytes = makeArchive(entries, ArchiveKind::TAR_GZ);
  // Guards the premise of the test: the compressed input is under a sixteenth of the budget, so
  // its own size cannot explain the refusal.
  ASSERT_LT(bytes.size(), AssetPackage::MAX_INFLATED_BYTES / 16);
  std::string error;
  EXPECT_FALSE(AssetPackage::read(bytes, &error));
  EXPECT_EQ(error, "damaged package: it inflates to more than " +
                       std::to_string(AssetPackage::MAX_INFLATED_BYTES) + " bytes");

  // The same headers on fewer entries stay within it.
  entries.resize(8);
  // Eight entries remain, the library and seven padded ones, whose padding comes to about 6.4
  // million bytes. Large headers are therefore accepted in themselves; only their sum is refused.
  EXPECT_TRUE(AssetPackage::read(makeArchive(entries, ArchiveKind::TAR_GZ), &error)) << error;
}

}  // namespace
}  // namespace runtime
