#pragma once
// A rectangle of 32-bit ARGB pixels, transparent or opaque, on a cairo ARGB32 image surface.
// The surface holds premultiplied pixels; this API speaks unpremultiplied 0xAARRGGBB. Every change
// bumps revision() so renderers and uploads can cache by it. Revisions are unique across all
// bitmaps, so (bitmap, revision) never repeats even when a bitmap is replaced by another.
//
// draw() of a display object is declared here but defined in runtime_render (this library sits
// below the display list): whoever calls it links runtime_render.
#include <cairo.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "runtime/bitmap/BitmapFilter.hpp"
#include "runtime/bitmap/BlendMode.hpp"
#include "runtime/bitmap/ColorTransform.hpp"
#include "runtime/bitmap/Geometry.hpp"
#include "runtime/core/Object.hpp"

namespace runtime {

class DisplayObject;
class Matrix;

class BitmapData : public Object {
 public:
  // Largest side and pixel count accepted (beyond that the constructor refuses).
  static constexpr int MAX_SIDE = 16384;
  static constexpr std::int64_t MAX_PIXELS = 16384LL * 16384LL;

  // Every pixel starts as fillColor (for an opaque bitmap its alpha is taken as 0xFF).
  // Throws std::invalid_argument when a side is < 1 or the size exceeds the limits, and
  // std::bad_alloc when the pixels cannot be allocated.
  BitmapData(int width, int height, bool transparent = true, std::uint32_t fillColor = 0xFFFFFFFF);
  ~BitmapData() override;

  // The same, giving nullptr instead of throwing.
  static std::shared_ptr<BitmapData> create(int width, int height, bool transparent = true,
                                            std::uint32_t fillColor = 0xFFFFFFFF);
  // Takes a reference to an ARGB32 image surface (or converts another image format).
  // nullptr for a null, failed or empty surface.
  static std::shared_ptr<BitmapData> fromSurface(cairo_surface_t* surface, bool transparent = true);
  // Copies rows of 8-bit RGBA (channels 4, unpremultiplied, as image decoders such as
  // gdk-pixbuf give them) or RGB (channels 3, then opaque). nullptr for bad arguments.
  static std::shared_ptr<BitmapData> fromRGBA(int width, int height, const std::uint8_t* data,
                                              std::size_t rowStride, int channels = 4);
  // Reads a PNG file or PNG bytes (local, trusted files: tests, references, screenshots).
  static std::shared_ptr<BitmapData> decodePNG(const std::string& path,
                                               std::string* error = nullptr);
  static std::shared_ptr<BitmapData> decodePNGFromBytes(const std::vector<std::uint8_t>& bytes,
                                                        std::string* error = nullptr);
  // The width and height in a PNG's header, read without decoding it; nullopt (and `error`)
  // when the bytes are no PNG or its header is damaged.
  static std::optional<std::pair<int, int>> pngSize(const std::vector<std::uint8_t>& bytes,
                                                    std::string* error = nullptr);
  // Writes an image surface as a PNG file; a failure says why, naming the file.
  [[nodiscard]] static bool writeSurfacePNG(cairo_surface_t* surface, const std::string& path,
                                            std::string* error = nullptr);

  // 0 after dispose().
  int width() const;
  int height() const;
  bool transparent() const { return transparent_; }
  // An opaque bitmap none of whose pixels were erased (or written from outside): every alpha is
  // 0xFF, so it may be copied instead of blended.
  bool fullyOpaque() const { return surface_ && !transparent_ && !alphaHoles_; }
  Rectangle rect() const { return {0, 0, double(width()), double(height())}; }

  // Pixels outside the bitmap read as 0 and ignore writes. getPixel gives 0xRRGGBB.
  std::uint32_t getPixel(int x, int y) const;
  std::uint32_t getPixel32(int x, int y) const;
  void setPixel(int x, int y, std::uint32_t rgb);  // keeps the pixel's alpha
  void setPixel32(int x, int y, std::uint32_t argb);
  // Row-major pixels of the part of rect inside the bitmap (rect is cut to whole pixels).
  std::vector<std::uint32_t> getVector(const Rectangle& rect) const;
  // Writes row-major pixels into rect (cut to the bitmap); extra values are ignored, missing
  // ones leave pixels unchanged.
  void setVector(const Rectangle& rect, const std::vector<std::uint32_t>& argb);

  // Replaces (no blending) the pixels of rect, cut to the bitmap, with the colour.
  void fillRect(const Rectangle& rect, std::uint32_t argb);
  // Copies source's sourceRect to destPoint. Without mergeAlpha the pixels are replaced;
  // with it, they are composited over the destination. source may be this bitmap.
  void copyPixels(const BitmapData& source, const Rectangle& sourceRect, const Point& destPoint,
                  bool mergeAlpha = false);
  // Applies a colour transform to the pixels of rect.
  void colorTransform(const Rectangle& rect, const ColorTransform& transform);
  // Applies a filter to source's sourceRect and writes the result at destPoint. The result
  // covers only sourceRect's size (blur beyond it is cut). source may be this bitmap.
  void applyFilter(const BitmapData& source, const Rectangle& sourceRect, const Point& destPoint,
                   const BitmapFilter& filter);

  // Batching hints of the platform; changes are visible at once here, so these do nothing.
  void lock() {}
  void unlock() {}

  // Frees the pixels; afterwards the bitmap is 0 x 0, reads give 0 and writes do nothing.
  void dispose();
  bool disposed() const { return surface_ == nullptr; }
  std::shared_ptr<BitmapData> clone() const;

  // Pixel hit tests. firstPoint places this bitmap's top-left corner; the second object is given
  // in the same space. A pixel is solid when its alpha >= the threshold (an opaque bitmap's pixels
  // have alpha 0xFF except where something was erased). Anything outside the bitmap misses.
  bool hitTest(const Point& firstPoint, std::uint32_t firstAlphaThreshold,
               const Point& secondPoint) const;
  bool hitTest(const Point& firstPoint, std::uint32_t firstAlphaThreshold,
               const Rectangle& secondRect) const;
  // True when some position is solid in both bitmaps; the other bitmap's top-left corner is at
  // secondPoint.
  bool hitTest(const Point& firstPoint, std::uint32_t firstAlphaThreshold,
               const BitmapData& secondObject, const Point& secondPoint,
               std::uint32_t secondAlphaThreshold = 1) const;

  // The smallest rectangle holding every pixel p with (p & mask) == color (findColor) or
  // != color (!findColor); (0, 0, 0, 0) when there is none.
  Rectangle getColorBoundsRect(std::uint32_t mask, std::uint32_t color,
                               bool findColor = true) const;

  // Pixels with alpha >= alphaThreshold, in the whole bitmap or in the part of area inside it
  // (area is widened to whole pixels). Callers that change a small region keep a total and
  // recount only that region before and after the change.
  std::int64_t countOpaque(std::uint32_t alphaThreshold = 1) const;
  std::int64_t countOpaque(const Rectangle& area, std::uint32_t alphaThreshold = 1) const;

  // Draws a display object (its subtree, as the renderer would, ignoring its own transform),
  // transformed by matrix, into this bitmap with the blend mode, cut to clipRect. ERASE removes
  // alpha where the object is drawn, also in an opaque bitmap. Defined in runtime_render.
  void draw(const DisplayObject& source, const Matrix* matrix = nullptr,
            const ColorTransform* colorTransform = nullptr, BlendMode blendMode = BlendMode::NORMAL,
            const Rectangle* clipRect = nullptr, bool smoothing = false);
  // The same for another bitmap as the source. Defined in runtime_render.
  void draw(const BitmapData& source, const Matrix* matrix = nullptr,
            const ColorTransform* colorTransform = nullptr, BlendMode blendMode = BlendMode::NORMAL,
            const Rectangle* clipRect = nullptr, bool smoothing = false);

  // The drawing primitive under draw(): `paint` draws onto a cairo context whose origin is the
  // bitmap's top-left pixel (into an offscreen group); the group is then composited with the
  // blend mode's operator and colour transform, cut to clipRect.
  using Painter = std::function<void(cairo_t*)>;
  void drawWith(const Painter& paint, BlendMode blendMode = BlendMode::NORMAL,
                const ColorTransform* colorTransform = nullptr,
                const Rectangle* clipRect = nullptr);

  // PNG encoding; failures (bad path, disk full, disposed bitmap) are returned, never thrown.
  [[nodiscard]] bool encodePNG(const std::string& path, std::string* error = nullptr) const;
  std::optional<std::vector<std::uint8_t>> encodePNGToBytes(std::string* error = nullptr) const;

  // The backing surface (nullptr after dispose()). Readers flush it first; whoever writes to it
  // directly calls markDirty() afterwards.
  cairo_surface_t* surface() const { return surface_; }
  // `opaqueKept`: the writer kept every alpha at 0xFF (an opaque bitmap may still be copied).
  void markDirty(bool opaqueKept = false);
  std::uint64_t revision() const { return revision_; }

 private:
  void touch();
  // Forces alpha 0xFF on an opaque bitmap after an operation that may have lowered it
  // (not after ERASE, which must take effect).
  void keepOpaque(const Rectangle& area);

  cairo_surface_t* surface_ = nullptr;
  bool transparent_ = true;
  bool alphaHoles_ = false;  // an opaque bitmap had alpha removed (erase) or unknown writes
  std::uint64_t revision_ = 0;
};

using BitmapDataPtr = std::shared_ptr<BitmapData>;

}  // namespace runtime
