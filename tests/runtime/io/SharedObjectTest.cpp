/*
 * Tests persistent stores against a real temporary folder. getLocal loads a JSON file once and
 * then hands out the same open object; changes to its data reach the disk only through flush,
 * flushAll or clear. Dropping the open stores and calling getLocal again therefore proves what was
 * really saved. The later tests damage files, make reads fail and kill writing processes, to show
 * that earlier progress is neither lost nor mistaken for an empty store.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/core/Trace.hpp"
#include "runtime/io/AtomicFile.hpp"
#include "runtime/io/ClassAliases.hpp"
#include "runtime/io/SharedObject.hpp"

namespace fs = std::filesystem;
using runtime::AtomicFile;
using runtime::ClassAliases;
using runtime::SharedObject;
using runtime::TraceCapture;
using runtime::Value;

namespace {

// The storage directory, the open stores and the class aliases are static, so each test starts
// with a folder of its own and no open stores, and clears all three on the way out. The order of
// the tests then has no influence.
class SharedObjectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char t[] = "/tmp/vantrel-store-XXXXXX";
    ASSERT_NE(mkdtemp(t), nullptr);
    root_ = t;
    dir_ = root_ + "/data";  // made by the first flush
    SharedObject::setStorageDirectory(dir_);
    SharedObject::resetForTests();
  }
  void TearDown() override {
    SharedObject::resetForTests();
    SharedObject::setStorageDirectory("");
    ClassAliases::clear();
    fs::remove_all(root_);
  }
  // Forgets the open stores and reads `name` from disk again.
  std::shared_ptr<SharedObject> reopen(const std::string& name) {
    SharedObject::resetForTests();
    return SharedObject::getLocal(name);
  }
  // A missing folder counts as empty, since the folder appears only with the first write. Sorted
  // because directory iteration has no defined order.
  std::vector<std::string> files() const {
    std::vector<std::string> out;
    if (!fs::exists(dir_)) return out;
    for (const auto& e : fs::directory_iterator(dir_)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
  static std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The stream closes on return, so the text is on disk for the next step. The folder must already
  // exist.
  static void spit(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
  }
  std::string root_, dir_;
};

// A typed record as a game would keep one.
class Record : public runtime::Object {
 public:
  double coins = 0;
  // True by default, so a record nobody touched can be told from one whose flag was lost and read
  // as false.
  bool music = true;
  std::string label;
};

// Registers the name written to the file and the two conversions, to plain data when saving and
// back when loading. It has to run before both. A missing music field reads as true, matching the
// default of the class.
void registerRecord() {
  ClassAliases::registerClassAlias<Record>(
      "Record",
      [](const Record& r) {
        return Value::record({{"coins", r.coins}, {"music", r.music}, {"label", r.label}});
      },
      [](const Value& v) {
        auto r = std::make_shared<Record>();
        r->coins = v["coins"].asNumber();
        r->music = v["music"].asBool(true);
        r->label = v["label"].asString();
        return r;
      });
}

}  // namespace

// Covers values that plain JSON cannot carry. The store keeps undefined members, infinities, NaN
// and nodes with both a list and members, where JSON::stringify would drop or flatten them.
TEST_F(SharedObjectTest, ValuesSurviveAFlushAndAReopen) {
  auto so = SharedObject::getLocal("VT_SaveData0");
  ASSERT_TRUE(so);
  EXPECT_EQ(SharedObject::getLocal("VT_SaveData0"), so);
  EXPECT_TRUE(so->isEmpty());
  // A handle on the store's own node: what is set through it is what flush writes.
  Value d = so->data();
  d.set("coins", 500);
  d.set("half", 0.5);
  d.set("negZero", -0.0);
  d.set("nan", std::nan(""));
  d.set("inf", -HUGE_VAL);
  d.set("big", 1e300);
  d.set("musicOn", false);
  d.set("name", "Ünïcode \"quoted\" \n");
  d.set("nothing", Value());
  d.set("none", Value::null());
  // Names starting with a dollar sign mark special values in the file, such as "$number". User
  // data with such names has to be escaped on writing and restored on reading, or it would be
  // taken for a tag.
  d.set("$class", "not a tag");
  d.set("$$x", 1);
  d.set("list", Value::list({1, Value(), "two", Value::list({})}));
  Value mixed = Value::list({10, 20});
  mixed.set("label", "m");
  d.set("mixed", mixed);
  // Functions are the one thing left out: 15 members are set and 14 come back.
  d.set("fn", Value::function([](const runtime::Args&) { return Value(); }));
  ASSERT_TRUE(so->flush());
  EXPECT_EQ(files(), (std::vector<std::string>{"VT_SaveData0.json"}));

  auto back = reopen("VT_SaveData0");
  ASSERT_TRUE(back);
  // A different object proves that the values below came from the file.
  ASSERT_NE(back, so);
  Value b = back->data();
  EXPECT_EQ(b.asNode()->names(), (std::vector<std::string>{
                                     "coins", "half", "negZero", "nan", "inf", "big", "musicOn",
                                     "name", "nothing", "none", "$class", "$$x", "list", "mixed"}));
  EXPECT_EQ(b["coins"], Value(500));
  EXPECT_EQ(b["half"], Value(0.5));
  // -0.0 compares equal to 0.0, so only the sign bit shows that it survived.
  EXPECT_TRUE(std::signbit(b["negZero"].asNumber()));
  EXPECT_TRUE(std::isnan(b["nan"].asNumber(0)));
  EXPECT_EQ(b["inf"].asNumber(), -HUGE_VAL);
  EXPECT_EQ(b["big"], Value(1e300));
  EXPECT_EQ(b["musicOn"], Value(false));
  EXPECT_EQ(b["name"], Value("Ünïcode \"quoted\" \n"));
  EXPECT_TRUE(b.has("nothing"));
  EXPECT_TRUE(b["nothing"].isUndefined());
  EXPECT_TRUE(b["none"].isNull());
  EXPECT_EQ(b["$class"], Value("not a tag"));
  EXPECT_EQ(b["$$x"], Value(1));
  const Value& l = b["list"];
  ASSERT_EQ(l.length(), 4u);
  EXPECT_EQ(l[0], Value(1));
  EXPECT_TRUE(l[1].isUndefined());
  EXPECT_EQ(l[2], Value("two"));
  EXPECT_TRUE(l[3].isNode());
  const Value& m = b["mixed"];
  EXPECT_EQ(m.length(), 2u);
  EXPECT_EQ(m[1], Value(20));
  EXPECT_EQ(m["label"], Value("m"));
  EXPECT_EQ(back->size(), 14u);
}

TEST_F(SharedObjectTest, RecordsComeBackAsTheirClass) {
  registerRecord();
  auto so = SharedObject::getLocal("records");
  auto r = std::make_shared<Record>();
  r->coins = 725;
  r->music = false;
  r->label = "slot";
  so->data().set("save", Value(r));
  // The second record is left at its defaults, so its true flag must come back as well.
  so->data().set("many", Value::list({Value(r), Value(std::make_shared<Record>())}));
  ASSERT_TRUE(so->flush());
  EXPECT_NE(slurp(so->filePath()).find("\"Record\""), std::string::npos);

  auto back = reopen("records");
  auto got = back->data()["save"].object<Record>();
  ASSERT_TRUE(got);
  // Loading builds a new object from the saved fields; it does not find the old one again.
  EXPECT_NE(got, r);
  EXPECT_EQ(got->coins, 725);
  EXPECT_FALSE(got->music);
  EXPECT_EQ(got->label, "slot");
  ASSERT_TRUE(back->data()["many"][1].object<Record>());
  EXPECT_TRUE(back->data()["many"][1].object<Record>()->music);

  // Without the alias at read time the fields come back as plain data.
  ClassAliases::clear();
  TraceCapture trace;
  auto plain = reopen("records");
  EXPECT_TRUE(trace.contains("no class registered for alias \"Record\""));
  EXPECT_EQ(plain->data()["save"]["coins"], Value(725));
}

// One value that cannot be stored does not spoil the rest: the flush succeeds, null takes its
// place and a trace line says so.
TEST_F(SharedObjectTest, ObjectWithoutAliasIsStoredAsNullAndSaid) {
  auto so = SharedObject::getLocal("plain");
  so->data().set("rec", Value(std::make_shared<Record>()));
  TraceCapture trace;
  ASSERT_TRUE(so->flush());
  EXPECT_TRUE(trace.contains("without an alias"));
  EXPECT_TRUE(reopen("plain")->data()["rec"].isNull());
}

// Store names become file names, so only ASCII letters, digits, '-' and '_' are accepted, up to
// 128 characters. Dots are out as well, which excludes "..". Lengths 128 and 129 test both sides
// of the limit.
TEST_F(SharedObjectTest, BadNamesAreRefused) {
  const std::string bad[] = {"",
                             "a b",
                             "../x",
                             "a/b",
                             ".",
                             "..",
                             "\xC3\xA9",
                             "x.json",
                             "a\nb",
                             std::string(129, 'a'),
                             std::string("a\0b", 3)};
  for (const auto& name : bad) {
    TraceCapture trace;
    EXPECT_EQ(SharedObject::getLocal(name), nullptr) << name;
    EXPECT_TRUE(trace.contains("SharedObject: refused store name")) << name;
  }
  for (const std::string& name : {std::string("-"), std::string("A-z_09"), std::string(128, 'b')}) {
    EXPECT_TRUE(SharedObject::getLocal(name)) << name;
  }
  EXPECT_TRUE(files().empty());  // opening writes nothing
}

TEST_F(SharedObjectTest, CorruptFileIsMovedAsideNeverOverwritten) {
  // The files are planted before any flush, so the folder has to be made by hand.
  ASSERT_TRUE(AtomicFile::makeDirectories(dir_));
  const std::string path = dir_ + "/cookie.json";
  // Valid JSON is not enough: the format name, the version and the type of the data must fit too.
  // The version has to be compared as a number, because 1.5 cut to an integer gives 1, and
  // 18446744073709551617 is 2^64 + 1, which wraps to 1 in 64 bits.
  const std::string contents[] = {
      "{\"format\":\"vantrel-store\",\"version\":1,\"data\":{\"a\":",  // cut short
      "[]",
      "{\"format\":\"other\",\"data\":{}}",
      "{\"format\":\"vantrel-store\",\"version\":99,\"data\":{}}",
      "{\"format\":\"vantrel-store\",\"version\":-1,\"data\":{}}",
      "{\"format\":\"vantrel-store\",\"version\":0,\"data\":{}}",
      "{\"format\":\"vantrel-store\",\"version\":1.5,\"data\":{}}",
      "{\"format\":\"vantrel-store\",\"version\":18446744073709551617,\"data\":{}}",
      "{\"format\":\"vantrel-store\",\"version\":1,\"data\":5}",
      "{\"format\":\"vantrel-store\",\"version\":1,\"data\":{\"n\":{\"$number\":\"lots\"}}}",
      std::string("\0\0\0\0", 4),
  };
  std::vector<std::string> asides;
  for (const auto& text : contents) {
    spit(path, text);
    TraceCapture trace;
    auto so = reopen("cookie");
    ASSERT_TRUE(so);
    EXPECT_TRUE(so->isEmpty());
    EXPECT_TRUE(trace.contains("SharedObject: store \"cookie\" is corrupt")) << text;
    EXPECT_FALSE(fs::exists(path)) << text;
    // The unreadable file is kept byte for byte under a name of its own.
    std::string aside;
    // Looks for an aside file that earlier rounds did not produce. A reused name would overwrite
    // an older copy and leave this search empty.
    for (const auto& f : files()) {
      if (f.rfind("cookie.json.corrupt-", 0) == 0 &&
          std::find(asides.begin(), asides.end(), f) == asides.end()) {
        aside = f;
      }
    }
    ASSERT_FALSE(aside.empty()) << text;
    EXPECT_TRUE(trace.contains(aside));
    EXPECT_EQ(slurp(dir_ + "/" + aside), text);
    asides.push_back(aside);
    // After the move the store works normally: a flush creates a fresh file under the usual name.
    so->data().set("k", 1);
    ASSERT_TRUE(so->flush());
    EXPECT_EQ(reopen("cookie")->data()["k"], Value(1));
  }
  EXPECT_EQ(asides.size(), std::size(contents));
}

// A file that exists but cannot be read says nothing about its content: it stays where it is,
// whole, and the run never writes over it (a permission, a failing disk, no free descriptors).
TEST_F(SharedObjectTest, FileThatCannotBeReadIsKeptInPlaceAndNeverWritten) {
  ASSERT_TRUE(AtomicFile::makeDirectories(dir_));
  const std::string path = dir_ + "/save.json";
  const std::string saved = "{\"format\":\"vantrel-store\",\"version\":1,\"data\":{\"coins\":120}}";
  // Three cases inject an errno into the reads. The folder case fails by itself, so it has no set
  // error text to look for.
  struct Case {
    const char* what;
    int fault;    // errno the reads fail with, or 0
    bool folder;  // a folder in place of the file
  } cases[] = {
      {"permission denied", EACCES, false},
      {"input/output error", EIO, false},
      {"too many open files", EMFILE, false},
      {"a folder in its place", 0, true},
  };
  for (const auto& c : cases) {
    // The case before may have left a file or a folder here.
    fs::remove_all(path);
    if (c.folder) {
      fs::create_directory(path);
    } else {
      spit(path, saved);
    }
    SharedObject::resetForTests();
    AtomicFile::failReadsForTests(c.fault);
    TraceCapture trace;
    auto so = SharedObject::getLocal("save");
    // The fault is lifted right after loading. The refused flush below therefore has to come from
    // the store remembering its failed load, not from an error that is still active.
    AtomicFile::failReadsForTests(0);
    ASSERT_TRUE(so);
    EXPECT_TRUE(so->isEmpty()) << c.what;
    EXPECT_TRUE(trace.contains("SharedObject: store \"save\" cannot be read")) << c.what;
    if (c.fault != 0) {
      EXPECT_TRUE(trace.contains(std::strerror(c.fault))) << c.what;
    }
    EXPECT_TRUE(trace.contains("kept as it is")) << c.what;
    // From here on each way to change the disk is tried: flush, flushAll and clear. Any of them
    // could replace 120 coins with the empty state that was loaded.
    so->data().set("coins", 0);
    EXPECT_FALSE(so->flush()) << c.what;
    SharedObject::flushAll();
    so->clear();
    EXPECT_EQ(files(), (std::vector<std::string>{"save.json"})) << c.what << ": nothing moved";
    if (!c.folder) {
      EXPECT_EQ(slurp(path), saved) << c.what;
      // The next run, when the file can be read again, finds the progress.
      EXPECT_EQ(reopen("save")->data()["coins"], Value(120)) << c.what;
    }
  }
}

TEST_F(SharedObjectTest, ClearEmptiesAndRemovesTheFile) {
  auto so = SharedObject::getLocal("c");
  so->data().set("a", 1);
  so->data().set("b", 2);
  EXPECT_EQ(so->size(), 2u);
  ASSERT_TRUE(so->flush());
  // clear acts on the disk at once, with no flush needed.
  so->clear();
  EXPECT_TRUE(so->isEmpty());
  EXPECT_FALSE(fs::exists(so->filePath()));
  EXPECT_TRUE(reopen("c")->isEmpty());
}

// A store that was merely opened and has no data leaves no trace on disk.
TEST_F(SharedObjectTest, FlushAllWritesOpenStoresButCreatesNoEmptyFiles) {
  SharedObject::getLocal("full")->data().set("x", true);
  SharedObject::getLocal("empty");
  SharedObject::flushAll();
  EXPECT_EQ(files(), (std::vector<std::string>{"full.json"}));
  EXPECT_EQ(reopen("full")->data()["x"], Value(true));
}

TEST_F(SharedObjectTest, FailedFlushSaysSoAndKeepsTheData) {
  // The target folder would lie below a plain file, so it cannot be created. The data stays in
  // memory, and a later flush could still save it.
  spit(root_ + "/blocker", "a file where the folder should be");
  SharedObject::setStorageDirectory(root_ + "/blocker/data");
  auto so = SharedObject::getLocal("s");
  so->data().set("a", 1);
  TraceCapture trace;
  EXPECT_FALSE(so->flush());
  EXPECT_TRUE(trace.contains("SharedObject: store \"s\" not written"));
  EXPECT_EQ(so->data()["a"], Value(1));
}

// The cycle has to be noticed while the text is being built, before the existing file is touched,
// so the last good save remains byte for byte.
TEST_F(SharedObjectTest, SelfContainingDataIsNotWrittenAndTheFileStays) {
  auto so = SharedObject::getLocal("loop");
  so->data().set("a", 1);
  ASSERT_TRUE(so->flush());
  std::string before = slurp(so->filePath());
  Value n = Value::node();
  n.set("self", n);
  so->data().set("n", n);
  TraceCapture trace;
  EXPECT_FALSE(so->flush());
  EXPECT_TRUE(trace.contains("contains itself"));
  EXPECT_EQ(slurp(so->filePath()), before);
  // Removes the reference the node holds to itself, which would otherwise keep it alive after the
  // test.
  n.remove("self");
}

TEST_F(SharedObjectTest, DefaultDirectoryFollowsXdg) {
  SharedObject::setStorageDirectory("");
  const char* oldXdg = std::getenv("XDG_DATA_HOME");
  const char* oldHome = std::getenv("HOME");
  // Copied into strings because setenv may invalidate the pointers getenv returned.
  std::string savedXdg = oldXdg ? oldXdg : "", savedHome = oldHome ? oldHome : "";
  setenv("XDG_DATA_HOME", "/x/share", 1);
  EXPECT_EQ(SharedObject::storageDirectory(), "/x/share/vantrel");
  // A relative XDG_DATA_HOME is ignored, as if unset, and the path is built from HOME instead.
  setenv("XDG_DATA_HOME", "relative/ignored", 1);
  setenv("HOME", "/home/p", 1);
  EXPECT_EQ(SharedObject::storageDirectory(), "/home/p/.local/share/vantrel");
  unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(SharedObject::storageDirectory(), "/home/p/.local/share/vantrel");
  // A directory given explicitly wins over the environment, and its trailing slash is removed.
  SharedObject::setStorageDirectory("/given/dir/");
  EXPECT_EQ(SharedObject::storageDirectory(), "/given/dir");
  // If the variable was absent at the start, the unsetenv above has already left it that way.
  if (oldXdg) setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
  if (oldHome) setenv("HOME", savedHome.c_str(), 1);
}

// Temporary names carry the writer's process id. Opening a store removes leftovers of its own name
// whose writer is gone, but not those of a living process, which may still be writing, nor those
// of other stores.
TEST_F(SharedObjectTest, TemporariesOfDeadWritersAreRemoved) {
  ASSERT_TRUE(AtomicFile::makeDirectories(dir_));
  pid_t dead = fork();
  // _exit ends the child without running the test program's exit handlers or flushing its copied
  // buffers.
  if (dead == 0) _exit(0);
  ASSERT_GT(dead, 0);
  // Until it is waited for, the ended child keeps its process id as a zombie and could still count
  // as alive.
  waitpid(dead, nullptr, 0);
  const std::string deadTemp = "t.json.tmp-" + std::to_string(dead) + "-0";
  // The parent process is certainly running and is not this one.
  const std::string liveTemp = "t.json.tmp-" + std::to_string(getppid()) + "-0";
  spit(dir_ + "/" + deadTemp, "{");
  spit(dir_ + "/" + liveTemp, "{");
  spit(dir_ + "/other.json.tmp-" + std::to_string(dead) + "-0", "{");
  SharedObject::getLocal("t");
  EXPECT_EQ(files(),
            (std::vector<std::string>{"other.json.tmp-" + std::to_string(dead) + "-0", liveTemp}));
}

// A writer killed at random moments never leaves a torn file: the store always reads back as the
// last complete write or the one before it (when the kill came between rename and report).
TEST_F(SharedObjectTest, KilledWriterNeverLeavesATornFile) {
  // Length and letter both depend on n, so a short file or one mixed from two writes cannot match.
  // For n = 1 it is 24001 times 'b' followed by "1.000000".
  auto payload = [](double n) {
    return std::string(24000 + static_cast<std::size_t>(n) % 5000,
                       static_cast<char>('a' + static_cast<int>(n) % 26)) +
           std::to_string(n);
  };
  // The fixed seed repeats the same waits in every run, though the moment the kill hits still
  // depends on scheduling.
  std::mt19937 rng(20261225);
  double last = 0;
  int tornFree = 0;
  int midWrite = 0;  // kills that left a temporary file: the hazard was really met
  for (int round = 0; round < 200; ++round) {
    // The child sends each number through the pipe once its flush is done, so the parent knows
    // what must be on disk at least.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    // The child goes on counting from the stored number and leaves the loop only by an error. The
    // exit codes 2, 3 and 4 tell which step failed.
    if (pid == 0) {
      close(fds[0]);
      SharedObject::resetForTests();
      auto so = SharedObject::getLocal("killed");
      if (!so) _exit(2);
      double n = so->data()["n"].asNumber(0);
      for (;;) {
        ++n;
        so->data().set("n", n);
        so->data().set("payload", payload(n));
        // Flush first, report second. The other way round, a number could be reported that was
        // never saved, and the check in the parent would fail.
        if (!so->flush()) _exit(3);
        if (write(fds[1], &n, sizeof n) != sizeof n) _exit(4);
      }
    }
    // The parent has to close its copy of the writing end, or the draining loop below would wait
    // forever for an end of file.
    close(fds[1]);
    double reported = 0;
    // Waits for 0 to 3 reports, so some kills hit during start-up and others between later writes.
    int wanted = static_cast<int>(rng() % 4);
    for (int i = 0; i < wanted; ++i) {
      double n;
      if (read(fds[0], &n, sizeof n) != sizeof n) break;
      reported = n;
    }
    // Somewhere inside a write (a write takes about this long).
    usleep(static_cast<useconds_t>(rng() % 400));
    kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "writer ended by itself: " << WEXITSTATUS(status);
    // Reports sent before the kill stay in the pipe. They are read to the end so that reported
    // holds the newest one.
    double n;
    while (read(fds[0], &n, sizeof n) == sizeof n) reported = n;
    close(fds[0]);

    // Counted before the store is reopened, because opening removes the temporaries of dead
    // writers.
    for (const auto& f : files()) {
      if (f.find(AtomicFile::TEMP_MARK) != std::string::npos) ++midWrite;
    }
    // With no report in this round the result of the previous one is the lower bound. If last is
    // 41 and the child reported 43, the file must hold 43, or 44 when the kill fell between the
    // rename and the report.
    double base = std::max(last, reported);
    TraceCapture trace;
    auto so = reopen("killed");
    ASSERT_TRUE(so);
    // A damaged file would be moved aside with a trace line, so silence here also means that
    // nothing had to be repaired.
    EXPECT_TRUE(trace.lines().empty()) << "round " << round << ": " << trace.lines()[0];
    double got = so->data()["n"].asNumber(0);
    ASSERT_TRUE(got == base || got == base + 1)
        << "round " << round << ": " << got << " after " << base;
    ASSERT_EQ(so->data()["payload"].asString(), payload(got)) << "round " << round;
    last = got;
    ++tornFree;
  }
  EXPECT_EQ(tornFree, 200);
  // Only noted in the test report, not checked, since how many kills hit a write depends on
  // timing.
  RecordProperty("killsInsideAWrite", midWrite);
  EXPECT_GT(last, 0);
  SharedObject::resetForTests();
  SharedObject::getLocal("killed");
  EXPECT_EQ(files(), (std::vector<std::string>{"killed.json"}));  // dead writers' temporaries gone
}
