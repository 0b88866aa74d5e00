// Addresses without a scheme read files of the asset folder, and nothing outside it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "runtime/net/Network.hpp"
#include "runtime/net/URLLoader.hpp"
#include "support/NetTestSupport.hpp"

namespace runtime {
namespace {
namespace fs = std::filesystem;
using testing_support::EventLog;
using testing_support::pollUntil;

class AssetLoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "net-assets-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root = pattern;
    fs::create_directories(root / "assets" / "data");
    write(root / "assets" / "data" / "a.txt", "alpha");
    write(root / "assets" / "big.bin", std::string(3000, 'x'));
    write(root / "secret.txt", "outside");
    fs::create_symlink(root / "secret.txt", root / "assets" / "link.txt");
    Network::setAssetFolder(root / "assets");
  }
  void TearDown() override {
    Network::reset();
    fs::remove_all(root);
  }
  static void write(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
  }

  fs::path root;
};

TEST_F(AssetLoadTest, ReadsInsideTheFolderAndRefusesEverythingElse) {
  struct Case {
    std::string address;
    std::string outcome;  // the last event
    std::string text;
  };
  const std::vector<Case> cases = {
      {"data/a.txt", "complete", "alpha"},
      {"data/a.txt?v=2", "complete", "alpha"},
      {"./data/a.txt", "complete", "alpha"},
      {"big.bin", "ioError", ""},  // over the reply limit set below
      {"missing.txt", "ioError", ""},
      {"data", "ioError", ""},
      {"", "ioError", ""},
      {"../secret.txt", "securityError", ""},
      {"data/../../secret.txt", "securityError", ""},
      {"data/../data/a.txt", "securityError", ""},
      {"/etc/hostname", "securityError", ""},
      {"link.txt", "securityError", ""},
  };
  Network::setMaxReplyBytes(2000);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    URLLoader loader;
    EventLog log;
    log.watch(loader);
    loader.load(URLRequest(c.address));
    ASSERT_TRUE(pollUntil([&] { return log.ended(); }));
    EXPECT_EQ(log.events.front(), "open");
    EXPECT_EQ(log.events.back(), c.outcome);
    EXPECT_EQ(loader.text(), c.text);
    EXPECT_EQ(log.events.size(), c.outcome == "complete" ? 3u : 2u) << "open, progress, complete";
  }
}

TEST_F(AssetLoadTest, TheFolderCanBeChangedBetweenLoads) {
  fs::create_directories(root / "other");
  write(root / "other" / "a.txt", "beta");
  Network::setAssetFolder(root / "other");
  URLLoader loader;
  EventLog log;
  log.watch(loader);
  loader.load(URLRequest("a.txt"));
  ASSERT_TRUE(pollUntil([&] { return log.ended(); }));
  EXPECT_EQ(loader.text(), "beta");
  EXPECT_EQ(loader.bytesTotal(), 4);
}

}  // namespace
}  // namespace runtime
