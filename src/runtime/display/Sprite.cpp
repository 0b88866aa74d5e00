/*
 * Forwards the content hooks to the sprite's own Graphics; its change callback captures this,
 * tying the drawing to this object.
 */
#include "runtime/display/Sprite.hpp"

namespace runtime {

Sprite::Sprite() {
  graphics_.setOnChange([this] { invalidate(true); });
}

Rectangle Sprite::contentBounds(bool withStrokes) const { return graphics_.bounds(withStrokes); }
bool Sprite::hitTestContent(double lx, double ly) const { return graphics_.hitTest(lx, ly); }
void Sprite::paintContent(PaintContext& ctx) const { graphics_.paint(ctx); }

}  // namespace runtime
