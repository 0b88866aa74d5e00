#include "runtime/render/Renderer.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "runtime/bitmap/CairoSupport.hpp"
#include "runtime/bitmap/Pixel.hpp"
#include "runtime/display/Art.hpp"
#include "runtime/display/Bitmap.hpp"
#include "runtime/display/DisplayObject.hpp"
#include "runtime/display/DisplayObjectContainer.hpp"
#include "runtime/display/Shape.hpp"
#include "runtime/display/Stage.hpp"
#include "runtime/render/CairoPaintContext.hpp"

namespace runtime {

namespace {

// Rasters bigger than this are not cached (the content is drawn directly instead).
constexpr double kMaxRasterPixels = 4096.0 * 4096.0;
// Cached rasters of objects not drawn for this many frames are dropped.
constexpr std::uint64_t kKeepFrames = 30;

struct IntRect {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool empty() const { return x1 <= x0 || y1 <= y0; }
  int width() const { return x1 - x0; }
  int height() const { return y1 - y0; }
};

bool finite(const Matrix& m) {
  return std::isfinite(m.a) && std::isfinite(m.b) && std::isfinite(m.c) && std::isfinite(m.d) &&
         std::isfinite(m.tx) && std::isfinite(m.ty);
}

// Whole pixels covering r, cut to +-2^24 so later int arithmetic stays defined.
IntRect roundOut(const Rectangle& r, int pad = 0) {
  if (r.isEmpty() || !std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.width) ||
      !std::isfinite(r.height))
    return {};
  auto cut = [](double v) { return int(std::clamp(v, -16777216.0, 16777216.0)); };
  return {cut(std::floor(r.x)) - pad, cut(std::floor(r.y)) - pad, cut(std::ceil(r.right())) + pad,
          cut(std::ceil(r.bottom())) + pad};
}

IntRect intersect(const IntRect& a, const IntRect& b) {
  return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

void setMatrix(cairo_t* cr, const Matrix& m) {
  cairo_matrix_t cm = toCairo(m);
  cairo_set_matrix(cr, &cm);
}

// Composites surface s, placed by `placement` (its pixels to the device), cut to its own
// rectangle (some blend operators would otherwise clear everything outside it).
void blit(cairo_t* cr, cairo_surface_t* s, const Matrix& placement, double alpha,
          cairo_operator_t op, cairo_filter_t filter, cairo_extend_t extend = CAIRO_EXTEND_NONE) {
  cairo_save(cr);
  setMatrix(cr, placement);
  cairo_set_operator(cr, op);
  cairo_set_source_surface(cr, s, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), filter);
  cairo_pattern_set_extend(cairo_get_source(cr), extend);
  if (op != CAIRO_OPERATOR_OVER) {
    cairo_rectangle(cr, 0, 0, cairo_image_surface_get_width(s), cairo_image_surface_get_height(s));
    cairo_clip(cr);
  }
  if (alpha >= 1)
    cairo_paint(cr);
  else
    cairo_paint_with_alpha(cr, alpha);
  cairo_restore(cr);
}

// A surface placed on whole device pixels at (x, y).
void composite(cairo_t* cr, cairo_surface_t* s, int x, int y, double alpha, cairo_operator_t op) {
  blit(cr, s, Matrix(1, 0, 0, 1, x, y), alpha, op, CAIRO_FILTER_NEAREST);
}

void applyColorTransform(cairo_surface_t* s, const ColorTransform& ct) {
  cairo_surface_flush(s);
  auto* data = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(s));
  int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
  int stride = cairo_image_surface_get_stride(s) / 4;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint32_t& p = data[std::size_t(y) * stride + x];
      std::uint32_t u = pixel::unpremultiply(p);
      std::uint32_t a = pixel::clampByte((u >> 24) * ct.alphaMultiplier + ct.alphaOffset);
      std::uint32_t r = pixel::clampByte(((u >> 16) & 0xFF) * ct.redMultiplier + ct.redOffset);
      std::uint32_t g = pixel::clampByte(((u >> 8) & 0xFF) * ct.greenMultiplier + ct.greenOffset);
      std::uint32_t b = pixel::clampByte((u & 0xFF) * ct.blueMultiplier + ct.blueOffset);
      p = pixel::premultiply((a << 24) | (r << 16) | (g << 8) | b);
    }
  cairo_surface_mark_dirty(s);
}

// Filters reach as far on the stage whatever the output's scale: their blur and distance are in
// stage units, so they grow with it.
BitmapFilter scaledFilter(const BitmapFilter& filter, double sx, double sy) {
  if (sx == 1 && sy == 1) return filter;
  BitmapFilter f = filter;
  auto scaleBlur = [&](auto& blurred) {
    blurred.blurX *= sx;
    blurred.blurY *= sy;
  };
  if (auto* b = std::get_if<BlurFilter>(&f)) {
    scaleBlur(*b);
  } else if (auto* g = std::get_if<GlowFilter>(&f)) {
    scaleBlur(*g);
  } else if (auto* d = std::get_if<DropShadowFilter>(&f)) {
    scaleBlur(*d);
    if (sx == sy) {
      d->distance *= sx;
    } else {
      const double rad = d->angle * std::numbers::pi / 180;
      const double dx = d->distance * std::cos(rad) * sx, dy = d->distance * std::sin(rad) * sy;
      d->distance = std::hypot(dx, dy);
      d->angle = std::atan2(dy, dx) * 180 / std::numbers::pi;
    }
  }
  return f;
}

FilterMargin totalMargin(const std::vector<BitmapFilter>& filters) {
  FilterMargin t;
  for (const auto& f : filters) {
    FilterMargin m = filterMargin(f);
    t.left += m.left;
    t.top += m.top;
    t.right += m.right;
    t.bottom += m.bottom;
  }
  return t;
}

}  // namespace

struct Renderer::Raster {
  cairo_surface_t* surface = nullptr;
  int x = 0, y = 0;                   // top-left relative to the object's rounded device origin
  double a = 1, b = 0, c = 0, d = 1;  // the linear part it was made for
  Raster() = default;
  Raster(const Raster&) = delete;
  Raster& operator=(const Raster&) = delete;
  ~Raster() {
    if (surface) cairo_surface_destroy(surface);
  }
  bool fits(const Matrix& m) const { return a == m.a && b == m.b && c == m.c && d == m.d; }
};

struct Renderer::ContentEntry {
  std::shared_ptr<Raster> raster;  // own content (not art)
  std::uint64_t rasterRevision = 0;
  // What was asked last time, to tell steady content from content that changes every frame.
  bool seen = false;
  std::uint64_t seenRevision = 0;
  const ArtSource* seenSource = nullptr;
  double sa = 0, sb = 0, sc = 0, sd = 0;
  std::uint64_t lastUsed = 0;
};

struct Renderer::ArtEntry {
  std::weak_ptr<const ArtSource> source;
  std::shared_ptr<Raster> raster;
  std::uint64_t lastUsed = 0;
};

struct Renderer::Frame {
  cairo_t* cr = nullptr;
  IntRect area;           // device pixels that matter
  Matrix globalToDevice;  // for masks, which are placed by their own concatenated matrix
  const DisplayObject* drawSource = nullptr;  // root drawn without its own transform and looks
  const DisplayObject* maskRoot = nullptr;    // root of a mask pass: drawn even though a mask
  bool smoothing = false;
  bool stageTarget = false;  // drawing straight onto the stage surface
  // Device pixels per stage unit: the output's scale for a stage frame, 1 for other draws.
  double scaleX = 1, scaleY = 1;
};

namespace {
bool removesAlpha(cairo_operator_t op) {
  return op == CAIRO_OPERATOR_DEST_OUT || op == CAIRO_OPERATOR_DEST_IN;
}
}  // namespace

Renderer::Renderer(bool cache) : cache_(cache) {}

Renderer::~Renderer() {
  if (surface_) cairo_surface_destroy(surface_);
  for (auto& sc : scratch_) cairo_surface_destroy(sc.surface);
}

cairo_surface_t* Renderer::acquireScratch(int w, int h) {
  for (auto& sc : scratch_) {
    if (sc.inUse || cairo_image_surface_get_width(sc.surface) != w ||
        cairo_image_surface_get_height(sc.surface) != h)
      continue;
    // Cleared through cairo, so anything still holding a snapshot of it keeps its copy.
    cairo_t* cr = cairo_create(sc.surface);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr);
    cairo_destroy(cr);
    sc.inUse = true;
    sc.lastUsed = frame_;
    return sc.surface;
  }
  cairo_surface_t* s = newImageSurface(w, h);
  if (s) scratch_.push_back({s, true, frame_});
  return s;
}

void Renderer::releaseScratch(cairo_surface_t* s) {
  for (auto& sc : scratch_)
    if (sc.surface == s) sc.inUse = false;
}

void Renderer::clearCache() {
  content_.clear();
  art_.clear();
  resampled_.clear();
}

std::size_t Renderer::cachedRasters() const {
  std::size_t n = 0;
  for (const auto& [o, e] : content_) n += e.raster != nullptr;
  for (const auto& [s, list] : art_) n += list.size();
  return n + resampled_.size();
}

void Renderer::beginFrame() {
  ++frame_;
  stats_ = {};
}

void Renderer::evict() {
  // Scratch surfaces not needed in the last two frames are freed.
  std::erase_if(scratch_, [&](const Scratch& sc) {
    if (sc.inUse || sc.lastUsed + 2 >= frame_) return false;
    cairo_surface_destroy(sc.surface);
    return true;
  });
  const std::uint64_t keepAfter = frame_ > kKeepFrames ? frame_ - kKeepFrames : 0;
  for (auto it = content_.begin(); it != content_.end();)
    it = it->second.lastUsed < keepAfter ? content_.erase(it) : std::next(it);
  resampled_.evict(keepAfter);
  for (auto it = art_.begin(); it != art_.end();) {
    auto& list = it->second;
    std::erase_if(list,
                  [&](const ArtEntry& e) { return e.lastUsed < keepAfter || e.source.expired(); });
    it = list.empty() ? art_.erase(it) : std::next(it);
  }
}

void Renderer::setOutputScale(OutputScale scale) {
  auto valid = [](double s) { return std::isfinite(s) && s > 0 ? s : 1.0; };
  scale_ = {valid(scale.x), valid(scale.y)};
}

void Renderer::outputSize(int stageW, int stageH, OutputScale scale, int& w, int& h) {
  auto side = [](int stageSide, double s) {
    const double stageSize = std::clamp(stageSide, 1, BitmapData::MAX_SIDE);
    const double v = std::isfinite(s) && s > 0 ? stageSize * s : stageSize;
    return int(std::lround(std::clamp(v, 1.0, double(BitmapData::MAX_SIDE))));
  };
  w = side(stageW, scale.x);
  h = side(stageH, scale.y);
}

PixelView Renderer::renderStage(const Stage& stage) {
  int w = 0, h = 0;
  outputSize(stage.stageWidth(), stage.stageHeight(), scale_, w, h);
  // The stage fills the frame exactly, so the scale drawn is the frame's size over the stage's
  // (1 exactly at scale 1).
  const OutputScale drawn{w / double(std::clamp(stage.stageWidth(), 1, BitmapData::MAX_SIDE)),
                          h / double(std::clamp(stage.stageHeight(), 1, BitmapData::MAX_SIDE))};
  if (surface_ && (cairo_image_surface_get_width(surface_) != w ||
                   cairo_image_surface_get_height(surface_) != h)) {
    cairo_surface_destroy(surface_);
    surface_ = nullptr;
  }
  const bool rescaled = drawn != drawnScale_;
  if (rescaled) {
    // Rasters made for the old scale would only be shown stretched.
    clearCache();
    drawnScale_ = drawn;
  }
  const bool kept = surface_ != nullptr && !rescaled;
  if (!surface_) surface_ = newImageSurface(w, h);
  if (!surface_) return {};
  if (kept && skipUnchanged_ && unchangedSinceLastFrame(stage)) {
    stats_ = {};
    stats_.skipped = true;
    return pixels();
  }
  beginFrame();
  shownBitmaps_.clear();
  collectBitmaps_ = true;
  cairo_t* cr = cairo_create(surface_);
  std::uint32_t c = stage.color();
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_rgb(cr, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0,
                       (c & 0xFF) / 255.0);
  cairo_paint(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  const Matrix toOutput(drawn.x, 0, 0, drawn.y, 0, 0);
  Frame f;
  f.cr = cr;
  f.area = {0, 0, w, h};
  f.stageTarget = true;
  f.globalToDevice = toOutput;
  f.scaleX = drawn.x;
  f.scaleY = drawn.y;
  stageHoles_ = false;
  drawObject(stage, f, toOutput, true);
  collectBitmaps_ = false;
  if (stageHoles_) {
    // Erasing without a layer shows the stage colour; the stage surface stays opaque.
    cairo_set_operator(cr, CAIRO_OPERATOR_DEST_OVER);
    cairo_set_source_rgb(cr, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0,
                         (c & 0xFF) / 255.0);
    cairo_paint(cr);
  }
  lastStageRevision_ = stage.revision();
  cairo_destroy(cr);
  cairo_surface_flush(surface_);
  evict();
  return pixels();
}

bool Renderer::unchangedSinceLastFrame(const Stage& stage) const {
  // Stretched rasters are replaced by sharp ones on the next frame that holds still.
  if (stats_.stretched > 0) return false;
  // Display revisions are unique across objects, so another stage never matches either.
  if (stage.revision() != lastStageRevision_) return false;
  for (const auto& [weak, revision] : shownBitmaps_) {
    auto bd = weak.lock();
    if (!bd || bd->revision() != revision) return false;
  }
  return true;
}

PixelView Renderer::pixels() const {
  if (!surface_) return {};
  cairo_surface_flush(surface_);
  return {cairo_image_surface_get_width(surface_), cairo_image_surface_get_height(surface_),
          cairo_image_surface_get_stride(surface_), cairo_image_surface_get_data(surface_)};
}

bool Renderer::writePNG(const std::string& path, std::string* error) const {
  std::string why;
  if (BitmapData::writeSurfacePNG(surface_, path, &why)) return true;
  // The caller names the file; the reason (no such folder, a full disk, ...) is what it needs.
  const std::string prefix = "cannot write " + path + ": ";
  if (error) *error = why.rfind(prefix, 0) == 0 ? why.substr(prefix.size()) : why;
  return false;
}

std::shared_ptr<BitmapData> Renderer::snapshot() const {
  return surface_ ? BitmapData::fromSurface(surface_, true) : nullptr;
}

void Renderer::renderTree(const DisplayObject& root, cairo_t* cr, const Matrix& toDevice,
                          const Rectangle& area, bool asDrawSource, bool smoothing) {
  if (!cr) return;
  beginFrame();
  Frame f;
  f.cr = cr;
  f.area = roundOut(area);
  f.smoothing = smoothing;
  // Masks are placed by their concatenated matrix: map that global space to the device.
  Matrix rootToGlobal = asDrawSource
                            ? root.concatenatedMatrix()
                            : (root.parent() ? root.parent()->concatenatedMatrix() : Matrix());
  f.globalToDevice = rootToGlobal.inverted().then(toDevice);
  if (asDrawSource) f.drawSource = &root;
  cairo_save(cr);
  drawObject(root, f, toDevice, true);
  cairo_restore(cr);
  evict();
}

void Renderer::drawObject(const DisplayObject& o, Frame& f, const Matrix& parentToDevice,
                          bool isRoot) {
  const bool asSource = isRoot && f.drawSource == &o;
  const bool asMask = isRoot && f.maskRoot == &o;
  const bool plain = asSource || asMask;  // the object's own looks are not applied
  if (!plain && (!o.visible() || o.isMask())) return;
  Matrix m = asSource ? parentToDevice : o.matrix().then(parentToDevice);
  if (!finite(m) || m.determinant() == 0) return;

  double alpha = 1;
  ColorTransform ct;
  BlendMode blend = BlendMode::NORMAL;
  bool filtered = false, masked = false;
  if (!plain) {
    ct = o.colorTransform();
    alpha = std::clamp(o.alpha(), 0.0, 1.0);
    blend = o.blendMode();
    filtered = !o.filters().empty();
    masked = o.mask() != nullptr;
  }
  const bool alphaOnly = ct.isAlphaOnly();
  if (alphaOnly) alpha *= std::clamp(ct.alphaMultiplier, 0.0, 1.0);
  // A fully transparent subtree draws nothing (unless a colour offset adds alpha back).
  if (alpha <= 0 && (alphaOnly || ct.alphaOffset <= 0)) return;

  const auto* container = dynamic_cast<const DisplayObjectContainer*>(&o);
  const bool hasChildren = container && container->numChildren() > 0;
  const bool layer = filtered || masked || !alphaOnly ||
                     (hasChildren && (alpha < 1 || blend != BlendMode::NORMAL));
  if (layer) {
    drawLayer(o, f, m, isRoot, alpha);
  } else if (hasChildren) {
    drawContentAndChildren(o, f, m);
  } else {
    drawContent(o, f, m, alpha, cairoOperator(blend));
  }
}

void Renderer::drawContentAndChildren(const DisplayObject& o, Frame& f, const Matrix& m) {
  drawContent(o, f, m, 1, CAIRO_OPERATOR_OVER);
  if (const auto* container = dynamic_cast<const DisplayObjectContainer*>(&o)) {
    const auto& children = container->children();
    for (std::size_t i = 0; i < children.size(); ++i)
      if (children[i]) drawObject(*children[i], f, m, false);
  }
}

void Renderer::drawLayer(const DisplayObject& o, Frame& f, const Matrix& m, bool isRoot,
                         double alpha) {
  const bool plain = isRoot && (f.drawSource == &o || f.maskRoot == &o);
  std::vector<BitmapFilter> filters;
  if (!plain) filters = o.filters();
  for (auto& filter : filters) filter = scaledFilter(filter, f.scaleX, f.scaleY);
  FilterMargin fm = totalMargin(filters);
  Rectangle bounds = m.transformRect(o.getBounds(&o));
  IntRect dev = roundOut(bounds, 1);
  dev = {dev.x0 - fm.left, dev.y0 - fm.top, dev.x1 + fm.right, dev.y1 + fm.bottom};
  // Pixels outside the visible area still matter within the filters' reach.
  IntRect reach{f.area.x0 - fm.right, f.area.y0 - fm.bottom, f.area.x1 + fm.left,
                f.area.y1 + fm.top};
  IntRect g = intersect(dev, reach);
  // A mask bounds what can show (scrolling lists are often far larger than their window).
  if (!plain && o.mask()) {
    const DisplayObject& mask = *o.mask();
    Matrix maskToDevice = mask.concatenatedMatrix().then(f.globalToDevice);
    IntRect mb = roundOut(maskToDevice.transformRect(mask.getBounds(&mask)), 1);
    mb = {mb.x0 - fm.left, mb.y0 - fm.top, mb.x1 + fm.right, mb.y1 + fm.bottom};
    g = intersect(g, mb);
  }
  if (g.empty() || double(g.width()) * g.height() > kMaxRasterPixels) return;
  cairo_surface_t* surface = acquireScratch(g.width(), g.height());
  if (!surface) return;
  ++stats_.groups;

  const Matrix shift(1, 0, 0, 1, -g.x0, -g.y0);
  Frame lf = f;
  lf.stageTarget = false;
  lf.cr = cairo_create(surface);
  lf.area = {0, 0, g.width(), g.height()};
  lf.globalToDevice = f.globalToDevice.then(shift);
  // Inside the layer the object is drawn plainly; its looks apply when compositing.
  drawContentAndChildren(o, lf, m.then(shift));
  cairo_destroy(lf.cr);
  cairo_surface_flush(surface);

  for (const auto& filter : filters) applyFilterToSurface(surface, filter, false);
  if (!plain && !o.colorTransform().isAlphaOnly()) applyColorTransform(surface, o.colorTransform());

  if (!plain && o.mask()) {
    const DisplayObject& mask = *o.mask();
    cairo_surface_t* ms = acquireScratch(g.width(), g.height());
    if (ms) {
      Frame mf = lf;
      mf.cr = cairo_create(ms);
      mf.maskRoot = &mask;
      mf.drawSource = nullptr;
      Matrix maskParent = mask.parent() ? mask.parent()->concatenatedMatrix() : Matrix();
      drawObject(mask, mf, maskParent.then(lf.globalToDevice), true);
      cairo_destroy(mf.cr);
      cairo_t* c = cairo_create(surface);
      cairo_set_operator(c, CAIRO_OPERATOR_DEST_IN);
      cairo_set_source_surface(c, ms, 0, 0);
      cairo_paint(c);
      cairo_destroy(c);
      releaseScratch(ms);
    }
  }
  const cairo_operator_t op = plain ? CAIRO_OPERATOR_OVER : cairoOperator(o.blendMode());
  if (f.stageTarget && removesAlpha(op)) stageHoles_ = true;
  composite(f.cr, surface, g.x0, g.y0, alpha, op);
  releaseScratch(surface);
}

void Renderer::drawContent(const DisplayObject& o, Frame& f, const Matrix& m, double alpha,
                           cairo_operator_t op) {
  cairo_t* cr = f.cr;
  if (f.stageTarget && removesAlpha(op)) stageHoles_ = true;
  if (const auto* bitmap = dynamic_cast<const Bitmap*>(&o)) {
    const auto& data = bitmap->bitmapData();
    if (!data || !data->surface()) return;
    // Pixel changes do not reach the tree's revision; remember what was shown (culled ones
    // too, to stay on the safe side).
    if (collectBitmaps_) shownBitmaps_.emplace_back(data, data->revision());
    Rectangle r = data->rect();
    const bool outputScaled = f.scaleX != 1 || f.scaleY != 1;
    // The bitmap's pixels to the device.
    Matrix placed = Matrix(bitmap->pixelScaleX(), 0, 0, bitmap->pixelScaleY(), 0, 0).then(m);
    if (intersect(roundOut(placed.transformRect(r)), f.area).empty()) return;
    ++stats_.objects;
    cairo_surface_flush(data->surface());
    // Placement and snapping are decided on the stage, as at scale 1; the output's scale comes
    // after them.
    if (outputScaled) placed = placed.then(Matrix(1 / f.scaleX, 0, 0, 1 / f.scaleY, 0, 0));
    // A scale that changes the bitmap's size by less than half a pixel is rounding (a picture
    // made at the size it is drawn at): it is shown 1:1, not resampled.
    if (placed.b == 0 && placed.c == 0 && std::abs(placed.a - 1) * r.width <= 0.5 &&
        std::abs(placed.d - 1) * r.height <= 0.5 && (placed.a != 1 || placed.d != 1)) {
      placed.a = placed.d = 1;
    }
    // Unscaled, unturned bitmaps land on whole pixels unless snapping is off.
    const bool unscaledOnStage = placed.a == 1 && placed.b == 0 && placed.c == 0 && placed.d == 1;
    if (bitmap->pixelSnapping() != "never" && unscaledOnStage) {
      placed.tx = std::round(placed.tx);
      placed.ty = std::round(placed.ty);
    }
    if (outputScaled) placed = placed.then(Matrix(f.scaleX, 0, 0, f.scaleY, 0, 0));
    const bool unscaled = placed.a == 1 && placed.b == 0 && placed.c == 0 && placed.d == 1;
    // On whole pixels 1:1 there is nothing to smooth.
    const bool whole =
        unscaled && placed.tx == std::floor(placed.tx) && placed.ty == std::floor(placed.ty);
    // A bitmap shown 1:1 on the stage is resampled only by the output's scale: smoothly, as the
    // stage-sized picture would be scaled.
    const bool smooth = !whole && (bitmap->smoothing() || (f.smoothing && f.drawSource) ||
                                   (outputScaled && unscaledOnStage));
    cairo_extend_t extend = CAIRO_EXTEND_NONE;
    if (op == CAIRO_OPERATOR_OVER && alpha >= 1 && data->fullyOpaque()) {
      if (whole) {
        // A fully opaque bitmap on whole pixels is copied, not blended (the full-stage picture).
        op = CAIRO_OPERATOR_SOURCE;
      } else if (smooth && placed.b == 0 && placed.c == 0) {
        // Resampled upright, it is copied too, cut to its edges; its edge pixels extend so the
        // smoothing does not fade them into what is outside.
        op = CAIRO_OPERATOR_SOURCE;
        extend = CAIRO_EXTEND_PAD;
      }
    }
    if (cache_ && smooth && outputScaled && unscaledOnStage) {
      // Resampled only by the output's scale: kept at it, and copied while it holds.
      if (const auto* kept = resampled_.find(data, placed, CAIRO_FILTER_GOOD,
                                             extend == CAIRO_EXTEND_PAD, frame_)) {
        // Its edge pixels are partly covered unless it lands on whole pixels.
        if (op == CAIRO_OPERATOR_SOURCE && !kept->opaque) op = CAIRO_OPERATOR_OVER;
        composite(cr, kept->surface, int(std::floor(placed.tx)) + kept->x,
                  int(std::floor(placed.ty)) + kept->y, alpha, op);
        return;
      }
    }
    blit(cr, data->surface(), placed, alpha, op, smooth ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST,
         extend);
    return;
  }

  Rectangle bounds = o.contentBounds(true);
  if (bounds.isEmpty()) return;
  IntRect dev = roundOut(m.transformRect(bounds), 1);
  if (intersect(dev, f.area).empty()) return;
  ++stats_.objects;
  bool exact = true;
  std::shared_ptr<Raster> raster = cache_ ? contentRaster(o, m, exact) : nullptr;
  if (raster && exact) {
    composite(cr, raster->surface, int(std::lround(m.tx)) + raster->x,
              int(std::lround(m.ty)) + raster->y, alpha, op);
    return;
  }
  if (raster) {
    // Raster pixel -> local (through the inverse of the scale it was made for) -> device.
    ++stats_.stretched;
    Matrix made(raster->a, raster->b, raster->c, raster->d, 0, 0);
    Matrix toDevice = Matrix(1, 0, 0, 1, raster->x, raster->y).then(made.inverted()).then(m);
    blit(cr, raster->surface, toDevice, alpha, op, CAIRO_FILTER_BILINEAR);
    return;
  }
  ++stats_.direct;
  cairo_save(cr);
  CairoPaintContext ctx(cr);
  if (alpha >= 1 && op == CAIRO_OPERATOR_OVER) {
    setMatrix(cr, m);
    o.paintContent(ctx);
  } else {
    IntRect c = intersect(dev, f.area);
    cairo_identity_matrix(cr);
    cairo_rectangle(cr, c.x0, c.y0, c.width(), c.height());
    cairo_clip(cr);
    cairo_push_group(cr);
    setMatrix(cr, m);
    o.paintContent(ctx);
    cairo_pop_group_to_source(cr);
    cairo_identity_matrix(cr);
    cairo_set_operator(cr, op);
    cairo_paint_with_alpha(cr, alpha);
  }
  cairo_restore(cr);
}

std::shared_ptr<Renderer::Raster> Renderer::contentRaster(const DisplayObject& o, const Matrix& m,
                                                          bool& exact) {
  exact = true;
  ContentEntry& e = content_[&o];
  e.lastUsed = frame_;
  const auto* art = dynamic_cast<const Art*>(&o);
  const ArtSource* source = art ? art->source().get() : nullptr;
  const std::uint64_t rev = o.contentRevision();

  std::vector<ArtEntry>* artList = nullptr;
  if (source) {
    artList = &art_[source];
    for (auto& a : *artList) {
      auto alive = a.source.lock();
      if (alive.get() == source && a.raster->fits(m)) {
        a.lastUsed = frame_;
        ++stats_.reused;
        return a.raster;
      }
    }
  } else if (e.raster && e.rasterRevision == rev && e.raster->fits(m)) {
    ++stats_.reused;
    return e.raster;
  }

  // Content that differs from last frame's is likely animating: draw it directly until it
  // holds still for a frame.
  const bool steady = e.seenRevision == rev && e.seenSource == source && e.sa == m.a &&
                      e.sb == m.b && e.sc == m.c && e.sd == m.d;
  const bool first = !e.seen;
  e.seen = true;
  e.seenRevision = rev;
  e.seenSource = source;
  e.sa = m.a, e.sb = m.b, e.sc = m.c, e.sd = m.d;
  if (!first && !steady) {
    // Plain vector drawing is cheap and sharper drawn directly; text and art (Pango, SVG) are
    // not: show a raster of the same content made for another scale until this one holds.
    if (dynamic_cast<const DisplayObjectContainer*>(&o) || dynamic_cast<const Shape*>(&o))
      return nullptr;
    exact = false;
    if (artList) {
      std::shared_ptr<Raster> best;
      const double want = std::abs(m.determinant());
      double bestGap = 0;
      for (auto& a : *artList) {
        if (a.source.lock().get() != source) continue;
        double gap =
            std::abs(std::abs(a.raster->a * a.raster->d - a.raster->b * a.raster->c) - want);
        if (!best || gap < bestGap) best = a.raster, bestGap = gap;
      }
      return best;
    }
    return e.raster && e.rasterRevision == rev ? e.raster : nullptr;
  }

  Matrix linear(m.a, m.b, m.c, m.d, 0, 0);
  IntRect r = roundOut(linear.transformRect(o.contentBounds(true)), 1);
  if (r.empty() || double(r.width()) * r.height() > kMaxRasterPixels) return nullptr;
  auto raster = std::make_shared<Raster>();
  raster->surface = newImageSurface(r.width(), r.height());
  if (!raster->surface) return nullptr;
  raster->x = r.x0;
  raster->y = r.y0;
  raster->a = m.a, raster->b = m.b, raster->c = m.c, raster->d = m.d;
  cairo_t* cr = cairo_create(raster->surface);
  setMatrix(cr, Matrix(m.a, m.b, m.c, m.d, -r.x0, -r.y0));
  CairoPaintContext ctx(cr);
  o.paintContent(ctx);
  cairo_destroy(cr);
  cairo_surface_flush(raster->surface);
  ++stats_.rasterised;
  if (artList) {
    artList->push_back({art->source(), raster, frame_});
  } else {
    e.raster = raster;
    e.rasterRevision = rev;
  }
  return raster;
}

bool renderToPNG(const Stage& stage, const std::string& path, std::string* error) {
  Renderer r(false);
  if (!r.renderStage(stage)) {
    if (error) *error = "cannot allocate the stage surface";
    return false;
  }
  auto shot = r.snapshot();
  if (!shot) {
    if (error) *error = "cannot copy the stage surface";
    return false;
  }
  return shot->encodePNG(path, error);
}

}  // namespace runtime
