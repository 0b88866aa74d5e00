/*
 * Keeps a bitmap as a cairo image surface of premultiplied 32-bit pixels, while callers pass and
 * receive plain ARGB that is converted on the way in and out. Most pixel operations run the same
 * course: flush cairo and take a raw view, cut the rectangle to a span inside the bitmap, change
 * rows, mark the surface dirty, then take a new revision number. PNG input passes a header check
 * before the decoder sees it, and is then copied into a surface of the bitmap's own. Opaque
 * bitmaps have alpha forced back to 255 after edits, except that outside changes and drawWith only
 * record possible gaps in alphaHoles_. Once disposed, a bitmap has a null surface and reads as 0 x
 * 0.
 */
#include "runtime/bitmap/BitmapData.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <optional>
#include <stdexcept>
#include <utility>

#include "runtime/bitmap/CairoSupport.hpp"
#include "runtime/bitmap/Pixel.hpp"

namespace runtime {

namespace {

// One counter serves all bitmaps, so two bitmaps never hold the same number at once and a changed
// number means changed content. It is incremented before use, so the first value is 1. The atomic
// keeps numbers distinct across threads.
std::uint64_t nextRevision() {
  static std::atomic<std::uint64_t> counter{0};
  return ++counter;
}

bool validSize(int w, int h) {
  // The sides are checked first, and the product is taken in 64 bits so that it cannot overflow an
  // int.
  return w >= 1 && h >= 1 && w <= BitmapData::MAX_SIDE && h <= BitmapData::MAX_SIDE &&
         std::int64_t(w) * h <= BitmapData::MAX_PIXELS;
}

// Integer pixel span [x0, x1) x [y0, y1), already cut to a w x h bitmap.
struct Span {
  // The defaults give an empty span. Cutting can leave x1 below x0, which makes width() negative,
  // so test empty() before using the sizes for a copy or an allocation.
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool empty() const { return x1 <= x0 || y1 <= y0; }
  int width() const { return x1 - x0; }
  int height() const { return y1 - y0; }
};

// Converts to int with the bounds tested first, because casting an out-of-range double is
// undefined. NaN becomes lo and infinities land on a bound. The cast drops the fraction toward
// zero, so callers round beforehand.
int clampInt(double v, int lo, int hi) {
  if (std::isnan(v)) return lo;
  if (v <= lo) return lo;
  if (v >= hi) return hi;
  return static_cast<int>(v);
}

// Edges truncated to whole pixels (fillRect, copy, vectors).
Span cutSpan(const Rectangle& r, int w, int h) {
  if (r.isEmpty()) return {};
  // Position and size are floored separately: x = 1.5 with width 2.7 gives columns 1 and 2 (1 + 2
  // = 3 is the open end), and a width below 1 gives nothing. A rectangle starting at -2 with width
  // 5 keeps columns 0 to 2.
  Span s{clampInt(std::floor(r.x), 0, w), clampInt(std::floor(r.y), 0, h),
         clampInt(std::floor(r.x) + std::floor(r.width), 0, w),
         clampInt(std::floor(r.y) + std::floor(r.height), 0, h)};
  return s;
}

// Every pixel the rectangle touches (counting, hit tests).
Span coverSpan(const Rectangle& r, int w, int h) {
  // Unlike cutSpan, the far edge is rounded up: a rectangle from 1.5 to 4.2 covers columns 1 to 4,
  // so a sliver narrower than a pixel still counts.
  if (r.isEmpty()) return {};
  return {clampInt(std::floor(r.x), 0, w), clampInt(std::floor(r.y), 0, h),
          clampInt(std::ceil(r.right()), 0, w), clampInt(std::ceil(r.bottom()), 0, h)};
}

// A borrowed view into a surface's memory, valid only while that surface lives. The default view
// has no data and zero size, so bounds checks and span loops reject a disposed bitmap without a
// separate test.
struct Pixels {
  std::uint32_t* data = nullptr;
  // The stride may be larger than w because cairo can pad rows, so step between rows with row()
  // and not by adding w.
  int w = 0, h = 0, stride = 0;  // stride in pixels
  std::uint32_t* row(int y) const { return data + std::size_t(y) * stride; }
};

Pixels pixelsOf(cairo_surface_t* s) {
  if (!s) return {};
  // Cairo may hold pending drawing, which must reach memory before direct access. Code that then
  // writes through the view has to mark the surface dirty, or cairo may go on using stale content.
  cairo_surface_flush(s);
  // Cairo gives the stride in bytes; dividing by 4 turns it into pixels and relies on a 32-bit
  // format.
  return {reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(s)),
          cairo_image_surface_get_width(s), cairo_image_surface_get_height(s),
          cairo_image_surface_get_stride(s) / 4};
}

// A premultiplied copy of a span of a surface (for sources that overlap the destination).
cairo_surface_t* copyOf(const Pixels& src, const Span& sp) {
  // The span must be non-empty and lie inside src, since nothing is checked here. The caller owns
  // the returned surface and must destroy it; null means it could not be allocated.
  cairo_surface_t* s = newImageSurface(sp.width(), sp.height());
  if (!s) return nullptr;
  Pixels d = pixelsOf(s);
  // Copied row by row because the two surfaces may have different strides.
  for (int y = 0; y < sp.height(); ++y)
    std::memcpy(d.row(y), src.row(sp.y0 + y) + sp.x0, std::size_t(sp.width()) * 4);
  cairo_surface_mark_dirty(s);
  return s;
}

// Cairo's PNG writer calls this repeatedly with pieces of the file, and closure is the vector that
// collects them in order.
cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(closure);
  out->insert(out->end(), data, data + length);
  return CAIRO_STATUS_SUCCESS;
}

// Read position for the PNG decoder. It only points at the bytes, so the vector must outlive the
// decoding.
struct ByteReader {
  const std::vector<std::uint8_t>* bytes;
  std::size_t pos = 0;
};

cairo_status_t readBytes(void* closure, unsigned char* data, unsigned int length) {
  auto* r = static_cast<ByteReader*>(closure);
  // pos never passes the size, so the subtraction cannot wrap. A request is met in full or fails:
  // with 10 bytes, pos 8 and length 4, only 2 remain and the read error is returned.
  // fromPngSurface reports that status as data cut short.
  if (r->bytes->size() - r->pos < length) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(data, r->bytes->data() + r->pos, length);
  r->pos += length;
  return CAIRO_STATUS_SUCCESS;
}

// Callers may pass a null error when they don't want the reason.
void setError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

std::uint32_t bigEndian32(const std::uint8_t* p) {
  // Each byte is widened before shifting so that the top one cannot shift into the sign bit of an
  // int. Bytes 00 00 02 80 give 640.
  return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) |
         p[3];
}

// Reads a whole file; nullopt with the reason (naming the file) when it cannot.
std::optional<std::vector<std::uint8_t>> readFile(const std::string& path, std::string* error) {
  // Without O_NONBLOCK, opening a named pipe that has no writer would hang here, before the file
  // type check could refuse it.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    setError(error, "cannot read " + path + ": " + std::strerror(errno));
    return std::nullopt;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    setError(error, "cannot read " + path + ": not a regular file");
    return std::nullopt;
  }
  std::vector<std::uint8_t> out;
  std::uint8_t buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    // A signal interrupted the read before any data came; try again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // Saved first because close may overwrite errno.
      int err = errno;
      ::close(fd);
      setError(error, "cannot read " + path + ": " + std::strerror(err));
      return std::nullopt;
    }
    if (n == 0) break;
    out.insert(out.end(), buf, buf + n);
  }
  ::close(fd);
  return out;
}

// Writes all bytes to a new or truncated file; false with the reason (naming the file).
bool writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes,
               std::string* error) {
  // An existing file is emptied right here, before any byte is written. The mode applies only when
  // the file is created, and the umask narrows it further.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    setError(error, "cannot write " + path + ": " + std::strerror(errno));
    return false;
  }
  struct stat st {};
  // Asked while the descriptor is open, as the answer is needed after closing to decide whether a
  // failed output may be deleted.
  const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  std::size_t done = 0;
  int err = 0;
  // write may accept fewer bytes than offered, so the loop resumes at done until everything is
  // out.
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      err = errno;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  // Some file systems report a failed write only on close, so its result counts too. An earlier
  // error is kept because it names the first cause.
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err != 0) {
    setError(error, "cannot write " + path + ": " + std::strerror(err));
    if (regular) ::unlink(path.c_str());  // a cut-off image is worse than none; a device stays
    return false;
  }
  return true;
}

}  // namespace

// Reads the size from the first 29 bytes without decoding, so callers can refuse an image before
// memory is spent on its pixels. The result is not yet held against the bitmap limits.
std::optional<std::pair<int, int>> BitmapData::pngSize(const std::vector<std::uint8_t>& bytes,
                                                       std::string* error) {
  static constexpr std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (bytes.size() < 8 || !std::equal(signature, signature + 8, bytes.begin())) {
    setError(error, "not a PNG (it does not start with the PNG signature)");
    return std::nullopt;
  }
  // The first chunk is the 13-byte header: width, height, ...
  const std::uint8_t* p = bytes.data() + 8;
  // 8 signature bytes, 8 for the chunk's length and type, and 13 of header data make the 29 bytes
  // needed. This test has to pass before the reads at p + 8 and p + 12.
  if (bytes.size() < 8 + 8 + 13 || bigEndian32(p) != 13 || std::memcmp(p + 4, "IHDR", 4) != 0) {
    setError(error, "damaged PNG: its header is missing or cut short");
    return std::nullopt;
  }
  std::uint32_t w = bigEndian32(p + 8), h = bigEndian32(p + 12);
  // PNG allows sizes up to 2^31 - 1, which is also the largest value the casts to int below can
  // hold.
  if (w == 0 || h == 0 || w > 0x7FFFFFFF || h > 0x7FFFFFFF) {
    setError(error, "damaged PNG: its header gives no size");
    return std::nullopt;
  }
  return std::make_pair(static_cast<int>(w), static_cast<int>(h));
}

namespace {

// Takes over the surface and destroys it on success and failure alike. Cairo hands back an error
// surface rather than null, so the status is what tells whether decoding worked.
std::shared_ptr<BitmapData> fromPngSurface(cairo_surface_t* s, std::string* error) {
  cairo_status_t st = cairo_surface_status(s);
  if (st != CAIRO_STATUS_SUCCESS) {
    // The header was sound, so a failure here is in the image data; the decoder reports that
    // as running out of memory, which would send a reader the wrong way.
    setError(error, st == CAIRO_STATUS_READ_ERROR ? "damaged PNG: its data is cut short"
                                                  : "damaged or unsupported PNG data");
    cairo_surface_destroy(s);
    return nullptr;
  }
  // A decoded ARGB32 surface becomes a transparent bitmap, and other formats become an opaque one.
  bool transparent = cairo_image_surface_get_format(s) == CAIRO_FORMAT_ARGB32;
  auto bd = BitmapData::fromSurface(s, transparent);
  cairo_surface_destroy(s);
  if (!bd) setError(error, "unsupported PNG image");
  return bd;
}

}  // namespace

// Throws std::invalid_argument for a bad size and std::bad_alloc when no surface can be made;
// create() gives null for both instead.
BitmapData::BitmapData(int width, int height, bool transparent, std::uint32_t fillColor)
    : transparent_(transparent), revision_(nextRevision()) {
  if (!validSize(width, height))
    throw std::invalid_argument("BitmapData: invalid size " + std::to_string(width) + " x " +
                                std::to_string(height));
  surface_ = newImageSurface(width, height);
  if (!surface_) throw std::bad_alloc();
  // The surface must exist by now, since fillRect works on it. Going through fillRect also
  // premultiplies the colour and forces full alpha on an opaque bitmap.
  fillRect(rect(), fillColor);
}

BitmapData::~BitmapData() {
  if (surface_) cairo_surface_destroy(surface_);
}

std::shared_ptr<BitmapData> BitmapData::create(int width, int height, bool transparent,
                                               std::uint32_t fillColor) {
  // Checked here as well so that the constructor's size exception is not raised; lack of memory is
  // then the failure left to catch.
  if (!validSize(width, height)) return nullptr;
  try {
    return std::make_shared<BitmapData>(width, height, transparent, fillColor);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// Makes an independent copy; the caller still owns the surface passed in. Only sound image
// surfaces of a valid bitmap size are accepted, otherwise the result is null.
std::shared_ptr<BitmapData> BitmapData::fromSurface(cairo_surface_t* surface, bool transparent) {
  if (!surface || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
      cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE)
    return nullptr;
  int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
  auto bd = create(w, h, transparent, 0);
  if (!bd) return nullptr;
  cairo_t* cr = cairo_create(bd->surface_);
  // SOURCE replaces pixels, alpha included. Blending onto the new opaque bitmap's black would
  // darken half-transparent colours before keepOpaque could recover them.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(cr, surface, 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  if (!transparent) bd->keepOpaque(bd->rect());
  bd->touch();
  return bd;
}

// Expects bytes in R, G, B(, A) order with colours not premultiplied. rowStride is in bytes and
// may exceed width * channels; the padding is skipped. Three channels make an opaque bitmap, four
// a transparent one.
std::shared_ptr<BitmapData> BitmapData::fromRGBA(int width, int height, const std::uint8_t* data,
                                                 std::size_t rowStride, int channels) {
  if (!data || (channels != 3 && channels != 4) || !validSize(width, height) ||
      rowStride < std::size_t(width) * std::size_t(channels))
    return nullptr;
  auto bd = create(width, height, channels == 4, 0);
  if (!bd) return nullptr;
  Pixels px = pixelsOf(bd->surface_);
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* src = data + std::size_t(y) * rowStride;
    std::uint32_t* row = px.row(y);
    for (int x = 0; x < width; ++x, src += channels) {
      // Bytes FF 00 00 80 pack to 0x80FF0000 before premultiplying.
      std::uint32_t a = channels == 4 ? src[3] : 0xFF;
      row[x] = pixel::premultiply((a << 24) | (std::uint32_t(src[0]) << 16) |
                                  (std::uint32_t(src[1]) << 8) | src[2]);
    }
  }
  cairo_surface_mark_dirty(bd->surface_);
  bd->touch();
  return bd;
}

std::shared_ptr<BitmapData> BitmapData::decodePNG(const std::string& path, std::string* error) {
  auto bytes = readFile(path, error);
  if (!bytes) return nullptr;
  // The byte decoder doesn't know the path, so its reason is collected here and prefixed. readFile
  // already names the path in its own messages.
  std::string why;
  auto bd = decodePNGFromBytes(*bytes, &why);
  if (!bd) setError(error, path + ": " + why);
  return bd;
}

std::shared_ptr<BitmapData> BitmapData::decodePNGFromBytes(const std::vector<std::uint8_t>& bytes,
                                                           std::string* error) {
  auto size = pngSize(bytes, error);
  if (!size) return nullptr;
  // Refused on the header alone, before the decoder allocates room for the pixels.
  if (!validSize(size->first, size->second)) {
    setError(error, "the PNG is " + std::to_string(size->first) + " x " +
                        std::to_string(size->second) + " pixels, larger than a bitmap may be");
    return nullptr;
  }
  // The reader can live on the stack because cairo pulls the whole stream before the create call
  // returns.
  ByteReader reader{&bytes};
  return fromPngSurface(cairo_image_surface_create_from_png_stream(readBytes, &reader), error);
}

int BitmapData::width() const { return surface_ ? cairo_image_surface_get_width(surface_) : 0; }
int BitmapData::height() const { return surface_ ? cairo_image_surface_get_height(surface_) : 0; }

void BitmapData::touch() { revision_ = nextRevision(); }

// For pixels changed by other means than the methods here. On an opaque bitmap, passing false
// records that some alpha may now be below 255; on a transparent one the flag makes no difference.
void BitmapData::markDirty(bool opaqueKept) {
  if (!surface_) return;
  if (!transparent_ && !opaqueKept) alphaHoles_ = true;
  cairo_surface_mark_dirty(surface_);
  touch();
}

// Sets alpha to 255 in every pixel the area touches. It does not take a new revision, so callers
// follow it with touch().
void BitmapData::keepOpaque(const Rectangle& area) {
  Pixels px = pixelsOf(surface_);
  Span sp = coverSpan(area, px.w, px.h);
  for (int y = sp.y0; y < sp.y1; ++y) {
    std::uint32_t* row = px.row(y);
    // The colour is unpremultiplied before alpha is raised, or it would turn darker: stored
    // 0x80800000 is half-transparent red, reads as 0x80FF0000 and becomes 0xFFFF0000.
    for (int x = sp.x0; x < sp.x1; ++x)
      if ((row[x] >> 24) != 0xFF) row[x] = pixel::unpremultiply(row[x]) | 0xFF000000u;
  }
  if (surface_) cairo_surface_mark_dirty(surface_);
}

std::uint32_t BitmapData::getPixel32(int x, int y) const {
  Pixels px = pixelsOf(surface_);
  if (x < 0 || y < 0 || x >= px.w || y >= px.h) return 0;
  // Premultiplied storage rounds, so at low alpha the colour read can differ slightly from the one
  // set, and at alpha 0 the colour is lost altogether.
  return pixel::unpremultiply(px.row(y)[x]);
}

std::uint32_t BitmapData::getPixel(int x, int y) const { return getPixel32(x, y) & 0xFFFFFF; }

void BitmapData::setPixel32(int x, int y, std::uint32_t argb) {
  Pixels px = pixelsOf(surface_);
  if (x < 0 || y < 0 || x >= px.w || y >= px.h) return;
  if (!transparent_) argb |= 0xFF000000u;
  // Stored as given, replacing the old pixel without blending.
  px.row(y)[x] = pixel::premultiply(argb);
  cairo_surface_mark_dirty_rectangle(surface_, x, y, 1, 1);
  touch();
}

// Keeps the pixel's alpha. On a fully transparent pixel the new colour is therefore lost in
// premultiplying. Outside the bitmap the read gives 0 and the write does nothing.
void BitmapData::setPixel(int x, int y, std::uint32_t rgb) {
  std::uint32_t old = getPixel32(x, y);
  setPixel32(x, y, (old & 0xFF000000u) | (rgb & 0xFFFFFF));
}

// Returns plain ARGB row by row for the part inside the bitmap, so the list is shorter than the
// rectangle's area when it overhangs an edge.
std::vector<std::uint32_t> BitmapData::getVector(const Rectangle& r) const {
  Pixels px = pixelsOf(surface_);
  Span sp = cutSpan(r, px.w, px.h);
  std::vector<std::uint32_t> out;
  if (sp.empty()) return out;
  out.reserve(std::size_t(sp.width()) * sp.height());
  for (int y = sp.y0; y < sp.y1; ++y)
    for (int x = sp.x0; x < sp.x1; ++x) out.push_back(pixel::unpremultiply(px.row(y)[x]));
  return out;
}

void BitmapData::setVector(const Rectangle& r, const std::vector<std::uint32_t>& argb) {
  Pixels px = pixelsOf(surface_);
  Span sp = cutSpan(r, px.w, px.h);
  if (sp.empty() || argb.empty()) return;
  std::size_t i = 0;
  // Values are used up over the cut span, in the order getVector returns them. A rectangle at x =
  // -1 with width 3 takes two values per row, not three. If the list runs out, the remaining
  // pixels stay as they were.
  for (int y = sp.y0; y < sp.y1 && i < argb.size(); ++y)
    for (int x = sp.x0; x < sp.x1 && i < argb.size(); ++x) {
      std::uint32_t c = argb[i++];
      if (!transparent_) c |= 0xFF000000u;
      px.row(y)[x] = pixel::premultiply(c);
    }
  cairo_surface_mark_dirty(surface_);
  touch();
}

void BitmapData::fillRect(const Rectangle& r, std::uint32_t argb) {
  Pixels px = pixelsOf(surface_);
  Span sp = cutSpan(r, px.w, px.h);
  if (sp.empty()) return;
  if (!transparent_) argb |= 0xFF000000u;
  // Converted once for the whole area. The fill replaces pixels, so a translucent colour does not
  // blend with what was there.
  std::uint32_t p = pixel::premultiply(argb);
  for (int y = sp.y0; y < sp.y1; ++y) std::fill(px.row(y) + sp.x0, px.row(y) + sp.x1, p);
  cairo_surface_mark_dirty(surface_);
  touch();
}

void BitmapData::copyPixels(const BitmapData& source, const Rectangle& sourceRect,
                            const Point& destPoint, bool mergeAlpha) {
  Pixels src = pixelsOf(source.surface_), dst = pixelsOf(surface_);
  if (!src.data || !dst.data) return;
  // Source span, then moved to the destination and cut there too.
  Span s = cutSpan(sourceRect, src.w, src.h);
  if (s.empty()) return;
  // Columns cut from the source's left move the destination by as many: sourceRect.x = -3 with
  // destPoint.x = 10 starts at s.x0 = 0 and lands at 10 + 3 = 13. The clamps keep far-off
  // coordinates from overflowing int.
  int dx0 = clampInt(std::floor(destPoint.x), -MAX_SIDE * 2, MAX_SIDE * 2) +
            (s.x0 - clampInt(std::floor(sourceRect.x), -MAX_SIDE * 2, MAX_SIDE * 2));
  int dy0 = clampInt(std::floor(destPoint.y), -MAX_SIDE * 2, MAX_SIDE * 2) +
            (s.y0 - clampInt(std::floor(sourceRect.y), -MAX_SIDE * 2, MAX_SIDE * 2));
  Span d{std::max(dx0, 0), std::max(dy0, 0), std::min(dx0 + s.width(), dst.w),
         std::min(dy0 + s.height(), dst.h)};
  if (d.empty()) return;
  // What the destination cut off at its left or top is skipped in the source too: with dx0 = -2
  // and width 5, d covers columns 0 to 2 and reading starts 2 columns into s.
  Span from{s.x0 + (d.x0 - dx0), s.y0 + (d.y0 - dy0), 0, 0};
  from.x1 = from.x0 + d.width();
  from.y1 = from.y0 + d.height();
  cairo_surface_t* tmp = copyOf(src, from);  // also makes self-copies safe
  if (!tmp) return;
  Pixels t = pixelsOf(tmp);
  const bool sourceOpaque = !source.transparent_;
  // An opaque source would cover the destination anyway, so only a transparent one needs blending;
  // the other cases copy rows directly, alpha included.
  if (mergeAlpha && !sourceOpaque) {
    cairo_t* cr = cairo_create(surface_);
    cairo_set_source_surface(cr, tmp, d.x0, d.y0);
    cairo_rectangle(cr, d.x0, d.y0, d.width(), d.height());
    cairo_fill(cr);
    cairo_destroy(cr);
  } else {
    for (int y = 0; y < d.height(); ++y)
      std::memcpy(dst.row(d.y0 + y) + d.x0, t.row(y), std::size_t(d.width()) * 4);
    cairo_surface_mark_dirty(surface_);
  }
  cairo_surface_destroy(tmp);
  // A direct copy from a transparent source can bring partial alpha into an opaque bitmap.
  if (!transparent_) keepOpaque(Rectangle(d.x0, d.y0, d.width(), d.height()));
  touch();
}

void BitmapData::colorTransform(const Rectangle& r, const ColorTransform& ct) {
  Pixels px = pixelsOf(surface_);
  Span sp = cutSpan(r, px.w, px.h);
  if (sp.empty()) return;
  for (int y = sp.y0; y < sp.y1; ++y) {
    std::uint32_t* row = px.row(y);
    for (int x = sp.x0; x < sp.x1; ++x) {
      // Multipliers and offsets apply to plain channel values, so each pixel is unpremultiplied,
      // changed and premultiplied again. A red of 200 with multiplier 0.5 and offset 20 becomes
      // 120.
      std::uint32_t u = pixel::unpremultiply(row[x]);
      std::uint32_t a = pixel::clampByte((u >> 24) * ct.alphaMultiplier + ct.alphaOffset);
      std::uint32_t cr = pixel::clampByte(((u >> 16) & 0xFF) * ct.redMultiplier + ct.redOffset);
      std::uint32_t cg = pixel::clampByte(((u >> 8) & 0xFF) * ct.greenMultiplier + ct.greenOffset);
      std::uint32_t cb = pixel::clampByte((u & 0xFF) * ct.blueMultiplier + ct.blueOffset);
      // An opaque bitmap ignores the alpha part of the transform.
      if (!transparent_) a = 0xFF;
      row[x] = pixel::premultiply((a << 24) | (cr << 16) | (cg << 8) | cb);
    }
  }
  cairo_surface_mark_dirty(surface_);
  touch();
}

void BitmapData::applyFilter(const BitmapData& source, const Rectangle& sourceRect,
                             const Point& destPoint, const BitmapFilter& filter) {
  Pixels src = pixelsOf(source.surface_);
  if (!src.data || !surface_) return;
  Span s = cutSpan(sourceRect, src.w, src.h);
  if (s.empty()) return;
  // The filter runs on a copy, so the source stays unchanged and may be this very bitmap. The copy
  // is exactly as large as the cut span, so effects reaching past it are cut off.
  cairo_surface_t* tmp = copyOf(src, s);
  if (!tmp) return;
  applyFilterToSurface(tmp, filter, !source.transparent_);
  // Wrapped as transparent to keep the filter's alpha; copyPixels restores full alpha if this
  // bitmap is opaque.
  auto filtered = fromSurface(tmp, true);
  cairo_surface_destroy(tmp);
  if (!filtered) return;
  // The filtered pixels replace the destination's.
  copyPixels(*filtered, filtered->rect(), destPoint, false);
}

// Frees the pixels before the object itself goes, and may be called repeatedly. The null pointer
// also stops the destructor from releasing the surface twice, and the new revision shows that the
// content changed.
void BitmapData::dispose() {
  if (!surface_) return;
  cairo_surface_destroy(surface_);
  surface_ = nullptr;
  touch();
}

std::shared_ptr<BitmapData> BitmapData::clone() const {
  if (!surface_) return nullptr;
  auto c = create(width(), height(), transparent_, 0);
  if (!c) return nullptr;
  Pixels src = pixelsOf(surface_), dst = pixelsOf(c->surface_);
  // Premultiplied pixels are copied as they are, which avoids a rounding trip through plain ARGB.
  for (int y = 0; y < src.h; ++y) std::memcpy(dst.row(y), src.row(y), std::size_t(src.w) * 4);
  cairo_surface_mark_dirty(c->surface_);
  c->touch();
  return c;
}

bool BitmapData::hitTest(const Point& firstPoint, std::uint32_t firstAlphaThreshold,
                         const Point& secondPoint) const {
  Pixels px = pixelsOf(surface_);
  double fx = std::floor(secondPoint.x - firstPoint.x),
         fy = std::floor(secondPoint.y - firstPoint.y);
  // Compared as doubles before casting to int. Written as a negated test so that NaN, which fails
  // every comparison, also returns false.
  if (!(fx >= 0 && fy >= 0 && fx < px.w && fy < px.h)) return false;
  return (px.row(int(fy))[int(fx)] >> 24) >= firstAlphaThreshold;
}

bool BitmapData::hitTest(const Point& firstPoint, std::uint32_t firstAlphaThreshold,
                         const Rectangle& secondRect) const {
  Pixels px = pixelsOf(surface_);
  // Both arguments share one coordinate space; subtracting firstPoint gives positions in this
  // bitmap's pixels.
  Rectangle local(secondRect.x - firstPoint.x, secondRect.y - firstPoint.y, secondRect.width,
                  secondRect.height);
  Span sp = coverSpan(local, px.w, px.h);
  for (int y = sp.y0; y < sp.y1; ++y) {
    const std::uint32_t* row = px.row(y);
    for (int x = sp.x0; x < sp.x1; ++x)
      if ((row[x] >> 24) >= firstAlphaThreshold) return true;
  }
  return false;
}

bool BitmapData::hitTest(const Point& firstPoint, std::uint32_t firstAlphaThreshold,
                         const BitmapData& secondObject, const Point& secondPoint,
                         std::uint32_t secondAlphaThreshold) const {
  Pixels a = pixelsOf(surface_), b = pixelsOf(secondObject.surface_);
  if (!a.data || !b.data) return false;
  // The second bitmap's top-left corner in this bitmap's pixels.
  double ox = std::floor(secondPoint.x - firstPoint.x),
         oy = std::floor(secondPoint.y - firstPoint.y);
  // Rejects NaN and huge offsets before the casts. Bitmaps no larger than MAX_SIDE cannot meet at
  // such distances, so no hit is lost.
  if (!(std::abs(ox) < 4.0 * MAX_SIDE && std::abs(oy) < 4.0 * MAX_SIDE)) return false;
  int bx = int(ox), by = int(oy);
  // The overlap in this bitmap's pixels; subtracting bx and by gives the second bitmap's. With bx
  // = 10, a.w = 50 and b.w = 100, columns 10 to 49 meet columns 0 to 39. Without overlap the loops
  // don't run.
  Span sp{std::max(0, bx), std::max(0, by), std::min(a.w, bx + b.w), std::min(a.h, by + b.h)};
  for (int y = sp.y0; y < sp.y1; ++y) {
    const std::uint32_t* ra = a.row(y);
    const std::uint32_t* rb = b.row(y - by);
    for (int x = sp.x0; x < sp.x1; ++x)
      if ((ra[x] >> 24) >= firstAlphaThreshold && (rb[x - bx] >> 24) >= secondAlphaThreshold)
        return true;
  }
  return false;
}

Rectangle BitmapData::getColorBoundsRect(std::uint32_t mask, std::uint32_t color,
                                         bool findColor) const {
  Pixels px = pixelsOf(surface_);
  // Starts inside out, so the first hit sets all four edges, and x1 still at -1 afterwards means
  // there was none.
  int x0 = px.w, y0 = px.h, x1 = -1, y1 = -1;
  for (int y = 0; y < px.h; ++y) {
    const std::uint32_t* row = px.row(y);
    for (int x = 0; x < px.w; ++x) {
      bool match = (pixel::unpremultiply(row[x]) & mask) == (color & mask);
      // With findColor false, the bounds enclose the pixels that do not match.
      if (match != findColor) continue;
      x0 = std::min(x0, x);
      x1 = std::max(x1, x);
      y0 = std::min(y0, y);
      y1 = y;
    }
  }
  if (x1 < 0) return {};
  // The edges are inclusive, hence the + 1: hits from column 2 to 5 give a width of 4.
  return {double(x0), double(y0), double(x1 - x0 + 1), double(y1 - y0 + 1)};
}

std::int64_t BitmapData::countOpaque(std::uint32_t alphaThreshold) const {
  return countOpaque(rect(), alphaThreshold);
}

std::int64_t BitmapData::countOpaque(const Rectangle& area, std::uint32_t alphaThreshold) const {
  Pixels px = pixelsOf(surface_);
  Span sp = coverSpan(area, px.w, px.h);
  if (sp.empty()) return 0;
  // Every alpha is at least 0, so the area is the answer without reading pixels.
  if (alphaThreshold == 0) return std::int64_t(sp.width()) * sp.height();
  std::int64_t n = 0;
  for (int y = sp.y0; y < sp.y1; ++y) {
    const std::uint32_t* row = px.row(y);
    std::uint32_t c = 0;  // a 32-bit count per row lets the loop vectorise
    for (int x = sp.x0; x < sp.x1; ++x) c += (row[x] >> 24) >= alphaThreshold ? 1u : 0u;
    n += c;
  }
  return n;
}

// Runs the painter once into a recording, then replays it over this bitmap, either directly or
// through an offscreen layer when a blend mode or colour transform has to act on the finished
// drawing as a whole.
void BitmapData::drawWith(const Painter& paint, BlendMode blendMode,
                          const ColorTransform* colorTransform, const Rectangle* clipRect) {
  if (!surface_ || !paint) return;
  // Record first so the offscreen layer only covers what the painter touches.
  cairo_surface_t* rec = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, nullptr);
  cairo_t* rc = cairo_create(rec);
  paint(rc);
  cairo_destroy(rc);
  double ex, ey, ew, eh;
  cairo_recording_surface_ink_extents(rec, &ex, &ey, &ew, &eh);
  Rectangle area = Rectangle(ex, ey, ew, eh).intersection(rect());
  if (clipRect) area = area.intersection(*clipRect);
  // Rounded outward so that antialiased edge pixels are included. The exact, possibly fractional
  // clipRect is applied separately as a clip below.
  Span sp = coverSpan(area, width(), height());
  if (sp.empty()) {
    cairo_surface_destroy(rec);
    return;
  }
  cairo_t* cr = cairo_create(surface_);
  if (clipRect) {
    cairo_rectangle(cr, clipRect->x, clipRect->y, clipRect->width, clipRect->height);
    cairo_clip(cr);
  }
  cairo_rectangle(cr, sp.x0, sp.y0, sp.width(), sp.height());
  cairo_clip(cr);
  const bool identity = !colorTransform || colorTransform->isIdentity();
  if (blendMode == BlendMode::NORMAL && identity) {
    // Plain drawing: the recorded drawing goes straight over the bitmap.
    cairo_set_source_surface(cr, rec, 0, 0);
    cairo_paint(cr);
  } else {
    cairo_surface_t* layer = newImageSurface(sp.width(), sp.height());
    if (layer) {
      cairo_t* lc = cairo_create(layer);
      // The layer's corner stands for (sp.x0, sp.y0) of the bitmap, so the recording is shifted
      // back by that much here and the layer is placed there again when painted.
      cairo_set_source_surface(lc, rec, -sp.x0, -sp.y0);
      cairo_paint(lc);
      cairo_destroy(lc);
      double opacity = 1;
      if (colorTransform && colorTransform->isAlphaOnly()) {
        // Plain fading needs no pass over the pixels; it is applied as opacity while painting,
        // limited to 0 to 1.
        opacity = std::clamp(colorTransform->alphaMultiplier, 0.0, 1.0);
      } else if (colorTransform) {
        // The layer is a bare surface, so it is wrapped in a temporary bitmap to use its
        // colorTransform. The result goes back with SOURCE, because blending would mix it with the
        // untransformed pixels.
        auto tmp = fromSurface(layer, true);
        if (tmp) {
          tmp->colorTransform(tmp->rect(), *colorTransform);
          cairo_t* tc = cairo_create(layer);
          cairo_set_operator(tc, CAIRO_OPERATOR_SOURCE);
          cairo_set_source_surface(tc, tmp->surface(), 0, 0);
          cairo_paint(tc);
          cairo_destroy(tc);
        }
      }
      cairo_set_operator(cr, cairoOperator(blendMode));
      cairo_set_source_surface(cr, layer, sp.x0, sp.y0);
      cairo_paint_with_alpha(cr, opacity);
      cairo_surface_destroy(layer);
    }
  }
  cairo_destroy(cr);
  cairo_surface_destroy(rec);
  cairo_surface_flush(surface_);
  // The scan only looks for gaps and leaves them in place. Once alphaHoles_ is set, later draws
  // skip it; the break leaves the inner loop and the flag ends the outer one.
  if (!transparent_ && !alphaHoles_) {
    // Erase blends (also inside a drawn tree) may have cleared pixels of this opaque bitmap.
    Pixels px = pixelsOf(surface_);
    for (int y = sp.y0; y < sp.y1 && !alphaHoles_; ++y)
      for (int x = sp.x0; x < sp.x1; ++x)
        if ((px.row(y)[x] >> 24) != 0xFF) {
          alphaHoles_ = true;
          break;
        }
  }
  touch();
}

bool BitmapData::encodePNG(const std::string& path, std::string* error) const {
  if (!surface_) {
    setError(error, "cannot encode a disposed bitmap");
    return false;
  }
  return writeSurfacePNG(surface_, path, error);
}

// Works on any sound surface and leaves ownership with the caller.
bool BitmapData::writeSurfacePNG(cairo_surface_t* surface, const std::string& path,
                                 std::string* error) {
  if (!surface || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    setError(error, "cannot write " + path + ": there is no image to write");
    return false;
  }
  cairo_surface_flush(surface);
  std::vector<std::uint8_t> bytes;
  // Encoded in memory first: the encoder's own file writing reports every failure alike.
  cairo_status_t st = cairo_surface_write_to_png_stream(surface, appendBytes, &bytes);
  // The target file has not been opened yet, so an encoding failure leaves an existing file
  // untouched.
  if (st != CAIRO_STATUS_SUCCESS) {
    setError(error,
             "cannot write " + path + ": cannot encode PNG (" + cairo_status_to_string(st) + ")");
    return false;
  }
  return writeFile(path, bytes, error);
}

std::optional<std::vector<std::uint8_t>> BitmapData::encodePNGToBytes(std::string* error) const {
  if (!surface_) {
    setError(error, "cannot encode a disposed bitmap");
    return std::nullopt;
  }
  cairo_surface_flush(surface_);
  std::vector<std::uint8_t> out;
  cairo_status_t st = cairo_surface_write_to_png_stream(surface_, appendBytes, &out);
  if (st != CAIRO_STATUS_SUCCESS) {
    setError(error, std::string("cannot encode PNG: ") + cairo_status_to_string(st));
    // Bytes gathered before the failure are dropped, so a caller never receives a partial PNG.
    return std::nullopt;
  }
  return out;
}

}  // namespace runtime
