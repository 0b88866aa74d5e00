/*
 * Drawing calls are checked and stored as immutable commands, and nothing is rasterised until
 * someone asks. parts() replays the command list once into fill and stroke paths in paint order
 * and caches the result; paint(), hitTest() and bounds() all work from that cache. Any change to
 * the commands therefore has to drop the cache, raise the revision and then call the change hook,
 * in that order, so the hook already sees the new state. Hit tests and bounds run on a private
 * cairo context per thread, so they need no paint context.
 */
#include "runtime/display/Graphics.hpp"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "runtime/bitmap/BitmapData.hpp"
#include "runtime/bitmap/CairoSupport.hpp"

namespace runtime {

// One recorded call. The meaning of v depends on kind: LINE_STYLE keeps thickness and miter limit
// in v[0] and v[1], RECT and ELLIPSE keep x, y, width and height, ROUND_RECT adds the full corner
// sizes, and the path kinds keep their points with the end point last.
struct Graphics::Command {
  enum Kind {
    BEGIN_FILL,
    BEGIN_BITMAP_FILL,
    END_FILL,
    LINE_STYLE,
    LINE_NONE,
    MOVE_TO,
    LINE_TO,
    CURVE_TO,
    CUBIC_TO,
    RECT,
    ROUND_RECT,
    ELLIPSE,
  };
  explicit Command(Kind k) : kind(k) {}
  Kind kind;
  double v[6] = {0, 0, 0, 0, 0, 0};
  std::uint32_t color = 0;
  double alpha = 1;
  std::shared_ptr<BitmapData> bitmap;
  Matrix matrix;
  bool repeat = true, smooth = false;
  CapsStyle caps = CapsStyle::ROUND;
  JointStyle joints = JointStyle::ROUND;
};

namespace {
// Equals 4/3 * (sqrt(2) - 1), as a fraction of the radius: a quarter circle of radius 10 gets
// handles about 5.52 long.
constexpr double kCircle = 0.5522847498307936;  // cubic handle length of a quarter circle

// Four cubic quarters, starting and ending at the rightmost point (cx + rx, cy). The ELLIPSE case
// in parts() puts the pen on that same point, so the two must change together.
void ellipsePath(std::vector<PathOp>& out, double cx, double cy, double rx, double ry) {
  double kx = rx * kCircle, ky = ry * kCircle;
  out.push_back({PathOp::MOVE, {cx + rx, cy, 0, 0, 0, 0}});
  out.push_back({PathOp::CURVE, {cx + rx, cy + ky, cx + kx, cy + ry, cx, cy + ry}});
  out.push_back({PathOp::CURVE, {cx - kx, cy + ry, cx - rx, cy + ky, cx - rx, cy}});
  out.push_back({PathOp::CURVE, {cx - rx, cy - ky, cx - kx, cy - ry, cx, cy - ry}});
  out.push_back({PathOp::CURVE, {cx + kx, cy - ry, cx + rx, cy - ky, cx + rx, cy}});
  out.push_back({PathOp::CLOSE, {0, 0, 0, 0, 0, 0}});
}

void roundRectPath(std::vector<PathOp>& out, double x, double y, double w, double h, double rx,
                   double ry) {
  // Negative sizes are flipped to the same rectangle with positive ones: x = 30, w = -20 becomes x
  // = 10, w = 20. This has to come before the clamps below, because std::clamp is undefined when
  // its upper limit is under the lower one.
  if (w < 0) {
    x += w;
    w = -w;
  }
  if (h < 0) {
    y += h;
    h = -h;
  }
  // Radii stop at half the side, where opposite corners meet and the straight edge shrinks to
  // nothing.
  rx = std::clamp(rx, 0.0, w / 2);
  ry = std::clamp(ry, 0.0, h / 2);
  // Here the handles are measured from the corner of the box, not from the arc's end, hence 1 -
  // kCircle: a radius of 10 puts them about 4.48 from the corner.
  double kx = rx * (1 - kCircle), ky = ry * (1 - kCircle);
  double r = x + w, b = y + h;
  out.push_back({PathOp::MOVE, {x + rx, y, 0, 0, 0, 0}});
  out.push_back({PathOp::LINE, {r - rx, y, 0, 0, 0, 0}});
  out.push_back({PathOp::CURVE, {r - kx, y, r, y + ky, r, y + ry}});
  out.push_back({PathOp::LINE, {r, b - ry, 0, 0, 0, 0}});
  out.push_back({PathOp::CURVE, {r, b - ky, r - kx, b, r - rx, b}});
  out.push_back({PathOp::LINE, {x + rx, b, 0, 0, 0, 0}});
  out.push_back({PathOp::CURVE, {x + kx, b, x, b - ky, x, b - ry}});
  out.push_back({PathOp::LINE, {x, y + ry, 0, 0, 0, 0}});
  out.push_back({PathOp::CURVE, {x, y + ky, x + kx, y, x + rx, y}});
  out.push_back({PathOp::CLOSE, {0, 0, 0, 0, 0, 0}});
}

// A context for geometry queries only (hit tests, extents): paths are measured by the same
// rasteriser rules that draw them, so hits match what shows.
cairo_t* scratch() {
  // The surface is a single pixel because cairo's in-fill, in-stroke and extents queries ignore
  // surface size and clipping.
  struct Scratch {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    cairo_t* cr = cairo_create(s);
    ~Scratch() {
      cairo_destroy(cr);
      cairo_surface_destroy(s);
    }
  };
  // One context per thread, since a cairo context must not be used by two threads at once. Callers
  // share it within a thread, so the matrix is reset on each request and the fill rule or stroke
  // style must be set before use.
  thread_local Scratch sc;
  cairo_identity_matrix(sc.cr);
  return sc.cr;
}

bool finite(const double* v, int n) {
  for (int i = 0; i < n; ++i) {
    if (!std::isfinite(v[i])) return false;
  }
  return true;
}
}  // namespace

// One paint step, either a fill or a stroke. For a fill, a non-null bitmap takes precedence over
// color, and the shared pointer keeps the pixels alive while the part is cached.
struct Graphics::Part {
  bool fill = true;
  Path path;
  Rgba color;  // of the fill; a stroke's is in its style
  std::shared_ptr<BitmapData> bitmap;
  Matrix matrix;
  bool repeat = true, smooth = false;
  StrokeStyle stroke{0, CapsStyle::ROUND, JointStyle::ROUND, 3, {}};
};

// Resetting parts_ ends the life of the vector that parts() handed out, so a reference from
// parts() must not be kept across a drawing call.
void Graphics::record(Command c) {
  commands_.push_back(std::make_shared<const Command>(std::move(c)));
  parts_.reset();
  ++revision_;
  if (onChange_) onChange_();
}

// Only the pointers are copied; both drawings can share the commands because they are const. The
// change hook stays with this object, and copying from itself is no change, so the revision stays
// put.
void Graphics::copyFrom(const Graphics& other) {
  if (&other == this) return;
  commands_ = other.commands_;
  parts_.reset();
  ++revision_;
  if (onChange_) onChange_();
}

void Graphics::beginFill(std::uint32_t color, double alpha) {
  Command c(Command::BEGIN_FILL);
  // Bits above the 24 colour bits are dropped, so opacity comes from alpha alone. A NaN alpha
  // counts as opaque.
  c.color = color & 0xFFFFFF;
  c.alpha = std::isnan(alpha) ? 1 : alpha;
  record(std::move(c));
}

void Graphics::beginBitmapFill(std::shared_ptr<BitmapData> bitmap, const Matrix& matrix,
                               bool repeat, bool smooth) {
  Command c(Command::BEGIN_BITMAP_FILL);
  c.bitmap = std::move(bitmap);
  c.matrix = matrix;
  c.repeat = repeat;
  c.smooth = smooth;
  record(std::move(c));
}

void Graphics::endFill() { record(Command(Command::END_FILL)); }

void Graphics::lineStyle(double thickness, std::uint32_t color, double alpha, CapsStyle caps,
                         JointStyle joints, double miterLimit) {
  // Written as a negated comparison so that NaN lands here too; thickness < 0 would let it
  // through.
  if (!(thickness >= 0)) {
    lineStyleNone();
    return;
  }
  Command c(Command::LINE_STYLE);
  // The cap also turns an infinite thickness into 255, so the recorded width is finite.
  c.v[0] = std::min(thickness, 255.0);
  c.v[1] = std::isfinite(miterLimit) ? miterLimit : 3;
  c.color = color & 0xFFFFFF;
  c.alpha = std::isnan(alpha) ? 1 : alpha;
  c.caps = caps;
  c.joints = joints;
  record(std::move(c));
}

void Graphics::lineStyleNone() { record(Command(Command::LINE_NONE)); }

// Commands with non-finite numbers are dropped: one NaN would put the cairo context in an error
// state and stop all later drawing.
#define PLOX_RECORD(KIND, N, ...)        \
  do {                                   \
    Command c(Command::KIND);            \
    const double args[] = {__VA_ARGS__}; \
    std::copy(args, args + N, c.v);      \
    if (!finite(c.v, N)) return;         \
    record(std::move(c));                \
  } while (0)

void Graphics::moveTo(double x, double y) { PLOX_RECORD(MOVE_TO, 2, x, y); }
void Graphics::lineTo(double x, double y) { PLOX_RECORD(LINE_TO, 2, x, y); }
void Graphics::curveTo(double cx, double cy, double ax, double ay) {
  PLOX_RECORD(CURVE_TO, 4, cx, cy, ax, ay);
}
void Graphics::cubicCurveTo(double c1x, double c1y, double c2x, double c2y, double ax, double ay) {
  PLOX_RECORD(CUBIC_TO, 6, c1x, c1y, c2x, c2y, ax, ay);
}
void Graphics::drawRect(double x, double y, double w, double h) {
  PLOX_RECORD(RECT, 4, x, y, w, h);
}
void Graphics::drawRoundRect(double x, double y, double w, double h, double ew, double eh) {
  // Catches the default of -1 as well as NaN, which makes the corner as high as it is wide.
  if (!(eh >= 0)) eh = ew;
  PLOX_RECORD(ROUND_RECT, 6, x, y, w, h, ew, eh);
}
void Graphics::drawCircle(double x, double y, double r) {
  // Stored as the bounding box, like drawEllipse: centre 50 and radius 10 become x = 40 and width
  // 20, and parts() gets the centre back as 40 + 20 / 2.
  PLOX_RECORD(ELLIPSE, 4, x - r, y - r, 2 * r, 2 * r);
}
void Graphics::drawEllipse(double x, double y, double w, double h) {
  PLOX_RECORD(ELLIPSE, 4, x, y, w, h);
}
#undef PLOX_RECORD

void Graphics::clear() {
  // Clearing an empty drawing changes nothing, so the revision and the hook are left alone and
  // cached rasters stay valid.
  if (commands_.empty()) return;
  commands_.clear();
  parts_.reset();
  ++revision_;
  if (onChange_) onChange_();
}

// Turns the commands into fill and stroke parts in drawing order: each fill is drawn when it
// ends, followed by the lines drawn while it was open.
const std::vector<Graphics::Part>& Graphics::parts() const {
  if (parts_) return *parts_;
  auto out = std::make_shared<std::vector<Part>>();
  Part fill;
  bool fillOn = false;
  Part stroke;
  stroke.fill = false;
  bool strokeOn = false;
  std::vector<Part> pendingStrokes;
  double penX = 0, penY = 0;

  // A path of one op is a lone MOVE and draws nothing. The stroke is copied, not moved, because
  // its style must carry on for the lines that follow.
  auto endStroke = [&] {
    if (strokeOn && stroke.path.size() > 1) pendingStrokes.push_back(stroke);
    stroke.path.clear();
  };
  // The open stroke must be closed before the fill goes out, or its lines would miss the pending
  // list and end up after the next fill.
  auto flushFill = [&] {
    endStroke();
    if (fillOn && !fill.path.empty()) out->push_back(fill);
    fill.path.clear();
    for (auto& s : pendingStrokes) out->push_back(std::move(s));
    pendingStrokes.clear();
  };
  auto addShape = [&](const std::vector<PathOp>& shape) {
    if (fillOn) fill.path.insert(fill.path.end(), shape.begin(), shape.end());
    if (strokeOn) stroke.path.insert(stroke.path.end(), shape.begin(), shape.end());
  };
  // A path that was just flushed or never started begins at the pen, so a line running on after a
  // style or fill change stays connected to its earlier piece.
  auto segmentStart = [&](std::vector<PathOp>& path) {
    if (path.empty()) path.push_back({PathOp::MOVE, {penX, penY, 0, 0, 0, 0}});
  };

  for (const auto& cp : commands_) {
    const Command& c = *cp;
    switch (c.kind) {
      case Command::BEGIN_FILL:
      case Command::BEGIN_BITMAP_FILL:
        flushFill();
        fill = Part{};
        fill.color = Rgba::fromRgb(c.color, c.alpha);
        fill.bitmap = c.bitmap;
        fill.matrix = c.matrix;
        fill.repeat = c.repeat;
        fill.smooth = c.smooth;
        // A bitmap fill without a bitmap leaves filling off: shapes drawn under it get strokes at
        // most and take no fill hits.
        fillOn = c.kind == Command::BEGIN_FILL || c.bitmap != nullptr;
        break;
      case Command::END_FILL:
        flushFill();
        fillOn = false;
        break;
      case Command::LINE_STYLE:
      case Command::LINE_NONE:
        // The lines so far must be closed with the old style before the new one overwrites it.
        endStroke();
        strokeOn = c.kind == Command::LINE_STYLE;
        stroke.stroke = {c.v[0], c.caps, c.joints, c.v[1], Rgba::fromRgb(c.color, c.alpha)};
        break;
      case Command::MOVE_TO:
        penX = c.v[0];
        penY = c.v[1];
        if (fillOn) fill.path.push_back({PathOp::MOVE, {penX, penY, 0, 0, 0, 0}});
        if (strokeOn) {
          // Repeated moves collapse into the last one, so a path longer than one op holds
          // something to draw.
          if (!stroke.path.empty() && stroke.path.back().kind == PathOp::MOVE)
            stroke.path.pop_back();
          stroke.path.push_back({PathOp::MOVE, {penX, penY, 0, 0, 0, 0}});
        }
        break;
      case Command::LINE_TO:
      case Command::CURVE_TO:
      case Command::CUBIC_TO: {
        PathOp op{PathOp::LINE, {c.v[0], c.v[1], 0, 0, 0, 0}};
        if (c.kind == Command::CURVE_TO) {
          // The quadratic as a cubic: handles two thirds of the way to the control point.
          double cx = c.v[0], cy = c.v[1], ax = c.v[2], ay = c.v[3];
          // With the pen at (0, 0), control (30, 60) and anchor (60, 0), the handles are (20, 40)
          // and (40, 40). The result depends on the pen, so the pen may move only after this.
          op = {PathOp::CURVE,
                {penX + 2.0 / 3 * (cx - penX), penY + 2.0 / 3 * (cy - penY),
                 ax + 2.0 / 3 * (cx - ax), ay + 2.0 / 3 * (cy - ay), ax, ay}};
        } else if (c.kind == Command::CUBIC_TO) {
          op = {PathOp::CURVE, {c.v[0], c.v[1], c.v[2], c.v[3], c.v[4], c.v[5]}};
        }
        if (fillOn) {
          segmentStart(fill.path);
          fill.path.push_back(op);
        }
        if (strokeOn) {
          segmentStart(stroke.path);
          stroke.path.push_back(op);
        }
        penX = op.kind == PathOp::LINE ? op.p[0] : op.p[4];
        penY = op.kind == PathOp::LINE ? op.p[1] : op.p[5];
        break;
      }
      case Command::RECT: {
        double x = c.v[0], y = c.v[1], w = c.v[2], h = c.v[3];
        addShape({{PathOp::MOVE, {x, y, 0, 0, 0, 0}},
                  {PathOp::LINE, {x + w, y, 0, 0, 0, 0}},
                  {PathOp::LINE, {x + w, y + h, 0, 0, 0, 0}},
                  {PathOp::LINE, {x, y + h, 0, 0, 0, 0}},
                  {PathOp::CLOSE, {0, 0, 0, 0, 0, 0}}});
        penX = x;
        penY = y;
        break;
      }
      case Command::ROUND_RECT: {
        std::vector<PathOp> shape;
        // The recorded corner sizes are full widths and heights, while the path helper wants
        // radii: 20 becomes 10.
        roundRectPath(shape, c.v[0], c.v[1], c.v[2], c.v[3], c.v[4] / 2, c.v[5] / 2);
        addShape(shape);
        break;
      }
      case Command::ELLIPSE: {
        std::vector<PathOp> shape;
        double rx = c.v[2] / 2, ry = c.v[3] / 2;
        // The signed half sizes find the centre and their absolute values give the radii: x = 10
        // with width -4 is centred on 8 with radius 2.
        ellipsePath(shape, c.v[0] + rx, c.v[1] + ry, std::abs(rx), std::abs(ry));
        addShape(shape);
        penX = c.v[0] + rx + std::abs(rx);
        penY = c.v[1] + ry;
        break;
      }
    }
  }
  flushFill();
  parts_ = std::move(out);
  return *parts_;
}

void Graphics::paint(PaintContext& ctx) const {
  for (const Part& p : parts()) {
    if (!p.fill) {
      ctx.stroke(p.path, p.stroke);
    } else if (p.bitmap) {
      ctx.fill(p.path, BitmapFill{p.bitmap.get(), p.matrix, p.repeat, p.smooth});
    } else {
      ctx.fill(p.path, p.color);
    }
  }
}

// Stops at the first part that covers the point, as the order makes no difference to a yes or no.
// The even-odd rule means a shape drawn inside another in the same fill leaves a hole that takes
// no hit.
bool Graphics::hitTest(double x, double y) const {
  if (commands_.empty() || !std::isfinite(x) || !std::isfinite(y)) return false;
  cairo_t* cr = scratch();
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  bool hit = false;
  for (const Part& p : parts()) {
    setPath(cr, p.path);
    if (p.fill) {
      hit = cairo_in_fill(cr, x, y);
    } else {
      setStrokeStyle(cr, p.stroke, false);
      hit = cairo_in_stroke(cr, x, y);
    }
    if (hit) break;
  }
  cairo_new_path(cr);
  return hit;
}

Rectangle Graphics::bounds(bool withStrokes) const {
  if (commands_.empty()) return {};
  cairo_t* cr = scratch();
  // The box starts inside out, so the first part replaces every side. If no part contributes, r
  // stays below l and the final check returns an empty rectangle.
  double l = std::numeric_limits<double>::infinity(), t = l, r = -l, b = -l;
  for (const Part& p : parts()) {
    setPath(cr, p.path);
    double x1, y1, x2, y2;
    // Without stroke widths a line still counts, by the extents of its bare path.
    if (!p.fill && withStrokes) {
      setStrokeStyle(cr, p.stroke, false);
      cairo_stroke_extents(cr, &x1, &y1, &x2, &y2);
    } else {
      cairo_path_extents(cr, &x1, &y1, &x2, &y2);
    }
    if (x1 == 0 && y1 == 0 && x2 == 0 && y2 == 0) continue;  // nothing drawn by this part
    l = std::min(l, x1);
    t = std::min(t, y1);
    r = std::max(r, x2);
    b = std::max(b, y2);
  }
  cairo_new_path(cr);
  if (!(r >= l)) return {};
  return {l, t, r - l, b - t};
}

}  // namespace runtime
