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

// Refers to art/moon.svg, so a package has to hold both files to open.
const char* const LIBRARY = R"(<library>
  <symbol name="Moon">
    <frame>
      <art src="art/moon.svg"/>
    </frame>
  </symbol>
</library>)";

// Its declared width of 40 is what the first test expects of the finished instance.
const char* const MOON = R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="40">
  <path d="M28 4 A18 18 0 1 0 36 30 A14 14 0 1 1 28 4 Z" fill="#f2e6b1" stroke="#9c8a4a"/>
</svg>)";

TEST(AssetPackageTest, ReadsTarGzipAndZipPackages) {
  for (ArchiveKind kind : {ArchiveKind::TAR, ArchiveKind::TAR_GZ, ArchiveKind::ZIP}) {
    SCOPED_TRACE(static_cast<int>(kind));
    // An entry is path, content and link target. "./library.xml" must be found as library.xml, and
    // the entry for the folder "art/" must be passed over, even when it comes after the file
    // inside it.
    const auto bytes = makeArchive(
        {{"./library.xml", LIBRARY, ""}, {"art/moon.svg", MOON, ""}, {"art/", "", ""}}, kind);
    std::string error;
    auto lib = AssetPackage::open(bytes, nullptr, &error);
    ASSERT_TRUE(lib) << error;
    EXPECT_TRUE(lib->hasSymbol("Moon"));
    EXPECT_FALSE(lib->hasRoot());  // no root.xml: a library of symbols only
    auto moon = lib->createInstance("Moon");
    ASSERT_TRUE(moon);
    EXPECT_NEAR(moon->width(), 40, 1);
  }
}

TEST(AssetPackageTest, RefusesWhatIsNoSafePackage) {
  // error is a fragment that the reported text must contain, so a case can pin just the part that
  // matters.
  struct Case {
    std::string label;
    std::vector<std::uint8_t> bytes;
    std::string error;
  };
  const std::string junk = "plain text, no archive";
  auto truncated = makeArchive({{"library.xml", LIBRARY, ""}, {"art/moon.svg", MOON, ""}});
  // The start of the archive stays intact and its end is lost, so it must be reported as damaged
  // rather than as no archive at all.
  truncated.resize(700);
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
      // A link is no file: the art it names is missing from the pack.
      {"link", makeArchive({{"library.xml", LIBRARY, ""}, {"art/moon.svg", "", "/etc/passwd"}}),
       "art/moon.svg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::string error;
    // A refusal is an empty result plus a text in error, with no exception. In the "link" case the
    // text names the art file that the library asked for, not the link's target.
    EXPECT_FALSE(AssetPackage::open(c.bytes, nullptr, &error));
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace runtime
