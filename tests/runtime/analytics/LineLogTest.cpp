// The log's lines stay whole whatever the disk does, and the log stays within its cap.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "runtime/analytics/LineLog.hpp"
#include "support/FullDisk.hpp"

namespace runtime {
namespace {
namespace fs = std::filesystem;
using testing_support::FullDisk;

std::string contents(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class LineLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "linelog-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root = pattern;
    file = root / "nested" / "events.jsonl";
  }
  void TearDown() override { fs::remove_all(root); }
  fs::path root, file;
};

TEST_F(LineLogTest, AWriteCutShortLeavesNoPartOfItsLine) {
  // A disk with room for part of the second line, and one with room for none of it.
  for (std::size_t room : {std::size_t{5}, std::size_t{0}}) {
    SCOPED_TRACE(room);
    fs::remove_all(root / "nested");
    {
      LineLog log(file);
      ASSERT_TRUE(log.append(R"({"event":"first"})"));
      {
        FullDisk disk(0, room);
        std::string why;
        EXPECT_FALSE(log.append(R"({"event":"second"})", &why));
        EXPECT_EQ(why, "cannot write " + file.string() + ": No space left on device");
      }
      EXPECT_EQ(contents(file), "{\"event\":\"first\"}\n");
      // Room again: the next line starts a line of its own.
      ASSERT_TRUE(log.append(R"({"event":"third"})"));
    }
    EXPECT_EQ(contents(file), "{\"event\":\"first\"}\n{\"event\":\"third\"}\n");
  }
}

TEST_F(LineLogTest, ATornLastLineIsDroppedWhenTheFileIsOpened) {
  struct Case {
    std::string before;
    std::string after;
  };
  const std::vector<Case> cases = {
      {"{\"a\":1}\n{\"b\":", "{\"a\":1}\n{\"c\":3}\n"},
      {"{\"b\":", "{\"c\":3}\n"},
      {"{\"a\":1}\n", "{\"a\":1}\n{\"c\":3}\n"},
      // Longer than one read backwards.
      {std::string(5000, 'x') + "\n" + std::string(9000, 'y'),
       std::string(5000, 'x') + "\n{\"c\":3}\n"},
      {"", "{\"c\":3}\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before.substr(0, 20));
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc) << c.before;
    LineLog log(file);
    ASSERT_TRUE(log.append(R"({"c":3})"));
    EXPECT_EQ(contents(file), c.after);
  }
}

TEST_F(LineLogTest, ALogDeletedMeanwhileIsMadeAgain) {
  LineLog log(file);
  ASSERT_TRUE(log.append("one"));
  fs::remove(file);
  ASSERT_TRUE(log.append("two"));
  EXPECT_EQ(contents(file), "two\n");
}

TEST_F(LineLogTest, RotatesBeforeALineWouldPassTheCap) {
  const std::string line(29, 'l');  // 30 bytes with its newline
  LineLog log(file, 100);
  std::vector<std::string> lines;
  for (int i = 0; i < 7; ++i) {
    lines.push_back(std::to_string(i) + line.substr(1));
    ASSERT_TRUE(log.append(lines.back()));
    EXPECT_LE(fs::file_size(file), 100u);
  }
  // Three lines fill a file (a fourth would pass 100 bytes); the older file was replaced once.
  EXPECT_EQ(contents(log.rotated()), lines[3] + "\n" + lines[4] + "\n" + lines[5] + "\n");
  EXPECT_EQ(contents(file), lines[6] + "\n");

  // A line longer than the cap goes into a file of its own, and the next one moves it on.
  const std::string huge(150, 'h');
  ASSERT_TRUE(log.append(huge));
  EXPECT_EQ(contents(file), huge + "\n");
  ASSERT_TRUE(log.append("after"));
  EXPECT_EQ(contents(log.rotated()), huge + "\n");
  EXPECT_EQ(contents(file), "after\n");
}

}  // namespace
}  // namespace runtime
