/*
 * Drives FileUtil's open and save flow with a recording dialog in place of the real one, so that a
 * test decides which file is picked or that the user cancels. The fixture installs the dialog and
 * clears FileUtil around each test, because the filter, the stored completion function and the
 * last file are static and shared by all calls. A test queues one file with offer(), calls
 * browse(), and reads the values that the record function has collected in reports. The completion
 * runs before browse() returns here, so the checks can follow directly.
 */
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "plox/system/Sounds.hpp"
#include "plox/system/util/FileUtil.hpp"
#include "runtime/bitmap/BitmapData.hpp"
#include "runtime/core/Trace.hpp"
#include "runtime/io/FileDialog.hpp"
#include "runtime/sound/Sound.hpp"
#include "support/WavWriter.hpp"

using plox::FileUtil;
using runtime::Value;

namespace {

std::string asText(const std::vector<std::uint8_t>& b) { return std::string(b.begin(), b.end()); }

std::vector<std::uint8_t> pngBytes() {
  runtime::BitmapData bitmap(3, 2, true, 0xFF336699);
  // One half-transparent corner lets the image test see that alpha survives encoding and decoding;
  // the other five pixels stay opaque.
  bitmap.setPixel32(0, 0, 0x80FF0000);
  return *bitmap.encodePNGToBytes();
}

std::vector<std::uint8_t> jpegBytes() {
  // Has no alpha channel and measures 8 by 6, unlike the 3 by 2 PNG, so the two pictures cannot be
  // mistaken for each other.
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 8, 6);
  // The fill colour is read as RRGGBBAA, so green is 0xC0. The image test allows a difference of 3
  // because JPEG is lossy.
  gdk_pixbuf_fill(pixbuf, 0x20C040FF);
  gchar* buffer = nullptr;
  gsize size = 0;
  gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, "jpeg", nullptr, "quality", "100", nullptr);
  // The buffer is handed over to the caller, so its bytes are copied before g_free releases it.
  std::vector<std::uint8_t> out(buffer, buffer + size);
  g_free(buffer);
  g_object_unref(pixbuf);
  return out;
}

class FileUtilTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FileUtil::reset();
    dialog = std::make_shared<runtime::RecordingFileDialog>();
    previous_ = runtime::FileDialog::setCurrent(dialog);
  }
  void TearDown() override {
    runtime::FileDialog::setCurrent(previous_);
    FileUtil::reset();
    // The audio test leaves its sound registered under the file's name, which would otherwise stay
    // for later tests.
    plox::Sounds::reset();
  }

  // Queues one file for the next browse(). The dialog uses it up, so another browse() without a
  // new offer() counts as a cancel.
  void offer(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    dialog->nextOpen = runtime::OpenedFile{name, asText(bytes)};
  }

  std::shared_ptr<runtime::RecordingFileDialog> dialog;
  std::vector<Value> reports;
  // Captures this, so it must not outlive the fixture. FileUtil keeps a copy of it, which the
  // reset in TearDown drops.
  FileUtil::Complete record = [this](const Value& file) { reports.push_back(file); };

 private:
  std::shared_ptr<runtime::FileDialog> previous_;
};

TEST_F(FileUtilTest, SaveOffersTheDefaultName) {
  FileUtil::saveTextFile("<config/>");
  FileUtil::saveTextFile("<config/>", "config.xml");
  ASSERT_EQ(dialog->saves.size(), 2u);
  // With no name given, the suggestion is the bare extension.
  EXPECT_EQ(dialog->saves[0].name, ".xml");
  EXPECT_EQ(dialog->saves[0].bytes, "<config/>");
  EXPECT_EQ(dialog->saves[1].name, "config.xml");
  dialog->cancelSaves = true;
  FileUtil::saveTextFile("x");  // a cancelled save reports nothing and throws nothing
}

TEST_F(FileUtilTest, ImageFilterReportsTheDecodedBitmap) {
  for (const auto& [name, bytes] : std::vector<std::pair<std::string, std::vector<std::uint8_t>>>{
           {"shot.png", pngBytes()}, {"photo.jpg", jpegBytes()}}) {
    reports.clear();
    offer(name, bytes);
    FileUtil::browse(FileUtil::FILTER_IMAGE, record);
    ASSERT_EQ(reports.size(), 1u) << name;
    const Value& file = reports[0];
    EXPECT_EQ(file["name"].toString(), name);
    auto bitmap = file["content"].object<runtime::BitmapData>();
    ASSERT_NE(bitmap, nullptr) << name;
    // The statics size, data and content describe the same file as the report does.
    EXPECT_EQ(FileUtil::size, double(bytes.size()));
    EXPECT_EQ(FileUtil::data->bytes, bytes);
    EXPECT_TRUE(file["content"] == FileUtil::content);
    if (name == "shot.png") {
      EXPECT_EQ(bitmap->width(), 3);
      EXPECT_EQ(bitmap->height(), 2);
      EXPECT_EQ(bitmap->getPixel32(1, 1), 0xFF336699u);
      EXPECT_EQ(bitmap->getPixel32(0, 0) >> 24, 0x80u);
    } else {
      EXPECT_EQ(bitmap->width(), 8);
      EXPECT_EQ(bitmap->height(), 6);
      EXPECT_EQ(bitmap->getPixel32(4, 4) >> 24, 0xFFu);
      // Shifting by 8 brings green into the low byte: 0x20C040 gives 0xC0.
      EXPECT_NEAR(double((bitmap->getPixel32(4, 4) >> 8) & 0xFF), 0xC0, 3);
    }
  }
  ASSERT_EQ(dialog->openedWith.size(), 2u);
  ASSERT_EQ(dialog->openedWith[0].size(), 1u);
  // Both types share one filter entry, so the dialog shows them together.
  EXPECT_EQ(dialog->openedWith[0][0].extension, "*.jpg;*.png");
}

TEST_F(FileUtilTest, AudioFilterReportsASound) {
  // The name says mp3 but the bytes are a WAV, so the sound has to be recognised by its content.
  offer("beep.mp3", testing_support::makeWav({}));
  FileUtil::browse(FileUtil::FILTER_AUDIO, record);
  ASSERT_EQ(reports.size(), 1u);
  auto sound = reports[0]["content"].object<runtime::Sound>();
  ASSERT_NE(sound, nullptr);
  EXPECT_NEAR(sound->length(), 1000, 1);
  // The sound service knows it by the file's name, as the same sound.
  ASSERT_TRUE(plox::Sounds::exists("beep.mp3"));
  EXPECT_EQ(plox::Sounds::getSound("beep.mp3")->sound(), sound);
}

TEST_F(FileUtilTest, OtherFiltersReportACopyOfTheBytes) {
  for (const runtime::FileFilter* filter :
       {&FileUtil::FILTER_ALL, &FileUtil::FILTER_VIDEO, &FileUtil::FILTER_FLV}) {
    reports.clear();
    // The zero byte and the 0xFF would be cut off or changed if the content were handled as a C
    // string or as UTF-8 text.
    const std::vector<std::uint8_t> bytes = {'<', 'a', '/', '>', 0, 0xFF};
    offer("x.xml", bytes);
    FileUtil::browse(*filter, record);
    ASSERT_EQ(reports.size(), 1u);
    const Value& file = reports[0];
    auto data = file["data"].object<FileUtil::Bytes>();
    auto copy = file["byteArray"].object<FileUtil::Bytes>();
    ASSERT_NE(data, nullptr);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(data, copy);
    EXPECT_EQ(data->bytes, bytes);
    EXPECT_EQ(copy->bytes, bytes);
    EXPECT_TRUE(file["content"] == file["byteArray"]);
    data->bytes.clear();  // the copy is separate
    EXPECT_EQ(copy->bytes, bytes);
    EXPECT_EQ(FileUtil::currentFilter().extension, filter->extension);
  }
}

TEST_F(FileUtilTest, UndecodableContentIsReportedAsNullWithATraceLine) {
  runtime::TraceCapture trace;
  offer("broken.png", {'n', 'o', 't', ' ', 'p', 'n', 'g'});
  FileUtil::browse(FileUtil::FILTER_IMAGE, record);
  offer("broken.mp3", {1, 2, 3});
  FileUtil::browse(FileUtil::FILTER_AUDIO, record);
  // A failed decode still calls the completion, once per file, so a caller learns that the load
  // has ended.
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_TRUE(reports[0]["content"].isNull());
  EXPECT_TRUE(reports[1]["content"].isNull());
  EXPECT_TRUE(trace.contains("broken.png"));
  EXPECT_TRUE(trace.contains("broken.mp3"));
}

TEST_F(FileUtilTest, CancelReportsNothingAndKeepsTheLastFile) {
  offer("a.xml", {'a'});
  FileUtil::browse(FileUtil::FILTER_ALL, record);
  FileUtil::browse(FileUtil::FILTER_IMAGE);  // cancelled: nextOpen was used up
  EXPECT_EQ(reports.size(), 1u);
  EXPECT_EQ(FileUtil::name, "a.xml");
  // The filter changes as soon as browse() is called, whatever the dialog returns, while the name
  // stays with the last file opened.
  EXPECT_EQ(FileUtil::currentFilter().extension, FileUtil::FILTER_IMAGE.extension);
}

TEST_F(FileUtilTest, OmittedCompletionKeepsThePreviousOne) {
  FileUtil::browse(FileUtil::FILTER_ALL, record);  // cancelled, but the function is stored
  offer("b.xml", {'b'});
  FileUtil::browse();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0]["name"].toString(), "b.xml");

  // Without any function given, the default does nothing.
  FileUtil::reset();
  offer("c.xml", {'c'});
  FileUtil::browse();
  EXPECT_EQ(FileUtil::name, "c.xml");
  EXPECT_EQ(reports.size(), 1u);
}

TEST_F(FileUtilTest, CompletionMayBrowseAgain) {
  int calls = 0;
  FileUtil::Complete again = [&](const Value&) {
    if (++calls == 1) {
      offer("second.xml", {'2'});
      // This replaces the stored completion while the first one is still running. The second file
      // must go to the new function, so calls stays at 1.
      FileUtil::browse(FileUtil::FILTER_ALL, [&](const Value& f) { reports.push_back(f); });
    }
  };
  offer("first.xml", {'1'});
  FileUtil::browse(FileUtil::FILTER_ALL, again);
  EXPECT_EQ(calls, 1);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0]["name"].toString(), "second.xml");
}

}  // namespace
