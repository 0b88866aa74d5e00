#include "runtime/bitmap/ImageDecoder.hpp"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <iterator>

namespace runtime {

namespace {

bool tooLargeSize(std::int64_t width, std::int64_t height) {
  return width > ImageDecoder::MAX_SIDE || height > ImageDecoder::MAX_SIDE;
}

struct SizeCheck {
  bool tooLarge = false;
};

void onSizePrepared(GdkPixbufLoader* loader, int width, int height, gpointer user) {
  auto* check = static_cast<SizeCheck*>(user);
  if (tooLargeSize(width, height)) {
    check->tooLarge = true;
    gdk_pixbuf_loader_set_size(loader, 1, 1);
  }
}

void setError(std::string* error, const char* text) {
  if (error) *error = text;
}

// A GIF's frames are put together on its logical screen, which the loader allocates at the size
// the header states whatever size it was told to give, so that size is checked first.
bool gifScreenTooLarge(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 10 || bytes[0] != 'G' || bytes[1] != 'I' || bytes[2] != 'F') return false;
  return tooLargeSize(bytes[6] | (bytes[7] << 8), bytes[8] | (bytes[9] << 8));
}

// The loader of the picture's format, by its signature: only these three are taken. The image
// library would otherwise pick among all its loaders by content, SVG among them, which draws
// whatever the document asks for (a few KB of nested uses kept it busy for minutes), and
// formats such as TIFF, ICO or XPM that pictures of the network never need.
const char* loaderOf(std::span<const std::uint8_t> b) {
  static const std::uint8_t png[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (b.size() >= sizeof png && std::equal(std::begin(png), std::end(png), b.begin())) return "png";
  if (b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) return "jpeg";
  if (b.size() >= 6 && b[0] == 'G' && b[1] == 'I' && b[2] == 'F' && b[3] == '8' &&
      (b[4] == '7' || b[4] == '9') && b[5] == 'a')
    return "gif";
  return nullptr;
}

const char* const kTooLarge = "the picture is more than 4096 pixels on a side";

// Bytes are handed over in pieces, so that a picture found too large is not decoded on.
constexpr std::size_t kWriteChunk = 16 * 1024;

}  // namespace

std::shared_ptr<BitmapData> ImageDecoder::decode(std::span<const std::uint8_t> bytes,
                                                 std::string* error) {
  if (bytes.empty()) {
    setError(error, "no picture: the data is empty");
    return nullptr;
  }
  const char* type = loaderOf(bytes);
  if (!type) {
    setError(error, "no picture that can be read");
    return nullptr;
  }
  if (gifScreenTooLarge(bytes)) {
    setError(error, kTooLarge);
    return nullptr;
  }
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type(type, nullptr);
  if (!loader) {
    setError(error, "no picture that can be read");
    return nullptr;
  }
  SizeCheck check;
  g_signal_connect(loader, "size-prepared", G_CALLBACK(onSizePrepared), &check);
  GError* failure = nullptr;
  bool ok = true;
  for (std::size_t at = 0; ok && !check.tooLarge && at < bytes.size(); at += kWriteChunk) {
    const std::size_t n = std::min(kWriteChunk, bytes.size() - at);
    ok = gdk_pixbuf_loader_write(loader, bytes.data() + at, n, &failure);
    if (failure) g_clear_error(&failure);
  }
  // Closing is required whatever the write gave.
  ok = gdk_pixbuf_loader_close(loader, &failure) && ok;
  if (failure) g_clear_error(&failure);
  std::shared_ptr<BitmapData> bitmap;
  GdkPixbuf* pixbuf = ok && !check.tooLarge ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
  if (pixbuf && gdk_pixbuf_get_bits_per_sample(pixbuf) == 8 &&
      gdk_pixbuf_get_colorspace(pixbuf) == GDK_COLORSPACE_RGB) {
    const int channels = gdk_pixbuf_get_n_channels(pixbuf);
    if (channels == 3 || channels == 4)
      bitmap = BitmapData::fromRGBA(gdk_pixbuf_get_width(pixbuf), gdk_pixbuf_get_height(pixbuf),
                                    gdk_pixbuf_read_pixels(pixbuf),
                                    static_cast<std::size_t>(gdk_pixbuf_get_rowstride(pixbuf)),
                                    channels);
  }
  g_object_unref(loader);
  if (!bitmap) setError(error, check.tooLarge ? kTooLarge : "no picture that can be read");
  return bitmap;
}

}  // namespace runtime
