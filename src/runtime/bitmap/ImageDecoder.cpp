#include "runtime/bitmap/ImageDecoder.hpp"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <iterator>
#include <string_view>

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

std::int64_t be16(std::span<const std::uint8_t> b, std::size_t at) {
  return (std::int64_t{b[at]} << 8) | b[at + 1];
}
std::int64_t be32(std::span<const std::uint8_t> b, std::size_t at) {
  return (be16(b, at) << 16) | be16(b, at + 2);
}

// Whether the size the picture's header states is too large. The loaders allocate by that size
// whatever size they are told to give (a GIF's logical screen, a JPEG scaled by an eighth at
// most, a PNG in full), so a few dozen bytes could cost hundreds of MB and seconds before the
// size check after the header; it is read here first.
bool statedTooLarge(std::string_view type, std::span<const std::uint8_t> b) {
  if (type == "gif") return b.size() >= 10 && tooLargeSize(b[6] | (b[7] << 8), b[8] | (b[9] << 8));
  if (type == "png")
    return b.size() >= 24 && b[12] == 'I' && b[13] == 'H' && b[14] == 'D' && b[15] == 'R' &&
           tooLargeSize(be32(b, 16), be32(b, 20));
  // JPEG: the markers up to the first frame header, which holds height and width.
  for (std::size_t i = 2; i + 4 <= b.size();) {
    if (b[i] != 0xFF) {  // bytes between segments are skipped up to a marker, as the decoder does
      ++i;
      continue;
    }
    const std::uint8_t m = b[i + 1];
    if (m == 0xFF) {  // fill byte
      ++i;
      continue;
    }
    if (m == 0x01 || (m >= 0xD0 && m <= 0xD8)) {  // markers without a length
      i += 2;
      continue;
    }
    if (m == 0xDA || m == 0xD9) return false;  // scan data or the end: no frame header before
    const bool frame = m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
    if (frame) return i + 9 <= b.size() && tooLargeSize(be16(b, i + 7), be16(b, i + 5));
    i += 2 + static_cast<std::size_t>(be16(b, i + 2));
  }
  return false;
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
  if (statedTooLarge(type, bytes)) {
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
