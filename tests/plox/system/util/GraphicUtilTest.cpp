/*
 * Checks the colour matrices of GraphicUtil as numbers and its drawing, tint and glow helpers as
 * rendered pixels. A matrix is a flat list of 20 values, four rows of five for red, green, blue
 * and alpha, with the offset last in each row; the builders take a base matrix and add their own
 * step after it. The pixel tests share a fixture with a 120 × 80 stage, where pixel() renders the
 * stage anew on each call, so a check sees the drawing as it stands at that moment. setColor and
 * setGlow leave their settings in static objects, which is why the fixture calls
 * GraphicUtil::reset() after each of its tests.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "plox/system/util/GraphicUtil.hpp"
#include "runtime/display/Stage.hpp"
#include "runtime/render/Renderer.hpp"

using plox::GraphicUtil;
using Matrix = GraphicUtil::ColorMatrix;
using runtime::Sprite;

namespace {

// Absorbs rounding in products of doubles. The stacked brightness and saturation check passes a
// wider 1e-6, since its offset comes out as 100 × (R + G + B) and depends on how closely the
// weights add up to 1.
constexpr double EPS = 1e-9;
// The luminance weights of the three channels. A row made of R, G, B turns a colour into its grey
// value.
constexpr double R = GraphicUtil::R;
constexpr double G = GraphicUtil::G;
constexpr double B = GraphicUtil::B;

void expectMatrix(const Matrix& got, const Matrix& want, double eps = EPS) {
  // A fatal check, so the loop below cannot index past the end of a shorter matrix. It leaves only
  // this helper; the calling test goes on.
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], eps) << "entry " << i;
}

// A matrix from its three colour rows, the alpha row the identity's.
Matrix colourRows(std::initializer_list<double> red, std::initializer_list<double> green,
                  std::initializer_list<double> blue) {
  // Parentheses with an initializer_list still copy its elements. Each row must bring five values
  // for the result to have 20 entries.
  Matrix m(red);
  m.insert(m.end(), green);
  m.insert(m.end(), blue);
  m.insert(m.end(), {0, 0, 0, 1, 0});
  return m;
}

class GraphicUtilTest : public ::testing::Test {
 protected:
  void TearDown() override { GraphicUtil::reset(); }

  std::shared_ptr<runtime::Stage> stage = std::make_shared<runtime::Stage>(120, 80);
  runtime::Renderer renderer{false};

  // The stage drawn; the pixel as 0xAARRGGBB (opaque: the stage colour shows everywhere).
  std::uint32_t pixel(int x, int y) {
    // Rendering comes before the snapshot; without it the pixel would belong to an earlier state
    // of the stage.
    renderer.renderStage(*stage);
    return renderer.snapshot()->getPixel32(x, y);
  }
};

std::string hex(std::uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%08X", v);
  return buf;
}

// Each channel of a within tolerance of b's.
::testing::AssertionResult near(std::uint32_t a, std::uint32_t b, int tolerance = 2) {
  // Shifts of 0, 8, 16 and 24 pick blue, green, red and alpha in turn.
  for (int shift = 0; shift < 32; shift += 8) {
    // Cast to int before subtracting, since an unsigned difference would wrap instead of going
    // negative.
    int ca = static_cast<int>((a >> shift) & 0xFF), cb = static_cast<int>((b >> shift) & 0xFF);
    if (std::abs(ca - cb) > tolerance)
      return ::testing::AssertionFailure() << hex(a) << " is not " << hex(b);
  }
  return ::testing::AssertionSuccess();
}

TEST(GraphicUtil, ColoursToChannelsAndBack) {
  // 18 × 65536 + 52 × 256 + 86 = 1193046, which is 0x123456.
  EXPECT_EQ(GraphicUtil::RGBtoHEX(18, 52, 86), 1193046);
  EXPECT_EQ(GraphicUtil::RGBtoHEX(255, 0, 1), 0xFF0001);
  // Red is the whole number shifted right by 16 with its sign kept, while green and blue are
  // masked to a byte. 0xFF123456 is negative as a signed number, so its red is 18 − 256 = −238.
  struct Case {
    std::uint32_t colour;
    std::int32_t r, g, b;
  };
  const Case cases[] = {{1193046, 18, 52, 86},
                        {0xFFFFFF, 255, 255, 255},
                        {0x000000, 0, 0, 0},
                        {0x01FF0080, 0x1FF, 0, 0x80},     // bits above 23 stay in red
                        {0xFF123456, -238, 0x34, 0x56}};  // as a signed number, not masked
  for (const Case& c : cases) {
    const GraphicUtil::RGB rgb = GraphicUtil::HEXtoRGB(c.colour);
    EXPECT_EQ(rgb.rb, c.r) << hex(c.colour);
    EXPECT_EQ(rgb.gb, c.g) << hex(c.colour);
    EXPECT_EQ(rgb.bb, c.b) << hex(c.colour);
  }
}

TEST(GraphicUtil, ApplyMatrixRunsBaseFirstWithWholeOffsets) {
  const Matrix base{0.5, 0.1, 0, 0, 20, 0, 1, 0.2, 0, -7, 0.3, 0, 1, 0, 3, 0, 0, 0, 1, 0};
  expectMatrix(GraphicUtil::applyMatrix(GraphicUtil::IDMatrix, base), base);

  Matrix shifted = GraphicUtil::IDMatrix;
  shifted[4] = 10.7;
  // Offsets of the first argument are cut towards zero: 10.7 becomes 10 and −10.7 becomes −10,
  // where rounding down would give −11. Red then ends at 20 + 10 = 30 and green at −7 − 10 = −17.
  shifted[9] = -10.7;
  Matrix want = base;
  want[4] += 10;
  want[9] -= 10;
  expectMatrix(GraphicUtil::applyMatrix(shifted, base), want);

  // Halving red after base: base's red row, offset included, halves.
  const Matrix half = colourRows({0.5, 0, 0, 0, 0}, {0, 1, 0, 0, 0}, {0, 0, 1, 0, 0});
  want = base;
  for (int j = 0; j < 5; ++j) want[static_cast<std::size_t>(j)] *= 0.5;
  expectMatrix(GraphicUtil::applyMatrix(half, base), want);
  // Green from red and blue after a red-only base.
  const Matrix mix = colourRows({1, 0, 0, 0, 0}, {0.5, 0, 0.5, 0, 1}, {0, 0, 1, 0, 0});
  const Matrix redOnly = colourRows({2, 0, 0, 0, 10}, {0, 0, 0, 0, 0}, {0, 0, 1, 0, 4});
  // Green becomes 0.5 × (2r + 10) + 0.5 × (b + 4) + 1 = r + 0.5b + 8. Run the other way round, the
  // zero green row of redOnly would come last and wipe green out.
  expectMatrix(GraphicUtil::applyMatrix(mix, redOnly),
               colourRows({2, 0, 0, 0, 10}, {1, 0, 0.5, 0, 8}, {0, 0, 1, 0, 4}));

  // Not colour matrices: base as it is.
  const Matrix shortList{1, 2, 3};
  expectMatrix(GraphicUtil::applyMatrix(shortList, base), base);
  // The second argument is returned even when it is the one with the wrong size.
  EXPECT_EQ(GraphicUtil::applyMatrix(base, shortList), shortList);
}

TEST(GraphicUtil, BuildersOwnMatrices) {
  const Matrix& id = GraphicUtil::IDMatrix;
  EXPECT_EQ(GraphicUtil::setBrightness(id, 1), id);
  EXPECT_EQ(GraphicUtil::setSaturation(id, 1), id);
  // The offset is 100 × (value − 1), so 1 changes nothing and 2 adds 100 to each colour channel.
  expectMatrix(GraphicUtil::setBrightness(id, 2),
               colourRows({1, 0, 0, 0, 100}, {0, 1, 0, 0, 100}, {0, 0, 1, 0, 100}));
  // 25.5 is cut to 25 as every builder's offset is.
  expectMatrix(GraphicUtil::setBrightness(id, 1.255),
               colourRows({1, 0, 0, 0, 25}, {0, 1, 0, 0, 25}, {0, 0, 1, 0, 25}));
  expectMatrix(GraphicUtil::setSaturation(id, 0),
               colourRows({R, G, B, 0, 0}, {R, G, B, 0, 0}, {R, G, B, 0, 0}));
  expectMatrix(GraphicUtil::setHue(id, 0), id);
  // At 180 degrees the cosine is −1 and the sine 0, so a channel turns into twice the luminance
  // less itself: 2R − 1 on the diagonal, 2R beside it.
  expectMatrix(GraphicUtil::setHue(id, 180),
               colourRows({2 * R - 1, 2 * G, 2 * B, 0, 0}, {2 * R, 2 * G - 1, 2 * B, 0, 0},
                          {2 * R, 2 * G, 2 * B - 1, 0, 0}));
  // At 90 degrees only the sine terms remain, and the red row comes down to 0, 0, 1: red takes
  // over blue. The extra green terms 0.143 + 0.14 − 0.283 add up to 0, so a grey stays grey.
  expectMatrix(GraphicUtil::setHue(id, 90),
               colourRows({R - R, G - G, B + 1 - B, 0, 0}, {R + 0.143, G + 0.14, B - 0.283, 0, 0},
                          {R - (1 - R), G + G, B + B, 0, 0}));
  const double t = 256;
  // Luminance is scaled by 256 and 256 × 0.5 = 128 is taken off, so the result is positive only
  // above the threshold; the steep slope drives it quickly to black or white.
  expectMatrix(GraphicUtil::setThreshold(id, 0.5),
               colourRows({R * t, G * t, B * t, 0, -128}, {R * t, G * t, B * t, 0, -128},
                          {R * t, G * t, B * t, 0, -128}));
  // f = 1.01: the offset 128 × −0.01 = −1.28 is cut to −1.
  expectMatrix(GraphicUtil::setContrast(id, 1),
               colourRows({1.01, 0, 0, 0, -1}, {0, 1.01, 0, 0, -1}, {0, 0, 1.01, 0, -1}));
  expectMatrix(GraphicUtil::colorize(id, 0xFF0000, 1),
               colourRows({R, G, B, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}));
  // An amount that is not a number counts as 1 here, unlike in the other builders, which give base
  // back.
  expectMatrix(GraphicUtil::colorize(id, 0xFF0000, std::nan("")),
               GraphicUtil::colorize(id, 0xFF0000, 1));
  // The amount blends: half of the original colour plus half of the luminance times the tint. Only
  // green has a tint share, hence 0.5 + 0.5G on its diagonal.
  expectMatrix(
      GraphicUtil::colorize(id, 0x00FF00, 0.5),
      colourRows({0.5, 0, 0, 0, 0}, {0.5 * R, 0.5 + 0.5 * G, 0.5 * B, 0, 0}, {0, 0, 0.5, 0, 0}));
  // The same blend with 100 leaves 1 − 100 = −99 of the original.
  expectMatrix(
      GraphicUtil::colorize(id, 0x0000FF),  // amount 100 when left out
      colourRows({-99, 0, 0, 0, 0}, {0, -99, 0, 0, 0}, {100 * R, 100 * G, -99 + 100 * B, 0, 0}));

  // Builders stack onto base: brightness then saturation 0 keeps the offsets in every row.
  expectMatrix(GraphicUtil::setSaturation(GraphicUtil::setBrightness(id, 2), 0),
               colourRows({R, G, B, 0, 100}, {R, G, B, 0, 100}, {R, G, B, 0, 100}), 1e-6);

  // A parameter that is not a number gives base back.
  const Matrix base = GraphicUtil::setBrightness(id, 1.3);
  const double nan = std::nan("");
  // Compared exactly below, because base must come back untouched and no arithmetic is involved.
  // colorize is not in the list, as it replaces the missing amount.
  const std::function<Matrix()> builders[] = {[&] { return GraphicUtil::setThreshold(base, nan); },
                                              [&] { return GraphicUtil::setHue(base, nan); },
                                              [&] { return GraphicUtil::setBrightness(base, nan); },
                                              [&] { return GraphicUtil::setSaturation(base, nan); },
                                              [&] { return GraphicUtil::setContrast(base, nan); }};
  for (const auto& build : builders) EXPECT_EQ(build(), base);
}

TEST_F(GraphicUtilTest, MatricesRecolourRenderedColours) {
  stage->setColor(0xFFFFFF);
  // Four swatches of 20 × 20: red, a blue-ish mix, mid grey, white.
  const std::uint32_t swatches[] = {0xFF0000, 0x336699, 0x808080, 0xFFFFFF};
  auto art = std::make_shared<Sprite>();
  for (int i = 0; i < 4; ++i)
    GraphicUtil::drawRectXY(art->graphics(), i * 20, 0, 20, 20, swatches[i], 1);
  stage->addChild(art);
  const Matrix& id = GraphicUtil::IDMatrix;
  // Results are clamped to 0 to 255. Brightness 2 turns 0x336699 into 51 + 100, 102 + 100, 153 +
  // 100 = 0x97CAFD, while the 255 of pure red stays 255. Hue 180 gives red 2 × 54 − 255, below 0
  // and so 0, and the other two channels 108 = 0x6C.
  struct Case {
    const char* name;
    Matrix matrix;
    std::uint32_t expected[4];
  };
  // Grey: the luminance in every channel; hue 180: twice the luminance less the channel itself.
  const Case cases[] = {
      {"identity", id, {0xFFFF0000, 0xFF336699, 0xFF808080, 0xFFFFFFFF}},
      {"grey", GraphicUtil::setSaturation(id, 0), {0xFF363636, 0xFF5F5F5F, 0xFF808080, 0xFFFFFFFF}},
      {"brightness 2",
       GraphicUtil::setBrightness(id, 2),
       {0xFFFF6464, 0xFF97CAFD, 0xFFE4E4E4, 0xFFFFFFFF}},
      {"hue 180", GraphicUtil::setHue(id, 180), {0xFF006C6C, 0xFF8B5825, 0xFF808080, 0xFFFFFFFF}},
      // Luminance 54, 95, 128 and 255 against 100.
      {"threshold 100",
       GraphicUtil::setThreshold(id, 100),
       {0xFF000000, 0xFF000000, 0xFFFFFFFF, 0xFFFFFFFF}},
  };
  for (const Case& c : cases) {
    // Replaces the filter list, so the matrices of earlier cases do not pile up.
    art->setFilters({GraphicUtil::toFilter(c.matrix)});
    for (int i = 0; i < 4; ++i)
      EXPECT_TRUE(near(pixel(i * 20 + 10, 10), c.expected[i], 1)) << c.name << " swatch " << i;
  }
}

TEST_F(GraphicUtilTest, AreasShowNothingAndTakeHits) {
  auto parent = std::make_shared<Sprite>();
  stage->addChild(parent);
  stage->setColor(0x204060);
  auto mc = GraphicUtil::drawAreaMC(100, 100, parent.get());
  EXPECT_EQ(mc->parent(), parent.get());
  EXPECT_EQ(mc->width(), 100);
  EXPECT_EQ(mc->height(), 100);
  EXPECT_EQ(pixel(50, 50), 0xFF204060u);
  // The area leaves the stage colour unchanged in the pixel check above, yet it is what the hit
  // lands on.
  EXPECT_EQ(stage->hitTarget(50, 50), mc.get());
  EXPECT_EQ(stage->hitTarget(110, 50), stage.get());  // the stage is 120 wide

  auto area = GraphicUtil::drawArea(30, 20);
  EXPECT_EQ(area->parent(), nullptr);
  EXPECT_EQ(area->width(), 30);
  // Hit testing works on an area that has no parent. The points lie on either side of its right
  // edge at 30.
  EXPECT_TRUE(area->hitTestPoint(29, 19, true));
  EXPECT_FALSE(area->hitTestPoint(31, 19, true));

  auto visible = GraphicUtil::drawVisibleArea(40, 40, stage.get());
  // Moved to span x from 70 to 110. At 65 only the unseen area from above lies over the stage, so
  // the stage colour shows.
  visible->setX(70);
  EXPECT_EQ(pixel(80, 10), 0xFF000000u);
  EXPECT_EQ(pixel(65, 10), 0xFF204060u);
}

TEST_F(GraphicUtilTest, ShapesWithHolesCellsAndRoundCorners) {
  stage->setColor(0x808080);
  auto s = std::make_shared<Sprite>();
  stage->addChild(s);
  const std::uint32_t grey = 0xFF808080, black = 0xFF000000, white = 0xFFFFFFFF;

  GraphicUtil::drawRectDonut(s->graphics(), 60, 60, 20, 20, 20, 20);
  EXPECT_EQ(pixel(10, 10), black);
  EXPECT_EQ(pixel(30, 30), grey);  // the hole
  EXPECT_EQ(pixel(50, 50), black);
  // With the shape flag set the hole is no hit, although it lies inside the bounding box.
  EXPECT_FALSE(s->hitTestPoint(30, 30, true));

  // Centre 30,30 and radius 15: the point 37,37 is about 9.9 away and falls in the hole, while
  // 30,10 is 20 away and is painted.
  GraphicUtil::drawCircDonut(s->graphics(), 60, 60, 30, 30, 15);  // clears the last drawing
  EXPECT_EQ(pixel(30, 30), grey);
  EXPECT_EQ(pixel(30, 10), black);
  EXPECT_EQ(pixel(37, 37), grey);  // inside the circle
  EXPECT_EQ(pixel(5, 5), black);

  // Points are column and row, multiplied by the cell size: {2, 1} covers x 20 to 30 and y 10 to
  // 20. A repeated cell must not cancel itself out, as overlapping outlines in one fill can.
  GraphicUtil::drawMap(s->graphics(), {{0, 0}, {2, 1}, {2, 1}}, 10);
  EXPECT_EQ(pixel(5, 5), white);
  EXPECT_EQ(pixel(25, 15), white);  // listed twice, still white
  EXPECT_EQ(pixel(15, 5), grey);
  EXPECT_EQ(pixel(30, 10), grey);

  GraphicUtil::drawRoundRect(s->graphics(), 60, 40, 22, 0x00FF00);
  EXPECT_EQ(pixel(1, 1), grey);  // cut by the corner
  EXPECT_EQ(pixel(30, 1), 0xFF00FF00u);
  EXPECT_EQ(pixel(58, 20), 0xFF00FF00u);
  EXPECT_EQ(pixel(58, 38), grey);

  GraphicUtil::drawRect(s->graphics(), 10, 10, 0xFF0000, 1);
  GraphicUtil::drawRectXY(s->graphics(), 20, 0, 10, 10, 0x0000FF, 0.5);  // kept beside it
  EXPECT_EQ(pixel(5, 5), 0xFFFF0000u);
  // Half blue over grey 128 gives about 64, 64, 191. The tolerance leaves room for rounding.
  EXPECT_TRUE(near(pixel(25, 5), 0xFF4040C0));
  EXPECT_EQ(pixel(15, 5), grey);
}

TEST_F(GraphicUtilTest, LinesAndGridLines) {
  stage->setColor(0xFFFFFF);
  auto s = std::make_shared<Sprite>();
  // Half a pixel in, so a one-pixel line covers whole pixels.
  s->setX(0.5);
  s->setY(0.5);
  stage->addChild(s);
  const std::uint32_t white = 0xFFFFFFFF, red = 0xFFFF0000;

  GraphicUtil::drawLine(s->graphics(), 0, 10, 40, 10, 1, 0xFF0000);
  EXPECT_TRUE(near(pixel(20, 10), red));
  EXPECT_EQ(pixel(20, 20), white);

  GraphicUtil::drawLinePoints(s->graphics(), {{10, 10}, {50, 10}, {50, 50}}, 1, 0x0000FF);
  EXPECT_TRUE(near(pixel(30, 10), 0xFF0000FF));
  EXPECT_TRUE(near(pixel(50, 30), 0xFF0000FF));
  // The path is left open: a closing line from 50,50 back to 10,10 would pass through this point.
  EXPECT_EQ(pixel(30, 30), white);
  EXPECT_EQ(pixel(5, 10), white);  // the last drawing was cleared
  // An empty list still clears the graphics and then draws nothing.
  GraphicUtil::drawLinePoints(s->graphics(), {});
  EXPECT_TRUE(s->graphics().empty());

  // 25 wide with a step of 10: vertical lines at 0, 10 and 20 only.
  GraphicUtil::drawGrid(s->graphics(), 25, 30, 10, 0xFF0000);
  for (int x : {0, 10, 20}) EXPECT_TRUE(near(pixel(x, 15), red)) << x;
  for (int x : {5, 15, 24, 30}) EXPECT_EQ(pixel(x, 15), white) << x;
  // 30 is a multiple of the step, so a horizontal line falls on the bottom edge, while the right
  // edge at 25 gets no line.
  for (int y : {0, 10, 20, 30}) EXPECT_TRUE(near(pixel(15, y), red)) << y;
  EXPECT_EQ(pixel(27, 10), white);  // horizontal lines end at the width
  EXPECT_EQ(pixel(15, 35), white);

  GraphicUtil::drawGrid(s->graphics(), 25, 30, 10, 0xFF0000, 0x00FF00);
  EXPECT_EQ(pixel(5, 5), 0xFF00FF00u);
  EXPECT_TRUE(near(pixel(10, 5), red));
  // No fill for 0; a step under 1 draws no lines and returns.
  GraphicUtil::drawGrid(s->graphics(), 25, 30, 10, 0xFF0000, 0);
  EXPECT_EQ(pixel(5, 5), white);
  GraphicUtil::drawGrid(s->graphics(), 25, 30, 0.5, 0xFF0000, 0x00FF00);
  EXPECT_EQ(pixel(5, 5), 0xFF00FF00u);
  // With the step of 10 a red line ran here; now just the fill is left.
  EXPECT_EQ(pixel(10, 5), 0xFF00FF00u);
}

TEST_F(GraphicUtilTest, TintAndGlowShareTheirSettings) {
  stage->setColor(0xFFFFFF);
  auto a = std::make_shared<Sprite>();
  GraphicUtil::drawRectXY(a->graphics(), 0, 0, 20, 20, 0xFF0000, 1);
  auto b = std::make_shared<Sprite>();
  GraphicUtil::drawRectXY(b->graphics(), 0, 0, 20, 20, 0x00FF00, 0.5);
  b->setX(30);
  stage->addChild(a);
  stage->addChild(b);

  GraphicUtil::setColor(*a, 0x3366FF);
  GraphicUtil::setColor(*b, 0x000080);
  EXPECT_EQ(pixel(10, 10), 0xFF3366FFu);
  // setColor replaces the colour but keeps the alpha of the fill: (0 + 255) / 2 is about 127 and
  // (128 + 255) / 2 about 191.
  EXPECT_TRUE(near(pixel(40, 10), 0xFF7F7FBF));  // half-transparent navy over white
  // The shared transform holds the settings of the last call, the one for b, while a still shows
  // its own colour, so the later call does not recolour it.
  EXPECT_EQ(GraphicUtil::colorTransform.blueOffset, 0x80);

  GraphicUtil::setGlow(*a, 0x0000FF, 1, 8, 8, 2);
  ASSERT_EQ(a->filters().size(), 1u);
  const auto* glow = std::get_if<runtime::GlowFilter>(&a->filters()[0]);
  // get_if gives null when the variant holds another filter type, so this must stop the test
  // before glow is dereferenced.
  ASSERT_NE(glow, nullptr);
  EXPECT_EQ(*glow, GraphicUtil::glowFilter);
  EXPECT_EQ(glow->color, 0x0000FFu);
  EXPECT_EQ(glow->blurX, 8);
  // Two pixels past the right edge of a at 20 and still left of b at 30. On white, the blue glow
  // lowers red and green, so blue ends up greater than red.
  const std::uint32_t outside = pixel(22, 10);  // the glow spills past the edge
  EXPECT_GT(outside & 0xFF, (outside >> 16) & 0xFF) << hex(outside);
  // The glow leaves the inside of the shape at the tint set earlier.
  EXPECT_EQ(pixel(10, 10), 0xFF3366FFu);
}

}  // namespace
