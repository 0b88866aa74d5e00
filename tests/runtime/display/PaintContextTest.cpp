// Display content describes its drawing to a paint context; a recording context shows what each
// kind of content asks for, with no rasteriser underneath.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "runtime/bitmap/BitmapData.hpp"
#include "runtime/display/Art.hpp"
#include "runtime/display/Bitmap.hpp"
#include "runtime/display/Shape.hpp"
#include "runtime/display/TextField.hpp"

using namespace runtime;

namespace {

// Each test paints content into a Recorder, then compares what was asked for with an expected
// list. `calls` keeps the order of the requests as text, while the other vectors keep the
// arguments by kind for exact checks. `paths` is shared by fills and strokes, so its index runs
// ahead of the others: after fill, stroke, bitmap fill, stroke, the second stroke is strokes[1]
// but paths[3]. Dot gives Art something small to draw.
class Recorder : public PaintContext {
 public:
  std::vector<std::string> calls;
  std::vector<Path> paths;
  std::vector<Rgba> colors;
  std::vector<StrokeStyle> strokes;
  std::vector<BitmapFill> bitmapFills;

  void save() override { calls.push_back("save"); }
  void restore() override { calls.push_back("restore"); }
  // Fixed at twice the size whatever scale() was asked for: requests are recorded here, not
  // applied.
  Matrix transform() const override { return Matrix(2, 0, 0, 2, 0, 0); }
  void scale(double sx, double sy) override {
    calls.push_back("scale " + std::to_string(sx) + " " + std::to_string(sy));
  }
  void clipRect(const Rectangle& r) override {
    // std::to_string writes a double with six decimals, so expected texts need them too, as in
    // "60.000000x20.000000".
    calls.push_back("clip " + std::to_string(r.width) + "x" + std::to_string(r.height));
  }
  void fill(const Path& path, const Rgba& color) override {
    calls.push_back("fill");
    paths.push_back(path);
    colors.push_back(color);
  }
  void fill(const Path& path, const BitmapFill& bitmap) override {
    calls.push_back("bitmap fill");
    paths.push_back(path);
    bitmapFills.push_back(bitmap);
  }
  void stroke(const Path& path, const StrokeStyle& style) override {
    calls.push_back("stroke");
    paths.push_back(path);
    strokes.push_back(style);
  }
  void drawImage(const BitmapData& image, bool smooth) override {
    calls.push_back("image " + std::to_string(image.width()) + (smooth ? " smooth" : ""));
  }
  void drawText(PangoLayout* layout, double x, double y) override {
    // The cast drops the fraction, so 2.7 would read as 2. A null layout is spelled out, so a
    // check on the text catches it.
    calls.push_back(std::string("text") + (layout ? "" : " without layout") + " at " +
                    std::to_string(int(x)) + "," + std::to_string(int(y)));
  }
};

class Dot : public ArtSource {
 public:
  Rectangle bounds() const override { return {0, 0, 4, 4}; }
  // The braces make a path of one rectangle op. Nothing is saved here, so a save or restore in the
  // record comes from Art.
  void paint(PaintContext& ctx) const override { ctx.fill({rectOp(0, 0, 4, 4)}, Rgba{}); }
};

}  // namespace

TEST(PaintContent, GraphicsGivesFillsThenTheLinesDrawnWhileTheyWereOpen) {
  Shape s;
  auto& g = s.graphics();
  g.beginFill(0xFF8000, 2.0);  // alpha beyond 1 is clamped
  g.lineStyle(0, 0x0000FF, 0.5, CapsStyle::SQUARE, JointStyle::BEVEL, 7);
  g.drawRect(1, 2, 3, 4);
  g.endFill();
  auto tile = BitmapData::create(2, 2);
  g.beginBitmapFill(tile, Matrix(2, 0, 0, 2, 5, 5), false, true);
  g.drawCircle(0, 0, 1);
  g.endFill();

  Recorder r;
  s.paintContent(r);
  // The line style stays on for the circle too.
  ASSERT_EQ(r.calls, (std::vector<std::string>{"fill", "stroke", "bitmap fill", "stroke"}));
  // 0xFF8000 splits into the bytes 255, 128 and 0, each divided by 255.
  EXPECT_DOUBLE_EQ(r.colors[0].red, 1.0);
  EXPECT_DOUBLE_EQ(r.colors[0].green, 128 / 255.0);
  EXPECT_DOUBLE_EQ(r.colors[0].alpha, 1.0);
  ASSERT_EQ(r.paths[0].size(), 5u);  // the rectangle: move, three lines, close
  EXPECT_EQ(r.paths[0][2].kind, PathOp::LINE);
  // From (1,2) with size 3 by 4 the far corner is (4,6); it is op 2 whichever way round the
  // outline runs.
  EXPECT_DOUBLE_EQ(r.paths[0][2].p[0], 4);
  EXPECT_DOUBLE_EQ(r.paths[0][2].p[1], 6);
  const StrokeStyle& line = r.strokes[0];
  EXPECT_EQ(line.thickness, 0) << "a hairline stays a hairline for the context to size";
  EXPECT_EQ(line.caps, CapsStyle::SQUARE);
  EXPECT_EQ(line.joints, JointStyle::BEVEL);
  EXPECT_EQ(line.miterLimit, 7);
  EXPECT_DOUBLE_EQ(line.color.blue, 1.0);
  EXPECT_DOUBLE_EQ(line.color.alpha, 0.5);
  const BitmapFill& bf = r.bitmapFills[0];
  EXPECT_EQ(bf.bitmap, tile.get());
  EXPECT_EQ(bf.matrix, Matrix(2, 0, 0, 2, 5, 5));
  EXPECT_FALSE(bf.repeat);
  EXPECT_TRUE(bf.smooth);
}

TEST(PaintContent, TextFieldBitmapAndArt) {
  TextField tf;
  tf.setWidth(60);
  tf.setHeight(20);
  tf.setBackground(true);
  tf.setBackgroundColor(0x00FF00);
  tf.setBorder(true);
  tf.setMultiline(true);
  tf.setHtmlText("<p>one</p><p>two</p>");
  Recorder r;
  tf.paintContent(r);
  ASSERT_GE(r.calls.size(), 7u);
  EXPECT_EQ(r.calls[0], "save");
  EXPECT_EQ(r.calls[1], "fill");  // the background, inside the box's clip
  EXPECT_EQ(r.calls[2], "clip 60.000000x20.000000");
  EXPECT_EQ(r.calls[3], "text at 2,2");
  // Without a layout the entry would start "text wit", so these eight characters also prove that
  // one was passed.
  EXPECT_EQ(r.calls[4].substr(0, 8), "text at ") << "one layout per paragraph";
  EXPECT_EQ(r.calls[5], "restore");
  EXPECT_EQ(r.calls[6], "stroke");  // the border, on the pixel centres inside the box
  EXPECT_DOUBLE_EQ(r.colors[0].green, 1.0);
  ASSERT_EQ(r.paths.back().size(), 1u);
  EXPECT_EQ(r.paths.back()[0].kind, PathOp::RECT);
  // Starting at 0.5 and 59 wide, the box ends at 59.5, so a one-pixel line exactly covers pixel
  // columns 0 and 59.
  EXPECT_DOUBLE_EQ(r.paths.back()[0].p[0], 0.5);
  EXPECT_DOUBLE_EQ(r.paths.back()[0].p[2], 59);
  EXPECT_EQ(r.strokes.back().thickness, 1);

  // One recorder serves all four objects, so the empty bitmap and the art without a source must
  // add nothing to the list.
  Recorder b;
  Bitmap shown(BitmapData::create(3, 1), "auto", true);
  shown.paintContent(b);
  Bitmap empty;
  empty.paintContent(b);
  Art art(std::make_shared<Dot>());
  art.paintContent(b);
  Art none;
  none.paintContent(b);
  EXPECT_EQ(b.calls, (std::vector<std::string>{"image 3 smooth", "save", "fill", "restore"}));
}
