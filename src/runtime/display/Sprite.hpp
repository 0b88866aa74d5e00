/*
 * Gives a container content of its own, held in one Graphics. Code draws through graphics(),
 * reported changes invalidate the sprite, and the overrides answer bounds, hits and painting from
 * that drawing.
 */
#pragma once
// A container with its own drawing (behind its children).
#include "runtime/display/DisplayObjectContainer.hpp"
#include "runtime/display/Graphics.hpp"

namespace runtime {

class Sprite : public DisplayObjectContainer {
 public:
  Sprite();
  Graphics& graphics() { return graphics_; }
  const Graphics& graphics() const { return graphics_; }

  Rectangle contentBounds(bool withStrokes) const override;
  bool hitTestContent(double localX, double localY) const override;
  void paintContent(PaintContext& ctx) const override;

 private:
  Graphics graphics_;
};

using SpritePtr = std::shared_ptr<Sprite>;

}  // namespace runtime
