/*
 * Traces ten corners around the centre (20, 20), closes the path, fills it, then strokes the same
 * path so that the outline lies over the fill.
 */
#pragma once
// A five-pointed, outlined star in a 40 x 40 box, standing in for SVG art.
#include <cmath>

#include "runtime/display/ArtSource.hpp"

namespace rendertest {

class StarArt : public runtime::ArtSource {
 public:
  runtime::Rectangle bounds() const override { return {0, 0, 40, 40}; }
  void paint(runtime::PaintContext& ctx) const override {
    runtime::Path star;
    for (int i = 0; i < 10; ++i) {
      // Even corners are tips; odd ones are notches. Corner 0 lies at (20, 0).
      double r = i % 2 ? 8 : 20, a = -M_PI / 2 + i * M_PI / 5;
      star.push_back({i ? runtime::PathOp::LINE : runtime::PathOp::MOVE,
                      {20 + r * std::cos(a), 20 + r * std::sin(a)}});
    }
    star.push_back({runtime::PathOp::CLOSE, {}});
    ctx.fill(star, runtime::Rgba{0.95, 0.75, 0.1, 1});
    runtime::StrokeStyle outline;
    outline.thickness = 1.5;
    outline.color = runtime::Rgba{0.4, 0.2, 0, 1};
    ctx.stroke(star, outline);
  }
};

}  // namespace rendertest
