/*
 * Checks which addresses may leave the program and how they are handed to the launcher. The
 * fixture installs a recording opener in the static Browser, so navigateToURL runs its checks and
 * what passes can be read back from the recorder. The later tests go round Browser and drive
 * SystemBrowserOpener directly, with a real child process that has to be waited for before its
 * output is read.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "runtime/core/Trace.hpp"
#include "runtime/io/Browser.hpp"

using runtime::Browser;
using runtime::RecordingBrowserOpener;
using runtime::SystemBrowserOpener;
using runtime::TraceCapture;

namespace {

// The opener is static state shared by the whole process. The test keeps its own pointer to the
// recorder to inspect it, and TearDown uninstalls it so that it does not stay behind for later
// tests.
class BrowserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    recorder_ = std::make_shared<RecordingBrowserOpener>();
    Browser::setOpener(recorder_);
  }
  void TearDown() override { Browser::setOpener(nullptr); }
  std::shared_ptr<RecordingBrowserOpener> recorder_;
};

}  // namespace

// An address passes when it has http or https in either case, then "//" and a host, with no
// control characters and no space in the host. Shell characters are no reason to refuse, since the
// system opener uses no shell.
TEST_F(BrowserTest, OnlyWebAddressesReachTheOpener) {
  struct Case {
    std::string url;
    bool allowed;
  } cases[] = {
      {"http://example.test/", true},
      {"https://example.test/a?b=c&d=$(id);`id`|x>y", true},
      {"HTTPS://Example.test", true},
      {"hTtP://x", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"ftp://example.test", false},
      {"mailto:a@b.test", false},
      {"http:example.test", false},
      {"http://", false},
      {"http:///etc/passwd", false},
      {" http://example.test", false},
      {"http://example.test/\nsecond", false},
      {"http://example.test/\x1b[2J", false},
      {"http://example.test/\x7f", false},
      {"http://exa mple.test", false},
      {"--help", false},
      {"", false},
      {"https", false},
      {"httpx://example.test", false},
  };
  for (const auto& c : cases) {
    // The recorder outlives the iteration, so old entries would spoil the count; the trace capture
    // is new for each case.
    recorder_->opened.clear();
    TraceCapture trace;
    EXPECT_EQ(Browser::navigateToURL(c.url), c.allowed) << c.url;
    EXPECT_EQ(recorder_->opened.size(), c.allowed ? 1u : 0u) << c.url;
    if (c.allowed && recorder_->opened.size() == 1) {
      // The address arrives unchanged, without lowering its case or escaping it. The size check
      // above guards the index, because a failed EXPECT does not stop the test.
      EXPECT_EQ(recorder_->opened[0], c.url);
    } else if (!c.allowed) {
      EXPECT_TRUE(trace.contains("Browser: refused")) << c.url;
    }
  }
}

TEST_F(BrowserTest, OpenerFailureIsReported) {
  recorder_->succeed = false;
  EXPECT_FALSE(Browser::navigateToURL("https://example.test"));
}

// The system opener runs the program with the address as one argument and no shell: a fake
// launcher writes what it received, and shell syntax in the address stays inert.
TEST(SystemBrowserOpener, PassesTheAddressAsOneArgument) {
  // mkdtemp fills in the X characters in place, so it needs a writable array rather than a string
  // literal.
  char folderTemplate[] = "/tmp/vantrel-browser-XXXXXX";
  ASSERT_NE(mkdtemp(folderTemplate), nullptr);
  std::string folder = folderTemplate;
  std::string script = folder + "/fake-open";
  std::string out = folder + "/args";
  std::string marker = folder + "/pwned";
  {
    // The inner block closes the stream before the launch: the script must be flushed, and Linux
    // refuses to execute a file still open for writing.
    std::ofstream s(script);
    s << "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > '" << out << "'\n";
  }
  ASSERT_EQ(chmod(script.c_str(), 0700), 0);

  // If a shell ever saw this text, the semicolon or the $( ) would create the marker file.
  std::string url = "https://example.test/?q=a b;touch " + marker + "&x=$(touch " + marker + ")";
  SystemBrowserOpener opener(script);
  ASSERT_TRUE(opener.open(url));
  // Waits for the child to finish; without it the output might be read before it is written.
  opener.reap(true);
  EXPECT_EQ(opener.runningChildren(), 0u);

  std::ifstream in(out);
  std::stringstream got;
  got << in.rdbuf();
  // The script prints the argument count and then each argument, each followed by a bar. An
  // address split at its space would start with a number above 1.
  EXPECT_EQ(got.str(), "1|" + url + "|");
  EXPECT_NE(access(marker.c_str(), F_OK), 0);

  unlink(out.c_str());
  unlink(script.c_str());
  rmdir(folder.c_str());
}

// The failure to start has to be known before open() returns, since its result already says so.
TEST(SystemBrowserOpener, MissingProgramIsTracedNotThrown) {
  TraceCapture trace;
  SystemBrowserOpener opener("/nonexistent/vantrel-no-such-opener");
  EXPECT_FALSE(opener.open("https://example.test"));
  EXPECT_TRUE(trace.contains("Browser: cannot start"));
}
