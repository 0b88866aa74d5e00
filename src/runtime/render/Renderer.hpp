#pragma once
// Draws a display tree into a cairo ARGB32 surface. The tree holds no drawing state: the renderer
// walks it each frame and keeps its own caches of rasterised vector content (shapes, text, art),
// per object (or per art source) and transform, reused until the content's revision or the
// object's scale, rotation or skew changes. Objects that change scale every frame are drawn
// directly instead of re-rasterised each time.
//
// The stage is drawn at the output's own pixels: its coordinates stay as they are and the output
// scale is the first transform, so vectors, text and art are rasterised at that scale and only
// bitmaps are resampled.
#include <cairo.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "runtime/bitmap/BitmapData.hpp"
#include "runtime/bitmap/Geometry.hpp"
#include "runtime/display/Matrix.hpp"
#include "runtime/render/PixelView.hpp"
#include "runtime/render/ResampledBitmaps.hpp"

namespace runtime {

class ArtSource;
class DisplayObject;
class Stage;

// Output pixels per stage unit, across and down.
struct OutputScale {
  double x = 1;
  double y = 1;
  bool operator==(const OutputScale&) const = default;
};

class Renderer {
 public:
  struct Stats {
    int objects = 0;       // objects whose content was drawn
    int rasterised = 0;    // content rasters made this frame
    int reused = 0;        // content rasters reused this frame
    int direct = 0;        // vector content drawn without a raster
    int stretched = 0;     // rasters of another scale shown transformed
    int groups = 0;        // offscreen layers (alpha, blend, filters, masks)
    bool skipped = false;  // nothing had changed: the last frame was kept
  };

  // Without caching every vector is drawn directly (for one-off draws into bitmaps).
  explicit Renderer(bool cache = true);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // The scale the stage is drawn at (1 by default). The frame is the stage's size times it,
  // rounded, at least one pixel and at most BitmapData::MAX_SIDE on a side, and the stage fills
  // it exactly. A change drops every cached raster and redraws the next frame.
  void setOutputScale(OutputScale scale);
  OutputScale outputScale() const { return scale_; }
  // The frame's size for a stage of stageW x stageH drawn at `scale`.
  static void outputSize(int stageW, int stageH, OutputScale scale, int& w, int& h);

  // Renders the stage (its colour, then its children) into the stage surface, which has the
  // output's size (see setOutputScale) and is kept between calls. Returns its pixels (empty when it
  // cannot be allocated). When neither the tree (its revision) nor the pixels of any bitmap shown
  // last time changed, the last frame is kept as it is (stats().skipped; see setSkipUnchanged).
  PixelView renderStage(const Stage& stage);
  // Whether the last renderStage drew anything new (the shell may skip its texture upload).
  bool frameChanged() const { return !stats_.skipped; }
  // On by default. Off: every renderStage draws the whole frame (for content drawn by code that
  // does not report its changes).
  void setSkipUnchanged(bool on) { skipUnchanged_ = on; }
  // The pixels of the last renderStage (empty before): opaque where the stage colour shows.
  PixelView pixels() const;
  // Writes the last frame as a PNG file; false with the reason in `error` when it cannot.
  [[nodiscard]] bool writePNG(const std::string& path, std::string* error = nullptr) const;
  // A copy of the last stage surface (for screenshots and tests).
  std::shared_ptr<BitmapData> snapshot() const;

  // Renders `root` and its subtree onto cr. toDevice maps root's parent space to cr's device
  // space; area (device space) bounds what needs drawing. As a draw source (BitmapData::draw),
  // root's own transform, visibility, alpha, colour transform, blend mode, filters and mask are
  // not applied; `smoothing` then forces smoothing of bitmaps.
  void renderTree(const DisplayObject& root, cairo_t* cr, const Matrix& toDevice,
                  const Rectangle& area, bool asDrawSource = false, bool smoothing = false);

  // Drops every cached raster.
  void clearCache();
  std::size_t cachedRasters() const;
  const Stats& stats() const { return stats_; }

 private:
  struct Raster;
  struct ContentEntry;
  struct ArtEntry;
  struct Frame;

  void drawObject(const DisplayObject& o, Frame& f, const Matrix& parentToDevice, bool isRoot);
  void drawLayer(const DisplayObject& o, Frame& f, const Matrix& m, bool isRoot, double alpha);
  void drawContentAndChildren(const DisplayObject& o, Frame& f, const Matrix& m);
  void drawContent(const DisplayObject& o, Frame& f, const Matrix& m, double alpha,
                   cairo_operator_t op);
  // The raster to show o's content with m, or nullptr to draw it directly. `exact` is false for
  // a raster made for another scale (shown stretched while text or art animates its scale).
  std::shared_ptr<Raster> contentRaster(const DisplayObject& o, const Matrix& m, bool& exact);
  void beginFrame();
  void evict();
  bool unchangedSinceLastFrame(const Stage& stage) const;
  // Cleared offscreen surfaces, reused across frames (layers of fading screens would otherwise
  // allocate and fault in megabytes every frame).
  cairo_surface_t* acquireScratch(int w, int h);
  void releaseScratch(cairo_surface_t* s);

  bool cache_;
  bool skipUnchanged_ = true;
  OutputScale scale_;
  // The stage-to-output scale the last stage frame was drawn with (its size over the stage's).
  OutputScale drawnScale_;
  cairo_surface_t* surface_ = nullptr;
  // What the last stage frame showed, to tell whether the next one can be skipped.
  std::uint64_t lastStageRevision_ = 0;
  std::vector<std::pair<std::weak_ptr<const BitmapData>, std::uint64_t>> shownBitmaps_;
  bool collectBitmaps_ = false;
  // An erase or alpha blend reached the stage surface itself: the stage colour goes back under it.
  bool stageHoles_ = false;
  std::uint64_t frame_ = 0;
  Stats stats_;
  std::unordered_map<const DisplayObject*, ContentEntry> content_;
  std::unordered_map<const ArtSource*, std::vector<ArtEntry>> art_;
  ResampledBitmaps resampled_;
  struct Scratch {
    cairo_surface_t* surface;
    bool inUse;
    std::uint64_t lastUsed;
  };
  std::vector<Scratch> scratch_;
};

// Renders the stage once and writes it as a PNG; failures are returned.
bool renderToPNG(const Stage& stage, const std::string& path, std::string* error = nullptr);

}  // namespace runtime
