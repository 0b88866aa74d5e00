#include "plox/system/util/FileUtil.hpp"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <optional>

#include "plox/system/Sounds.hpp"
#include "runtime/bitmap/BitmapData.hpp"
#include "runtime/core/Trace.hpp"
#include "runtime/io/FileDialog.hpp"
#include "runtime/sound/Sound.hpp"

namespace plox {

namespace {

runtime::FileFilter& filter() {
  static runtime::FileFilter current = FileUtil::FILTER_ALL;
  return current;
}

struct SizeCheck {
  bool tooLarge = false;
};

// Refuses images larger than a bitmap may be before gdk-pixbuf allocates their pixels.
void onSizePrepared(GdkPixbufLoader* loader, int width, int height, gpointer user) {
  auto* check = static_cast<SizeCheck*>(user);
  if (width > runtime::BitmapData::MAX_SIDE || height > runtime::BitmapData::MAX_SIDE ||
      static_cast<std::int64_t>(width) * height > runtime::BitmapData::MAX_PIXELS) {
    check->tooLarge = true;
    gdk_pixbuf_loader_set_size(loader, 1, 1);
  }
}

// A user's file is outside input: decoded by gdk-pixbuf's hardened loaders, never by hand.
std::shared_ptr<runtime::BitmapData> decodeImage(const std::vector<std::uint8_t>& bytes) {
  if (bytes.empty()) return nullptr;
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
  SizeCheck check;
  g_signal_connect(loader, "size-prepared", G_CALLBACK(onSizePrepared), &check);
  GError* error = nullptr;
  bool ok = gdk_pixbuf_loader_write(loader, bytes.data(), bytes.size(), &error);
  if (error) g_clear_error(&error);
  // Closing is required whatever the write gave.
  ok = gdk_pixbuf_loader_close(loader, &error) && ok;
  if (error) g_clear_error(&error);
  std::shared_ptr<runtime::BitmapData> bitmap;
  GdkPixbuf* pixbuf = ok && !check.tooLarge ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
  if (pixbuf && gdk_pixbuf_get_bits_per_sample(pixbuf) == 8 &&
      gdk_pixbuf_get_colorspace(pixbuf) == GDK_COLORSPACE_RGB) {
    const int channels = gdk_pixbuf_get_n_channels(pixbuf);
    if (channels == 3 || channels == 4)
      bitmap = runtime::BitmapData::fromRGBA(
          gdk_pixbuf_get_width(pixbuf), gdk_pixbuf_get_height(pixbuf),
          gdk_pixbuf_read_pixels(pixbuf),
          static_cast<std::size_t>(gdk_pixbuf_get_rowstride(pixbuf)), channels);
  }
  g_object_unref(loader);
  return bitmap;
}

bool sameFilter(const runtime::FileFilter& a, const runtime::FileFilter& b) {
  return a.description == b.description && a.extension == b.extension;
}

}  // namespace

void FileUtil::saveTextFile(const std::string& text, const std::string& defaultName) {
  runtime::FileDialog::current().saveText(text, defaultName);
}

const runtime::FileFilter& FileUtil::currentFilter() { return filter(); }

void FileUtil::browse(const runtime::FileFilter& with, Complete complete) {
  filter() = with;
  if (complete) onComplete = std::move(complete);
  std::optional<runtime::OpenedFile> file = runtime::FileDialog::current().openFile({with});
  if (!file) return;  // cancelled, or the file could not be read

  std::vector<std::uint8_t> bytes(file->bytes.begin(), file->bytes.end());
  name = file->name;
  size = static_cast<double>(bytes.size());
  data = std::make_shared<Bytes>(bytes);
  byteArray = std::make_shared<Bytes>(std::move(bytes));
  content = runtime::Value(byteArray);

  if (sameFilter(with, FILTER_IMAGE)) {
    auto bitmap = decodeImage(byteArray->bytes);
    if (!bitmap) runtime::trace("FileUtil: " + name + " is no image that can be read");
    content = bitmap ? runtime::Value(bitmap) : runtime::Value::null();
  } else if (sameFilter(with, FILTER_AUDIO)) {
    // A sound of the sound service under the file's name, so it plays by that name too.
    const std::shared_ptr<runtime::Sound> sound =
        Sounds::fromBytes(name, byteArray->bytes)->sound();
    if (!sound) runtime::trace("FileUtil: " + name + " is no sound that can be played");
    content = sound ? runtime::Value(sound) : runtime::Value::null();
  }

  runtime::Value record = runtime::Value::record({{"name", runtime::Value(name)},
                                                  {"data", runtime::Value(data)},
                                                  {"byteArray", runtime::Value(byteArray)},
                                                  {"content", content}});
  // A copy: the function may browse again and replace itself.
  Complete report = onComplete;
  if (report) report(record);
}

void FileUtil::reset() {
  name.clear();
  size = 0;
  data.reset();
  byteArray.reset();
  content = runtime::Value();
  onComplete = [](const runtime::Value&) {};
  filter() = FILTER_ALL;
}

}  // namespace plox
