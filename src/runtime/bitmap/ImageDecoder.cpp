/*
 * Decodes encoded picture bytes into a BitmapData through a gdk-pixbuf loader. The loader reports
 * the dimensions during decoding, and onSizePrepared records there whether they exceed the bitmap
 * limits. The result is null on failure, with a message if the caller passed a string for it.
 */
#include "runtime/bitmap/ImageDecoder.hpp"

#include <gdk-pixbuf/gdk-pixbuf.h>

namespace runtime {

namespace {

struct SizeCheck {
  bool tooLarge = false;
};

void onSizePrepared(GdkPixbufLoader* loader, int width, int height, gpointer user) {
  auto* check = static_cast<SizeCheck*>(user);
  // The product is taken in 64 bits because two large int sides could overflow.
  if (width > BitmapData::MAX_SIDE || height > BitmapData::MAX_SIDE ||
      static_cast<std::int64_t>(width) * height > BitmapData::MAX_PIXELS) {
    check->tooLarge = true;
    // Asks for a 1x1 result in place of the full size; decode discards it because tooLarge is set.
    gdk_pixbuf_loader_set_size(loader, 1, 1);
  }
}

void setError(std::string* error, const char* text) {
  if (error) *error = text;
}

}  // namespace

std::shared_ptr<BitmapData> ImageDecoder::decode(std::span<const std::uint8_t> bytes,
                                                 std::string* error) {
  if (bytes.empty()) {
    setError(error, "no picture: the data is empty");
    return nullptr;
  }
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
  SizeCheck check;
  g_signal_connect(loader, "size-prepared", G_CALLBACK(onSizePrepared), &check);
  GError* failure = nullptr;
  bool ok = gdk_pixbuf_loader_write(loader, bytes.data(), bytes.size(), &failure);
  // The error must be null again before it is passed to the close call.
  if (failure) g_clear_error(&failure);
  // Closing is required whatever the write gave.
  ok = gdk_pixbuf_loader_close(loader, &failure) && ok;
  if (failure) g_clear_error(&failure);
  std::shared_ptr<BitmapData> bitmap;
  // The pixbuf belongs to the loader, so its pixels have to be read before the loader is released
  // below.
  GdkPixbuf* pixbuf = ok && !check.tooLarge ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
  // Other sample depths, colour spaces or channel counts leave bitmap null and end in the general
  // error.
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
  if (!bitmap)
    setError(error, check.tooLarge ? "the picture is larger than a bitmap may be"
                                   : "no picture that can be read");
  return bitmap;
}

}  // namespace runtime
