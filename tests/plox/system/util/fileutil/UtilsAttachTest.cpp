/*
 * Checks how Utils turns a class name into an object, along with its smaller helpers for
 * addresses, values and file paths. The attach function tries the registry under the bare name,
 * then under "project." plus the name, and asks a library by its address when both fail. The
 * fixture fills the global registry and installs a lookup that logs each address and answers from
 * one library held in memory. Registry, lookup, program folder and external address are shared by
 * the whole process, so TearDown puts them back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "plox/Plox.hpp"
#include "plox/system/util/Utils.hpp"
#include "runtime/assets/AssetLibrary.hpp"
#include "runtime/assets/AssetSource.hpp"
#include "runtime/assets/ClassRegistry.hpp"
#include "runtime/core/Trace.hpp"
#include "runtime/display/MovieClip.hpp"
#include "runtime/display/Sprite.hpp"
#include "runtime/io/Browser.hpp"
#include "runtime/sound/Sound.hpp"
#include "support/WavWriter.hpp"

using plox::Utils;
using runtime::ClassRegistry;
using runtime::Value;

namespace {

// Counts the Hero and Trap objects built, so a test can show that no class was constructed even
// where the returned object looks right.
int gBuilt = 0;

// A class of the game: remembers the argument it was built with.
class Hero : public runtime::Sprite {
 public:
  // An undefined arg means that the object was built without an argument.
  explicit Hero(Value a) : arg(std::move(a)) { ++gBuilt; }
  Value arg;
};
// Deliberately not a display object: attach can build it but has nothing to add to a parent.
class Villain : public runtime::Object {};
// A clip class a library document might name for one of its symbols.
class Trap : public runtime::MovieClip {
 public:
  Trap() { ++gBuilt; }
};

class UtilsAttachTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gBuilt = 0;
    auto& r = ClassRegistry::global();
    r.add("project.Hero", [](const Value& a) { return std::make_shared<Hero>(a); });
    r.add("Villain", [](const Value&) { return std::make_shared<Villain>(); });
    // Builds a Hero on purpose. If attach preferred the "project." name over the bare one, the
    // cast to Villain in the test would fail.
    r.add("project.Villain", [](const Value&) -> runtime::ObjectPtr {
      return std::make_shared<Hero>(Value("wrong"));
    });
    r.addDefault<Trap>("project.Trap");
    // The lookup captures this, so TearDown must put the previous one back before the fixture goes
    // away.
    previousLookup_ = Utils::setLibraryLookup(
        [this](const std::string& url) -> std::shared_ptr<const runtime::AssetLibrary> {
          asked.push_back(url);
          // Any address other than the loaded one gives null, as if no library had been fetched
          // from there.
          return url == libraryURL ? library : nullptr;
        });
  }
  void TearDown() override {
    auto& r = ClassRegistry::global();
    // "Crate" is not added in SetUp. It is listed for the test that registers the symbols of the
    // program's own library.
    for (const char* n : {"project.Hero", "Villain", "project.Villain", "project.Trap", "Crate"})
      r.remove(n);
    Utils::setLibraryLookup(previousLookup_);
    plox::Plox::externalAssets.reset();
    Utils::setSWFFolder("");
  }

  // A fetched library: a symbol that names the clip class "project.Trap", a symbol named like a
  // program class, and a sound.
  void loadLibrary(const std::string& url) {
    auto source = std::make_shared<runtime::AssetMemory>();
    // Crate has two frame entries but three frames, since the second entry lasts for two: 1 + 2 =
    // 3.
    source->add("library.xml", R"(<library>
  <symbol name="Crate" class="project.Trap">
    <frame label="closed"/>
    <frame label="open" frames="2"/>
  </symbol>
  <symbol name="Villain"><frame/></symbol>
  <sound name="Sound_Click" src="click.wav"/>
</library>)");
    std::vector<std::uint8_t> wav = testing_support::makeWav({});
    source->add("click.wav", std::string(wav.begin(), wav.end()));
    // Opened with the program's registry, as a careless loader might: attach must still refuse
    // to build a class that the library names.
    library = runtime::AssetLibrary::open(source, &ClassRegistry::global(), false);
    // From here on the lookup answers for this address.
    libraryURL = url;
  }

  std::shared_ptr<const runtime::AssetLibrary> library;
  std::string libraryURL;
  // Addresses in the order they were looked up. An empty list shows that the registry settled the
  // matter alone.
  std::vector<std::string> asked;

 private:
  Utils::LibraryLookup previousLookup_;
};

TEST_F(UtilsAttachTest, NameOfTheGamesPackageIsFoundThroughProject) {
  // "Hero" itself is not registered, so the first try fails and the second, "project.Hero", builds
  // the object.
  auto hero = std::dynamic_pointer_cast<Hero>(Utils::attach("Hero"));
  ASSERT_NE(hero, nullptr);
  EXPECT_TRUE(Utils::asClass("project.Hero"));
  EXPECT_FALSE(Utils::asClass("Hero"));  // asClass takes the name exactly as given
}

TEST_F(UtilsAttachTest, TheBareNameWinsOverProjectAndTheLibrary) {
  loadLibrary("lib.xml");
  // All three sources could answer here: "Villain", "project.Villain" and the symbol in the
  // library. Only the first one gives a Villain.
  auto v = Utils::attach("Villain", Value(), nullptr, std::string("lib.xml"));
  EXPECT_NE(std::dynamic_pointer_cast<Villain>(v), nullptr);
  EXPECT_TRUE(asked.empty()) << "the library is asked only when the registry has no class";

  // A class of the game's package comes before a library symbol of the same name.
  ClassRegistry::global().add("project.Crate",
                              [](const Value&) { return std::make_shared<Villain>(); });
  auto crate = Utils::attach("Crate", Value(), nullptr, std::string("lib.xml"));
  // TearDown does not remove this name, so it is taken out here, before a check can end the test
  // early.
  ClassRegistry::global().remove("project.Crate");
  EXPECT_NE(std::dynamic_pointer_cast<Villain>(crate), nullptr);
  EXPECT_TRUE(asked.empty());
}

TEST_F(UtilsAttachTest, BuildsWithTheArgumentOnlyWhenItCountsAsTrue) {
  struct Case {
    Value arg;
    bool passed;
  };
  // The last five values count as false. For them the factory receives an undefined value, not the
  // 0, the empty string or the null that was passed, so a class cannot tell attach(name, 0) from
  // attach(name).
  for (const Case& c : std::vector<Case>{{Value(7), true},
                                         {Value("x"), true},
                                         {Value::node(), true},
                                         {Value(0), false},
                                         {Value(""), false},
                                         {Value(false), false},
                                         {Value::null(), false},
                                         {Value(), false}}) {
    auto hero = Utils::attachAs<Hero>("Hero", c.arg);
    ASSERT_NE(hero, nullptr);
    if (c.passed) {
      EXPECT_TRUE(hero->arg == c.arg) << c.arg.toString();
    } else {
      EXPECT_TRUE(hero->arg.isUndefined()) << c.arg.toString();
    }
  }
}

TEST_F(UtilsAttachTest, ParentGetsTheObjectOnTop) {
  auto parent = std::make_shared<runtime::Sprite>();
  // One child is already there, so index 1 shows that the new object went above it and not to the
  // bottom.
  parent->addChild(std::make_shared<runtime::Sprite>());
  auto hero = std::dynamic_pointer_cast<Hero>(Utils::attach("Hero", Value(), parent));
  ASSERT_NE(hero, nullptr);
  EXPECT_EQ(hero->parent(), parent.get());
  EXPECT_EQ(parent->getChildIndex(hero.get()), 1);
  // An object that is no display object is built and not added.
  EXPECT_NE(Utils::attach("Villain", Value(), parent), nullptr);
  // Still the first sprite and the hero: the Villain was returned to the caller without becoming a
  // child.
  EXPECT_EQ(parent->numChildren(), 2);
}

TEST_F(UtilsAttachTest, UnknownNameBuildsNothingAndIsNoError) {
  runtime::TraceCapture trace;
  loadLibrary("lib.xml");
  // Neither registry name fits and the library has no such symbol, so all three steps are passed
  // through before null comes back.
  EXPECT_EQ(Utils::attach("Nobody", Value(1), nullptr, std::string("lib.xml")), nullptr);
  EXPECT_EQ(Utils::attach(""), nullptr);
  EXPECT_EQ(Utils::attach(Utils::Class{}), nullptr);
  EXPECT_EQ(gBuilt, 0);
  // A name that is not found leaves no trace line either, so a caller has to check the result for
  // null.
  EXPECT_TRUE(trace.lines().empty());
}

TEST_F(UtilsAttachTest, FetchedLibraryGivesPlainClipsOfItsSymbolsNeverClasses) {
  loadLibrary("extra/lib.xml");
  auto parent = std::make_shared<runtime::Sprite>();
  auto crate = Utils::attach("Crate", Value(), parent, std::string("extra/lib.xml"));
  auto clip = std::dynamic_pointer_cast<runtime::MovieClip>(crate);
  ASSERT_NE(clip, nullptr);
  // Trap derives from MovieClip, so the cast above would accept one too. This check and the build
  // counter tell a plain clip from the named class.
  EXPECT_EQ(std::dynamic_pointer_cast<Trap>(crate), nullptr);
  EXPECT_EQ(gBuilt, 0) << "the class named by the library document was built";
  EXPECT_EQ(clip->totalFrames(), 3);
  EXPECT_EQ(clip->symbolName(), "Crate");
  EXPECT_EQ(clip->parent(), parent.get());
  // The library was asked once, with the address exactly as the caller gave it.
  EXPECT_EQ(asked, (std::vector<std::string>{"extra/lib.xml"}));

  // Its copies are plain clips of the symbol as well.
  auto copy = std::dynamic_pointer_cast<runtime::MovieClip>(Utils::duplicate(crate));
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, clip);
  EXPECT_EQ(std::dynamic_pointer_cast<Trap>(copy), nullptr);
  EXPECT_EQ(copy->totalFrames(), 3);
  EXPECT_EQ(gBuilt, 0);
}

TEST_F(UtilsAttachTest, WithoutALibraryAddressTheExternalAssetsAreAsked) {
  Utils::setSWFFolder("/opt/game");
  loadLibrary("/opt/game/assets/extra.xml");
  // A relative external address is joined to the program's folder first: "/opt/game" and
  // "assets/extra.xml" give the address under which the library was loaded above.
  plox::Plox::externalAssets = "assets/extra.xml";
  EXPECT_NE(Utils::attach("Crate"), nullptr);
  plox::Plox::externalAssets.reset();
  EXPECT_EQ(Utils::attach("Crate"), nullptr);  // no library address at all: not found
  // Still one entry, because the second attach had no address to ask for.
  EXPECT_EQ(asked, (std::vector<std::string>{"/opt/game/assets/extra.xml"}));
  // A library loaded from elsewhere is not the one asked for.
  EXPECT_EQ(Utils::attach("Crate", Value(), nullptr, std::string("other.xml")), nullptr);
}

TEST_F(UtilsAttachTest, SoundsOfAFetchedLibrary) {
  loadLibrary("sounds.xml");
  auto sound = std::dynamic_pointer_cast<runtime::Sound>(
      Utils::attach("Sound_Click", Value(), nullptr, std::string("sounds.xml")));
  ASSERT_NE(sound, nullptr);
  // The clip's src is resolved within the library's own source, where loadLibrary stored the WAV
  // under "click.wav".
  EXPECT_GT(sound->length(), 0);
}

TEST_F(UtilsAttachTest, DuplicateBuildsTheSameClassWithoutArguments) {
  auto parent = std::make_shared<runtime::Sprite>();
  auto hero = Utils::attachAs<Hero>("Hero", Value(5));
  // The class is remembered but the argument is not: the original holds 5 and the copy is built
  // with an undefined value.
  auto copy = std::dynamic_pointer_cast<Hero>(Utils::duplicate(hero, parent));
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, hero);
  EXPECT_TRUE(copy->arg.isUndefined());
  EXPECT_EQ(copy->parent(), parent.get());
  // The name kept is the one that matched in the registry, including the package, not the "Hero"
  // passed to attach.
  EXPECT_EQ(Utils::getConstructor(hero).name, "project.Hero");

  // Nothing is known of an object that attach did not build.
  EXPECT_EQ(Utils::duplicate(std::make_shared<runtime::Sprite>()), nullptr);
  EXPECT_EQ(Utils::duplicate(nullptr), nullptr);

  // A clip of no symbol gives a fresh clip on the same frames.
  auto tl = std::make_shared<runtime::Timeline>();
  tl->frames.resize(4);
  auto plain = std::make_shared<runtime::MovieClip>(tl);
  // Moved off the first frame so that the copy's frame 1 shows a fresh start and not a position
  // taken over from the original.
  plain->gotoAndStop(3);
  auto plainCopy = std::dynamic_pointer_cast<runtime::MovieClip>(Utils::duplicate(plain));
  ASSERT_NE(plainCopy, nullptr);
  EXPECT_NE(plainCopy, plain);
  EXPECT_EQ(plainCopy->totalFrames(), 4);
  EXPECT_EQ(plainCopy->currentFrame(), 1);
}

TEST_F(UtilsAttachTest, LibrarySoundsDoNotNameEverySound) {
  loadLibrary("sounds.xml");
  ASSERT_NE(Utils::attach("Sound_Click", Value(), nullptr, std::string("sounds.xml")), nullptr);
  // A sound made elsewhere has the same C++ type as the library's sound. If the name were
  // remembered for the type and not for the object, this one would wrongly report a constructor.
  EXPECT_FALSE(Utils::getConstructor(std::make_shared<runtime::Sound>()));
}

TEST_F(UtilsAttachTest, DuplicateOfARegisteredSymbolKeepsItsClass) {
  auto source = std::make_shared<runtime::AssetMemory>();
  source->add(
      "library.xml",
      R"(<library><symbol name="Crate" class="project.Trap"><frame/><frame/></symbol></library>)");
  auto own = runtime::AssetLibrary::open(source, &ClassRegistry::global(), false);
  // This puts Crate into the registry under its bare name, so attach finds it without a library
  // address. It is also what lets the class Trap be built, which a fetched library's symbol does
  // not get.
  own->registerSymbols(ClassRegistry::global());  // the program's own library
  auto crate = Utils::attach("Crate");
  ASSERT_NE(std::dynamic_pointer_cast<Trap>(crate), nullptr);
  auto copy = Utils::duplicate(crate);
  EXPECT_NE(std::dynamic_pointer_cast<Trap>(copy), nullptr);
  EXPECT_NE(copy, crate);
  EXPECT_EQ(Utils::getConstructor(crate).name, "Crate");
  // One Trap for the attach and one for the duplicate.
  EXPECT_EQ(gBuilt, 2);
}

TEST(UtilsAddSWFURLFolder, LocalPathsStayInsideTheProgramsFolder) {
  runtime::TraceCapture trace;
  struct Case {
    const char* folder;
    const char* path;
    // No value means that the address was refused.
    std::optional<std::string> expected;
  };
  // Steps up and down are weighed along the path: "a/../b.xml" goes down one and back, so it stays
  // inside, while "a/../../secret.xml" ends one level above the folder. Dots after the question
  // mark are not counted as steps. An accepted local path is joined as written, without tidying,
  // so "a/.." remains in the result. With a folder set, "/etc/passwd" is joined below it; with an
  // empty folder the result would be absolute, so it is refused.
  const std::vector<Case> cases = {
      {"/opt/game", "assets/levels.xml", "/opt/game/assets/levels.xml"},
      {"/opt/game", "a/../b.xml", "/opt/game/a/../b.xml"},
      {"/opt/game", "./b.xml?x=../../..", "/opt/game/./b.xml?x=../../.."},
      {"/opt/game", "../secret.xml", std::nullopt},
      {"/opt/game", "a/../../secret.xml", std::nullopt},
      {"/opt/game", "/etc/passwd", "/opt/game//etc/passwd"},
      {"", "/etc/passwd", std::nullopt},
      {"", "..", std::nullopt},
      {"", "levels.xml", "levels.xml"},
      {"/opt/game", "https://cdn.example.test/a.xml", "https://cdn.example.test/a.xml"},
      // A local path holding "http" stays as it is, but may not climb out or be absolute.
      {"/opt/game", "data/http.xml", "data/http.xml"},
      {"/opt/game", "../http/secret.xml", std::nullopt},
      {"/opt/game", "/etc/httpd.conf", std::nullopt},
      {"", "a/../../httpd.conf", std::nullopt},
  };
  for (const Case& c : cases) {
    Utils::setSWFFolder(c.folder);
    EXPECT_EQ(Utils::addSWFURL(std::string(c.path)), c.expected) << c.folder << " + " << c.path;
  }
  // The folder is static and this test has no fixture to restore it.
  Utils::setSWFFolder("");
  EXPECT_TRUE(trace.contains("../secret.xml"));
}

TEST(UtilsValues, SmallHelpers) {
  // The lower-case string "true" is needed. The boolean true, the number 1 and "True" all give
  // false.
  EXPECT_TRUE(Utils::toBoolean(Value("true")));
  for (const Value& v : {Value(true), Value(1), Value("True"), Value()})
    EXPECT_FALSE(Utils::toBoolean(v));
  EXPECT_TRUE(Utils::orValue(Value(), Value(3)) == Value(3));
  EXPECT_TRUE(Utils::orValue(Value::null(), Value(3)) == Value(3));
  // These count as false but are still values, so orValue and checkVariable keep them. The
  // fallback 3 replaces undefined and null.
  for (const Value& v : {Value(false), Value(0), Value("")}) {
    EXPECT_TRUE(Utils::orValue(v, Value(3)) == v);
    EXPECT_TRUE(Utils::checkVariable(v, Value(3)) == v);
    EXPECT_TRUE(Utils::switchBoolean(v));
  }
  // NaN counts as false like 0 and the empty string, so switchBoolean, which negates, gives true.
  EXPECT_TRUE(Utils::switchBoolean(Value(std::nan(""))));
  EXPECT_FALSE(Utils::switchBoolean(Value("x")));
  Value record = Value::record({{"a", 1}, {"b", 2}});
  // The value moves to the new key and the old key disappears.
  Utils::renameVariable("a", "c", record);
  EXPECT_FALSE(record.has("a"));
  EXPECT_TRUE(record["c"] == Value(1));
  EXPECT_FALSE(Utils::isObject(Value(1)));
  EXPECT_FALSE(Utils::isObject(Value("x")));
  EXPECT_FALSE(Utils::isObject(Value(false)));
  // Numbers, strings and booleans are turned away, but undefined is not, so a true answer does not
  // prove that there is an object to use.
  EXPECT_TRUE(Utils::isObject(Value()));
  EXPECT_TRUE(Utils::isObject(Value::node()));
}

TEST(UtilsGetURL, OnlyWebAddressesReachTheBrowser) {
  auto opener = std::make_shared<runtime::RecordingBrowserOpener>();
  // The recorder takes the place of the real opener, so no browser starts while the test runs.
  auto previous = runtime::Browser::setOpener(opener);
  runtime::TraceCapture trace;
  EXPECT_TRUE(Utils::getURL("https://example.test/page"));
  EXPECT_FALSE(Utils::getURL("file:///etc/passwd"));
  EXPECT_FALSE(Utils::getURL("javascript:alert(1)"));
  // Restored before the final check; the test's own pointer keeps the recorder and its list alive.
  runtime::Browser::setOpener(previous);
  EXPECT_EQ(opener->opened, (std::vector<std::string>{"https://example.test/page"}));
}

TEST(UtilsFilePath, NearestRecordedAncestor) {
  auto root = std::make_shared<runtime::Sprite>();
  auto child = std::make_shared<runtime::Sprite>();
  root->addChild(child);
  // With no path recorded on the child or above it, the answer is an empty string, not an error.
  EXPECT_EQ(Utils::getFilePath(child.get()), "");
  Utils::setFilePath(root, "assets/screens.xml");
  // The child has no record of its own, so the search goes up to its parent. Once it has one,
  // below, the nearer record wins.
  EXPECT_EQ(Utils::getFilePath(child.get()), "assets/screens.xml");
  Utils::setFilePath(child, "assets/other.xml");
  EXPECT_EQ(Utils::getFilePath(child.get()), "assets/other.xml");
  EXPECT_EQ(Utils::getFilePath(nullptr), "");
}

}  // namespace
