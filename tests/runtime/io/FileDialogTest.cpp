/*
 * Exercises choosing, reading and writing files without a window. FileFilter decides by name,
 * FolderFileDialog serves saves and opens from one folder, and RecordingFileDialog stands in for
 * the current dialog of the process. In the folder dialog an open takes the selected name if one
 * is set, otherwise the first acceptable file by name, and both routes must pass the filter and
 * the check for a plain file.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "runtime/core/Trace.hpp"
#include "runtime/io/FileDialog.hpp"

namespace fs = std::filesystem;
using runtime::FileDialog;
using runtime::FileFilter;
using runtime::FolderFileDialog;
using runtime::RecordingFileDialog;
using runtime::TraceCapture;

// Patterns are separated by semicolons, trimmed, and compared with the whole name; one match is
// enough. So "*.png" needs the dot and nothing after it, while "*.*" also accepts a name without a
// dot.
TEST(FileFilter, PatternsMatchExtensionsWithoutCase) {
  FileFilter images("Image Files (*.jpg,*.png)", "*.jpg;*.png");
  EXPECT_TRUE(images.matches("a.jpg"));
  EXPECT_TRUE(images.matches("B.PNG"));
  EXPECT_TRUE(images.matches("x.tar.png"));
  EXPECT_FALSE(images.matches("a.jpeg"));
  EXPECT_FALSE(images.matches("png"));
  EXPECT_TRUE(images.matches(".png"));  // "*" may be empty, like the default name ".xml"
  EXPECT_FALSE(images.matches("a.png.txt"));
  EXPECT_TRUE(FileFilter("all", "*.*").matches("anything"));
  EXPECT_TRUE(FileFilter("all", " *.mp3 ; * ").matches("x"));
  EXPECT_FALSE(FileFilter("none", "").matches("x"));
}

class FolderFileDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char t[] = "/tmp/vantrel-files-XXXXXX";
    ASSERT_NE(mkdtemp(t), nullptr);
    root_ = t;
    // Only named here, not created, so the first save has to make it.
    folder_ = root_ + "/out";
  }
  void TearDown() override { fs::remove_all(root_); }
  // Binary mode keeps the bytes exact. A file that cannot be opened reads as an empty string.
  static std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string root_, folder_;
};

TEST_F(FolderFileDialogTest, SavesIntoTheFolderAndOpensBack) {
  FolderFileDialog dialog(folder_);
  ASSERT_TRUE(dialog.saveText("<data>\n</data>", "config.xml"));
  EXPECT_EQ(slurp(folder_ + "/config.xml"), "<data>\n</data>");
  ASSERT_TRUE(dialog.saveText("<levels/>", "config.xml"));  // a later save replaces it
  EXPECT_EQ(slurp(folder_ + "/config.xml"), "<levels/>");
  ASSERT_TRUE(dialog.saveText("x", ".xml"));

  auto opened = dialog.openFile({FileFilter("XML", "*.xml")});
  ASSERT_TRUE(opened);
  // With nothing selected the order of names decides, and '.' sorts before 'c'.
  EXPECT_EQ(opened->name, ".xml");  // first by name
  dialog.setSelection("config.xml");
  opened = dialog.openFile({FileFilter("XML", "*.xml")});
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->name, "config.xml");
  EXPECT_EQ(opened->bytes, "<levels/>");
}

// A name must be a single path component without separators or control characters, and neither "."
// nor "..". The same rule holds when saving and when selecting a file to open.
TEST_F(FolderFileDialogTest, NamesOutsideTheFolderAreRefused) {
  FolderFileDialog dialog(folder_);
  // Made beforehand so that a missing folder cannot be the cause of the failures, and so that
  // is_empty below has something to look at.
  fs::create_directories(folder_);
  const std::string names[] = {"",
                               ".",
                               "..",
                               "../escape.xml",
                               "/tmp/abs.xml",
                               "a/b.xml",
                               "a\\b.xml",
                               "line\nbreak.xml",
                               std::string("nul\0.xml", 8)};
  for (const std::string& name : names) {
    TraceCapture trace;
    EXPECT_FALSE(dialog.saveText("x", name)) << name;
    EXPECT_TRUE(trace.contains("FileDialog: refused file name")) << name;
    dialog.setSelection(name);
    if (!name.empty()) {
      EXPECT_FALSE(dialog.openFile({})) << name;
    }
  }
  // This is where "../escape.xml" would have landed.
  EXPECT_FALSE(fs::exists(root_ + "/escape.xml"));
  EXPECT_TRUE(fs::is_empty(folder_));
}

// Sorted by name, the folder holds a-link.png, dir.png, song.mp3 and z.PNG. The first two match
// the image filter but are a link and a directory, the third fails the filter, so the last one is
// opened.
TEST_F(FolderFileDialogTest, OpenHonoursTheFilterAndSkipsWhatIsNoPlainFile) {
  fs::create_directories(folder_ + "/dir.png");
  std::ofstream(root_ + "/outside.png") << "secret";
  fs::create_symlink(root_ + "/outside.png", folder_ + "/a-link.png");
  std::ofstream(folder_ + "/song.mp3") << "ID3";
  std::ofstream(folder_ + "/z.PNG") << "\x89PNG";
  FolderFileDialog dialog(folder_);

  auto img = dialog.openFile({FileFilter("Image Files (*.jpg,*.png)", "*.jpg;*.png")});
  ASSERT_TRUE(img);
  EXPECT_EQ(img->name, "z.PNG");
  EXPECT_EQ(img->bytes, "\x89PNG");
  EXPECT_FALSE(dialog.openFile({FileFilter("Video", "*.flv")}));

  // A selection the filter rejects gives no file at all; it does not fall back to another one that
  // would match, such as z.PNG.
  dialog.setSelection("song.mp3");
  TraceCapture trace;
  EXPECT_FALSE(dialog.openFile({FileFilter("Images", "*.png")}));
  EXPECT_TRUE(trace.contains("does not match"));
  // An empty filter list places no limit on the name.
  EXPECT_TRUE(dialog.openFile({}));
  // The link is refused even when chosen by name and without a filter, so content from outside the
  // folder cannot come in through it.
  dialog.setSelection("a-link.png");
  EXPECT_FALSE(dialog.openFile({}));
  dialog.setSelection("missing.png");
  EXPECT_FALSE(dialog.openFile({}));
}

TEST_F(FolderFileDialogTest, SaveIntoAnUnusableFolderFailsWithATrace) {
  // A plain file as parent makes creating the folder impossible for any user, whereas permissions
  // would not stop root.
  std::ofstream(root_ + "/file") << "x";
  FolderFileDialog dialog(root_ + "/file/sub");
  TraceCapture trace;
  EXPECT_FALSE(dialog.saveText("x", "a.xml"));
  EXPECT_TRUE(trace.contains("FileDialog: cannot save a.xml"));
}

TEST(FileDialog, InstalledFakeRecordsAndAnswers) {
  auto fake = std::make_shared<RecordingFileDialog>();
  // The current dialog is shared by the process, so the old one is kept and put back at the end.
  auto previous = FileDialog::setCurrent(fake);
  EXPECT_TRUE(FileDialog::current().saveText("t", "config.xml"));
  ASSERT_EQ(fake->saves.size(), 1u);
  EXPECT_EQ(fake->saves[0].name, "config.xml");
  EXPECT_EQ(fake->saves[0].bytes, "t");
  // The answer is used up by one open. The second call finds none but is still recorded, hence two
  // entries in openedWith.
  fake->nextOpen = runtime::OpenedFile{"a.png", "bytes"};
  auto got = FileDialog::current().openFile({FileFilter("Images", "*.png")});
  ASSERT_TRUE(got);
  EXPECT_EQ(got->bytes, "bytes");
  EXPECT_FALSE(FileDialog::current().openFile({}));  // answered once
  ASSERT_EQ(fake->openedWith.size(), 2u);
  EXPECT_EQ(fake->openedWith[0][0].extension, "*.png");
  FileDialog::setCurrent(previous);
}
