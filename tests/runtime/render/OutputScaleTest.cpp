// The stage drawn at an output scale: vectors, text, art and filters at the output's own pixels
// (as sharp as the same symbols drawn that large on the stage), bitmaps resampled smoothly, the
// stage's coordinates left alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "StarArt.hpp"
#include "runtime/bitmap/BitmapData.hpp"
#include "runtime/display/Art.hpp"
#include "runtime/display/ArtSource.hpp"
#include "runtime/display/Bitmap.hpp"
#include "runtime/display/Shape.hpp"
#include "runtime/display/Sprite.hpp"
#include "runtime/display/Stage.hpp"
#include "runtime/display/TextField.hpp"
#include "runtime/render/Renderer.hpp"
#include "support/PictureCompare.hpp"

using namespace runtime;
using rendertest::StarArt;
using testsupport::differing;
using testsupport::resized;

namespace {

constexpr int W = 160, H = 120;

// Places o at (x, y) on a stage `k` times the scene's size, `k` times as large.
void place(DisplayObject& o, double x, double y, double k) {
  o.setX(x * k);
  o.setY(y * k);
  o.setScaleX(k * o.scaleX());
  o.setScaleY(k * o.scaleY());
}

// Text, an outlined shape, art, a glowing box and a 1:1 bitmap: the scene at k times its size.
// At k = 1 it is the stage-sized scene; at another k it is the same symbols drawn that large.
std::shared_ptr<Stage> scene(double k) {
  auto stage = std::make_shared<Stage>(int(std::lround(W * k)), int(std::lround(H * k)));
  stage->setColor(0xF4F0E8);
  auto text = std::make_shared<TextField>();
  TextFormat fmt;
  fmt.font = "DejaVu Sans";
  fmt.size = 13;
  fmt.color = 0x202020;
  text->setDefaultTextFormat(fmt);
  text->setWidth(150);
  text->setHeight(22);
  text->setText("Level 24 - 1234");
  place(*text, 4, 2, k);
  stage->addChild(text);
  auto ring = std::make_shared<Shape>();
  ring->graphics().lineStyle(1.5, 0x2244CC);
  ring->graphics().beginFill(0xCC3322, 1);
  ring->graphics().drawCircle(0, 0, 17);
  ring->graphics().endFill();
  place(*ring, 28, 52, k);
  stage->addChild(ring);
  auto star = std::make_shared<Art>(std::make_shared<StarArt>());
  place(*star, 58, 30, k);
  stage->addChild(star);
  auto glow = std::make_shared<Shape>();
  glow->graphics().beginFill(0x2255CC, 1);
  glow->graphics().drawRect(0, 0, 24, 24);
  glow->graphics().endFill();
  glow->setFilters({GlowFilter{0xFF8800, 1, 6 * k, 6 * k, 2, 2, false, false}});
  place(*glow, 118, 38, k);
  stage->addChild(glow);
  auto checker = std::make_shared<BitmapData>(8, 8, false, 0);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      checker->setPixel32(x, y, (x / 2 + y / 2) % 2 ? 0xFF0000 : 0x00AA00);
  // Smoothed when drawn larger on the stage, as the output's scale resamples it.
  auto bitmap = std::make_shared<Bitmap>(checker, "auto", k != 1);
  place(*bitmap, 10, 90, k);
  stage->addChild(bitmap);
  return stage;
}

std::shared_ptr<BitmapData> draw(const Stage& stage, double scale) {
  Renderer r;
  r.setOutputScale({scale, scale});
  r.renderStage(stage);
  return r.snapshot();
}

}  // namespace

TEST(OutputScale, FrameIsTheStageTimesTheScale) {
  struct Case {
    int stageW, stageH;
    OutputScale scale;
    int w, h;
  } cases[] = {
      {800, 1280, {1, 1}, 800, 1280},      {800, 1280, {0.75, 0.75}, 600, 960},
      {800, 1280, {0.76, 0.76}, 608, 973}, {800, 1280, {1.5, 1.5}, 1200, 1920},
      {800, 1280, {0.5, 0.25}, 400, 320},  {10, 10, {0.001, 0.001}, 1, 1},
      {8000, 8000, {4, 4}, 16384, 16384},  {100, 50, {NAN, -2}, 100, 50},
      {100, 50, {INFINITY, 0}, 100, 50},
  };
  for (const auto& c : cases) {
    int w = 0, h = 0;
    Renderer::outputSize(c.stageW, c.stageH, c.scale, w, h);
    EXPECT_EQ(w, c.w) << c.stageW << " x " << c.scale.x;
    EXPECT_EQ(h, c.h) << c.stageH << " x " << c.scale.y;
  }
  // A scale that is no scale draws at the stage's size.
  Renderer r;
  r.setOutputScale({NAN, -1});
  EXPECT_EQ(r.outputScale(), (OutputScale{1, 1}));
  Stage stage(30, 20);
  r.setOutputScale({2, 3});
  PixelView px = r.renderStage(stage);
  EXPECT_EQ(px.width, 60);
  EXPECT_EQ(px.height, 60);
}

TEST(OutputScale, SymbolsAreAsSharpAsDrawnThatLargeOnTheStage) {
  const auto stageSized = draw(*scene(1), 1);
  for (double s : {0.75, 1.5, 2.0}) {
    SCOPED_TRACE(s);
    const auto atOutput = draw(*scene(1), s);
    const auto direct = draw(*scene(s), 1);
    ASSERT_EQ(atOutput->width(), direct->width());
    ASSERT_EQ(atOutput->height(), direct->height());
    // The same pixels as the symbols drawn at that size, but for rounding.
    EXPECT_LE(differing(*atOutput, *direct, 8), 0.002);
    // The stage-sized picture scaled to the output is visibly softer or coarser: the comparison
    // above tells the two apart.
    const auto scaled = resized(*stageSized, direct->width(), direct->height());
    EXPECT_GE(differing(*scaled, *direct, 8), 0.02);
  }
}

TEST(OutputScale, ASmallerOutputAgreesWithTheStagePictureScaledDown) {
  const auto stage = scene(1);
  const auto small = draw(*stage, 0.75);
  const auto scaled = resized(*draw(*stage, 1), small->width(), small->height());
  // Edges differ by their anti-aliasing, and text by up to a pixel where its raster lands on
  // whole output pixels; what is shown where is the same.
  EXPECT_LE(differing(*small, *scaled, 64), 0.06);
  EXPECT_LE(differing(*small, *scaled, 160), 0.01);
}

TEST(OutputScale, ChangingTheScaleDropsTheRastersAndRedraws) {
  Stage stage(40, 40);
  auto star = std::make_shared<Art>(std::make_shared<StarArt>());
  stage.addChild(star);
  Renderer r;
  r.renderStage(stage);
  r.renderStage(stage);
  EXPECT_TRUE(r.stats().skipped);
  ASSERT_EQ(r.cachedRasters(), 1u);
  r.setOutputScale({2, 2});
  r.renderStage(stage);
  EXPECT_FALSE(r.stats().skipped);
  EXPECT_EQ(r.stats().rasterised, 1);
  EXPECT_EQ(r.cachedRasters(), 1u);  // the old scale's raster is gone
  EXPECT_EQ(r.pixels().width, 80);
  // Back at the old scale: made again, not the old one kept.
  r.setOutputScale({1, 1});
  r.renderStage(stage);
  EXPECT_EQ(r.stats().rasterised, 1);
  EXPECT_EQ(r.cachedRasters(), 1u);
}

TEST(OutputScale, BitmapsAreSmoothedAndKeepTheirEdges) {
  // An opaque 4 x 1 bitmap, red red blue blue, at stage (1, 1) on a white stage drawn 1.5 and 2.5
  // times as large.
  for (double s : {1.5, 2.5}) {
    SCOPED_TRACE(s);
    Stage stage(7, 3);
    auto pixels = std::make_shared<BitmapData>(4, 1, false, 0xFF0000);
    pixels->setPixel32(2, 0, 0x0000FF);
    pixels->setPixel32(3, 0, 0x0000FF);
    auto shown = std::make_shared<Bitmap>(pixels);
    shown->setX(1);
    shown->setY(1);
    stage.addChild(shown);
    Renderer r;
    r.setOutputScale({s, s});
    PixelView px = r.renderStage(stage);
    // The output pixel at stage point (x, y).
    auto at = [&](double x, double y) { return px.row(int(y * s))[int(x * s)]; };
    // Inside each colour: that colour; where they meet, a blend of both.
    EXPECT_EQ(at(1.5, 1.5), 0xFFFF0000u);
    EXPECT_EQ(at(4.5, 1.5), 0xFF0000FFu);
    const std::uint32_t mid = at(3, 1.5);
    EXPECT_GT((mid >> 16) & 0xFF, 0x40u);
    EXPECT_GT(mid & 0xFF, 0x40u);
    // Outside it the stage is as it was: the smoothing does not spill over.
    EXPECT_EQ(at(0.5, 1.5), 0xFFFFFFFFu);
    EXPECT_EQ(at(5.6, 1.5), 0xFFFFFFFFu);
    EXPECT_EQ(at(2, 0.3), 0xFFFFFFFFu);
    EXPECT_EQ(at(2, 2.7), 0xFFFFFFFFu);
  }
}

TEST(OutputScale, MasksAndFiltersScaleWithTheOutput) {
  // A masked blurred box: drawn at 2x it matches the same drawn twice as large on the stage.
  auto build = [](double k) {
    auto stage = std::make_shared<Stage>(int(60 * k), int(40 * k));
    auto box = std::make_shared<Shape>();
    box->graphics().beginFill(0x2255CC, 1);
    box->graphics().drawRect(10 * k, 10 * k, 30 * k, 20 * k);
    box->graphics().endFill();
    DropShadowFilter shadow;
    shadow.distance = 4 * k;
    shadow.blurX = shadow.blurY = 3 * k;
    box->setFilters({BlurFilter{2 * k, 2 * k, 1}, shadow});
    auto mask = std::make_shared<Shape>();
    mask->graphics().beginFill(0xFFFFFF, 1);
    mask->graphics().drawCircle(25 * k, 20 * k, 15 * k);
    mask->graphics().endFill();
    stage->addChild(mask);
    stage->addChild(box);
    box->setMask(mask);
    return stage;
  };
  EXPECT_LE(differing(*draw(*build(1), 2), *draw(*build(2), 1), 8), 0.002);
}

TEST(OutputScale, AKeptResampledBitmapFollowsItsPixelsAndPlace) {
  // A soft-edged picture with see-through parts and an opaque one, drawn at an output scale by a
  // renderer that keeps them resampled and by one that resamples every frame: the same pixels,
  // also after parts of them change and after one moves.
  for (double s : {0.6, 0.76, 1.5, 2.0}) {
    SCOPED_TRACE(s);
    Stage stage(240, 160);
    stage.setColor(0x336699);
    auto soft = std::make_shared<BitmapData>(120, 90, true, 0);
    for (int y = 0; y < 90; ++y)
      for (int x = 0; x < 120; ++x)
        soft->setPixel32(x, y, (std::uint32_t(x * 2) << 24) | (std::uint32_t(y * 2) << 8) | 0xC0);
    auto opaque = std::make_shared<BitmapData>(80, 80, false, 0);
    for (int y = 0; y < 80; ++y)
      for (int x = 0; x < 80; ++x)
        opaque->setPixel32(x, y, (x / 5 + y / 5) % 2 ? 0xEEDD00 : 0x112233);
    auto a = std::make_shared<Bitmap>(soft);
    a->setX(13);
    a->setY(7);
    auto b = std::make_shared<Bitmap>(opaque);
    b->setX(150);
    b->setY(60);
    stage.addChild(a);
    stage.addChild(b);
    Renderer kept;
    kept.setOutputScale({s, s});
    kept.setSkipUnchanged(false);  // every frame drawn, as when other things move
    auto same = [&](const char* when) {
      Renderer fresh(false);
      fresh.setOutputScale({s, s});
      fresh.renderStage(stage);
      kept.renderStage(stage);
      // Placed from another origin, the filter's weights (steps of 1/128) may land one step
      // apart: two levels at most.
      EXPECT_EQ(differing(*kept.snapshot(), *fresh.snapshot(), 2), 0.0) << when;
    };
    same("first frame");
    same("held still");
    EXPECT_EQ(kept.cachedRasters(), 2u);  // both are kept at the output's scale now
    soft->fillRect({30, 20, 25, 25}, 0);
    opaque->fillRect({70, 0, 10, 10}, 0xFF0000);
    same("parts changed");
    opaque->setPixel32(0, 79, 0xFFFFFF);
    same("a corner pixel changed");
    // Moved by a fraction of a pixel each frame: shown right while it moves, and kept again once
    // it stops.
    for (int f = 1; f <= 3; ++f) {
      a->setX(13 + 0.3 * f);
      same("moving");
    }
    same("stopped");
    same("stopped");
    EXPECT_EQ(kept.cachedRasters(), 2u);
    // New pixels all over every frame (a video's pictures): not kept, and shown right.
    for (int f = 0; f < 3; ++f) {
      soft->fillRect({0, 0, 120, 90}, 0x80000000u | std::uint32_t(0x10 * f));
      same("repainted");
    }
    EXPECT_EQ(kept.cachedRasters(), 1u);
  }
}
