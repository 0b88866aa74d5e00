// A pack is outside input: whatever it asks for, reading it ends in a clear refusal naming the
// file, line and reason, never in a crash, a flood of memory or a message full of its bytes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>

#include "runtime/assets/AssetError.hpp"
#include "runtime/assets/AssetLibrary.hpp"
#include "runtime/assets/AssetPackReader.hpp"

using namespace runtime;

namespace {

std::string lib(const std::string& body) { return "<library>\n" + body + "</library>\n"; }

// Gives an empty string when n is zero or less.
std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// Symbols L0..L6, each placing the next ten times: a few lines that ask for a million objects.
std::string fanOut() {
  std::string body;
  for (int i = 0; i < 7; ++i) {
    // The last symbol places nothing, so the chain ends. One L0 would hold 10 of L1, 100 of L2 and
    // so on up to 1,000,000 of L6.
    std::string next =
        i < 6 ? repeat("<place symbol=\"L" + std::to_string(i + 1) + "\"/>", 10) : "";
    body += "<symbol name=\"L" + std::to_string(i) + "\"><frame>" + next + "</frame></symbol>\n";
  }
  return lib(body);
}

// Documents d0 (the library) .. d{n-1}, each including the next.
std::map<std::string, std::string> includeChain(int n) {
  std::map<std::string, std::string> files;
  for (int i = 0; i < n; ++i) {
    std::string name = i == 0 ? "library.xml" : "d" + std::to_string(i) + ".xml";
    // The last document includes nothing, so the chain is well formed and its depth is the sole
    // reason to refuse it.
    files[name] =
        i + 1 < n ? lib("<include src=\"d" + std::to_string(i + 1) + ".xml\"/>\n") : lib("");
  }
  return files;
}

// Builds the signature and the header chunk of a PNG and stops there, with no image data. A reader
// can learn the declared size from it but can never decode a picture.
std::string pngHeader(std::uint32_t w, std::uint32_t h) {
  std::string s = "\x89PNG\r\n\x1a\n";
  // The explicit length is needed because the literal starts with zero bytes, at which a plain
  // conversion to a string would stop.
  s += std::string("\0\0\0\x0d", 4) + "IHDR";
  // PNG stores numbers with the highest byte first: 16384 is written as 00 00 40 00.
  for (std::uint32_t v : {w, h})
    for (int shift = 24; shift >= 0; shift -= 8) s += static_cast<char>((v >> shift) & 0xFF);
  s += std::string("\x08\x06\0\0\0", 5);
  s += std::string(4, '\0');  // checksum
  return s;
}

std::string bitmapAt(const std::string& src) {
  return lib("<symbol name=\"S\"><frame>\n<bitmap src=\"" + src + "\"/>\n</frame></symbol>\n");
}

// One pack and the refusal it must cause. The files are keyed by path within the pack, while the
// expected file is spelled as the error displays it.
struct BadPack {
  const char* what;
  std::map<std::string, std::string> files;
  std::string file;  // expected file (display name)
  int line;
  // Only has to occur somewhere in the message, so wording around it can change without breaking
  // the row.
  std::string fragment;
};

const std::string ROOT_OK =
    "<root width=\"480\" height=\"800\" frameRate=\"60\" background=\"#000000\"><frame/></root>";

// Each row breaks one rule and is otherwise as plain as possible, so that the expected reason is
// the first one met. Strings with zero bytes inside use the s suffix, which keeps their full
// length; without it they would end at the first zero. When a limit changes, the number in the
// message and the input that exceeds it have to change together.
std::vector<BadPack> badPacks() {
  using namespace std::string_literals;
  // 1,048,576 characters, used as a symbol name to show that a message quotes only the start of a
  // long name.
  const std::string huge(1 << 20, 'x');
  auto chain = includeChain(40);
  // Some numbers behind the rows: 10,000 frames of 1,000 shapes count as 10,000,000 children, over
  // the limit of 1,000,000. The bad Latin-1 byte is at 28 counting from 0: 10 bytes of opening tag
  // and line break, 1 more line break, 14 up to the quote and 3 letters. The PNG header cut to 20
  // bytes ends right after the width, so the height is missing.
  return {
      {"fan-out of symbols",
       {{"library.xml", fanOut()}},
       "assets/library.xml",
       3,
       "an instance of \"L1\" would build more than 50000 objects"},
      {"long span of many children",
       {{"library.xml", lib("<symbol name=\"S\">\n<frame frames=\"10000\">" +
                            repeat("<shape/>", 1000) + "</frame>\n</symbol>\n")}},
       "assets/library.xml",
       3,
       "more than 1000000 children over all its frames"},
      {"includes nested too deep", chain, "assets/d31.xml", 2,
       "includes nest deeper than 32 documents"},
      {"elements nested too deep",
       {{"library.xml",
         lib("<symbol name=\"S\"><frame>\n<text html=\"true\">" + repeat("<b>", 200) + "x" +
             repeat("</b>", 200) + "</text></frame></symbol>\n")}},
       "assets/library.xml",
       3,
       "elements nest deeper than 128 levels"},
      {"duplicate attribute",
       {{"library.xml", lib("<symbol name=\"S\"><frame>\n<shape rotation=\"15\" "
                            "rotation=\"NaN\"/>\n</frame></symbol>\n")}},
       "assets/library.xml",
       3,
       "duplicate attribute \"rotation\" on <shape>"},
      {"inline text too long",
       {{"library.xml", lib("<symbol name=\"S\"><frame>\n<text>" + std::string(300000, 'a') +
                            "</text>\n</frame></symbol>\n")}},
       "assets/library.xml",
       3,
       "the text is 300000 bytes long, more than the limit of 262144"},
      {"text file too long",
       {{"library.xml",
         lib("<symbol name=\"S\"><frame>\n<text src=\"big.txt\"/>\n</frame></symbol>\n")},
        {"big.txt", std::string(300000, 'a')}},
       "assets/library.xml",
       3,
       "\"assets/big.txt\" is larger than 262144 bytes (the limit for a text)"},
      {"file too large",
       {{"library.xml", bitmapAt("big.png")},
        {"big.png", std::string(AssetSource::MAX_FILE_BYTES + 1, '\0')}},
       "assets/library.xml",
       3,
       "\"assets/big.png\" is larger than 16777216 bytes"},
      {"UTF-16 document",
       {{"library.xml", "\xff\xfe<\0l\0i\0b\0>\0"s}},
       "assets/library.xml",
       1,
       "the encoding is UTF-16, not UTF-8"},
      {"Latin-1 document",
       {{"library.xml", lib("\n<symbol name=\"Caf\xe9\"><frame/></symbol>\n")}},
       "assets/library.xml",
       3,
       "the encoding is not UTF-8 (byte 28)"},
      {"UTF-16 text file",
       {{"library.xml",
         lib("<symbol name=\"S\"><frame>\n<text src=\"t.txt\"/>\n</frame></symbol>\n")},
        {"t.txt", "\xfe\xff\0h\0i"s}},
       "assets/library.xml",
       3,
       "\"assets/t.txt\": the encoding is UTF-16, not UTF-8"},
      {"megabyte-long name is cut short",
       {{"library.xml",
         lib("<symbol name=\"S\"><frame>\n<place symbol=\"" + huge + "\"/>\n</frame></symbol>\n")}},
       "assets/library.xml",
       3,
       "unknown symbol \"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...\""},
      {"control characters are written out",
       {{"library.xml", lib("<symbol name=\"S\"><frame>\n<shape x=\"&#x1b;[2J\"/>\n"
                            "</frame></symbol>\n")}},
       "assets/library.xml",
       3,
       "is not a number: \"\\x1b[2J\""},
      {"stage too large",
       {{"library.xml", lib("")},
        {"root.xml",
         "<root width=\"16384\" height=\"16384\" frameRate=\"60\" "
         "background=\"#000000\"><frame/></root>"}},
       "assets/root.xml",
       1,
       "attribute \"width\" of <root> must be between 1 and 4096"},
      // What only building the library finds: the files' content.
      {"junk PNG",
       {{"library.xml", bitmapAt("b.png")}, {"b.png", "GIF89a junk"}},
       "assets/library.xml",
       3,
       "\"assets/b.png\": not a PNG (it does not start with the PNG signature)"},
      {"PNG too large",
       {{"library.xml", bitmapAt("b.png")}, {"b.png", pngHeader(16384, 16384)}},
       "assets/library.xml",
       3,
       "\"assets/b.png\" is 16384 x 16384 pixels, more than 4096 on a side"},
      {"PNG cut short",
       {{"library.xml", bitmapAt("b.png")}, {"b.png", pngHeader(8, 8)}},
       "assets/library.xml",
       3,
       "\"assets/b.png\": damaged"},
      {"PNG header cut short",
       {{"library.xml", bitmapAt("b.png")}, {"b.png", pngHeader(8, 8).substr(0, 20)}},
       "assets/library.xml",
       3,
       "\"assets/b.png\": damaged PNG: its header is missing or cut short"},
  };
}

// Runs the call and checks the error's file, line and reason. Just AssetError is caught: any other
// exception escapes and fails the test, so a refusal of the wrong type does not pass. The row's
// description is added to each failure because many rows run in one test.
void expectRefused(const std::function<void()>& open, const BadPack& c) {
  try {
    open();
    ADD_FAILURE() << c.what << ": accepted";
  } catch (const AssetError& e) {
    EXPECT_EQ(e.file(), c.file) << c.what << ": " << e.what();
    EXPECT_EQ(e.line(), c.line) << c.what << ": " << e.what();
    EXPECT_NE(e.message().find(c.fragment), std::string::npos) << c.what << ": " << e.what();
    // Keeps messages short even when the pack supplies a name a megabyte long.
    EXPECT_LT(std::string(e.what()).size(), 300u) << c.what;
  }
}

}  // namespace

TEST(AssetPackLimits, BadPacksAreRefusedWithFileLineAndReason) {
  for (const auto& c : badPacks()) {
    auto src = std::make_shared<AssetMemory>();
    for (const auto& [path, bytes] : c.files) src->add(path, bytes);
    // The root is requested just for rows that supply one; for the others a missing root.xml could
    // hide the fault being tested.
    bool withRoot = c.files.count("root.xml") != 0;
    // Capturing by reference is fine because the call runs before expectRefused returns.
    expectRefused([&] { AssetLibrary::open(src, nullptr, withRoot); }, c);
  }
}

// The file system has faults a map of files cannot show.
TEST(AssetPackLimits, FilesThatAreNoFilesOfThePackSayWhatTheyAre) {
  namespace fs = std::filesystem;
  // A writable array, since mkdtemp replaces the X characters in place with the name it chose.
  char t[] = "/tmp/vantrel-pack-XXXXXX";
  ASSERT_NE(mkdtemp(t), nullptr);
  const fs::path base = t;
  const fs::path pack = base / "pack";
  fs::create_directories(pack / "art");
  std::ofstream(base / "outside.svg") << "<svg/>";
  fs::create_symlink(base / "outside.svg", pack / "out.svg");
  // Links to the parent of the pack, so in "up/outside.svg" the link is a folder in the middle of
  // the path and the last part is an ordinary file. Checking the last part alone would miss it.
  fs::create_symlink(base, pack / "up");
  // Creating a symbolic link does not require its target, and "gone.svg" is never made.
  fs::create_symlink(pack / "gone.svg", pack / "dangling.svg");
  // Opening a FIFO for reading normally blocks until a writer appears, so a reader that did not
  // check the file type first would hang here instead of failing.
  ASSERT_EQ(mkfifo((pack / "fifo.svg").c_str(), 0600), 0);
  struct Case {
    std::string src, fragment;
  } cases[] = {
      {"out.svg", " leads out of the asset folder through a symbolic link"},
      {"up/outside.svg", " leads out of the asset folder through a symbolic link"},
      {"dangling.svg", " is a symbolic link to a missing file"},
      {"fifo.svg", " is a FIFO, not a regular file"},
      {"art", " is a folder, not a file"},
      {"none.svg", "missing file "},
  };
  for (const auto& c : cases) {
    // The temporary stream closes at the end of the statement, so the document is completely
    // written before it is read; each case overwrites the one before.
    std::ofstream(pack / "library.xml")
        << lib("<symbol name=\"S\"><frame>\n<art src=\"" + c.src + "\"/>\n</frame></symbol>\n");
    const std::string shown = "\"" + (pack / c.src).string() + "\"";
    // The description points into the case's own string, which lives longer than this object.
    BadPack expected{c.src.c_str(),
                     {},
                     (pack / "library.xml").string(),
                     3,
                     c.fragment.rfind("missing", 0) == 0 ? c.fragment + shown : shown + c.fragment};
    AssetFolder folder(pack);
    // Calls the reader directly: these faults must be found while the pack is read, before a
    // library is built.
    expectRefused([&] { AssetPackReader::read(folder, "library.xml", ""); }, expected);
  }
  // Removes the links themselves without following them, so the link back to the base folder
  // causes no loop.
  fs::remove_all(base);
}

// At the limits, packs still open, and their deepest instance builds without trouble.
TEST(AssetPackLimits, PacksAtTheLimitsOpenAndBuild) {
  std::string body;
  // With the root this gives exactly MAX_NESTING clips, one inside the other.
  const int n = AssetPackReader::MAX_NESTING - 1;  // the root adds a level
  for (int i = 0; i < n; ++i) {
    // Every child has the same name, "c", so the loop below can descend without knowing the
    // symbols; the last symbol holds a shape instead of a clip.
    std::string next = i + 1 < n ? "<place name=\"c\" symbol=\"S" + std::to_string(i + 1) + "\"/>"
                                 : "<shape name=\"c\"/>";
    body += "<symbol name=\"S" + std::to_string(i) + "\"><frame>" + next + "</frame></symbol>\n";
  }
  auto src = std::make_shared<AssetMemory>();
  src->add("library.xml", lib(body));
  src->add("root.xml",
           "<root width=\"4096\" height=\"4096\" frameRate=\"60\" "
           "background=\"#000000\"><frame><place name=\"c\" "
           "symbol=\"S0\"/></frame></root>");
  auto library = AssetLibrary::open(src, nullptr, true);
  auto root = library->createRoot();
  ASSERT_TRUE(root);
  int depth = 0;
  // Counts each object and then steps to its child. The shape is no container, so the cast gives
  // null and the walk ends after counting it.
  for (DisplayObjectPtr at = root; at;) {
    ++depth;
    auto clip = std::dynamic_pointer_cast<DisplayObjectContainer>(at);
    at = clip ? clip->getChildByName("c") : nullptr;
  }
  EXPECT_EQ(depth, AssetPackReader::MAX_NESTING + 1);  // the clips and the shape at the bottom
}

// A keyframe held for many frames is one list, however long it is held.
TEST(AssetPackLimits, AHeldKeyframeIsKeptOnce) {
  auto src = std::make_shared<AssetMemory>();
  // 9,999 frames of 100 shapes make 999,900 children, just under the limit of 1,000,000. The empty
  // frame after them brings the timeline to 10,000 frames.
  src->add("library.xml", lib("<symbol name=\"S\"><frame frames=\"9999\">" +
                              repeat("<shape/>", 100) + "</frame><frame/></symbol>\n"));
  auto library = AssetLibrary::open(src, nullptr, false);
  auto tl = library->timeline("S");
  ASSERT_EQ(tl->frames.size(), 10000u);
  EXPECT_EQ(tl->frames[0].placements.size(), 100u);
  // Tests for shared storage, not equal content. Indexes start at 0, so 0 and 9998 are the first
  // and last frames of the held keyframe.
  EXPECT_TRUE(tl->frames[0].placements.shares(tl->frames[9998].placements));
  EXPECT_TRUE(tl->frames[9999].placements.empty());
  // Adding to one frame's list leaves the frames that share it alone.
  FramePlacements grown = tl->frames[0].placements;
  // The copy shares its list until this write, which must give it a list of its own: 101 entries
  // here, still 100 in the timeline.
  grown.push_back(FramePlacement{});
  EXPECT_EQ(grown.size(), 101u);
  EXPECT_EQ(tl->frames[1].placements.size(), 100u);
  auto clip = library->createInstance("S");
  EXPECT_EQ(clip->numChildren(), 100);
  // Frame numbers count from 1, so this is the last held frame, index 9998; the next one is the
  // empty frame, where all the children must go.
  clip->gotoAndStop(9999);
  EXPECT_EQ(clip->numChildren(), 100);
  clip->gotoAndStop(10000);
  EXPECT_EQ(clip->numChildren(), 0);
}
