#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "runtime/assets/AssetError.hpp"
#include "runtime/assets/AssetPackReader.hpp"

using namespace runtime;

namespace {

std::string lib(const std::string& body) { return "<library>\n" + body + "</library>\n"; }

// PLOX_SOURCE_DIR must be a string literal from the build, since it is joined to the path at
// compile time. The tests therefore read the source tree whatever the working directory is.
AssetPack readSample() {
  return AssetPackReader::read(AssetFolder(PLOX_SOURCE_DIR "/tests/app/sample-pack"));
}

// Returns a pointer into the frame's own list, or null when no child has the name. The pack that
// holds the frame must outlive the result.
const AssetChild* childNamed(const AssetFrame& f, const std::string& name) {
  for (const auto& c : f.children)
    if (c.name == name) return &c;
  return nullptr;
}

}  // namespace

TEST(AssetPackReader, ReadsTheSamplePack) {
  // Kept in a local for the whole test, because the symbols, sounds and frames looked up below are
  // pointers and references into it.
  AssetPack pack = readSample();
  // Symbols from the library and from the included document share one name space.
  for (const char* name : {"Backdrop", "Dot", "Star", "Orbit", "Screen_Test", "Button_Test"})
    EXPECT_NE(pack.symbol(name), nullptr) << name;
  // ASSERT rather than EXPECT: the next line dereferences the result, so the test has to stop here
  // on null.
  ASSERT_NE(pack.sound("Sound_Click"), nullptr);
  EXPECT_EQ(pack.sound("Sound_Click")->src, "sounds/click.wav");
  EXPECT_EQ(pack.symbol("Button_Test")->className, "SampleButton");
  EXPECT_EQ(pack.symbol("Star")->className, "");

  ASSERT_TRUE(pack.root);
  EXPECT_EQ(pack.root->width, 480);
  EXPECT_EQ(pack.root->height, 800);
  // The background is a plain RGB number without alpha bits.
  EXPECT_EQ(pack.root->background, 0x10131cu);
  // at() throws on an empty frame list, which fails the test instead of reading past the end.
  const AssetFrame& rf = pack.root->symbol.frames.at(0);
  ASSERT_EQ(rf.children.size(), 2u);
  EXPECT_EQ(rf.children[0].name, "Screen_Test");
  const AssetChild* config = childNamed(rf, "config");
  ASSERT_NE(config, nullptr);
  EXPECT_EQ(config->kind, AssetChild::Kind::Text);
  // The config document arrives as the text of a hidden text child, with its tags still in it as
  // characters.
  EXPECT_NE(config->text.text.find("<title>Vantrel</title>"), std::string::npos);
  EXPECT_FALSE(config->transform.visible);
}

TEST(AssetPackReader, FramesLabelsAndSpans) {
  AssetPack pack = readSample();
  const AssetSymbol& orbit = *pack.symbol("Orbit");
  // "a" spans two frames, then "b" and "c".
  EXPECT_EQ(orbit.frameCount, 4);
  // Frames are numbered from 1, which leaves 0 free to mean "no such label". With "a" on frames 1
  // and 2, "b" starts at 3 and "c" at 4.
  EXPECT_EQ(orbit.labelFrame("a"), 1);
  EXPECT_EQ(orbit.labelFrame("b"), 3);
  EXPECT_EQ(orbit.labelFrame("c"), 4);
  EXPECT_EQ(orbit.labelFrame("nope"), 0);
  // Compares addresses: both frames of the span "a" resolve to one stored keyframe, not to two
  // equal copies.
  EXPECT_EQ(orbit.frameAt(2), orbit.frameAt(1));
  // Past the last of the 4 frames the answer is null, so a caller has to check before
  // dereferencing.
  EXPECT_EQ(orbit.frameAt(5), nullptr);
  const AssetFrame& c = *orbit.frameAt(4);
  ASSERT_EQ(c.actions.size(), 1u);
  EXPECT_EQ(c.actions[0].kind, AssetAction::Kind::GotoAndPlay);
  // The action keeps its target as the label text; here it leads from the last frame back to frame
  // 1.
  EXPECT_EQ(c.actions[0].label, "a");
  const AssetChild* trail = childNamed(*orbit.frameAt(3), "trail");
  ASSERT_NE(trail, nullptr);
  // Exact comparison of doubles is fine here, as 0.5 and 28 have exact binary forms.
  EXPECT_EQ(trail->transform.scaleX, 0.5);
  EXPECT_EQ(trail->transform.scaleY, 0.5);
  EXPECT_EQ(trail->transform.alpha, 0.5);
  EXPECT_EQ(trail->transform.x, 28);
}

TEST(AssetPackReader, ChildrenOfEveryKind) {
  AssetPack pack = readSample();
  // frames is the stored list and counts from 0, unlike frameAt, which counts from 1.
  const AssetFrame& screen = pack.symbol("Screen_Test")->frames.at(0);
  const AssetChild* title = childNamed(screen, "title");
  ASSERT_NE(title, nullptr);
  EXPECT_TRUE(title->text.html);
  // Markup written as elements comes through as HTML text.
  EXPECT_NE(title->text.text.find("<b>Vantrel</b><br/>"), std::string::npos) << title->text.text;
  EXPECT_EQ(title->text.align, "center");
  EXPECT_EQ(title->text.size, 30);
  const AssetChild* btn = childNamed(screen, "test_btn");
  ASSERT_NE(btn, nullptr);
  EXPECT_EQ(btn->kind, AssetChild::Kind::Place);
  EXPECT_EQ(btn->symbol, "Button_Test");
  EXPECT_EQ(childNamed(screen, "star")->transform.rotation, 15);

  const AssetChild& star = pack.symbol("Star")->frames.at(0).children.at(0);
  EXPECT_EQ(star.kind, AssetChild::Kind::Art);
  // A child without a name in the XML still gets one, and autoNamed tells it apart from a child
  // whose author wrote "instance1".
  EXPECT_TRUE(star.autoNamed);
  EXPECT_EQ(star.name, "instance1");
  // The SVG text has to carry its namespace itself, because it is parsed later without the pack's
  // XML around it, and an SVG parser goes by the namespace.
  EXPECT_NE(star.inlineSvg.find("xmlns=\"http://www.w3.org/2000/svg\""), std::string::npos);
  EXPECT_NE(star.inlineSvg.find("<polygon"), std::string::npos);

  const AssetChild& dot = pack.symbol("Dot")->frames.at(0).children.at(0);
  EXPECT_EQ(dot.kind, AssetChild::Kind::Bitmap);
  // The source stays relative to the pack folder, as written in the XML, and is not turned into a
  // full path.
  EXPECT_EQ(dot.src, "bitmaps/dot.png");
  EXPECT_EQ(pack.symbol("Orbit")->frames.at(0).children.at(0).shape.size(), 1u);
}

TEST(AssetPackReader, UnnamedChildrenGetDistinctNamesPerKeyframe) {
  // The two shapes are identical on purpose: equal content must not lead to an equal name. The
  // counter runs on from one keyframe to the next, so the second shape is "instance2" and not
  // "instance1" again.
  AssetMemory src;
  src.add("library.xml", lib(R"(<symbol name="S">
  <frame><shape><rect width="1" height="1" fill="#ff0000"/></shape></frame>
  <frame><shape><rect width="1" height="1" fill="#ff0000"/></shape></frame>
</symbol>)"));
  // This source holds a library and no root document; the last check expects the pack to come back
  // without a root.
  AssetPack pack = AssetPackReader::read(src, "library.xml", "");
  const AssetSymbol& s = *pack.symbol("S");
  EXPECT_EQ(s.frames[0].children[0].name, "instance1");
  EXPECT_EQ(s.frames[1].children[0].name, "instance2");
  EXPECT_FALSE(pack.root);
}

// Each kind of bad input is refused with the file and line that hold the fault.
struct BadPack {
  // Short label of the case. It is printed on failure and also becomes the test's name, so it must
  // be unique, even after other characters are turned into underscores.
  const char* what;
  std::string library;
  std::string file;  // expected file (display name)
  int line;
  std::string fragment;
};

// Needs no state of its own; it ties the one test body below to the list of cases.
class AssetPackErrors : public testing::TestWithParam<BadPack> {};

TEST_P(AssetPackErrors, NameFileAndLine) {
  const BadPack& c = GetParam();
  // Each case gets its own source: its library plus three fixed files that it may refer to.
  AssetMemory src;
  src.add("library.xml", c.library);
  src.add("other.xml", lib("<symbol name=\"Twice\"><frame/></symbol>\n"));
  src.add("loop.xml", lib("<include src=\"library.xml\"/>\n"));
  src.add("art/a.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\"/>");
  try {
    AssetPackReader::read(src, "library.xml", "");
    // FAIL records the failure and returns from the test. An exception of another type passes the
    // handler below and is reported by the framework.
    FAIL() << c.what << ": no error";
  } catch (const AssetError& e) {
    // The error shows display names, which put "assets/" in front of the path used in the source:
    // "library.xml" becomes "assets/library.xml".
    EXPECT_EQ(e.file(), c.file) << c.what << ": " << e.what();
    EXPECT_EQ(e.line(), c.line) << c.what << ": " << e.what();
    EXPECT_NE(e.message().find(c.fragment), std::string::npos) << c.what << ": " << e.what();
    // The full text must also carry the place in the form file:line, for example
    // "assets/library.xml:4: ".
    EXPECT_NE(std::string(e.what()).find(c.file + ":" + std::to_string(c.line) + ": "),
              std::string::npos)
        << e.what();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AssetPackErrors,
    testing::Values(
        BadPack{
            "missing art file",
            lib("<symbol name=\"S\">\n<frame>\n<art src=\"art/none.svg\"/>\n</frame></symbol>\n"),
            "assets/library.xml", 4, "missing file \"assets/art/none.svg\""},
        BadPack{"missing include", lib("\n<include src=\"gone.xml\"/>\n"), "assets/library.xml", 3,
                "missing file \"assets/gone.xml\""},
        BadPack{"dot dot",
                lib("<symbol name=\"S\"><frame>\n<bitmap "
                    "src=\"art/../../etc/passwd\"/>\n</frame></symbol>\n"),
                "assets/library.xml", 3, "leaves the asset folder"},
        BadPack{"absolute", lib("<sound name=\"S\" src=\"/etc/passwd\"/>\n"), "assets/library.xml",
                2, "absolute path"},
        BadPack{"scheme", lib("<sound name=\"S\" src=\"http://example.com/a.wav\"/>\n"),
                "assets/library.xml", 2, "scheme"},
        BadPack{"bad number",
                lib("<symbol name=\"S\">\n<frame>\n<place symbol=\"S2\" "
                    "x=\"12px\"/>\n</frame></symbol>\n"
                    "<symbol name=\"S2\"><frame/></symbol>\n"),
                "assets/library.xml", 4, "attribute \"x\" of <place> is not a number: \"12px\""},
        BadPack{"nan",
                lib("<symbol name=\"S\"><frame>\n<shape><circle "
                    "radius=\"nan\"/></shape>\n</frame></symbol>\n"),
                "assets/library.xml", 3, "not a number"},
        BadPack{"alpha out of range",
                lib("<symbol name=\"S\"><frame>\n<shape alpha=\"2\"/>\n</frame></symbol>\n"),
                "assets/library.xml", 3, "between 0 and 1"},
        BadPack{
            "bad colour",
            lib("<symbol name=\"S\"><frame>\n<text color=\"red\">x</text>\n</frame></symbol>\n"),
            "assets/library.xml", 3, "not a colour"},
        BadPack{"bad boolean",
                lib("<symbol name=\"S\"><frame>\n<text html=\"yes\">x</text>\n</frame></symbol>\n"),
                "assets/library.xml", 3, "true or false"},
        BadPack{"unknown symbol",
                lib("<symbol name=\"S\">\n<frame>\n\n<place name=\"a\" "
                    "symbol=\"Nope\"/>\n</frame></symbol>\n"),
                "assets/library.xml", 5, "unknown symbol \"Nope\""},
        BadPack{"placing a sound",
                lib("<sound name=\"Snd\" src=\"art/a.svg\"/>\n<symbol name=\"S\"><frame>\n"
                    "<place symbol=\"Snd\"/>\n</frame></symbol>\n"),
                "assets/library.xml", 4, "is a sound"},
        BadPack{"duplicate symbol",
                lib("<symbol name=\"A\"><frame/></symbol>\n<symbol name=\"A\"><frame/></symbol>\n"),
                "assets/library.xml", 3,
                "duplicate name \"A\" (first defined at assets/library.xml:2)"},
        BadPack{"duplicate across include",
                lib("<include src=\"other.xml\"/>\n<sound name=\"Twice\" src=\"art/a.svg\"/>\n"),
                "assets/library.xml", 3,
                "duplicate name \"Twice\" (first defined at assets/other.xml:2)"},
        BadPack{"duplicate instance name",
                lib("<symbol name=\"S\"><frame>\n<shape name=\"a\"/>\n<shape "
                    "name=\"a\"/>\n</frame></symbol>\n"),
                "assets/library.xml", 4, "duplicate instance name \"a\""},
        BadPack{"duplicate label",
                lib("<symbol name=\"S\">\n<frame label=\"x\"/>\n<frame label=\"x\"/>\n</symbol>\n"),
                "assets/library.xml", 4, "duplicate label \"x\""},
        BadPack{"name changes kind",
                lib("<symbol name=\"S\">\n<frame><shape name=\"a\"/></frame>\n"
                    "<frame><text name=\"a\">t</text></frame>\n</symbol>\n"),
                "assets/library.xml", 4, "one name keeps one identity"},
        BadPack{"unknown element",
                lib("<symbol name=\"S\"><frame>\n<sprite/>\n</frame></symbol>\n"),
                "assets/library.xml", 3, "unknown element <sprite> in <frame>"},
        BadPack{"unknown attribute",
                lib("<symbol name=\"S\"><frame>\n<text "
                    "colour=\"#ffffff\">x</text>\n</frame></symbol>\n"),
                "assets/library.xml", 3, "unknown attribute \"colour\" on <text>"},
        BadPack{"markup in plain text",
                lib("<symbol name=\"S\"><frame><text>\nx <b>y</b></text>\n</frame></symbol>\n"),
                "assets/library.xml", 3, "set html=\"true\""},
        BadPack{"unknown label in action",
                lib("<symbol name=\"S\"><frame>\n<action do=\"gotoAndPlay\" "
                    "frame=\"loop\"/>\n</frame></symbol>\n"),
                "assets/library.xml", 3, "unknown label \"loop\""},
        BadPack{"frame past the end",
                lib("<symbol name=\"S\"><frame>\n<action do=\"gotoAndStop\" "
                    "frame=\"3\"/>\n</frame></symbol>\n"),
                "assets/library.xml", 3, "past the end"},
        BadPack{"unknown action",
                lib("<symbol name=\"S\"><frame>\n<action do=\"eval\"/>\n</frame></symbol>\n"),
                "assets/library.xml", 3, "unknown action \"eval\""},
        BadPack{"too many frames",
                lib("<symbol name=\"S\">\n<frame frames=\"9000\"/>\n<frame "
                    "frames=\"2000\"/>\n</symbol>\n"),
                "assets/library.xml", 4, "more than 10000 frames"},
        BadPack{"symbol in itself",
                lib("<symbol name=\"A\"><frame><place symbol=\"B\"/></frame></symbol>\n"
                    "<symbol name=\"B\"><frame>\n<place symbol=\"A\"/>\n</frame></symbol>\n"),
                "assets/library.xml", 4, "contains itself (A > B > A)"},
        BadPack{"include cycle", lib("\n<include src=\"loop.xml\"/>\n"), "assets/loop.xml", 2,
                "include cycle"},
        BadPack{"XML syntax", "<library>\n<symbol name=\"S\">\n<frame>\n</symbol>\n</library>\n",
                "assets/library.xml", 4, "XML error"},
        BadPack{"wrong top element", "<?xml version=\"1.0\"?>\n\n<root/>\n", "assets/library.xml",
                3, "top element must be <library>"},
        BadPack{"symbol without frames", lib("\n<symbol name=\"S\"/>\n"), "assets/library.xml", 3,
                "has no <frame>"}),
    [](const testing::TestParamInfo<BadPack>& p) {
      // Test names may hold only letters, digits and underscores, so "missing art file" becomes
      // "missing_art_file".
      std::string n = p.param.what;
      // The cast matters because isalnum is undefined for negative values, which a plain char can
      // have.
      for (auto& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

TEST(AssetPackReader, LongChainsOfSymbols) {
  // Each symbol places the next; the last places the first or nothing.
  auto chain = [](int n, bool closed) {
    // Writes one symbol per line, so that symbol S<i> stands on line i + 2 of the finished
    // library.
    std::string body;
    for (int i = 0; i < n; ++i) {
      // The last symbol has no successor. With n = 3 the open chain is S0 > S1 > S2, and the
      // closed one goes on from S2 to S0.
      std::string next = i + 1 < n ? "S" + std::to_string(i + 1) : (closed ? "S0" : "");
      body += "<symbol name=\"S" + std::to_string(i) + "\"><frame>" +
              (next.empty() ? "" : "<place symbol=\"" + next + "\"/>") + "</frame></symbol>\n";
    }
    return lib(body);
  };
  // Nesting is bounded: 64 levels are fine, 65 are refused where the chain starts, and a chain
  // of thousands (which would overflow the stack when built) is refused the same way.
  AssetMemory fits;
  fits.add("library.xml", chain(AssetPackReader::MAX_NESTING, false));
  // Symbols S0 to S63, exactly at the limit.
  EXPECT_EQ(AssetPackReader::read(fits, "library.xml", "").symbols.size(), 64u);
  // The first length is one above the limit, the second far above it.
  for (int n : {AssetPackReader::MAX_NESTING + 1, 20000}) {
    AssetMemory deep;
    deep.add("library.xml", chain(n, false));
    try {
      AssetPackReader::read(deep, "library.xml", "");
      // Unlike FAIL, this does not return, so the longer chain is still tried.
      ADD_FAILURE() << n << " levels accepted";
    } catch (const AssetError& e) {
      EXPECT_EQ(e.line(), 2 + n - 65) << e.what();
      // Long chains are shortened to the first three and last two names. For n = 65 the list reads
      // S0 > S1 > S2 > ... > S63 > S64.
      EXPECT_EQ(e.message(), "symbols nest deeper than 64 levels (S" + std::to_string(n - 65) +
                                 " > S" + std::to_string(n - 64) + " > S" + std::to_string(n - 63) +
                                 " > ... > S" + std::to_string(n - 2) + " > S" +
                                 std::to_string(n - 1) + ")");
    }
  }
  AssetMemory closed;
  // This chain is both endless and far over the nesting limit; the cycle must win, as it is the
  // more useful message.
  closed.add("library.xml", chain(20000, true));
  try {
    AssetPackReader::read(closed, "library.xml", "");
    FAIL();
  } catch (const AssetError& e) {
    EXPECT_EQ(e.message(), "symbol \"S0\" contains itself (S0 > S1 > S2 > ... > S19999 > S0)");
  }
}

TEST(AssetPackReader, RootDocumentErrors) {
  struct Case {
    std::string root;
    int line;
    std::string fragment;
  } cases[] = {
      {"<root width=\"480\" height=\"800\" frameRate=\"60\">\n<frame/></root>", 1,
       "needs the attribute \"background\""},
      {"<root width=\"480\" height=\"800\" frameRate=\"60\" "
       "background=\"#000000\">\n<frame/>\n<frame/>\n</root>",
       1, "exactly one <frame>"},
      {"<root width=\"480\" height=\"800\" frameRate=\"60\" "
       "background=\"#000000\">\n<frame>\n<text name=\"config\" "
       "src=\"config.xml\"/>\n</frame></root>",
       3, "missing file \"assets/config.xml\""},
      {"<root width=\"-4\" height=\"800\" frameRate=\"60\" background=\"#000000\"><frame/></root>",
       1, "between"},
  };
  for (const auto& c : cases) {
    AssetMemory src;
    // A library without symbols is valid, so the error can only stem from the root document.
    src.add("library.xml", lib(""));
    src.add("root.xml", c.root);
    try {
      // Called without file names, the reader takes library.xml and root.xml.
      AssetPackReader::read(src);
      ADD_FAILURE() << c.root << ": no error";
    } catch (const AssetError& e) {
      EXPECT_EQ(e.file(), "assets/root.xml");
      EXPECT_EQ(e.line(), c.line) << e.what();
      EXPECT_NE(e.message().find(c.fragment), std::string::npos) << e.what();
    }
  }
}

TEST(AssetPackReader, MissingLibraryNamesTheFile) {
  AssetMemory src;
  try {
    AssetPackReader::read(src);
    FAIL();
  } catch (const AssetError& e) {
    // Nothing refers to the library from a line of XML, so the message names the file without a
    // line number.
    EXPECT_EQ(std::string(e.what()), "assets/library.xml: missing file \"assets/library.xml\"");
  }
}

TEST(AssetSource, PathProblems) {
  // pathProblem returns a description of the fault, and an empty one means the path is accepted.
  // ".." is refused as a whole segment, while "..." is an ordinary name. A colon is refused in the
  // first segment, where it could be a scheme or a drive letter, and allowed further down, as in
  // "art/a:b.svg". Backslashes, doubled slashes and a trailing slash are refused too.
  struct Case {
    const char* path;
    bool ok;
  } cases[] = {
      {"art/a.svg", true},
      {"a.b.c/d-e_f.png", true},
      {"..", false},
      {"art/../a.svg", false},
      {"/etc/passwd", false},
      {"file:a.svg", false},
      {"http://x/y", false},
      {"C:/x", false},
      {"art\\a.svg", false},
      {"art//a.svg", false},
      {"", false},
      {"art/", false},
      {"a/..", false},
      {"...", true},
      {"art/a:b.svg", true},
  };
  for (const auto& c : cases) EXPECT_EQ(AssetSource::pathProblem(c.path).empty(), c.ok) << c.path;
}

TEST(AssetSource, FolderRefusesLinksThatLeaveIt) {
  namespace fs = std::filesystem;
  // The process id keeps test runs that happen at the same time out of each other's folder.
  fs::path base = fs::temp_directory_path() / ("vt-assets-" + std::to_string(::getpid()));
  // Clears what an earlier run with the same id may have left; otherwise creating the links would
  // throw because they exist.
  fs::remove_all(base);
  fs::create_directories(base / "pack");
  // The temporary stream is closed at the end of the statement, so the text is on disk before
  // anything reads it.
  std::ofstream(base / "secret.txt") << "secret";
  std::ofstream(base / "pack" / "inside.txt") << "inside";
  // One link leads out of the pack and one stays in it. Links as such are allowed; what counts is
  // where they end.
  fs::create_symlink(base / "secret.txt", base / "pack" / "escape.txt");
  fs::create_symlink(base / "pack" / "inside.txt", base / "pack" / "alias.txt");
  AssetFolder folder(base / "pack");
  // value_or turns a refused read into a plain mismatch instead of an exception.
  EXPECT_EQ(folder.read("inside.txt").value_or(""), "inside");
  EXPECT_EQ(folder.read("alias.txt").value_or(""), "inside");
  EXPECT_FALSE(folder.exists("escape.txt"));
  EXPECT_FALSE(folder.read("escape.txt"));
  // The file does exist at that place, so the refusal comes from the path and not from a missing
  // file.
  EXPECT_FALSE(folder.read("../secret.txt"));
  EXPECT_FALSE(folder.exists("."));  // a folder is not a file
  // The checks above are all EXPECT, so a failed one still lets the test reach this cleanup.
  fs::remove_all(base);
}
